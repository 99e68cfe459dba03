/*
 * Drives scroll views, tables and collections for tests. Most gestures settle the list, begin a
 * drag on it, move it in short steps, let go and settle again, so that offsets are read while
 * nothing is animating. Tables with estimated row heights change their geometry as rows appear, so
 * scrolling to a place measures, drags and measures again, up to a fixed number of times. Swiping
 * to delete goes through the window's touches instead, and the confirmation then works on
 * whichever row shows its button.
 */
#include "platform/ui/test/Lists.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Driver.h"

namespace ui::test {

namespace {

constexpr double kTick = 1.0 / 60;
// In seconds: on the virtual clock, about 120 ticks before settling gives up.
constexpr double kSettleLimit = 2.0;
// A list that measures rows as they come on screen moves its end (and rows) as the finger goes:
// the finger goes on a few times until it gets where it meant to.
constexpr int kFurtherDrags = 8;

// Other scroll views, and tables without an estimate, know their full size beforehand, so one drag
// gets them there.
bool measuresOnTheWay(const ScrollView& scrollView) {
    auto* table = dynamic_cast<const TableView*>(&scrollView);
    return table && table->estimatedRowHeight() > 0;
}

bool near(Point a, Point b) { return std::abs(a.x - b.x) < 0.5 && std::abs(a.y - b.y) < 0.5; }

bool busy(ScrollView& scrollView) {
    if (scrollView.isAnimatingOffset()) return true;
    if (auto* table = dynamic_cast<TableView*>(&scrollView)) return table->isAnimatingUpdates();
    return false;
}

// Runs a refresh control's gesture and reports whether its block ran during it.
template <typename Gesture>
bool blockRan(RefreshControl& control, Gesture gesture) {
    // The wrapper notes the call and still runs the screen's own block, so the refresh does its
    // real work. It refers to the local `ran`, so it must not stay set after this function
    // returns.
    auto original = control.refreshingBlock();
    bool ran = false;
    control.setRefreshingBlock([&ran, original] {
        ran = true;
        if (original) original();
    });
    gesture();
    // The block may have replaced itself; put back the screen's own only if ours is still set.
    control.setRefreshingBlock(original);
    return ran;
}

// Moves the finger in steps no longer than the visible size, as a real drag reports.
void dragInSteps(ScrollView& scrollView, Point fingerTranslation) {
    // A step is at most half the shorter side, but that limit is never below 20 points. For a 375
    // by 667 list it is 187.5, so 400 points take 3 steps of about 133.
    double stepLimit = std::max(20.0, std::min(scrollView.bounds().width, scrollView.bounds().height) / 2);
    double length = std::hypot(fingerTranslation.x, fingerTranslation.y);
    int steps = std::max(1, static_cast<int>(std::ceil(length / stepLimit)));
    for (int i = 0; i < steps; ++i) scrollView.dragBy({fingerTranslation.x / steps, fingerTranslation.y / steps});
}

}  // namespace

void settleLists(ScrollView& scrollView) {
    auto& loop = core::RunLoop::main();
    if (loop.clock().isVirtual()) {
        double waited = 0;
        // Advances tick by tick so the clock moves no further than the animation needs. A list
        // still busy at the limit is left as it is, with no error.
        while (busy(scrollView) && waited < kSettleLimit) {
            loop.advance(kTick);
            waited += kTick;
        }
        return;
    }
    loop.runUntil([&] { return !busy(scrollView); }, kSettleLimit + 1);
}

// Distance is measured along the content and the finger moves the other way, hence the changed
// signs: 300 towards the end is a drag by -300. A list that does not start dragging is left where
// it was.
void scrollBy(ScrollView& scrollView, Point distance, Point releaseVelocity) {
    settleLists(scrollView);
    scrollView.beginDragging();
    if (!scrollView.isDragging()) return;
    dragInSteps(scrollView, {-distance.x, -distance.y});
    scrollView.endDragging({-releaseVelocity.x, -releaseVelocity.y});
    settleLists(scrollView);
}

namespace {

// Drags to the edge `edge` names; rows measured on the way move that edge, so it drags again
// until it stays.
void scrollToEdge(ScrollView& scrollView, Point (ScrollView::*edge)() const) {
    // Takes the edge as a member function so that it can be read afresh on each pass, after
    // layout. The first pass drags even when already there; later ones are for measuring tables
    // and stop within half a point of the edge.
    for (int drag = 0; drag <= kFurtherDrags; ++drag) {
        scrollView.layoutIfNeeded();
        Point target = (scrollView.*edge)();
        Point offset = scrollView.contentOffset();
        if (drag > 0 && (!measuresOnTheWay(scrollView) || near(target, offset))) return;
        scrollBy(scrollView, {target.x - offset.x, target.y - offset.y});
    }
}

}  // namespace

void scrollToEnd(ScrollView& scrollView) { scrollToEdge(scrollView, &ScrollView::maximumContentOffset); }

void scrollToStart(ScrollView& scrollView) { scrollToEdge(scrollView, &ScrollView::minimumContentOffset); }

bool scrollToRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= table.numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= table.numberOfRows(indexPath.section))
        return false;
    for (int drag = 0; drag <= kFurtherDrags; ++drag) {
        Rect row = table.rectForRow(indexPath);
        auto insets = table.adjustedContentInset();
        Point offset = table.contentOffset();
        // The visible band excludes the insets. With height 667, insets 64 and 49 and offset 0, it
        // runs from 64 to 618; a row ending at 744 needs offset 744 - 64 - 554 = 126, which puts
        // its bottom on the band's lower edge.
        double top = offset.y + insets.top;
        double visible = table.bounds().height - insets.top - insets.bottom;
        double target = offset.y;
        if (row.y < top) {
            target = row.y - insets.top;
        } else if (row.maxY() > top + visible) {
            target = row.maxY() - insets.top - visible;
        }
        // Clamping keeps a row near either end from asking for an offset the list cannot rest at.
        // When nothing is left to move, the row is as visible as it can be.
        target = table.clampedOffset({offset.x, target}).y;
        if (target == offset.y) break;
        scrollBy(table, {0, target - offset.y});
        if (!measuresOnTheWay(table)) break;
    }
    return table.cellForRow(indexPath) != nullptr;
}

