/*
 * Lists posts through the paging base class in the same way as the container's first page, but
 * with another request and its own list options. viewDidLoad builds the table and starts the first
 * load; rows, heights and taps are then answered from single records.
 */
#include "consult/QHMyJoinPeeViewController.h"

#include <nlohmann/json.hpp>

#include "consult/QHAgentoneCell.h"
#include "foundation/JsonData.h"
#include "platform/ui/Screen.h"
#include "web/WebPageSupport.h"

namespace {
constexpr const char* kCellIdentifier = "QHAgentoneCell";
// Equals kBarHeight 64 plus kStripHeight 40 in the container's source, so a change there must be
// repeated here.
constexpr double kContainerTop = 104;  // the container's bar and strip
}  // namespace

void QHMyJoinPeeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The container's bar covers this page's own.
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    PagedList::Options options;
    // Has to be set before buildTable receives the options; the list of started posts passes none.
    options.keepsRecordsOnEmptyFirstPage = true;
    buildTable({0, kContainerTop, screen.width, screen.height - kContainerTop}, options);
    loadNewTableData();
}

void QHMyJoinPeeViewController::requestPage(int64_t page) {
    track(HTTPManager::my_join_online(pageParameters(currentUser()->mustParameters(), page), pageArrivedBlock(),
                               pageFailedBlock()));
}

ui::TableViewCellPtr QHMyJoinPeeViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHAgentoneCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHAgentoneCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Fills new and reused rows alike, so no old record stays visible.
    cell->updateData(record);
    return cell;
}

double QHMyJoinPeeViewController::recordHeight(const Json& record) { return QHAgentoneCell::cellForHeight(record); }

void QHMyJoinPeeViewController::didSelectRecord(const Json& record) {
    consult::pushScreen(*this, "QHMyPeersDetailViewController", {{"id_", longValue(record, "ri_id")}});
}
