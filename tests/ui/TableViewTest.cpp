#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "platform/ui/test/Lists.h"

using namespace ui;

namespace {

// A cell that counts how often it was handed out again.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
};

// Rows of texts in sections; each cell carries its row's text as accessibility identifier.
// Rows whose text starts with "*" use the identifier "Star", the others "Row".
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    std::function<double(const IndexPath&)> height;  // none: the table's row height
    std::map<int64_t, double> headerHeights, footerHeights;
    std::vector<std::string> indexTitles;
    std::set<IndexPath> editable;
    std::string deleteTitle = "删除";
    bool deleteOnCommit = true;
    std::optional<IndexPath> vetoSelection;  // willSelectRow answers nullopt for this row
    int made = 0;
    std::vector<std::string> events;
    std::vector<IndexPath> committed;

    static std::shared_ptr<Rows> numbered(int64_t count, int64_t sectionCount = 1) {
        auto rows = std::make_shared<Rows>();
        for (int64_t s = 0; s < sectionCount; ++s) {
            rows->sections.emplace_back();
            for (int64_t r = 0; r < count; ++r) rows->sections.back().push_back(std::to_string(s) + "." + std::to_string(r));
        }
        return rows;
    }

    int64_t numberOfSections(TableView&) override { return static_cast<int64_t>(sections.size()); }
    int64_t numberOfRows(TableView&, int64_t section) override {
        return static_cast<int64_t>(sections.at(section).size());
    }
    TableViewCellPtr cellForRow(TableView& table, const IndexPath& path) override {
        const std::string& text = sections.at(path.section).at(path.row);
        std::string id = !text.empty() && text[0] == '*' ? "Star" : "Row";
        auto cell = table.dequeueReusableCell(id);
        if (!cell) {
            cell = std::make_shared<CountingCell>(TableViewCellStyle::Default, id);
            ++made;
        }
        cell->setAccessibilityIdentifier(text);
        return cell;
    }
    std::vector<std::string> sectionIndexTitles(TableView&) override { return indexTitles; }
    bool canEditRow(TableView&, const IndexPath& path) override { return editable.count(path) > 0; }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle, const IndexPath& path) override {
        committed.push_back(path);
        if (!deleteOnCommit) return;
        sections[path.section].erase(sections[path.section].begin() + path.row);
        ASSERT_TRUE(table.deleteRows({path}, TableViewRowAnimation::Fade));
    }

    double heightForRow(TableView& table, const IndexPath& path) override {
        return height ? height(path) : TableViewDelegate::heightForRow(table, path);
    }
    double heightForHeader(TableView& table, int64_t s) override {
        auto it = headerHeights.find(s);
        return it != headerHeights.end() ? it->second : TableViewDelegate::heightForHeader(table, s);
    }
    double heightForFooter(TableView& table, int64_t s) override {
        auto it = footerHeights.find(s);
        return it != footerHeights.end() ? it->second : TableViewDelegate::heightForFooter(table, s);
    }
    ViewPtr viewForHeader(TableView&, int64_t s) override {
        auto v = std::make_shared<View>();
        v->setAccessibilityIdentifier("header " + std::to_string(s));
        return v;
    }
    std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& path) override {
        if (vetoSelection && *vetoSelection == path) return std::nullopt;
        return path;
    }
    void didSelectRow(TableView&, const IndexPath& path) override { events.push_back("select " + text(path)); }
    void didDeselectRow(TableView&, const IndexPath& path) override { events.push_back("deselect " + text(path)); }
    std::string titleForDeleteConfirmationButton(TableView&, const IndexPath&) override { return deleteTitle; }

    std::string text(const IndexPath& path) const { return sections.at(path.section).at(path.row); }
};

std::vector<std::string> shownTexts(TableView& table) {
    std::vector<std::string> out;
    for (auto& cell : table.visibleCells()) out.push_back(cell->accessibilityIdentifier());
    return out;
}

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override { core::RunLoop::main().useVirtualClock(); }

    TableViewPtr makeTable(const std::shared_ptr<Rows>& rows, TableViewStyle style = TableViewStyle::Plain,
                           Rect frame = {0, 0, 375, 667}) {
        auto table = std::make_shared<TableView>(frame, style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->layoutIfNeeded();
        return table;
    }
};

// ---- Reuse ----

TEST_F(TableViewTest, OnlyRowsOnScreenAreMadeAndScrollingReusesThem) {
    auto rows = Rows::numbered(1000);
    auto table = makeTable(rows);
    // 667 / 44: rows 0 to 15 are on screen.
    EXPECT_EQ(rows->made, 16);
    EXPECT_EQ(table->cellRequestCount(), 16u);
    EXPECT_EQ(table->visibleCells().size(), 16u);
    EXPECT_EQ(table->cellForRow({0, 16}), nullptr);

    test::scrollToEnd(*table);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 999}));
    // A partly shown row at each edge makes at most one row more than fits.
    EXPECT_LE(rows->made, 17);
    EXPECT_EQ(table->cellRequestCount(), 1000u);  // each row asked for once on the way down
    for (auto& path : table->indexPathsForVisibleRows()) {
        EXPECT_EQ(table->cellForRow(path)->accessibilityIdentifier(), rows->text(path));
        EXPECT_EQ(table->cellForRow(path)->frame().y, path.row * 44.0);
    }
}