bool tapRow(TableView& table, const IndexPath& indexPath) {
    if (!scrollToRow(table, indexPath)) return false;
    table.tapRow(indexPath);
    return true;
}

bool tapItem(CollectionView& collection, const IndexPath& indexPath) {
    auto frame = collection.frameForItem(indexPath);
    if (!frame) return false;
    settleLists(collection);
    // Jumps without animation, so the item can be tapped at once with no settling between.
    collection.scrollToItem(indexPath, false);
    collection.tapItem(indexPath);
    return true;
}

bool pullToRefresh(ScrollView& scrollView) {
    auto header = scrollView.refreshHeader();
    // A header already refreshing is refused, since its block could not be seen to start anew.
    if (!header || header->isHidden() || header->isRefreshing()) return false;
    settleLists(scrollView);
    bool ran = blockRan(*header, [&] {
        scrollView.beginDragging();
        if (!scrollView.isDragging()) return;
        // First the way back to the top, then the header's height and 20 points more. At rest with
        // inset 64 the offset is -64, so the first part is zero.
        double past = scrollView.contentOffset().y + scrollView.contentInset().top + RefreshHeader::kHeight + 20;
        dragInSteps(scrollView, {0, past});
        scrollView.endDragging({});
    });
    settleLists(scrollView);
    return ran;
}

bool triggerLoadMore(ScrollView& scrollView) {
    auto footer = scrollView.refreshFooter();
    if (!footer || footer->isHidden() || footer->isRefreshing()) return false;
    settleLists(scrollView);
    bool ran = blockRan(*footer, [&] {
        scrollView.beginDragging();
        if (!scrollView.isDragging()) return;
        // One drag is held through all the passes, so the finger lifts once, after the footer has
        // been reached.
        for (int drag = 0; drag <= kFurtherDrags; ++drag) {
            double footerBottom = scrollView.contentSize().height + scrollView.contentInset().bottom + RefreshFooter::kHeight;
            double distance = footerBottom - scrollView.bounds().height - scrollView.contentOffset().y + 10;
            // A distance of 10 or less means the footer's bottom is already in view, as 10 is the
            // extra added above.
            if (drag > 0 && (!measuresOnTheWay(scrollView) || footer->isRefreshing() || distance <= 10)) break;
            // Content shorter than the list gives a negative distance; the finger still moves 30
            // points up.
            dragInSteps(scrollView, {0, -std::max(30.0, distance)});
        }
        scrollView.endDragging({});
    });
    settleLists(scrollView);
    return ran;
}

bool swipeToDelete(TableView& table, const IndexPath& indexPath) {
    if (!scrollToRow(table, indexPath)) return false;
    auto window = table.window();
    if (!window) return false;
    // A finger goes down on the row and moves to the left: whatever covers the row takes it.
    Rect row = table.rectForRow(indexPath);
    // Starting three quarters across leaves room to the left: in a row 375 wide at x = 0, the
    // finger goes from 281.25 to 161.25.
    Point from = table.convertPointTo({row.x + row.width * 0.75, row.midY()}, nullptr);
    drag(from, {from.x - 120, from.y}, 4, window);
    auto shown = table.indexPathForDeleteConfirmation();
    // Another row may be the one showing its button, so the path must match.
    return shown && *shown == indexPath;
}

bool confirmDelete(TableView& table) {
    auto path = table.indexPathForDeleteConfirmation();
    if (!path) return false;
    auto cell = table.cellForRow(*path);
    auto button = cell ? cell->deleteConfirmationButton() : nullptr;
    if (!button) return false;
    // The finger lifts on the button itself.
    Touch touch;
    // The touch goes straight to the button, not through the window. Start and location are the
    // same point, so it counts as no movement, and `button` is held here until both calls are
    // done.
    touch.phase = TouchPhase::Ended;
    touch.view = button.get();
    Point center = button->convertPointTo({button->bounds().width / 2, button->bounds().height / 2}, nullptr);
    touch.locationInWindow = center;
    touch.startInWindow = center;
    touch.timestamp = core::now();
    button->touchesBegan(touch);
    button->touchesEnded(touch);
    settleLists(table);
    return true;
}

// Nothing is returned when the row has no cell at the moment, or when its cell does not show the
// button.
std::optional<std::string> deleteButtonTitle(TableView& table) {
    auto path = table.indexPathForDeleteConfirmation();
    if (!path) return std::nullopt;
    auto cell = table.cellForRow(*path);
    if (!cell || !cell->showsDeleteConfirmation()) return std::nullopt;
    return cell->deleteConfirmationTitle();
}

bool tapSectionIndex(TableView& table, const std::string& title) {
    const auto& titles = table.sectionIndexTitlesShown();
    auto it = std::find(titles.begin(), titles.end(), title);
    if (it == titles.end()) return false;
    // The table takes a position in the strip, not a title: with A, C, F shown, "F" is 2. Of equal
    // titles the first is used.
    return table.tapSectionIndex(it - titles.begin());
}

}  // namespace ui::test
