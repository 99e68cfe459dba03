#pragma once
// The agent's comments on articles, on two pages turned by their buttons or by swiping:
// "我的评论" (published) and "审核失败" (failed review). A row opens its article; its delete
// button removes the comment at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "platform/ui/TableView.h"

class QHCommentViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHCommentViewController"; }

    std::vector<ui::ButtonPtr> buttonArray;
    ui::ViewPtr scrollImg;
    SwipePagerPtr pager;

    // ui::ViewController
    void viewDidLoad() override;
};

// One page of comments: "status" 0, rows showing the likes.
class QHMyCommentViewController : public QHBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHMyCommentViewController"; }

    // The "status" the list asks for and the row mode.
    virtual int64_t status() const { return 0; }
    virtual int32_t rowMode() const;

    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }

    void loadNewTableData();
    void loadMoreTableData();
    // Removes the comment of the row holding `button` at once; a refused delete puts it back.
    void deleteBtnClick(const ui::ViewPtr& button);

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    void loadDataList(int64_t page);

    Json dictionary_;
    PagedList list_;
    std::shared_ptr<ui::TableView> table_;
};

// The comments that failed review: "status" -1, rows showing the review note.
class QHCommentFailViewController : public QHMyCommentViewController {
public:
    const char* className() const override { return "QHCommentFailViewController"; }
    int64_t status() const override { return -1; }
};