TEST_F(TableViewTest, ReuseRespectsIdentifiersAndPreparesCells) {
    auto rows = Rows::numbered(200);
    for (size_t r = 0; r < 200; r += 3) rows->sections[0][r] = "*" + rows->sections[0][r];
    auto table = makeTable(rows);
    test::scrollBy(*table, {0, 3000});
    test::scrollBy(*table, {0, -1500});
    int reuses = 0;
    for (auto& path : table->indexPathsForVisibleRows()) {
        auto cell = table->cellForRow(path);
        bool star = rows->text(path)[0] == '*';
        EXPECT_EQ(cell->reuseIdentifier(), star ? "Star" : "Row") << rows->text(path);
        EXPECT_EQ(cell->accessibilityIdentifier(), rows->text(path));
        EXPECT_EQ(cell->superview().get(), table.get());
        reuses += std::static_pointer_cast<CountingCell>(cell)->reuses;
    }
    EXPECT_GT(reuses, 0);
    // Cells no longer on screen are out of the view tree.
    size_t cellsInTree = 0;
    for (auto& v : table->subviews()) cellsInTree += std::dynamic_pointer_cast<TableViewCell>(v) ? 1 : 0;
    EXPECT_EQ(cellsInTree, table->visibleCells().size());
}

TEST_F(TableViewTest, ReloadDataAsksAgainAndReusesTheCellsOnScreen) {
    auto rows = Rows::numbered(5);
    auto table = makeTable(rows);
    rows->sections[0] = {"x", "y"};
    table->reloadData();
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(rows->made, 5);  // both came from the pool
}

// ---- Heights and geometry ----

TEST_F(TableViewTest, VariableHeightsMakeTheContentSizeAndRowPositions) {
    auto rows = Rows::numbered(3, 2);
    rows->height = [](const IndexPath& p) { return 10.0 * (p.row + 1) + 100 * p.section; };
    rows->headerHeights = {{0, 5}, {1, 6}};
    rows->footerHeights = {{0, 7}, {1, 8}};
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 480}, TableViewStyle::Plain);
    auto header = std::make_shared<View>(Rect{0, 0, 1, 100});
    auto footer = std::make_shared<View>(Rect{0, 0, 1, 50});
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();

    // 100 | 5 10 20 30 7 | 6 110 120 130 8 | 50
    EXPECT_EQ(table->contentSize().height, 100 + 72 + 374 + 50);
    EXPECT_EQ(table->contentSize().width, 320);
    EXPECT_EQ(header->frame(), (Rect{0, 0, 320, 100}));
    EXPECT_EQ(footer->frame().y, 100 + 72 + 374);

    struct Case {
        IndexPath path;
        Rect rect;
    } cases[] = {
        {{0, 0}, {0, 105, 320, 10}},
        {{0, 2}, {0, 135, 320, 30}},
        {{1, 0}, {0, 178, 320, 110}},
        {{1, 2}, {0, 408, 320, 130}},
        {{2, 0}, {}},  // no such section
        {{0, 3}, {}},  // no such row
    };
    for (auto& c : cases) EXPECT_EQ(table->rectForRow(c.path), c.rect) << c.path.section << "." << c.path.row;
    EXPECT_EQ(table->rectForHeader(1), (Rect{0, 172, 320, 6}));
    EXPECT_EQ(table->rectForFooter(0), (Rect{0, 165, 320, 7}));

    struct PointCase {
        Point point;
        std::optional<IndexPath> path;
    } points[] = {
        {{10, 50}, std::nullopt},        // table header
        {{10, 104.9}, std::nullopt},     // section header
        {{10, 105}, IndexPath{0, 0}},
        {{10, 114.99}, IndexPath{0, 0}},
        {{10, 115}, IndexPath{0, 1}},
        {{10, 166}, std::nullopt},       // section footer
        {{10, 537.9}, IndexPath{1, 2}},
        {{10, 600}, std::nullopt},       // table footer
        {{-1, 120}, std::nullopt},       // beside the table
    };
    for (auto& c : points) EXPECT_EQ(table->indexPathForRow(c.point), c.path) << c.point.y;
}

TEST_F(TableViewTest, GroupedTablesReadAZeroHeaderHeightAsTheStandardOne) {
    struct Case {
        TableViewStyle style;
        double asked;
        double shown;
    } cases[] = {
        {TableViewStyle::Grouped, 0, 18},
        {TableViewStyle::Grouped, 0.01, 0.01},
        {TableViewStyle::Grouped, 44, 44},
        {TableViewStyle::Plain, 0, 0},
        {TableViewStyle::Plain, 44, 44},
    };
    for (auto& c : cases) {
        auto rows = Rows::numbered(1);
        rows->headerHeights = {{0, c.asked}};
        auto table = makeTable(rows, c.style);
        EXPECT_DOUBLE_EQ(table->rectForHeader(0).height, c.shown) << c.asked;
        EXPECT_DOUBLE_EQ(table->rectForRow({0, 0}).y, c.shown);
    }
}

TEST_F(TableViewTest, PlainHeadersStayOnTopWhileTheirRowsScrollUnderThem) {
    auto rows = Rows::numbered(20, 2);  // each section 20 x 44 = 880 high below a 30-point header
    rows->headerHeights = {{0, 30}, {1, 30}};
    for (auto style : {TableViewStyle::Plain, TableViewStyle::Grouped}) {
        auto table = makeTable(rows, style);
        table->setContentOffset({0, 300});
        auto header = table->headerView(0);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->accessibilityIdentifier(), "header 0");
        EXPECT_EQ(header->frame().y, style == TableViewStyle::Plain ? 300 : 0);
        // Near the section's end the next section pushes the header up.
        table->setContentOffset({0, 900});
        if (style == TableViewStyle::Plain) {
            EXPECT_EQ(table->headerView(0)->frame().y, 910 - 30);
        }
    }
}

