#pragma once
// "任务公告": the task notices the leader sent, page by page, each row with its date header,
// recipients, subject and a text folded to three lines; "添加" opens the new-notice page.
// QHMyTeamTaskRedPointCell is the same row with the sender and an unread dot, for the message
// centre's team messages.
#include <memory>

#include "platform/ui/TableView.h"
#include "team/QHMyTeamAddTaskControllerDelegate.h"
#include "team/TeamListScreen.h"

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

class QHMyTeamTaskController : public TeamListScreen, public QHMyTeamAddTaskControllerDelegate {
public:
    const char* className() const override { return "QHMyTeamTaskController"; }

    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override;
    void myTeamAddTaskControllerRefresh() override { loadNewTableData(); }

protected:
    void requestPage(int64_t page) override;
    std::string emptyText() const override { return "您尚未创建任务公告～"; }
    // Notices of one day sent at another time open their own header too.
    bool opensDay(size_t row) const override;
    ui::TableViewCellPtr dayCell(ui::TableView& tableView, const Json& record, bool opensDay) override;
    double dayHeight(const Json& record, bool opensDay) override;
};
