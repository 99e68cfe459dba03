#include "foundation/PagedListScreen.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/QHNoDataCell.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"

ui::TableViewPtr makePagedTable(const std::shared_ptr<ui::ViewController>& screen, const ui::Rect& frame,
                                ui::TableViewStyle style, double estimatedRowHeight) {
    auto table = std::make_shared<ui::TableView>(frame, style);
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(screen));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(screen));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setEstimatedRowHeight(estimatedRowHeight);
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    return table;
}

PagedListScreen::PagedListScreen() : list_(std::make_unique<PagedList>()) {}

std::weak_ptr<PagedListScreen> PagedListScreen::weakScreen() {
    return std::static_pointer_cast<PagedListScreen>(shared_from_this());
}

void PagedListScreen::buildTable(const ui::Rect& frame, PagedList::Options paging, ui::TableViewStyle style) {
    Options options;
    options.paging = paging;
    options.style = style;
    buildTable(frame, std::move(options));
}

void PagedListScreen::buildTable(const ui::Rect& frame, Options options) {
    options_ = std::move(options);
    options_.paging.identity = [this](const Json& record) { return recordIdentity(record); };
    // A kept first page shows ahead of the records: a page lists none of its records again.
    options_.paging.recordsAhead = [this] { return &cached_; };
    list_ = std::make_unique<PagedList>(options_.paging);
    auto self = std::static_pointer_cast<PagedListScreen>(shared_from_this());
    table = makePagedTable(self, frame, options_.style, options_.estimatedRowHeight);
    if (!options_.refreshHeader) table->setRefreshHeader(nullptr);
    if (!options_.loadMoreFooter) table->setRefreshFooter(nullptr);
    view()->addSubview(table);
    readFirstPageCache();

    auto weak = weakScreen();
    list_->attach(table, [weak](int64_t page) {
        auto screen = weak.lock();
        if (!screen) return;
        if (screen->options_.loadingHUD)
            HdMsgBox::sharedInstance()->showHUDLoadingWithText(screen->options_.loadingText, screen->view());
        screen->requestPage(page);
    });
    // Drawn once the first answer is in and the list came to rest (the header gone again).
    ui::PendingContent::add(self, [weak] {
        auto screen = weak.lock();
        if (!screen) return true;
        const auto& header = screen->table->refreshHeader();
        return screen->firstAnswered_ && !screen->table->isDecelerating() && !screen->table->isAnimatingOffset() &&
               !(header && header->isRefreshing());
    });
}

void PagedListScreen::readFirstPageCache() {
    cacheFile_ = firstPageCacheFile();
    if (!cacheFile_) return;
    std::error_code error;
    if (!std::filesystem::exists(*cacheFile_, error)) return;
    auto stored = core::readPlist(*cacheFile_);
    if (stored.ok() && stored.value().is_array()) {
        for (const auto& record : stored.value())
            if (record.is_object()) cached_.push_back(record);
        gatherItems();
        table->reloadData();
    } else {
        // Kept aside for a look, never overwritten by the next page.
        core::moveAside(*cacheFile_);
    }
}

void PagedListScreen::gatherItems() {
    // Only a kept first page needs a list of its own: otherwise the items are the records, and a
    // long list is not copied at every page.
    items_ = Json::array();
    if (!cached_.empty()) {
        items_ = cached_;
        for (const auto& record : list_->records()) items_.push_back(record);
    }
    itemsDidChange();
}

const Json& PagedListScreen::itemAt(int64_t row) const {
    static const Json none;
    const Json& shown = rows();
    return row >= 0 && size_t(row) < shown.size() ? shown[size_t(row)] : none;
}

void PagedListScreen::beginFirstLoad() {
    if (const auto& header = table->refreshHeader()) header->beginRefreshing();
    else list_->refresh();
}

void PagedListScreen::loadNewTableData() { list_->refresh(); }

void PagedListScreen::loadMoreTableData() { list_->loadMore(); }

void PagedListScreen::pageArrived(PagedList::Generation load, const Json& records) {
    pageArrived(load, records, -1);
}