TEST_F(TableViewTest, ScrollToRowPlacesTheRowAndStaysInsideTheContent) {
    auto rows = Rows::numbered(100);
    auto table = makeTable(rows, TableViewStyle::Plain, {0, 0, 375, 440});
    struct Case {
        IndexPath path;
        TableViewScrollPosition position;
        double start;
        double offset;
    } cases[] = {
        {{0, 50}, TableViewScrollPosition::Top, 0, 2200},
        {{0, 50}, TableViewScrollPosition::Middle, 0, 2200 + 22 - 220},
        {{0, 50}, TableViewScrollPosition::Bottom, 0, 2244 - 440},
        {{0, 50}, TableViewScrollPosition::None, 0, 2244 - 440},     // from above: to the bottom
        {{0, 50}, TableViewScrollPosition::None, 3000, 2200},        // from below: to the top
        {{0, 50}, TableViewScrollPosition::None, 2000, 2000},        // already shown
        {{0, 99}, TableViewScrollPosition::Top, 0, 4400 - 440},      // clamped at the end
        {{0, 0}, TableViewScrollPosition::Bottom, 500, 0},           // clamped at the start
        {{0, 100}, TableViewScrollPosition::Top, 123, 123},          // no such row: stays
    };
    for (auto& c : cases) {
        table->setContentOffset({0, c.start});
        table->scrollToRow(c.path, c.position, false);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.offset) << c.path.row << " from " << c.start;
        if (c.path.row < 100) {
            EXPECT_NE(table->cellForRow(c.path), nullptr);
        }
    }
}

// ---- Heights measured as rows come on screen ----

// Heights on both sides of a 60-point estimate: 30, 50, 70 and 90 points in turn.
double varied(const IndexPath& path) { return 30.0 + 20 * (path.row % 4); }

double exactTop(int64_t row) {
    double top = 0;
    for (int64_t r = 0; r < row; ++r) top += varied({0, r});
    return top;
}

TableViewPtr estimatingTable(const std::shared_ptr<Rows>& rows) {
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 667}, TableViewStyle::Plain);
    table->setEstimatedRowHeight(60);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    return table;
}

TEST_F(TableViewTest, WithAnEstimateOnlyTheRowsShownAreMeasured) {
    auto rows = Rows::numbered(1000);
    rows->height = varied;
    auto table = estimatingTable(rows);

    const auto shown = table->indexPathsForVisibleRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(table->heightRequestCount(), shown.size());
    for (auto& path : shown) EXPECT_EQ(table->cellForRow(path)->frame(), (Rect{0, exactTop(path.row), 375, varied(path)}));
    EXPECT_GE(exactTop(shown.back().row + 1), 667);  // the screen is full
    EXPECT_EQ(table->contentSize().height, exactTop(int64_t(shown.size())) + 60.0 * (1000 - shown.size()));

    // A page appended and the table reloaded: the rows shown are asked again, no others.
    for (int i = 0; i < 10; ++i) rows->sections[0].push_back("new " + std::to_string(i));
    const uint64_t asked = table->heightRequestCount();
    table->reloadData();
    EXPECT_EQ(table->heightRequestCount() - asked, shown.size());
    EXPECT_EQ(table->indexPathsForVisibleRows(), shown);

    // Read down to the end: each row is measured once on the way, and the end is exact.
    test::scrollToEnd(*table);
    EXPECT_EQ(table->heightRequestCount() - asked, 1010u);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 1009}));
    EXPECT_EQ(table->contentSize().height, exactTop(1010));
    EXPECT_EQ(table->contentOffset().y, exactTop(1010) - 667);
    for (auto& path : table->indexPathsForVisibleRows())
        EXPECT_EQ(table->cellForRow(path)->frame(), (Rect{0, exactTop(path.row), 375, varied(path)}));
}

TEST_F(TableViewTest, WithAnEstimateAnEditedRowIsMeasuredAgain) {
    auto rows = Rows::numbered(40);
    rows->height = varied;
    auto table = estimatingTable(rows);
    rows->height = [](const IndexPath& path) { return path.row == 2 ? 200 : varied(path); };
    EXPECT_EQ(table->cellForRow({0, 2})->frame().height, varied({0, 2}));  // until it is reloaded
    ASSERT_TRUE(table->reloadRows({{0, 2}}, TableViewRowAnimation::None).ok());
    EXPECT_EQ(table->cellForRow({0, 2})->frame(), (Rect{0, exactTop(2), 375, 200}));
    EXPECT_EQ(table->cellForRow({0, 3})->frame().y, exactTop(2) + 200);

    rows->sections[0].insert(rows->sections[0].begin(), "first");
    rows->height = [](const IndexPath& path) { return path.row == 0 ? 10 : path.row == 3 ? 200 : varied({0, path.row - 1}); };
    ASSERT_TRUE(table->insertRows({{0, 0}}, TableViewRowAnimation::None).ok());
    EXPECT_EQ(table->cellForRow({0, 0})->frame(), (Rect{0, 0, 375, 10}));
    EXPECT_EQ(table->cellForRow({0, 4})->frame().y, 10 + exactTop(2) + 200);
}

TEST_F(TableViewTest, RowsMeasuredAboveTheScreenLeaveTheRowsShownWhereTheyAre) {
    auto rows = Rows::numbered(1000);
    rows->height = varied;
    auto table = estimatingTable(rows);
    table->scrollToRow({0, 999}, TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->rectForRow({0, 999}).maxY() - table->contentOffset().y, 667);
    EXPECT_EQ(table->contentOffset(), table->maximumContentOffset());

    // The finger pulls the list down: the rows coming in above are measured, and what was
    // shown moves exactly with the finger.
    const IndexPath held = table->indexPathsForVisibleRows().front();
    const double onScreen = table->cellForRow(held)->frame().y - table->contentOffset().y;
    test::scrollBy(*table, {0, -200});
    ASSERT_NE(table->cellForRow(held), nullptr);
    EXPECT_DOUBLE_EQ(table->cellForRow(held)->frame().y - table->contentOffset().y, onScreen + 200);
    auto shown = table->indexPathsForVisibleRows();
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_EQ(table->cellForRow(shown[i])->frame().maxY(), table->cellForRow(shown[i + 1])->frame().y);
    for (auto& path : shown) EXPECT_EQ(table->cellForRow(path)->frame().height, varied(path));

    // A flick goes on the same way while it slows down.
    test::scrollBy(*table, {0, -100}, {0, -2000});
    shown = table->indexPathsForVisibleRows();
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_EQ(table->cellForRow(shown[i])->frame().maxY(), table->cellForRow(shown[i + 1])->frame().y);
    test::scrollToStart(*table);
    EXPECT_NEAR(table->contentOffset().y, 0, 1e-6);  // the drag's steps add up to it
    EXPECT_EQ(table->cellForRow({0, 0})->frame(), (Rect{0, 0, 375, 30}));
}

