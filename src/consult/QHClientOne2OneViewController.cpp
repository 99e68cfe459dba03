/*
 * Supplies the parts of a paged list that are particular to one-to-one questions, while the base
 * class runs the paging. Loading the view builds the table and starts the first load; requestPage
 * sends each request with the base's arrived and failed blocks, and the remaining overrides turn a
 * record into a row, a height and a pushed conversation.
 */
#include "consult/QHClientOne2OneViewController.h"

#include <nlohmann/json.hpp>

#include "consult/QHClientOne2OneCell.h"
#include "foundation/JsonData.h"
#include "platform/ui/Screen.h"
#include "web/WebPageSupport.h"

namespace {
constexpr const char* kCellIdentifier = "QHClientOne2OneCell";
}

void QHClientOne2OneViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The bar shows where the page is pushed on its own, with its page's title.
    setTitleString("专业咨询");
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    // The height leaves out 64 + 40 + 49 = 153 points, so a screen 812 high gives a table of 659.
    // The table has to exist before the load below fills it.
    buildTable({0, 0, screen.width, screen.height - 64 - 40 - 49});
    loadNewTableData();
}

void QHClientOne2OneViewController::requestPage(int64_t page) {
    track(HTTPManager::rww_one2one(pageParameters(currentUser()->mustAskParameters(), page), pageArrivedBlock(),
                            pageFailedBlock()));
}

ui::TableViewCellPtr QHClientOne2OneViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // The cast gives null when no cell is waiting for reuse, and a new one is then made under the
    // same identifier.
    auto cell = std::dynamic_pointer_cast<QHClientOne2OneCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHClientOne2OneCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->updateData(record);
    return cell;
}

double QHClientOne2OneViewController::recordHeight(const Json&) { return QHClientOne2OneCell::cellForHeight(); }

// The screen's "type" is fixed at 1; the record's own "type" travels as "planType", so the two
// must not be mixed up.
void QHClientOne2OneViewController::didSelectRecord(const Json& record) {
    // No answer id: the conversation of the question itself.
    consult::pushScreen(*this, "QHChatViewController",
                        {{"type", 1},
                         {"ri_id", longValue(record, "q_id")},
                         {"quserID", longValue(record, "u_id")},
                         {"planType", longValue(record, "type")}});
}
