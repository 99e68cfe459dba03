#include "team/QHMyTeamMemberSelectController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "team/QHMyTeamAddressBookCell.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/TeamSupport.h"

void QHMyTeamMemberSelectController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "memberArray" && value.is_array()) memberArray = value;
}

void QHMyTeamMemberSelectController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择成员");
    setNavigationBarRightButtonTitle("确定");
    dictionary = team::teamParameters();
    auto self = std::static_pointer_cast<QHMyTeamMemberSelectController>(shared_from_this());
    table = team::makeTable(true);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    std::weak_ptr<QHMyTeamMemberSelectController> weak = self;
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto screen = weak.lock()) screen->reloadMember();
    }));
    view()->addSubview(table);
    reloadMember();
}

void QHMyTeamMemberSelectController::reloadMember() {
    dictionary["action"] = "get_members";
    dictionary["is_own"] = 1;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMyTeamMemberSelectController> weak =
        std::static_pointer_cast<QHMyTeamMemberSelectController>(shared_from_this());
    auto endRefreshing = [weak] {
        if (auto screen = weak.lock())
            if (auto& header = screen->table->refreshHeader()) header->endRefreshing();
    };
    team::send(std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
               [weak, endRefreshing](const Json& members, const Json&) {
                   auto screen = weak.lock();
                   if (!screen) return;
                   screen->dataArray = Json::array();
                   for (const auto& member : members)
                       if (intValue(member, "status") > 0) screen->dataArray.push_back(member);
                   screen->dataDeal();
                   endRefreshing();
               },
               endRefreshing);
}

void QHMyTeamMemberSelectController::dataDeal() {
    const auto earlier = team::numbersOf(memberArray);
    for (auto& member : dataArray)
        if (team::sharesNumber(member, earlier)) member["static"] = 1;
    table->reloadData();
}

void QHMyTeamMemberSelectController::selectBtnClick(ui::Control& sender) {
    auto row = team::rowOf(*table, sender);
    if (!row || *row >= dataArray.size()) return;
    Json& record = dataArray[*row];
    record["static"] = intValue(record, "static") == 1 ? 0 : 1;
    table->reloadData();
}

void QHMyTeamMemberSelectController::navigationBarRightButtonPressed(ui::Control*) {
    Json chosen = Json::array();
    for (const auto& member : dataArray)
        if (intValue(member, "static") == 1) chosen.push_back(member);
    if (auto receiver = delegate.lock()) receiver->myTeamMemberSelectController(chosen);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

ui::TableViewCellPtr QHMyTeamMemberSelectController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) {
        auto cell = std::dynamic_pointer_cast<QHNoDataCell>(tableView.dequeueReusableCell(QHNoDataCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<QHNoDataCell>();
        cell->txtLabel->setText("您还没有已认证队员～");
        cell->updateDataWith(tableView.frame());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHMyTeamAddressBookCell>(
        tableView.dequeueReusableCell(QHMyTeamAddressBookCell::kReuseIdentifier));
    if (!cell) cell = QHMyTeamAddressBookCell::make();
    cell->updateData(dataArray[size_t(path.row)]);
    if (!cell->selectBtn->hasTargets(ui::TouchUpInside)) {
        std::weak_ptr<QHMyTeamMemberSelectController> weak =
            std::static_pointer_cast<QHMyTeamMemberSelectController>(shared_from_this());
        cell->selectBtn->addTarget([weak](ui::Control& sender) {
            if (auto screen = weak.lock()) screen->selectBtnClick(sender);
        }, ui::TouchUpInside);
    }
    return cell;
}

double QHMyTeamMemberSelectController::heightForRow(ui::TableView& tableView, const ui::IndexPath&) {
    return dataArray.empty() ? QHNoDataCell::cellForHeight(tableView.frame()) : QHMyTeamAddressBookCell::cellForHeight();
}
