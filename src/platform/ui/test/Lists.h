#pragma once
// Test drivers for lists: scroll as a finger would, tap rows and items, pull to refresh, load
// more, swipe to delete, touch the section index. They work on the virtual clock (advancing it
// just enough for list animations to end) and on the real one.
#include <optional>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"

namespace ui::test {

// Lets running offset animations and row animations end.
void settleLists(ScrollView& scrollView);

// Drags the content by `distance` (positive: towards its end, as a finger moving up or left)
// and lets go with `releaseVelocity` (points per second, along `distance`), then settles.
void scrollBy(ScrollView& scrollView, Point distance, Point releaseVelocity = {});
// Drags until the content's end is in view (or its start), then settles.
void scrollToEnd(ScrollView& scrollView);
void scrollToStart(ScrollView& scrollView);

// Brings the row into view (least movement) by dragging; false when the row does not exist.
bool scrollToRow(TableView& table, const IndexPath& indexPath);
// Scrolls the row into view and taps it as a finger would; false when it does not exist.
bool tapRow(TableView& table, const IndexPath& indexPath);
// Scrolls the item into view and taps it; false when it does not exist.
bool tapItem(CollectionView& collection, const IndexPath& indexPath);

// Pulls the content down past the header and lets go. True when the header started refreshing
// (its block ran), even when the block ended the refreshing at once.
bool pullToRefresh(ScrollView& scrollView);
// Drags to the end of the content until the load-more footer starts. True when it started.
bool triggerLoadMore(ScrollView& scrollView);

// Scrolls the row into view and swipes it left through its window as a finger would: true when
// its delete button shows (false outside a window, or when something covers the row).
bool swipeToDelete(TableView& table, const IndexPath& indexPath);
// Taps the delete button that shows: true when there was one (the data source committed).
bool confirmDelete(TableView& table);
// The text on the delete button that shows, or nothing.
std::optional<std::string> deleteButtonTitle(TableView& table);

// Touches the section index entry with that title; false when the strip has no such entry.
bool tapSectionIndex(TableView& table, const std::string& title);

}  // namespace ui::test
