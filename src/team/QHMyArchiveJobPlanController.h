#pragma once
// The agent's own archive lists: "我的工作计划" and "我的工作总结", paged and grouped by day, each
// row with its recipient; "创建" (or "更新" when the newest item is today's) opens the form for
// today's plan or report, and a save there reloads the first page.
#include <memory>
#include <vector>

#include "team/QHMyArchivePlanCreatController.h"
#include "team/QHMyArchiveReportCreatControllerDelegate.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/TeamListScreen.h"

class QHMyArchiveJobListController : public TeamListScreen,
                                     public QHMyArchivePlanCreatControllerDelegate,
                                     public QHMyArchiveReportCreatControllerDelegate,
                                     public QHMyTeamJobReportCellDelegate {
public:
    explicit QHMyArchiveJobListController(team::JobKind kind) : kind_(kind) {}

    void networkImageShow(size_t index, const std::vector<std::string>& pictures) {
        team::showPhotos(*this, index, pictures);
    }

    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override;
    void myArchivePlanCreatControllerRefresh() override { loadNewTableData(); }
    void myArchiveReportCreatControllerRefresh() override { loadNewTableData(); }
    void myTeamJobReportCellPicClick(ui::Button& button) override;

protected:
    void requestPage(int64_t page) override;
    // The newest item decides between creating and updating today's: only the first page holds it.
    void firstPageArrived(const Json& records) override;
    std::string emptyText() const override;
    ui::TableViewCellPtr dayCell(ui::TableView& tableView, const Json& record, bool opensDay) override;
    double dayHeight(const Json& record, bool opensDay) override;

private:
    team::JobKind kind_;
};

class QHMyArchiveJobPlanController : public QHMyArchiveJobListController {
public:
    QHMyArchiveJobPlanController() : QHMyArchiveJobListController(team::JobKind::Plan) {}
    const char* className() const override { return "QHMyArchiveJobPlanController"; }
};

class QHMyArchiveJobReportController : public QHMyArchiveJobListController {
public:
    QHMyArchiveJobReportController() : QHMyArchiveJobListController(team::JobKind::Report) {}
    const char* className() const override { return "QHMyArchiveJobReportController"; }
};