TEST_F(TableViewTest, WithAnEstimateScrollToRowStopsWhereTheRowReallyIs) {
    using Position = TableViewScrollPosition;
    struct Case {
        int64_t start;  // the row shown at the top first
        int64_t row;
        Position position;
        bool animated;
    } cases[] = {
        {0, 500, Position::Top, false},    {0, 500, Position::Middle, false}, {0, 500, Position::Bottom, false},
        {0, 500, Position::Top, true},     {0, 999, Position::Bottom, true},
        {900, 100, Position::Top, true},   {900, 100, Position::None, false}, {900, 0, Position::Top, true},
        {600, 620, Position::None, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.row) + (c.animated ? " animated" : ""));
        auto rows = Rows::numbered(1000);
        rows->height = varied;
        auto table = estimatingTable(rows);
        table->scrollToRow({0, c.start}, Position::Top, false);
        table->scrollToRow({0, c.row}, c.position, c.animated);
        test::settleLists(*table);
        const Rect row = table->rectForRow({0, c.row});
        const double onScreen = row.y - table->contentOffset().y;
        EXPECT_EQ(row.height, varied({0, c.row}));
        ASSERT_NE(table->cellForRow({0, c.row}), nullptr);
        EXPECT_EQ(table->cellForRow({0, c.row})->frame(), row);
        switch (c.position) {
            case Position::Top: EXPECT_EQ(onScreen, 0); break;
            case Position::Middle: EXPECT_EQ(onScreen, (667 - row.height) / 2); break;
            case Position::Bottom: EXPECT_EQ(onScreen, 667 - row.height); break;
            case Position::None:
                EXPECT_EQ(onScreen, c.row < c.start ? 0 : 667 - row.height);
                break;
        }
    }
}

// ---- Selection ----

TEST_F(TableViewTest, TappingRowsSelectsAndTellsTheDelegate) {
    auto rows = Rows::numbered(30);
    auto table = makeTable(rows);
    EXPECT_TRUE(test::tapRow(*table, {0, 2}));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    EXPECT_TRUE(test::tapRow(*table, {0, 25}));  // scrolled into view first
    EXPECT_EQ(rows->events, (std::vector<std::string>{"select 0.2", "deselect 0.2", "select 0.25"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 25}));

    table->deselectRow({0, 25}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRow({0, 25})->isSelected());
    EXPECT_EQ(rows->events.size(), 3u);  // deselecting by code tells nobody

    rows->vetoSelection = IndexPath{0, 26};
    test::tapRow(*table, {0, 26});
    EXPECT_FALSE(table->indexPathForSelectedRow());
    table->setAllowsSelection(false);
    test::tapRow(*table, {0, 27});
    EXPECT_EQ(rows->events.size(), 3u);
    EXPECT_FALSE(test::tapRow(*table, {0, 30}));
}

TEST_F(TableViewTest, SelectionFollowsItsRowAndIsForgottenOnReload) {
    auto rows = Rows::numbered(5);
    auto table = makeTable(rows);
    table->selectRow(IndexPath{0, 3}, false, TableViewScrollPosition::None);
    rows->sections[0].erase(rows->sections[0].begin());
    ASSERT_TRUE(table->deleteRows({{0, 0}}, TableViewRowAnimation::None).ok());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRow({0, 2})->isSelected());
}

// ---- Animated edits ----

struct EditCase {
    const char* name;
    std::vector<std::vector<std::string>> before;
    std::function<void(Rows&)> change;
    std::function<core::Result<void>(TableView&)> edit;
    std::vector<std::string> shown;
    std::vector<std::string> carried;  // rows whose cells stay the same objects
    bool consistent = true;
};

