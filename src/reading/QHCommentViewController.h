#pragma once
// The agent's comments on articles, on two pages turned by their buttons or by swiping:
// "我的评论" (published) and "审核失败" (failed review). A row opens its article; its delete
// button removes the comment at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "reading/RecordListScreen.h"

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
class QHMyCommentViewController : public RecordListScreen {
public:
    const char* className() const override { return "QHMyCommentViewController"; }

    // The "status" the list asks for and the row mode.
    virtual int64_t status() const { return 0; }
    virtual int32_t rowMode() const;

    // Removes the comment of the row holding `button` at once; a refused delete puts it back.
    void deleteBtnClick(const ui::ViewPtr& button);

    // ui::ViewController
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    // A comment is told by its "co_id".
    Json recordIdentity(const Json& record) const override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;

private:
    Json dictionary_;
};

// The comments that failed review: "status" -1, rows showing the review note.
class QHCommentFailViewController : public QHMyCommentViewController {
public:
    const char* className() const override { return "QHCommentFailViewController"; }
    int64_t status() const override { return -1; }
};
