#include "consult/QHMyJoinPeeViewController.h"

#include <nlohmann/json.hpp>

#include "consult/QHAgentoneCell.h"
#include "foundation/JsonData.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kCellIdentifier = "QHAgentoneCell";
constexpr double kContainerTop = 104;  // the container's bar and strip
}  // namespace

void QHMyJoinPeeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The container's bar covers this page's own.
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    PagedList::Options options;
    options.keepsRecordsOnEmptyFirstPage = true;
    buildTable({0, kContainerTop, screen.width, screen.height - kContainerTop}, options);
    loadNewTableData();
}

void QHMyJoinPeeViewController::requestPage(int64_t page) {
    Json parameters = consult::currentUser()->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    parameters["page"] = page;
    auto weak = weakScreen();
    HTTPManager::my_join_online(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            if (auto screen = weak.lock()) screen->pageArrived(data);
        },
        [weak](bool shown, const api::Message& message) {
            if (auto screen = weak.lock()) screen->pageFailed(shown, message);
        });
}

ui::TableViewCellPtr QHMyJoinPeeViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHAgentoneCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHAgentoneCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->updateData(record);
    return cell;
}

double QHMyJoinPeeViewController::recordHeight(const Json& record) { return QHAgentoneCell::cellForHeight(record); }

void QHMyJoinPeeViewController::didSelectRecord(const Json& record) {
    consult::pushScreen(*this, "QHMyPeersDetailViewController", {{"id_", longValue(record, "ri_id")}});
}
