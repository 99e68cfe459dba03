/*
 * Checks where a flow layout puts items and how a collection view makes, reuses, selects and
 * reloads its cells. One object serves as both data source and delegate: tests set its counts,
 * sizes and refused item, then read back how many cells were built and which selections were
 * reported. The fixture builds the view around it and lays it out at once, so cells exist before
 * the first check. Changed counts take effect only after a reload. Taps arrive either through the
 * list helper, by index path, or through a window, by point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/test/Lists.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// Items per section; each cell carries "section.item" as accessibility identifier.
class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    // One entry per section. The lookup below uses at(), so asking for a section that does not
    // exist throws instead of reading past the end.
    std::vector<int64_t> counts;
    std::function<Size(const IndexPath&)> size;  // none: the layout's item size
    std::vector<IndexPath> selected;
    // The one item whose selection is turned down; while it is empty, every item may be selected.
    std::optional<IndexPath> refuse;
    // Counts cells built by the registered factory, not cells handed out, so a number that stands
    // still while other items are shown proves reuse.
    int made = 0;

    int64_t numberOfSections(CollectionView&) override { return static_cast<int64_t>(counts.size()); }
    int64_t numberOfItems(CollectionView&, int64_t s) override { return counts.at(s); }
    CollectionViewCellPtr cellForItem(CollectionView& cv, const IndexPath& p) override {
        auto cell = cv.dequeueReusableCell("Tile", p);
        // Written on every request, because a reused cell still carries the identifier of the item
        // it showed before.
        cell->setAccessibilityIdentifier(std::to_string(p.section) + "." + std::to_string(p.item()));
        return cell;
    }
    CollectionReusableViewPtr viewForSupplementaryElement(CollectionView& cv, const std::string& kind,
                                                          const IndexPath& p) override {
        auto v = cv.dequeueReusableSupplementaryView(kind, "Head", p);
        v->setAccessibilityIdentifier(kind + " " + std::to_string(p.section));
        return v;
    }
    Size sizeForItem(CollectionView& cv, const IndexPath& p) override {
        return size ? size(p) : CollectionViewDelegate::sizeForItem(cv, p);
    }
    bool shouldSelectItem(CollectionView&, const IndexPath& p) override { return !(refuse && *refuse == p); }
    void didSelectItem(CollectionView&, const IndexPath& p) override { selected.push_back(p); }
};

class CollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override { core::RunLoop::main().useVirtualClock(); }

    // The cell factory holds a plain pointer to the grid, so the caller has to keep the grid alive
    // as long as the view may build cells. Registration comes before the layout at the end, which
    // already asks the grid for cells under the names "Tile" and "Head".
    CollectionViewPtr make(const std::shared_ptr<Grid>& grid, CollectionViewFlowLayout layout,
                           Rect frame = {0, 0, 375, 603}) {
        auto cv = std::make_shared<CollectionView>(frame, layout);
        cv->registerCell("Tile", [g = grid.get()] {
            ++g->made;
            return std::make_shared<CollectionViewCell>();
        });
        cv->registerSupplementaryView(kCollectionElementKindSectionHeader, "Head",
                                      [] { return std::make_shared<CollectionReusableView>(); });
        cv->setDataSource(grid);
        cv->setDelegate(grid);
        cv->layoutIfNeeded();
        return cv;
    }
};

// Widths such as 355 / 3 have no exact binary value, so frames are compared with a small
// tolerance.
void expectNear(const Rect& a, const Rect& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.width, b.width, 1e-6) << what;
    EXPECT_NEAR(a.height, b.height, 1e-6) << what;
}

// In the first case an item is 355 / 3 wide and 142 high, so the second line starts at 142 + 10 =
// 152 and the content ends at 294. With insets, four items of 83.75 and three gaps of 10 fill the
// 365 points left, and each section takes 40 + 5 + 40 + 5 = 90. In the horizontal case a second
// item of 400 does not fit into 603, so each column holds one, centred at (603 - 400) / 2 = 101.5.
TEST_F(CollectionViewTest, FlowLayoutPlacesItemsInLines) {
    const double W = 375;
    struct Case {
        const char* name;
        CollectionViewFlowLayout layout;
        std::vector<int64_t> counts;
        std::vector<std::pair<IndexPath, Rect>> frames;
        double contentHeight;
    } cases[] = {
        {"three to a line with the standard spacing",
         {ScrollDirection::Vertical, {(W - 20) / 3, 1.2 * (W - 20) / 3}, 10, 10, {}, {}, {}},
         {4},
         {{{0, 0}, {0, 0, (W - 20) / 3, 142}},
          {{0, 1}, {(W - 20) / 3 + 10, 0, (W - 20) / 3, 142}},
          {{0, 2}, {2 * (W - 20) / 3 + 20, 0, (W - 20) / 3, 142}},
          // A lone item on the last line stands in the middle.
          {{0, 3}, {(W - (W - 20) / 3) / 2, 152, (W - 20) / 3, 142}}},
         294},
        {"two halves fill a line without spacing",
         {ScrollDirection::Vertical, {W / 2, 125}, 0, 0, {}, {}, {}},
         {2},
         {{{0, 0}, {0, 0, W / 2, 125}}, {{0, 1}, {W / 2, 0, W / 2, 125}}},
         125},
        {"section insets and headers",
         {ScrollDirection::Vertical, {W / 4 - 10, 40}, 10, 10, {5, 5, 5, 5}, {W, 40}, {}},
         {4, 2},
         {{{0, 0}, {5, 45, W / 4 - 10, 40}},
          {{0, 3}, {5 + 3 * (W / 4 - 10 + 10), 45, W / 4 - 10, 40}},
          // Two items on a line of room for four: the spare room goes between them.
          {{1, 0}, {5, 90 + 45, W / 4 - 10, 40}},
          {{1, 1}, {W - 5 - (W / 4 - 10), 90 + 45, W / 4 - 10, 40}}},
         180},
        {"items wider than the line take one each",
         {ScrollDirection::Vertical, {500, 30}, 5, 10, {}, {}, {}},
         {2},
         {{{0, 0}, {(W - 500) / 2, 0, 500, 30}}, {{0, 1}, {(W - 500) / 2, 35, 500, 30}}},
         65},
        {"horizontal scrolling fills columns",
         {ScrollDirection::Horizontal, {100, 400}, 10, 10, {}, {}, {}},
         {3},
         {{{0, 0}, {0, 101.5, 100, 400}}, {{0, 1}, {110, 101.5, 100, 400}}, {{0, 2}, {220, 101.5, 100, 400}}},
         603},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = std::make_shared<Grid>();
        grid->counts = c.counts;
        auto cv = make(grid, c.layout);
        for (auto& [path, rect] : c.frames) {
            auto frame = cv->frameForItem(path);
            ASSERT_TRUE(frame);
            expectNear(*frame, rect, std::to_string(path.section) + "." + std::to_string(path.item()));
            // The listed items all lie on the first screenful, so each must have a live cell whose
            // frame agrees with the layout's.
            auto cell = cv->cellForItem(path);
            ASSERT_NE(cell, nullptr);
            expectNear(cell->frame(), rect, "cell");
        }
        EXPECT_NEAR(cv->contentSize().height, c.contentHeight, 1e-6);
    }
}

TEST_F(CollectionViewTest, ItemsOfDifferentSizesAreCentredOnTheirLine) {
    auto grid = std::make_shared<Grid>();
    grid->counts = {3};
    // The middle item sets the line height of 80, so its 40-point neighbours start at (80 - 40) /
    // 2 = 20. Three widths of 100 and two gaps of 10 fill the 320 points exactly.
    grid->size = [](const IndexPath& p) { return Size{100, p.item() == 1 ? 80.0 : 40.0}; };
    auto cv = make(grid, {ScrollDirection::Vertical, {}, 10, 10, {}, {}, {}}, {0, 0, 320, 400});
    EXPECT_EQ(cv->frameForItem({0, 0})->y, 20);
    EXPECT_EQ(cv->frameForItem({0, 1})->y, 0);
    EXPECT_EQ(cv->contentSize().height, 80);
    // An item past the end of its section and a section past the last one both give no frame.
    EXPECT_FALSE(cv->frameForItem({0, 3}));
    EXPECT_FALSE(cv->frameForItem({1, 0}));
}

TEST_F(CollectionViewTest, OnlyItemsOnScreenHaveCellsAndScrollingReusesThem) {
    auto grid = std::make_shared<Grid>();
    grid->counts = {300};
    // Three cells of 115 and two gaps of 10 take 365 of the 375 points, so a line holds three.
    CollectionViewFlowLayout layout{ScrollDirection::Vertical, {115, 100}, 10, 10, {}, {375, 40}, {}};
    auto cv = make(grid, layout);
    // 40 + 6 lines of 110 reach 603: lines 0 to 5, three items each.
    EXPECT_EQ(grid->made, 18);
    EXPECT_EQ(cv->visibleCells().size(), 18u);
    auto header = cv->supplementaryView(kCollectionElementKindSectionHeader, 0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame(), (Rect{0, 0, 375, 40}));

    test::scrollToEnd(*cv);
    // A height of 603 can touch at most seven lines that are 110 apart, so one more line of three
    // cells may be built while scrolling; the rest must come from the pool.
    EXPECT_LE(grid->made, 21);
    EXPECT_EQ(cv->indexPathsForVisibleItems().back(), (IndexPath{0, 299}));
    EXPECT_EQ(cv->supplementaryView(kCollectionElementKindSectionHeader, 0), nullptr);
    // Reused cells must have been set up again for their new items, in both identifier and frame.
    for (auto& path : cv->indexPathsForVisibleItems()) {
        auto cell = cv->cellForItem(path);
        EXPECT_EQ(cell->accessibilityIdentifier(), "0." + std::to_string(path.item()));
        EXPECT_EQ(cell->reuseIdentifier(), "Tile");
        EXPECT_EQ(cell->frame(), *cv->frameForItem(path));
    }
    test::scrollToStart(*cv);
    EXPECT_EQ(cv->supplementaryView(kCollectionElementKindSectionHeader, 0)->accessibilityIdentifier(),
              std::string(kCollectionElementKindSectionHeader) + " 0");
}

TEST_F(CollectionViewTest, TappingAnItemSelectsIt) {
    auto grid = std::make_shared<Grid>();
    grid->counts = {2, 50};
    auto cv = make(grid, {ScrollDirection::Vertical, {100, 100}, 10, 10, {}, {}, {}});
    EXPECT_TRUE(test::tapItem(*cv, {1, 40}));  // scrolled into view first
    EXPECT_TRUE(cv->cellForItem({1, 40})->isSelected());
    EXPECT_TRUE(test::tapItem(*cv, {1, 41}));
    EXPECT_FALSE(cv->cellForItem({1, 40})->isSelected());
    grid->refuse = IndexPath{0, 1};
    // True says that the tap reached an item, not that it was selected: the refused item is
    // missing from the list checked below, and the earlier selection stays. Section 2 does not
    // exist, so the next tap returns false.
    EXPECT_TRUE(test::tapItem(*cv, {0, 1}));
    EXPECT_FALSE(test::tapItem(*cv, {2, 0}));
    EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{1, 40}, {1, 41}}));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{1, 41}}));
    EXPECT_EQ(cv->indexPathForItem(cv->frameForItem({0, 1})->center()), (IndexPath{0, 1}));
    EXPECT_FALSE(cv->indexPathForItem({150, 1}));  // between the two items of the first line
}

TEST_F(CollectionViewTest, AFingerOnTheWindowSelectsTheItemUnderIt) {
    auto grid = std::make_shared<Grid>();
    grid->counts = {30};
    auto window = std::make_shared<Window>();
    auto cv = make(grid, {ScrollDirection::Vertical, {100, 100}, 10, 10, {}, {}, {}}, {0, 64, 375, 603});
    window->addSubview(cv);
    cv->setContentOffset({0, 110});  // the second line at the top
    // The view starts at 64, so this is 50 points into it; with the offset of 110 that is 160 in
    // the content, inside the second line (110 to 210). Its first item is number 3.
    window->tap({50, 64 + 50});
    EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 3}}));
    window->tap({120, 64 + 50});  // in the gap between the first two items
    EXPECT_EQ(grid->selected.size(), 1u);
}

TEST_F(CollectionViewTest, ReloadAsksAgainAndKeepsCellsInThePool) {
    auto grid = std::make_shared<Grid>();
    grid->counts = {6};
    auto cv = make(grid, {ScrollDirection::Vertical, {100, 100}, 10, 10, {}, {}, {}});
    EXPECT_EQ(grid->made, 6);
    grid->counts = {3};
    cv->reloadData();
    EXPECT_EQ(cv->numberOfItems(0), 3);
    EXPECT_EQ(cv->visibleCells().size(), 3u);
    // The three cells shown after the reload came from the six already built.
    EXPECT_EQ(grid->made, 6);
    grid->counts = {};
    cv->reloadData();
    EXPECT_EQ(cv->numberOfSections(), 0);
    EXPECT_EQ(cv->contentSize().height, 0);
}

}  // namespace
