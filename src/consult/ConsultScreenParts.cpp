#include "consult/ConsultScreenParts.h"

#include <nlohmann/json.hpp>

#include "web/WebPageSupport.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "foundation/HdMsgBox.h"
#include "foundation/QHHelper.h"
#include "foundation/QHNoDataCell.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"

namespace consult {

std::filesystem::path userDocument(const std::string& name) {
    std::string folder = "0";
    const auto& id = currentUser()->userid;
    if (id && !id->empty() && std::all_of(id->begin(), id->end(), [](char c) { return c >= '0' && c <= '9'; }))
        folder = *id;
    return core::AppHome::documents() / folder / name;
}

ui::ViewControllerPtr pushScreen(ui::ViewController& host, const std::string& className, const Json& values) {
    return QHHelper::pushScreenNamed(className, host.navigationController(), values);
}

void logEvent(const std::string& event, const std::string& className) {
    services::Analytics::shared().event(event, Json{{"view", className}});
}

ui::TableViewPtr makePagedTable(const std::shared_ptr<ui::ViewController>& screen, const ui::Rect& frame,
                                ui::TableViewStyle style) {
    auto table = std::make_shared<ui::TableView>(frame, style);
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(screen));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(screen));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setEstimatedRowHeight(150);
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    return table;
}

}  // namespace consult

PagedListScreen::PagedListScreen() : list_(std::make_unique<PagedList>()) {}

std::weak_ptr<PagedListScreen> PagedListScreen::weakScreen() {
    return std::static_pointer_cast<PagedListScreen>(shared_from_this());
}

void PagedListScreen::buildTable(const ui::Rect& frame, PagedList::Options options, ui::TableViewStyle style) {
    list_ = std::make_unique<PagedList>(options);
    auto self = std::static_pointer_cast<PagedListScreen>(shared_from_this());
    table = consult::makePagedTable(self, frame, style);
    view()->addSubview(table);
    readFirstPageCache();

    auto weak = weakScreen();
    list_->attach(table, [weak](int64_t page) {
        auto screen = weak.lock();
        if (!screen) return;
        HdMsgBox::sharedInstance()->showHUDLoadingWithText(screen->loadingText(), screen->view());
        screen->requestPage(page);
    });
    // Drawn once the first answer is in and the list came to rest (the header gone again).
    ui::PendingContent::add(self, [weak] {
        auto screen = weak.lock();
        return !screen || (screen->firstAnswered_ && !screen->table->isDecelerating() &&
                           !screen->table->isAnimatingOffset() && !screen->table->refreshHeader()->isRefreshing());
    });
}

void PagedListScreen::readFirstPageCache() {
    cacheFile_ = firstPageCacheFile();
    if (!cacheFile_) return;
    std::error_code error;
    if (!std::filesystem::exists(*cacheFile_, error)) return;
    auto stored = core::readPlist(*cacheFile_);
    if (stored.ok() && stored.value().is_array()) {
        cached_ = stored.value();
        items_ = cached_;
        itemsDidChange();
        table->reloadData();
    } else {
        // Kept aside for a look, never overwritten by the next page.
        core::moveAside(*cacheFile_);
    }
}

void PagedListScreen::beginFirstLoad() { table->refreshHeader()->beginRefreshing(); }

void PagedListScreen::loadNewTableData() { list_->refresh(); }

void PagedListScreen::loadMoreTableData() { list_->loadMore(); }

void PagedListScreen::pageArrived(PagedList::Generation load, const Json& records) {
    // The answer of a load a refresh superseded: the refresh's own answer is still to come.
    if (!list_->isCurrent(load)) return;
    firstAnswered_ = true;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    const Json pageRecords = records.is_array() ? records : Json::array();
    if (list_->page() == 1 && !pageRecords.empty()) {
        cached_ = Json::array();
        // Records the property-list format cannot hold (a null inside) are simply not kept.
        if (cacheFile_) (void)core::writePlistAtomically(*cacheFile_, pageRecords);
    }
    list_->finish(load, pageRecords);
    items_ = cached_;
    for (const auto& record : list_->records()) items_.push_back(record);
    itemsDidChange();
    table->reloadData();
}

api::CompletionBlock PagedListScreen::pageArrivedBlock() {
    return [weak = weakScreen(), load = list_->generation()](bool, const api::Message&, const Json& data) {
        if (auto screen = weak.lock()) screen->pageArrived(load, data);
    };
}

api::FailBlock PagedListScreen::pageFailedBlock() {
    return [weak = weakScreen(), load = list_->generation()](bool shown, const api::Message& message) {
        if (auto screen = weak.lock()) screen->pageFailed(load, shown, message);
    };
}

Json PagedListScreen::pageParameters(Json base, int64_t page) {
    if (!base.is_object()) base = Json::object();
    base["page"] = page;
    return base;
}

void PagedListScreen::pageFailed(PagedList::Generation load, bool shown, const api::Message& message) {
    if (!list_->isCurrent(load)) return;
    firstAnswered_ = true;
    list_->fail(load);
    if (shown) {
        showHttpRequestFailMessage(message);
    } else {
        HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    }
}

void PagedListScreen::pageNotSent() {
    firstAnswered_ = true;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    list_->fail(list_->generation());
}

int64_t PagedListScreen::numberOfRows(ui::TableView&, int64_t) {
    const auto count = int64_t(rows().size());
    return count == 0 && showsEmptyRow() ? 1 : count;
}

ui::TableViewCellPtr PagedListScreen::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& shown = rows();
    if (shown.empty()) {
        auto cell = QHNoDataCell::dequeue(tableView);
        return cell;
    }
    return recordCell(tableView, shown.at(size_t(indexPath.row)));
}

double PagedListScreen::heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& shown = rows();
    if (shown.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    return recordHeight(shown.at(size_t(indexPath.row)));
}

void PagedListScreen::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& shown = rows();
    if (shown.empty() || size_t(indexPath.row) >= shown.size()) return;
    didSelectRecord(shown.at(size_t(indexPath.row)));
}
