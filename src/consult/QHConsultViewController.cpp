/*
 * Runs one consultation list whose behaviour hangs on consultType. The type picks the cache file,
 * the title, the endpoint and whether an empty first page may clear the rows, so it has to be set
 * before viewDidLoad. The base list asks for pages through requestPage and gets results back
 * through the done and fail blocks; each record then passes through recordHeight, recordCell and
 * didSelectRecord.
 */
#include "consult/QHConsultViewController.h"

#include <nlohmann/json.hpp>

#include "consult/QHConsultViewCell.h"
#include "foundation/JsonData.h"
#include "platform/ui/Screen.h"
#include "web/WebPageSupport.h"

namespace {

constexpr const char* kCacheFile = "Cache_ClientNow.plist";
constexpr const char* kCellIdentifier = "QHConsultViewCell";

}  // namespace

QHConsultViewController::QHConsultViewController() = default;

void QHConsultViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that can't be converted falls back to 0, the live list.
    if (key == "consultType") consultType = json_convert::toInt32(value).value_or(0);
}

std::filesystem::path QHConsultViewController::cacheFilePath() { return consult::userDocument(kCacheFile); }

std::optional<std::filesystem::path> QHConsultViewController::firstPageCacheFile() const {
    // With no path, the answered list has no stored first page.
    if (consultType != 0) return std::nullopt;
    return cacheFilePath();
}

void QHConsultViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The bar shows where the page is pushed on its own, with its page's title.
    setTitleString(consultType == 0 ? "实时咨询" : consultType == 2 ? "我已回答" : "咨询");
    navView->setHidden(true);
    // The live list keeps what it shows when a refresh brings nothing.
    PagedList::Options options;
    options.keepsRecordsOnEmptyFirstPage = consultType == 0;
    const auto screen = ui::Screen::size();
    // The table gives up 64 + 49 + 40 = 153 points of screen height: a 667-point screen leaves
    // 514.
    buildTable({0, 0, screen.width, screen.height - 64 - 49 - 40}, options);

    if (!isKnownType()) {
        pageNotSent();
        table->reloadData();
        return;
    }
    beginFirstLoad();
}

void QHConsultViewController::requestPage(int64_t page) {
    // The same test as in viewDidLoad, so that no later page request goes out for an unknown type
    // either.
    if (!isKnownType()) {
        pageNotSent();
        return;
    }
    const Json parameters = pageParameters(currentUser()->mustAskParameters(), page);
    const auto done = pageArrivedBlock();
    const auto fail = pageFailedBlock();
    // The guard above leaves only type 2 for the other branch.
    if (consultType == 0)
        track(HTTPManager::rww_list(parameters, done, fail));
    else
        track(HTTPManager::rww_doneQuestion(parameters, done, fail));
}

ui::TableViewCellPtr QHConsultViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // The cast gives null both when there is no row to reuse and when the row is of another class;
    // a new one is made in either case.
    auto cell = std::dynamic_pointer_cast<QHConsultViewCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = std::make_shared<QHConsultViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->updateData(record);
    return cell;
}

double QHConsultViewController::recordHeight(const Json& record) { return QHConsultViewCell::cellForHeight(record); }

void QHConsultViewController::didSelectRecord(const Json& record) {
    consult::logEvent("v6_khzx_item_click", className());
    consult::pushScreen(*this, "QHClientConsultDetailViewController", {{"qid", longValue(record, "q_id")}});
}
