#pragma once
// The agent's own archive lists: "我的工作计划" and "我的工作总结", paged and grouped by day, each
// row with its recipient; "创建" (or "更新" when the newest item is today's) opens the form for
// today's plan or report, and a save there reloads the first page.
#include <memory>
#include <vector>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"
#include "team/QHMyArchivePlanCreatController.h"
#include "team/QHMyArchiveReportCreatControllerDelegate.h"
#include "team/QHMyTeamJobPlanController.h"

class QHMyArchiveJobListController : public QHBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QHMyArchivePlanCreatControllerDelegate,
                                     public QHMyArchiveReportCreatControllerDelegate,
                                     public QHMyTeamJobReportCellDelegate {
public:
    explicit QHMyArchiveJobListController(team::JobKind kind) : kind_(kind) {}

    Json dictionary = Json::object();
    Json dataArray = Json::array();
    PagedList list;
    std::shared_ptr<ui::TableView> table;

    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }
    void loadList(int64_t page);
    void stretchBtnClick(ui::Control& sender);
    void networkImageShow(size_t index, const std::vector<std::string>& pictures) {
        team::showPhotos(*this, index, pictures);
    }

    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override;
    void myArchivePlanCreatControllerRefresh() override { loadNewTableData(); }
    void myArchiveReportCreatControllerRefresh() override { loadNewTableData(); }
    void myTeamJobReportCellPicClick(ui::Button& button) override;

    int64_t numberOfRows(ui::TableView&, int64_t) override { return dataArray.empty() ? 1 : int64_t(dataArray.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t) override { return 0.01; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }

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
