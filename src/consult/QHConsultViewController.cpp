#include "consult/QHConsultViewController.h"

#include <nlohmann/json.hpp>

#include "consult/QHConsultViewCell.h"
#include "foundation/JsonData.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "platform/ui/Screen.h"

namespace {

constexpr const char* kCacheFile = "Cache_ClientNow.plist";
constexpr const char* kCellIdentifier = "QHConsultViewCell";

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

QHConsultViewController::QHConsultViewController() = default;

void QHConsultViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "consultType") consultType = json_convert::toInt32(value).value_or(0);
}

std::filesystem::path QHConsultViewController::cacheFilePath() {
    std::string folder = "0";
    const auto& id = consult::currentUser()->userid;
    // The id becomes a folder name, so only a plain number is taken.
    if (id && allDigits(*id)) folder = *id;
    return core::AppHome::documents() / folder / kCacheFile;
}

void QHConsultViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    // The live list keeps what it shows when a refresh brings nothing.
    PagedList::Options options;
    options.keepsRecordsOnEmptyFirstPage = consultType == 0;
    const auto screen = ui::Screen::size();
    buildTable({0, 0, screen.width, screen.height - 64 - 49 - 40}, options);

    if (consultType == 0) {
        const auto path = cacheFilePath();
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            auto stored = core::readPlist(path);
            if (stored.ok() && stored.value().is_array()) {
                cached_ = stored.value();
            } else {
                // Kept aside for a look, never overwritten by the next page.
                core::moveAside(path);
            }
        }
        shown_ = cached_;
        table->reloadData();
    }
    if (!isKnownType()) {
        pageNotSent();
        table->reloadData();
        return;
    }
    beginFirstLoad();
}

void QHConsultViewController::requestPage(int64_t page) {
    if (!isKnownType()) {
        pageNotSent();
        return;
    }
    Json parameters = consult::currentUser()->mustAskParameters();
    if (!parameters.is_object()) parameters = Json::object();
    parameters["page"] = page;
    auto weak = weakScreen();
    auto done = [weak](bool, const api::Message&, const Json& data) {
        if (auto screen = weak.lock()) screen->pageArrived(data);
    };
    auto fail = [weak](bool shown, const api::Message& message) {
        if (auto screen = weak.lock()) screen->pageFailed(shown, message);
    };
    if (consultType == 0)
        HTTPManager::rww_list(parameters, done, fail);
    else
        HTTPManager::rww_doneQuestion(parameters, done, fail);
}

void QHConsultViewController::willShowPage(int64_t page, const Json& records) {
    if (consultType != 0 || page != 1 || records.empty()) return;
    cached_ = Json::array();
    // Records the property-list format cannot hold (a null inside) are simply not kept.
    (void)core::writePlistAtomically(cacheFilePath(), records);
}

void QHConsultViewController::didShowPage() {
    shown_ = cached_;
    for (const auto& record : list().records()) shown_.push_back(record);
}

ui::TableViewCellPtr QHConsultViewController::recordCell(ui::TableView& tableView, const Json& record) {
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