void PagedListScreen::pageArrived(PagedList::Generation load, const Json& records, int64_t totalCount) {
    // The answer of a load a refresh superseded: the refresh's own answer is still to come.
    if (!list_->isCurrent(load)) return;
    firstAnswered_ = true;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    // Only records are shown and kept (the list skips anything else a page holds).
    Json pageRecords = Json::array();
    if (records.is_array())
        for (const auto& record : records)
            if (record.is_object()) pageRecords.push_back(record);
    if (list_->page() == 1 && !pageRecords.empty()) {
        cached_ = Json::array();
        // Records the property-list format cannot hold (a null inside) are simply not kept.
        if (cacheFile_) (void)core::writePlistAtomically(*cacheFile_, pageRecords);
    }
    const uint64_t shownRecords = list_->recordsGeneration();
    const size_t before = list_->records().size();
    if (totalCount >= 0) list_->finish(load, records, totalCount);
    else list_->finish(load, records);
    if (list_->recordsGeneration() == shownRecords) {
        // The rows a later page brought stand after every row a delete under way left among,
        // so they count among its neighbours (after them all): a refused row goes back before
        // them even when all the rows it stood between are gone by then.
        const Json& listed = list_->records();
        for (auto& awaited : awaitedDeletes_) {
            if (awaited.around.empty() || awaited.records != shownRecords) continue;
            for (size_t index = before; index < listed.size(); ++index)
                if (identityOf(listed[index]) != awaited.identity) awaited.around.push_back(listed[index]);
        }
    }
    gatherItems();
    table->reloadData();
}

std::function<void(bool, const std::optional<std::string>&, Json)> PagedListScreen::pageArrivedBlock() {
    return [weak = weakScreen(), load = list_->generation()](bool, const std::optional<std::string>&, Json data) {
        if (auto screen = weak.lock()) screen->pageArrived(load, data);
    };
}

std::function<void(bool, const std::optional<std::string>&)> PagedListScreen::pageFailedBlock() {
    return [weak = weakScreen(), load = list_->generation()](bool shown, const std::optional<std::string>& message) {
        if (auto screen = weak.lock()) screen->pageFailed(load, shown, message);
    };
}

Json PagedListScreen::pageParameters(Json base, int64_t page) {
    if (!base.is_object()) base = Json::object();
    base["page"] = page;
    return base;
}

void PagedListScreen::pageFailed(PagedList::Generation load, bool shown, const std::optional<std::string>& message) {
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
    // Nothing was asked for, so there is no more to load below an empty list.
    if (const auto& footer = table->refreshFooter(); footer && items().empty()) footer->setHidden(true);
}

Json PagedListScreen::recordIdentity(const Json& record) const {
    if (!record.is_object()) return nullptr;
    auto found = record.find("id");
    return found == record.end() ? Json() : *found;
}

Json PagedListScreen::identityOf(const Json& record) const { return PagedList::identityKey(recordIdentity(record)); }

std::optional<size_t> PagedListScreen::findItem(const Json& identity) const {
    const Json& shown = items();
    for (size_t index = 0; index < shown.size(); ++index)
        if (identityOf(shown[index]) == identity) return index;
    return std::nullopt;
}

std::optional<size_t> PagedListScreen::findIn(const Json& rows, const Json& record) const {
    const Json identity = identityOf(record);
    for (size_t index = 0; index < rows.size(); ++index)
        if (identity.is_null() ? rows[index] == record : identityOf(rows[index]) == identity) return index;
    return std::nullopt;
}

size_t PagedListScreen::placeAmong(const Json& rows, const AwaitedDelete& awaited) const {
    // Every row listed now stood among `around` in the same order (or came with a later load),
    // so the nearest neighbour still listed tells the place whatever else went or came back.
    for (size_t index = awaited.place; index-- > 0;)
        if (auto at = findIn(rows, awaited.around[index])) return *at + 1;
    for (size_t index = awaited.place + 1; index < awaited.around.size(); ++index)
        if (auto at = findIn(rows, awaited.around[index])) return *at;
    // None of them is listed: the rows listed were put in since, at the top, ahead of all it
    // stood among.
    return rows.size();
}

Json PagedListScreen::itemsWithAwaitedRows() const {
    Json rows = items();
    // In the order they left: each one's neighbours that left before it are back by then.
    for (const auto& awaited : awaitedDeletes_) {
        if (awaited.around.empty() || awaited.records != list_->recordsGeneration()) continue;
        const Json& record = awaited.around[awaited.place];
        if (findIn(rows, record)) continue;
        rows.insert(rows.begin() + std::ptrdiff_t(placeAmong(rows, awaited)), record);
    }
    return rows;
}

void PagedListScreen::removeItem(size_t index) {
    if (index < cached_.size()) cached_.erase(cached_.begin() + std::ptrdiff_t(index));
    else list_->removeRecord(index - cached_.size());
    gatherItems();
}

void PagedListScreen::insertItem(size_t index, const Json& record) {
    // A record that stood among the kept first page goes back there while it is shown.
    if (index < cached_.size()) cached_.insert(cached_.begin() + std::ptrdiff_t(index), record);
    else list_->insertRecord(index - cached_.size(), record);
    gatherItems();
}

void PagedListScreen::rowRemoved(int64_t row) {
    (void)table->deleteRows({{0, row}}, ui::TableViewRowAnimation::Automatic);
}

