/*
 * Lets a list screen show its kept first page while the real one loads. showCachedFirstPage fills
 * the kept copy, itemsDidChange ends its use for good, and rows() picks between the two. Requests
 * must use recordsArrivedBlock for new first pages to be kept.
 */
#include "reading/RecordListScreen.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "platform/ui/RefreshControl.h"
#include "tools/Extensions/UIColorAdditions.h"

const Json& RecordListScreen::rows() const { return cacheKey_ && !arrived_ ? cached_ : list().records(); }

void RecordListScreen::showCachedFirstPage(const std::string& key) {
    cacheKey_ = key;
    Json kept = Unity::cacheObjectForKey(key);
    cached_ = kept.is_array() ? std::move(kept) : Json::array();
}

api::CompletionBlock RecordListScreen::recordsArrivedBlock() {
    return guarded([this, load = list().generation()](bool, const api::Message&, const Json& data) {
        if (!list().isCurrent(load)) return;
        // Read before the page is handed over, since pageArrived may move the page number on. The
        // write comes after it, so that the records include the new page.
        const bool first = list().page() == 1;
        pageArrived(load, data);
        if (first && cacheKey_) Unity::writeFileWithObject(list().records(), *cacheKey_);
    });
}

void RecordListScreen::itemsDidChange() {
    arrived_ = true;
    cached_ = Json::array();
}

void RecordListScreen::replaceRecord(int64_t row, const Json& record, ui::TableViewRowAnimation animation) {
    if (row < 0 || size_t(row) >= rows().size()) return;
    // rows() returns a reference to one of two lists, so comparing addresses tells which is
    // showing. A change to the kept page stays in memory and is not written to the caches.
    if (&rows() != &cached_) {
        replaceItem(row, record, animation);
        return;
    }
    cached_[size_t(row)] = record;
    (void)table->reloadRows({{0, row}}, animation);
}

int64_t RecordListScreen::rowOf(const char* key, const std::string& value) const {
    const Json& shown = rows();
    for (size_t i = 0; i < shown.size(); ++i)
        if (strValue(shown[i], key) == value) return int64_t(i);
    // Callers must check for -1 before using the result as a row.
    return -1;
}

void RecordListScreen::usePlainRefreshHeader() {
    table->setRefreshHeader(std::make_shared<ui::RefreshHeader>(guarded([this] { loadNewTableData(); })));
}

void RecordListScreen::useStandardLook(const ui::Color& separatorColor) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(separatorColor);
    const bool grouped = table->style() == ui::TableViewStyle::Grouped;
    table->setBackgroundColor(grouped ? UIColor::groupedBackground() : ui::Color::white());
    table->setTableFooterView(nullptr);
}
