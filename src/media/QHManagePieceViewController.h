#pragma once
// "段子管理": the own pieces on two swipeable pages, "我的段子" and "审核失败" (where a piece that
// failed review can be deleted), under two title buttons with a sliding mark.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "media/QHMenuLabel.h"
#include "media/QHPieceManageCell.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

class QHManagePieceViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHManagePieceViewController"; }

    std::vector<ui::ButtonPtr> titleBtns;
    ui::ViewPtr colorView;
    SwipePagerPtr pager;
    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }
    // The mark's x under page `index`.
    static double markX(int64_t index);

    void viewDidLoad() override;
};

// One list of own pieces: type 0 lists them all, type 1 those that failed review.
class QHPieceListViewController : public QHBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QHPieceManageCellDelegate,
                                  public QHMenuLabelDelegate {
public:
    explicit QHPieceListViewController(int64_t type) : type_(type) {}
    int64_t type() const { return type_; }

    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    PagedList list{PagedList::Options{}};
    std::shared_ptr<QHMenuLabel> selectedLbl;
    bool loaded = false;

    int64_t page() const { return list.page(); }
    void loadNewReadData();
    void loadMoreReadData();
    // Deletes the failed piece of the row holding `sender`.
    void deleteBtnClick(ui::Button& sender);

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // QHPieceManageCellDelegate
    void reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) override;
    // QHMenuLabelDelegate
    void menuLabelshouldCopy(QHMenuLabel& label) override;

private:
    void loadReadData(int64_t page);
    std::weak_ptr<QHPieceListViewController> weakSelf();
    int64_t type_;
};

class QHMyPieceViewController : public QHPieceListViewController {
public:
    QHMyPieceViewController() : QHPieceListViewController(0) {}
    const char* className() const override { return "QHMyPieceViewController"; }
};

class QHPieceFailedViewController : public QHPieceListViewController {
public:
    QHPieceFailedViewController() : QHPieceListViewController(1) {}
    const char* className() const override { return "QHPieceFailedViewController"; }
};
