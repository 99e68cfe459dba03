#pragma once
// "段子管理": the own pieces on two swipeable pages, "我的段子" and "审核失败" (where a piece that
// failed review can be deleted), under two title buttons with a sliding mark.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "media/QHMenuLabel.h"
#include "media/QHPieceManageCell.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "reading/RecordListScreen.h"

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
class QHPieceListViewController : public RecordListScreen,
                                  public QHPieceManageCellDelegate,
                                  public QHMenuLabelDelegate {
public:
    explicit QHPieceListViewController(int64_t type) : type_(type) {}
    int64_t type() const { return type_; }

    std::shared_ptr<QHMenuLabel> selectedLbl;

    int64_t page() const { return list().page(); }
    void loadNewReadData() { loadNewTableData(); }
    void loadMoreReadData() { loadMoreTableData(); }
    // Deletes the failed piece of the row holding `sender`.
    void deleteBtnClick(ui::Button& sender);

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // ui::TableViewDataSource
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // QHPieceManageCellDelegate
    void reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) override;
    // QHMenuLabelDelegate
    void menuLabelshouldCopy(QHMenuLabel& label) override;

protected:
    void requestPage(int64_t page) override;
    Json recordIdentity(const Json& record) const override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;

private:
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