TEST_F(TableViewTest, AnimatedEditsMoveCellsAndCheckTheDataSource) {
    using Sections = std::vector<std::vector<std::string>>;
    auto anim = TableViewRowAnimation::Fade;
    EditCase cases[] = {
        {"delete a row", Sections{{"a", "b", "c"}}, [](Rows& r) { r.sections[0].erase(r.sections[0].begin() + 1); },
         [&](TableView& t) { return t.deleteRows({{0, 1}}, anim); }, {"a", "c"}, {"a", "c"}},
        {"insert a row", Sections{{"a", "b"}}, [](Rows& r) { r.sections[0].insert(r.sections[0].begin(), "x"); },
         [&](TableView& t) { return t.insertRows({{0, 0}}, anim); }, {"x", "a", "b"}, {"a", "b"}},
        {"reload a row", Sections{{"a", "b", "c"}}, [](Rows& r) { r.sections[0][1] = "B"; },
         [&](TableView& t) { return t.reloadRows({{0, 1}}, anim); }, {"a", "B", "c"}, {"a", "c"}},
        {"delete a section", Sections{{"a"}, {"b", "c"}, {"d"}}, [](Rows& r) { r.sections.erase(r.sections.begin() + 1); },
         [&](TableView& t) { return t.deleteSections({1}, anim); }, {"a", "d"}, {"a", "d"}},
        {"insert a section", Sections{{"a"}, {"d"}}, [](Rows& r) { r.sections.insert(r.sections.begin() + 1, {"b", "c"}); },
         [&](TableView& t) { return t.insertSections({1}, anim); }, {"a", "b", "c", "d"}, {"a", "d"}},
        {"reload a section", Sections{{"a"}, {"b"}}, [](Rows& r) { r.sections[1] = {"x", "y"}; },
         [&](TableView& t) { return t.reloadSections({1}, anim); }, {"a", "x", "y"}, {"a"}},
        {"batch: delete first, insert last", Sections{{"a", "b", "c"}},
         [](Rows& r) { r.sections[0] = {"b", "c", "z"}; },
         [&](TableView& t) {
             t.beginUpdates();
             EXPECT_TRUE(t.deleteRows({{0, 0}}, anim));
             EXPECT_TRUE(t.insertRows({{0, 2}}, anim));
             return t.endUpdates();
         },
         {"b", "c", "z"}, {"b", "c"}},
        {"count does not match", Sections{{"a", "b", "c"}}, [](Rows& r) { r.sections[0] = {"a"}; },
         [&](TableView& t) { return t.deleteRows({{0, 1}}, anim); }, {"a"}, {}, false},
        {"deleted row out of range", Sections{{"a", "b"}}, [](Rows& r) { r.sections[0] = {"a"}; },
         [&](TableView& t) { return t.deleteRows({{0, 5}}, anim); }, {"a"}, {}, false},
        {"section count does not match", Sections{{"a"}, {"b"}}, [](Rows& r) { r.sections.pop_back(); },
         [&](TableView& t) { return t.insertSections({1}, anim); }, {"a"}, {}, false},
        {"same row deleted twice", Sections{{"a", "b", "c"}}, [](Rows& r) { r.sections[0] = {"a", "c"}; },
         [&](TableView& t) { return t.deleteRows({{0, 1}, {0, 1}}, anim); }, {"a", "c"}, {}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = std::make_shared<Rows>();
        rows->sections = c.before;
        auto table = makeTable(rows);
        std::map<std::string, TableViewCellPtr> before;
        for (auto& cell : table->visibleCells()) before[cell->accessibilityIdentifier()] = cell;

        c.change(*rows);
        auto result = c.edit(*table);
        EXPECT_EQ(result.ok(), c.consistent);
        EXPECT_EQ(shownTexts(*table), c.shown);
        for (auto& text : c.carried) {
            bool same = false;
            for (auto& cell : table->visibleCells())
                if (cell->accessibilityIdentifier() == text) same = cell == before[text];
            EXPECT_TRUE(same) << text;
        }
        // Every cell sits where its row is.
        for (auto& path : table->indexPathsForVisibleRows())
            EXPECT_EQ(table->cellForRow(path)->frame(), table->rectForRow(path));
        core::RunLoop::main().advance(0.5);
        EXPECT_FALSE(table->isAnimatingUpdates());
    }
}

TEST_F(TableViewTest, ADeletedRowFadesOutThenGoesBackToThePool) {
    auto rows = Rows::numbered(3);
    auto table = makeTable(rows);
    auto gone = table->cellForRow({0, 1});
    rows->sections[0].erase(rows->sections[0].begin() + 1);
    ASSERT_TRUE(table->deleteRows({{0, 1}}, TableViewRowAnimation::Automatic).ok());
    EXPECT_EQ(gone->superview().get(), table.get());
    core::RunLoop::main().advance(0.15);
    EXPECT_GT(gone->alpha(), 0);
    EXPECT_LT(gone->alpha(), 1);
    core::RunLoop::main().advance(0.2);
    EXPECT_EQ(gone->superview(), nullptr);
    EXPECT_EQ(table->dequeueReusableCell("Row"), gone);
    EXPECT_EQ(gone->alpha(), 1);
}

// ---- Swipe to delete ----

TEST_F(TableViewTest, SwipeToDeleteShowsTheTitleAndCommitsOnConfirmation) {
    auto rows = Rows::numbered(4);
    rows->editable = {{0, 1}, {0, 2}};
    auto table = makeTable(rows);
    auto window = std::make_shared<Window>(Rect{0, 0, 375, 667});
    window->addSubview(table);

    EXPECT_FALSE(test::swipeToDelete(*table, {0, 0}));  // not editable
    EXPECT_FALSE(test::confirmDelete(*table));
    ASSERT_TRUE(test::swipeToDelete(*table, {0, 1}));
    EXPECT_EQ(test::deleteButtonTitle(*table), "删除");
    auto button = table->cellForRow({0, 1})->deleteConfirmationButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame().maxX(), 375);
    // The content slides left to make room.
    EXPECT_EQ(table->cellForRow({0, 1})->contentView()->frame().x, -button->frame().width);

    ASSERT_TRUE(test::confirmDelete(*table));
    EXPECT_EQ(rows->committed, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"0.0", "0.2", "0.3"}));
    EXPECT_FALSE(table->indexPathForDeleteConfirmation());
}

// A finger's swipe to the left opens the row it went down on, wherever it lifts; one that went
// down on a row that cannot be deleted turns the pager around the list.
TEST_F(TableViewTest, AFingerSwipesOpenTheRowItBeganOnAndNotThePagerItLiesIn) {
    struct Case {
        const char* name;
        int64_t row;   // where the finger goes down
        double drift;  // how far down it has moved when it lifts
        std::optional<int64_t> opens;
        int pagerSwipes;
    } cases[] = {
        {"a row that can go opens, and only it", 1, 0, 1, 0},
        {"a row that cannot go leaves the swipe to the pager", 3, 0, std::nullopt, 1},
        {"drifting onto the next row opens the row it began on", 1, 30, 1, 0},
        {"drifting onto a row that cannot go opens the row it began on", 2, 30, 2, 0},
        {"drifting past the last row opens the row it began on", 5, 30, 5, 0},
        {"drifting from a row that cannot go onto one that can turns the pager", 0, 30, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = Rows::numbered(6);
        rows->editable = {{0, 1}, {0, 2}, {0, 5}};
        auto window = std::make_shared<Window>(Rect{0, 0, 375, 667});
        auto pager = make<View>(window->bounds());
        window->addSubview(pager);
        int pagerSwipes = 0;
        auto turn = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++pagerSwipes; });
        turn->direction = SwipeLeft;
        pager->addGestureRecognizer(turn);
        auto table = makeTable(rows);
        pager->addSubview(table);

        const double y = table->rectForRow({0, c.row}).midY();
        test::drag({300, y}, {180, y + c.drift}, 4, window);
        const auto opens = c.opens ? std::optional<IndexPath>(IndexPath{0, *c.opens}) : std::nullopt;
        EXPECT_EQ(table->indexPathForDeleteConfirmation(), opens);
        EXPECT_EQ(pagerSwipes, c.pagerSwipes);
        EXPECT_TRUE(rows->events.empty()) << "a swipe selects nothing";
        if (!c.opens) continue;
        ASSERT_TRUE(test::confirmDelete(*table));
        EXPECT_EQ(rows->committed, (std::vector<IndexPath>{{0, *c.opens}}));
    }
}