bool PagedListScreen::itemSaved(Json record) {
    // An object without an identity ({}, no id, an empty one) holds no record either: a row of it
    // could never be edited or deleted.
    const Json identity = identityOf(record);
    if (!record.is_object() || identity.is_null()) return false;
    if (const auto listed = findItem(identity)) {
        replaceItem(int64_t(*listed), std::move(record));
        return true;
    }
    // Its row left for a delete still awaited: the saved fields wait with it, out of the list.
    for (auto& awaited : awaitedDeletes_)
        if (awaited.identity == identity && !awaited.around.empty()) {
            awaited.around[awaited.place] = std::move(record);
            return true;
        }
    insertItem(0, record);
    table->reloadData();
    return true;
}

void PagedListScreen::replaceItem(int64_t row, Json record, ui::TableViewRowAnimation animation) {
    if (row < 0 || size_t(row) >= items().size()) return;
    const auto index = size_t(row);
    if (index < cached_.size()) cached_[index] = std::move(record);
    else list_->replaceRecord(index - cached_.size(), std::move(record));
    gatherItems();
    (void)table->reloadRows({{0, row}}, animation);
}

bool PagedListScreen::deleteItem(const Json& pressed, DeleteOrder order, DeleteRequest send) {
    const Json identity = identityOf(pressed);
    const auto listed = identity.is_null() ? std::nullopt : findItem(identity);
    const bool waits = order == DeleteOrder::AfterAnswer;
    const bool coversPage = waits && options_.deletingHUD;
    // A delete under the HUD covers the page until its answer: nothing else goes meanwhile.
    // Without a HUD each confirmed delete goes, each answer finding its own record; a record
    // whose delete is awaited is not sent twice.
    const bool blocked =
        (coversPage && !awaitedDeletes_.empty()) ||
        std::any_of(awaitedDeletes_.begin(), awaitedDeletes_.end(),
                    [&](const AwaitedDelete& awaited) { return awaited.coversPage || awaited.identity == identity; });
    if (!listed || blocked || !send) {
        table->setEditing(false, true);
        return false;
    }
    const size_t stood = *listed;
    const Json record = items()[stood];
    AwaitedDelete awaited{++deleteSerial_, identity, coversPage, Json::array(), 0, list_->recordsGeneration()};
    if (!waits) {
        // The rows around it as they stand, with those taken out the same way and still awaited,
        // so that refusals in any order put each back among the others in the order they had.
        awaited.around = itemsWithAwaitedRows();
        awaited.place = findIn(awaited.around, record).value_or(stood);
    } else if (coversPage) {
        HdMsgBox::sharedInstance()->showHUDLoadingWithText(options_.deletingText, view());
    }
    const uint64_t serial = awaited.serial;
    // Awaited before its row leaves: a screen told of the change sees the delete under way.
    awaitedDeletes_.push_back(std::move(awaited));
    if (!waits) {
        removeItem(stood);
        rowRemoved(int64_t(stood));
    }
    send(record, [weak = weakScreen(), waits, coversPage, identity, serial](bool accepted) {
        auto screen = weak.lock();
        if (!screen) return;
        auto& awaitedDeletes = screen->awaitedDeletes_;
        auto found = std::find_if(awaitedDeletes.begin(), awaitedDeletes.end(),
                                  [&](const AwaitedDelete& awaited) { return awaited.serial == serial; });
        // A delete is answered once; a second answer changes nothing.
        if (found == awaitedDeletes.end()) return;
        const AwaitedDelete answered = std::move(*found);
        awaitedDeletes.erase(found);
        if (coversPage) HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
        const auto listed = screen->findItem(identity);
        bool changed = false;
        if (accepted) {
            screen->list_->recordGone(identity);
            // Found again by identity: the list may have changed while the answer came.
            if (listed) {
                screen->removeItem(*listed);
                screen->rowRemoved(int64_t(*listed));
                changed = true;
            }
        } else if (!waits) {
            // Back where it stood among the rows it left; once a first page replaced those, the
            // pages place it (listed already, or brought by a later page).
            if (!listed && answered.records == screen->list_->recordsGeneration()) {
                screen->insertItem(screen->placeAmong(screen->items(), answered), answered.around[answered.place]);
                changed = true;
            }
        } else {
            screen->table->setEditing(false, true);
        }
        // The delete is answered: a screen that waits for that (an empty view) hears of it.
        if (!changed) screen->itemsDidChange();
        screen->table->reloadData();
    });
    return true;
}

int64_t PagedListScreen::numberOfRows(ui::TableView&, int64_t) {
    const auto count = int64_t(rows().size());
    return count == 0 && options_.emptyRow ? 1 : count;
}

ui::TableViewCellPtr PagedListScreen::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& shown = rows();
    if (shown.empty()) {
        auto cell = QHNoDataCell::dequeue(tableView);
        if (!options_.emptyRowFeedbackLink) cell->hideFeedbackLink();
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
