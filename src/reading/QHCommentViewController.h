#pragma once
// The agent's comments on articles, on two pages turned by their buttons or by swiping:
// "我的评论" (published) and "审核失败" (failed review). A row opens its article; its delete
// button removes the comment at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "reading/EmptyRowList.h"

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
class QHMyCommentViewController : public EmptyRowList {
public:
    const char* className() const override { return "QHMyCommentViewController"; }

    // The "status" the list asks for and the row mode.
    virtual int64_t status() const { return 0; }
    virtual int32_t rowMode() const;

    void loadNewTableData();
    void loadMoreTableData();
    // Removes the comment of the row holding `button` at once; a refused delete puts it back.
    void deleteBtnClick(const ui::ViewPtr& button);

    // ui::TableViewDelegate
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    ui::TableViewCellPtr recordRow(ui::TableView& tableView, const Json& record) override;
    double recordRowHeight(const Json& record) const override;
    void loadListPage(int64_t page) override;

private:
    Json dictionary_;
};

// The comments that failed review: "status" -1, rows showing the review note.
class QHCommentFailViewController : public QHMyCommentViewController {
public:
    const char* className() const override { return "QHCommentFailViewController"; }
    int64_t status() const override { return -1; }
};