TEST_F(TableViewTest, AnOpenDeleteButtonClosesInsteadOfSelecting) {
    auto rows = Rows::numbered(40);
    rows->editable = {{0, 1}};
    rows->deleteTitle = "移除";
    auto table = makeTable(rows);
    auto window = std::make_shared<Window>(Rect{0, 0, 375, 667});
    window->addSubview(table);
    struct Case {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"tap another row", [&] { test::tapRow(*table, {0, 3}); }},
        {"tap the swiped row", [&] { table->tapRow({0, 1}); }},
        {"leave editing", [&] { table->setEditing(false, true); }},
        {"scroll", [&] { test::scrollBy(*table, {0, 100}); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::scrollToStart(*table);
        ASSERT_TRUE(test::swipeToDelete(*table, {0, 1}));
        EXPECT_EQ(test::deleteButtonTitle(*table), "移除");
        c.action();
        EXPECT_FALSE(table->indexPathForDeleteConfirmation());
        EXPECT_FALSE(table->cellForRow({0, 1}) && table->cellForRow({0, 1})->showsDeleteConfirmation());
        EXPECT_TRUE(rows->events.empty());
        EXPECT_TRUE(rows->committed.empty());
    }
}

// ---- Section index ----

TEST_F(TableViewTest, SectionIndexJumpsToItsSection) {
    auto rows = Rows::numbered(10, 5);
    rows->headerHeights = {{0, 20}, {1, 20}, {2, 20}, {3, 20}, {4, 20}};
    rows->indexTitles = {"A", "B", "C", "D", "#"};
    auto table = makeTable(rows);
    ASSERT_NE(table->sectionIndexView(), nullptr);
    EXPECT_EQ(table->sectionIndexView()->frame().maxX(), 375);

    ASSERT_TRUE(test::tapSectionIndex(*table, "C"));
    EXPECT_EQ(table->contentOffset().y, 2 * 460);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{2, 0}));
    // The strip stays on screen.
    EXPECT_EQ(table->sectionIndexView()->frame().y, 920);
    // The last section cannot reach the top: the list stops at its end.
    ASSERT_TRUE(test::tapSectionIndex(*table, "#"));
    EXPECT_EQ(table->contentOffset().y, 5 * 460 - 667);
    EXPECT_FALSE(test::tapSectionIndex(*table, "Z"));

    rows->indexTitles.clear();
    table->reloadData();
    EXPECT_EQ(table->sectionIndexView(), nullptr);
}

// ---- Cells ----

TEST_F(TableViewTest, CellStylesPlaceTheStandardParts) {
    struct Case {
        TableViewCellStyle style;
        TableViewCellAccessoryType accessory;
        bool image;
        double contentWidth;
        double textX;
        bool detailRightAligned;  // Value1: the detail ends at the right margin
        bool stacked;             // Subtitle: the detail below the text
    } cases[] = {
        {TableViewCellStyle::Default, TableViewCellAccessoryType::None, false, 375, 15, false, false},
        {TableViewCellStyle::Default, TableViewCellAccessoryType::DisclosureIndicator, true, 375 - 33, 0, false, false},
        {TableViewCellStyle::Value1, TableViewCellAccessoryType::None, false, 375, 15, true, false},
        {TableViewCellStyle::Subtitle, TableViewCellAccessoryType::Checkmark, false, 375 - 33, 15, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto cell = std::make_shared<TableViewCell>(c.style, "Cell");
        cell->setFrame({0, 0, 375, 60});
        cell->setAccessoryType(c.accessory);
        cell->textLabel()->setText("张三");
        if (c.style != TableViewCellStyle::Default) cell->detailTextLabel()->setText("13800000000");
        EXPECT_EQ(c.style == TableViewCellStyle::Default, cell->detailTextLabel() == nullptr);
        auto picture = render::Image::named("login_man");
        if (c.image) {
            ASSERT_NE(picture, nullptr);
            cell->imageView()->setImage(picture);
        }
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->contentView()->superview(), cell);
        EXPECT_EQ(cell->textLabel()->superview(), cell->contentView());
        EXPECT_EQ(cell->contentView()->frame().width, c.contentWidth);
        Rect text = cell->textLabel()->frame();
        if (c.image) {
            Rect image = cell->imageView()->frame();
            EXPECT_EQ(image.x, 15);
            EXPECT_DOUBLE_EQ(image.midY(), 30);
            EXPECT_EQ(text.x, image.maxX() + 15);
        } else {
            EXPECT_EQ(text.x, c.textX);
        }
        EXPECT_LE(text.maxX(), c.contentWidth);
        if (c.detailRightAligned) {
            Rect detail = cell->detailTextLabel()->frame();
            EXPECT_DOUBLE_EQ(detail.maxX(), 375 - 15);
            EXPECT_LE(text.maxX(), detail.x);
        }
        if (c.stacked) {
            Rect detail = cell->detailTextLabel()->frame();
            EXPECT_DOUBLE_EQ(detail.y, text.maxY());
            EXPECT_NEAR(text.y - 0, 60 - detail.maxY(), 1e-9);  // the pair is centred
        }
    }
}

