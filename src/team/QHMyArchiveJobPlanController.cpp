#include "team/QHMyArchiveJobPlanController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "team/QHMyTeamJobPlanCell.h"
#include "team/QHMyTeamJobReportCell.h"
#include "team/TeamPagedList.h"
#include "team/TeamSupport.h"

namespace {
bool isPlan(team::JobKind kind) { return kind == team::JobKind::Plan; }
}  // namespace

void QHMyArchiveJobListController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(isPlan(kind_) ? "我的工作计划" : "我的工作总结");
    setNavigationBarRightButtonTitle("创建");
    dictionary = mustParameters();
    team::makePagedTable(*this);
    loadNewTableData();
}

void QHMyArchiveJobListController::loadList(int64_t page) {
    team::loadPage<QHMyArchiveJobListController>(
        *this, isPlan(kind_) ? "list_plan" : "list_report", page,
        [](QHMyArchiveJobListController& screen, const Json& records) {
            // The newest item decides between creating and updating today's: only the first
            // page holds it.
            if (records.empty()) return;
            const std::string date = strValue(records[0], "date").value_or("");
            screen.setNavigationBarRightButtonTitle(date.rfind("今天", 0) == 0 ? "更新" : "创建");
        });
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
    auto form = ui::ScreenRegistry::shared().make("QHMyArchiveReportCreatController");
    if (!form) return;
    if (auto taker = std::dynamic_pointer_cast<QHMyArchiveReportCreatDelegateTaker>(form))
        taker->setReportCreatDelegate(std::static_pointer_cast<QHMyArchiveReportCreatControllerDelegate>(self));
    form->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(form, true);
}

void QHMyArchiveJobListController::stretchBtnClick(ui::Control& sender) {
    team::toggleFold(*table, dataArray, sender);
}

void QHMyArchiveJobListController::myTeamJobReportCellPicClick(ui::Button& button) {
    auto row = team::rowOf(*table, button);
    if (!row || *row >= dataArray.size()) return;
    networkImageShow(size_t(std::max<int64_t>(button.tag() - 1, 0)), team::photoAddresses(dataArray[*row]));
}

ui::TableViewCellPtr QHMyArchiveJobListController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) return team::noDataCell(tableView, isPlan(kind_) ? "您尚未创建工作计划～" : "您尚未创建工作总结～");
    const size_t row = size_t(path.row);
    const bool display = team::showsDateHeader(dataArray, row);
    auto self = std::static_pointer_cast<QHMyArchiveJobListController>(shared_from_this());
    std::shared_ptr<ui::Button> fold;
    ui::TableViewCellPtr result;
    if (isPlan(kind_)) {
        auto cell = std::dynamic_pointer_cast<QHMyArchiveJobPlanCell>(tableView.dequeueReusableCell(QHMyArchiveJobPlanCell::kReuseIdentifier));
        if (!cell) cell = QHMyArchiveJobPlanCell::make();
        cell->updateData(dataArray[row], display);
        fold = cell->stretchBtn;
        result = cell;
    } else {
        auto cell = std::dynamic_pointer_cast<QHMyArchiveJobReportCell>(tableView.dequeueReusableCell(QHMyArchiveJobReportCell::kReuseIdentifier));
        if (!cell) cell = QHMyArchiveJobReportCell::make();
        cell->delegate = std::static_pointer_cast<QHMyTeamJobReportCellDelegate>(self);
        cell->updateData(dataArray[row], display);
        fold = cell->stretchBtn;
        result = cell;
    }
    team::wireRowButton(*fold, self, &QHMyArchiveJobListController::stretchBtnClick);
    return result;
}

double QHMyArchiveJobListController::heightForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    const size_t row = size_t(path.row);
    const bool display = team::showsDateHeader(dataArray, row);
    return isPlan(kind_) ? QHMyTeamJobPlanCell::cellForHeight(dataArray[row], display)
                         : QHMyTeamJobReportCell::cellForHeight(dataArray[row], display);
}
