/*
 * Lists the agent's own work plans or work reports by day, with kind_ choosing the title, request
 * action, row cell, row height, empty text and form. viewDidLoad builds the table and starts the
 * first load; requestPage fills the request dictionary and sends it, and firstPageArrived reads
 * the first record to title the right button. That button pushes the matching form with this
 * screen as its delegate, and the form's refresh call loads the list again.
 */
#include "team/QHMyArchiveJobPlanController.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "team/QHMyTeamJobPlanCell.h"
#include "team/QHMyTeamJobReportCell.h"
#include "team/TeamSupport.h"

namespace {
bool isPlan(team::JobKind kind) { return kind == team::JobKind::Plan; }
}  // namespace

void QHMyArchiveJobListController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(isPlan(kind_) ? "我的工作计划" : "我的工作总结");
    setNavigationBarRightButtonTitle("创建");
    buildTeamTable();
    loadNewTableData();
}

void QHMyArchiveJobListController::requestPage(int64_t page) {
    dictionary["action"] = isPlan(kind_) ? "list_plan" : "list_report";
    dictionary["page"] = page;
    sendPage(dictionary);
}

void QHMyArchiveJobListController::firstPageArrived(const Json& records) {
    // Without a record the title is left alone, so it stays the "创建" of viewDidLoad until a first
    // record has come.
    if (!records.is_array() || records.empty()) return;
    const std::string date = strValue(records[0], "date").value_or("");
    // rfind from position 0 can match only at the start, which makes it a prefix test: "今天 09:30"
    // gives "更新", while "昨天" or a missing date gives "创建".
    setNavigationBarRightButtonTitle(date.rfind("今天", 0) == 0 ? "更新" : "创建");
}

std::string QHMyArchiveJobListController::emptyText() const {
    return isPlan(kind_) ? "您尚未创建工作计划～" : "您尚未创建工作总结～";
}

void QHMyArchiveJobListController::navigationBarRightButtonPressed(ui::Control*) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto self = std::static_pointer_cast<QHMyArchiveJobListController>(shared_from_this());
    if (isPlan(kind_)) {
        auto form = std::make_shared<QHMyArchivePlanCreatController>();
        form->setHidesBottomBarWhenPushed(true);
        form->delegate = std::static_pointer_cast<QHMyArchivePlanCreatControllerDelegate>(self);
        navigation->pushViewController(form, true);
        return;
    }
    // The report form is made by name and takes its delegate through an interface, so its class
    // isn't needed here. A null result ends the tap without a push.
    auto form = ui::ScreenRegistry::shared().make("QHMyArchiveReportCreatController");
    if (!form) return;
    if (auto taker = std::dynamic_pointer_cast<QHMyArchiveReportCreatDelegateTaker>(form))
        taker->setReportCreatDelegate(std::static_pointer_cast<QHMyArchiveReportCreatControllerDelegate>(self));
    form->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(form, true);
}

void QHMyArchiveJobListController::myTeamJobReportCellPicClick(ui::Button& button) {
    auto row = team::rowOf(*table, button);
    if (!row || *row >= items().size()) return;
    // Tags are one above the photo index: tag 3 opens photo 2. max stops tag 0 from becoming -1,
    // which would turn into a huge size_t.
    networkImageShow(size_t(std::max<int64_t>(button.tag() - 1, 0)), team::photoAddresses(itemAt(int64_t(*row))));
}

ui::TableViewCellPtr QHMyArchiveJobListController::dayCell(ui::TableView& tableView, const Json& record, bool display) {
    auto self = std::static_pointer_cast<QHMyArchiveJobListController>(shared_from_this());
    std::shared_ptr<ui::Button> fold;
    ui::TableViewCellPtr result;
    if (isPlan(kind_)) {
        auto cell = std::dynamic_pointer_cast<QHMyArchiveJobPlanCell>(tableView.dequeueReusableCell(QHMyArchiveJobPlanCell::kReuseIdentifier));
        if (!cell) cell = QHMyArchiveJobPlanCell::make();
        cell->updateData(record, display);
        fold = cell->stretchBtn;
        result = cell;
    } else {
        auto cell = std::dynamic_pointer_cast<QHMyArchiveJobReportCell>(tableView.dequeueReusableCell(QHMyArchiveJobReportCell::kReuseIdentifier));
        if (!cell) cell = QHMyArchiveJobReportCell::make();
        cell->delegate = std::static_pointer_cast<QHMyTeamJobReportCellDelegate>(self);
        cell->updateData(record, display);
        fold = cell->stretchBtn;
        result = cell;
    }
    // Both branches leave their button in fold, so plan and report rows are wired to the same
    // stretchBtnClick.
    team::wireRowButton<TeamListScreen>(*fold, self, &TeamListScreen::stretchBtnClick);
    return result;
}

double QHMyArchiveJobListController::dayHeight(const Json& record, bool display) {
    return isPlan(kind_) ? QHMyTeamJobPlanCell::cellForHeight(record, display)
                         : QHMyTeamJobReportCell::cellForHeight(record, display);
}