TEST_F(TableViewTest, TitlesBecomeHeaderViewsWithThatText) {
    class Titled : public Rows {
    public:
        std::optional<std::string> titleForHeader(TableView&, int64_t s) override {
            return s == 0 ? std::optional<std::string>("常用") : std::nullopt;
        }
        ViewPtr viewForHeader(TableView&, int64_t) override { return nullptr; }
    };
    auto rows = std::make_shared<Titled>();
    rows->sections = {{"a"}, {"b"}};
    auto table = makeTable(rows);
    auto header = table->headerView(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(table->rectForHeader(0).height, 22);
    EXPECT_EQ(table->rectForHeader(1).height, 0);  // plain, no title: no header
    bool found = false;
    for (auto& v : header->subviews())
        if (auto label = std::dynamic_pointer_cast<Label>(v)) found = label->text() == "常用";
    EXPECT_TRUE(found);
}

// ---- Fingers through the window ----

TEST_F(TableViewTest, FingersOnTheWindowScrollTapAndStopTheList) {
    auto rows = Rows::numbered(100);
    auto window = std::make_shared<Window>();
    auto table = makeTable(rows, TableViewStyle::Plain, {0, 64, 375, 603});
    window->addSubview(table);
    // A button in a row keeps its own taps.
    int buttonTaps = 0;
    class Button : public View {
    public:
        int* taps;
        void touchesEnded(const Touch&) override { ++*taps; }
    };
    auto button = std::make_shared<Button>();
    button->taps = &buttonTaps;
    button->setFrame({300, 0, 60, 44});
    table->cellForRow({0, 1})->contentView()->addSubview(button);

    window->tap({100, 64 + 44 * 2 + 10});  // row 2
    EXPECT_EQ(rows->events, (std::vector<std::string>{"select 0.2"}));
    window->tap({320, 64 + 44 + 10});  // the button in row 1
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(rows->events.size(), 1u);

    // A drag up by 300 points moves the list by 300 points and selects nothing.
    window->sendTouch(TouchPhase::Began, {100, 500});
    for (int y = 480; y >= 200; y -= 20) window->sendTouch(TouchPhase::Moved, {100, double(y)});
    core::RunLoop::main().advance(0.5);
    window->sendTouch(TouchPhase::Ended, {100, 200});
    EXPECT_EQ(table->contentOffset().y, 300);  // the content follows the finger all the way
    EXPECT_EQ(rows->events.size(), 1u);

    // A drag sideways across a row, where the list cannot move, is no tap on it either.
    window->sendTouch(TouchPhase::Began, {40, 400});
    for (int x = 60; x <= 190; x += 10) window->sendTouch(TouchPhase::Moved, {double(x), 400});
    window->sendTouch(TouchPhase::Ended, {190, 400});
    EXPECT_EQ(table->contentOffset().y, 300);
    EXPECT_EQ(rows->events.size(), 1u);

    // A flick, then a finger on the moving list stops it where it is, without selecting.
    window->sendTouch(TouchPhase::Began, {100, 500});
    window->sendTouch(TouchPhase::Moved, {100, 480});
    core::RunLoop::main().advance(0.01);
    window->sendTouch(TouchPhase::Moved, {100, 440});
    window->sendTouch(TouchPhase::Ended, {100, 440});
    EXPECT_TRUE(table->isDecelerating());
    core::RunLoop::main().advance(0.1);
    window->tap({100, 300});
    double stopped = table->contentOffset().y;
    EXPECT_FALSE(table->isDecelerating());
    core::RunLoop::main().advance(1);
    EXPECT_EQ(table->contentOffset().y, stopped);
    EXPECT_EQ(rows->events.size(), 1u);
}

// ---- Odd data sources ----

class OddSource : public TableViewDataSource, public TableViewDelegate {
public:
    int64_t numberOfSections(TableView&) override { return 2; }
    int64_t numberOfRows(TableView&, int64_t section) override { return section == 0 ? -5 : 3; }
    TableViewCellPtr cellForRow(TableView&, const IndexPath&) override { return nullptr; }
    double heightForRow(TableView&, const IndexPath& p) override {
        return p.row == 0 ? std::numeric_limits<double>::quiet_NaN() : p.row == 1 ? -20 : 1e300 * 1e300;
    }
};

TEST_F(TableViewTest, OddAnswersGiveAnEmptyButWorkingTable) {
    auto odd = std::make_shared<OddSource>();
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 667}, TableViewStyle::Plain);
    table->setDataSource(odd);
    table->setDelegate(odd);
    EXPECT_EQ(table->numberOfRows(0), 0);
    EXPECT_EQ(table->numberOfRows(1), 3);
    EXPECT_EQ(table->contentSize().height, 0);
    EXPECT_EQ(table->visibleCells().size(), 3u);  // blank cells for zero-height rows at the top
    test::tapRow(*table, {1, 2});
    test::scrollBy(*table, {0, 50});

    auto empty = std::make_shared<TableView>(Rect{0, 0, 375, 667}, TableViewStyle::Grouped);
    EXPECT_EQ(empty->numberOfSections(), 0);
    EXPECT_TRUE(empty->visibleCells().empty());
    EXPECT_FALSE(empty->insertRows({{0, 0}}, TableViewRowAnimation::Fade).ok());
}

