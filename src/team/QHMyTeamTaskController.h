#pragma once
// "任务公告": the task notices the leader sent, page by page, each row with its date header,
// recipients, subject and a text folded to three lines; "添加" opens the new-notice page.
// QHMyTeamTaskRedPointCell is the same row with the sender and an unread dot, for the message
// centre's team messages.
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"
#include "team/QHMyTeamAddTaskControllerDelegate.h"

namespace ui {
class Label;
}

class QHMyTeamTaskCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamTaskCell";
    explicit QHMyTeamTaskCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<QHMyTeamTaskCell> make();
    const char* className() const override { return "QHMyTeamTaskCell"; }
    virtual void updateData(const Json& record, bool display);
    static double cellForHeight(const Json& record, bool display);
    // The recipients joined by ";", "暂无" for none, or "members" when that is blank.
    static std::string recipientText(const Json& record);

    std::shared_ptr<ui::Button> stretchBtn;
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> subjectLabel;
    ui::ViewPtr line1;
    std::shared_ptr<ui::Label> contentLabel;
    ui::ViewPtr buttonView;
    std::shared_ptr<ui::Label> stretchLabel;

protected:
    void build();
};

class QHMyTeamTaskRedPointCell : public QHMyTeamTaskCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamTaskRedPointCell";
    QHMyTeamTaskRedPointCell() : QHMyTeamTaskCell(kReuseIdentifier) {}
    static std::shared_ptr<QHMyTeamTaskRedPointCell> make();
    const char* className() const override { return "QHMyTeamTaskRedPointCell"; }
    void updateData(const Json& record, bool display) override;
    std::shared_ptr<ui::Label> redLabel;
};

class QHMyTeamTaskController : public QHBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public QHMyTeamAddTaskControllerDelegate {
public:
    const char* className() const override { return "QHMyTeamTaskController"; }

    Json dictionary = Json::object();
    Json dataArray = Json::array();
    PagedList list;
    std::shared_ptr<ui::TableView> table;

    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }
    void loadList(int64_t page);
    void stretchBtnClick(ui::Control& sender);

    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override;
    void myTeamAddTaskControllerRefresh() override { loadNewTableData(); }

    int64_t numberOfRows(ui::TableView&, int64_t) override { return dataArray.empty() ? 1 : int64_t(dataArray.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t) override { return 0.01; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }
};
