#pragma once
// A list screen whose rows are its paged list's records themselves, so a record changed in place
// (a like, an unfolded text, a vote word) shows at once; for lists that keep their last first
// page in the list caches, that page shows until a page arrives.
#include <cstdint>
#include <optional>
#include <string>

#include "api/HTTPManager.h"
#include "foundation/PagedListScreen.h"

class RecordListScreen : public PagedListScreen {
public:
    // The kept page until a page arrived, then the list's records (what itemAt() reads too).
    const Json& rows() const override;

protected:
    // Shows the list caches' `key` until a page arrives; each first page is kept there.
    void showCachedFirstPage(const std::string& key);
    // The completion block of the page being sent: what pageArrivedBlock() does, and a first
    // page is kept in the list caches.
    api::CompletionBlock recordsArrivedBlock();
    // A page arrived: the list's records show from now on.
    void itemsDidChange() override;
    // Puts `record` in place of row `row`'s and redraws the row; nothing past the end.
    void replaceRecord(int64_t row, const Json& record,
                       ui::TableViewRowAnimation animation = ui::TableViewRowAnimation::None);
    // The row of the first record whose `key` reads as `value`, or -1.
    int64_t rowOf(const char* key, const std::string& value) const;
    // The pull-down header without the animated picture (after buildTable).
    void usePlainRefreshHeader();
    // The table's own look back (after buildTable): separators drawn in `separatorColor`, the
    // style's background, no footer view.
    void useStandardLook(const ui::Color& separatorColor);

private:
    std::optional<std::string> cacheKey_;
    Json cached_ = Json::array();
    bool arrived_ = false;
};