// Whatever makes a table's content shrink under a list scrolled to its end, the list at rest
// comes back within its content: no blank space shows past its last row.
TEST_F(TableViewTest, ATableWhoseContentShrinksKeepsItsOffsetWithinIt) {
    const auto keep = [](size_t count) {
        return [count](TableView& table, Rows& rows) {
            rows.sections[0].resize(count);
            table.reloadData();
        };
    };
    struct Case {
        const char* what;
        size_t rows;
        TableViewStyle style;
        double estimate;
        bool footerView;
        std::function<void(TableView&, Rows&)> shrink;
    } cases[] = {
        {"eight rows reloaded as five, fewer than the list holds", 8, TableViewStyle::Plain, 0, false, keep(5)},
        {"thirty rows reloaded as twenty", 30, TableViewStyle::Plain, 0, false, keep(20)},
        {"thirty rows reloaded as twenty while the list scrolls to where its end was", 30, TableViewStyle::Plain, 0, false,
         [](TableView& table, Rows& rows) {
             const Point end{0, table.maximumContentOffset().y};
             table.setContentOffset({0, 0}, false);
             table.setContentOffset(end, true);
             rows.sections[0].resize(20);
             table.reloadData();
         }},
        {"a grouped table with a footer view", 30, TableViewStyle::Grouped, 0, true, keep(20)},
        {"rows estimated taller than they are", 30, TableViewStyle::Plain, 80, false, keep(12)},
        {"the last rows deleted", 30, TableViewStyle::Plain, 0, false,
         [](TableView& table, Rows& rows) {
             rows.sections[0].resize(25);
             ASSERT_TRUE(table.deleteRows({{0, 25}, {0, 26}, {0, 27}, {0, 28}, {0, 29}}, TableViewRowAnimation::Fade));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = Rows::numbered(int64_t(c.rows));
        rows->height = [](const IndexPath&) { return 40.0; };
        auto table = std::make_shared<TableView>(Rect{0, 0, 300, 210}, c.style);
        if (c.footerView) table->setTableFooterView(std::make_shared<View>(Rect{0, 0, 300, 30}));
        table->setEstimatedRowHeight(c.estimate);
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->layoutIfNeeded();
        test::scrollToEnd(*table);
        ASSERT_GT(table->contentOffset().y, 0);
        c.shrink(*table, *rows);
        test::settleLists(*table);
        table->layoutIfNeeded();  // the window's next frame
        EXPECT_EQ(table->contentOffset().y, table->maximumContentOffset().y);
        const auto shown = table->indexPathsForVisibleRows();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().row, int64_t(rows->sections[0].size()) - 1);
        if (c.rows == 8) {
            EXPECT_EQ(shown.front().row, 0);
        }
    }
}

// The lines of empty rows below the last one: drawn on where the screen asks, one at the foot of
// each row height down to the table's bottom, and not where a footer view ends them, in a grouped
// table or without separators.
TEST_F(TableViewTest, SeparatorsGoOnBelowTheLastRowWhereAsked) {
    struct Case {
        const char* what;
        TableViewStyle style;
        bool asked;
        bool footerView;
        TableViewCellSeparatorStyle separators;
        std::vector<double> feet;
    } cases[] = {
        {"asked", TableViewStyle::Plain, true, false, TableViewCellSeparatorStyle::SingleLine, {176, 220, 264, 308}},
        {"not asked", TableViewStyle::Plain, false, false, TableViewCellSeparatorStyle::SingleLine, {}},
        {"a footer view", TableViewStyle::Plain, true, true, TableViewCellSeparatorStyle::SingleLine, {}},
        {"no separators", TableViewStyle::Plain, true, false, TableViewCellSeparatorStyle::None, {}},
        {"grouped", TableViewStyle::Grouped, true, false, TableViewCellSeparatorStyle::SingleLine, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = Rows::numbered(3);
        auto table = std::make_shared<TableView>(Rect{0, 0, 300, 320}, c.style);
        table->setBackgroundColor(Color::white());
        table->setSeparatorStyle(c.separators);
        table->setSeparatorsBelowRows(c.asked);
        if (c.footerView) table->setTableFooterView(std::make_shared<View>());
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->layoutIfNeeded();
        std::vector<double> feet;
        for (const Rect& line : table->separatorsBelowRowsShown()) {
            feet.push_back(line.maxY());
            EXPECT_EQ(line.x, 15);
            EXPECT_EQ(line.width, 285);
        }
        EXPECT_EQ(feet, c.feet);
        // Drawn as the rows' own lines are: in the separator colour, at the foot of each row.
        auto image = render::snapshot(*table, 2);
        ASSERT_TRUE(image);
        for (double foot : {132.0, 176.0, 220.0}) {
            if (foot == 132 && c.style != TableViewStyle::Plain) continue;  // the last row's own line
            const bool line = foot == 132 ? c.separators != TableViewCellSeparatorStyle::None
                                          : std::find(c.feet.begin(), c.feet.end(), foot) != c.feet.end();
            const render::Pixel pixel = image->pixel(300, int(foot * 2) - 1);
            EXPECT_EQ(pixel.r < 240, line) << foot;
        }
    }
    // Scrolled, the lines fill what shows.
    auto rows = Rows::numbered(3);
    auto table = std::make_shared<TableView>(Rect{0, 0, 300, 100}, TableViewStyle::Plain);
    table->setSeparatorsBelowRows(true);
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    EXPECT_EQ(table->separatorsBelowRowsShown().size(), 0u);
    table->setContentOffset({0, 100});
    std::vector<double> feet;
    for (const Rect& line : table->separatorsBelowRowsShown()) feet.push_back(line.maxY());
    EXPECT_EQ(feet, (std::vector<double>{176}));
}

TEST_F(TableViewTest, TheDataSourceIsNotKeptAlive) {
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 667}, TableViewStyle::Plain);
    {
        auto rows = Rows::numbered(3);
        table->setDataSource(rows);
        table->setDelegate(rows);
        EXPECT_EQ(table->visibleCells().size(), 3u);
    }
    EXPECT_EQ(table->dataSource(), nullptr);
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
}

}  // namespace
