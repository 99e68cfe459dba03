#pragma once
// The list of rows in sections every list and form screen is built on: heights and positions
// from its delegate, cells from its data source, and only the rows on screen ever made (and,
// with an estimated row height, only their heights measured).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Result.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// Where the rows come from. numberOfRows and cellForRow are required; the rest is optional.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int64_t numberOfSections(TableView& tableView) { return 1; }
    virtual int64_t numberOfRows(TableView& tableView, int64_t section) = 0;
    // Usually a cell from dequeueReusableCell, or a new one when none is free.
    virtual TableViewCellPtr cellForRow(TableView& tableView, const IndexPath& indexPath) = 0;
    // A text shown as the section's header (or footer) when the delegate gives no view.
    virtual std::optional<std::string> titleForHeader(TableView& tableView, int64_t section) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooter(TableView& tableView, int64_t section) { return std::nullopt; }
    // Rows may be swiped to delete only where this says so.
    virtual bool canEditRow(TableView& tableView, const IndexPath& indexPath) { return false; }
    // The confirmed delete button of a swiped row; the screen removes the record and the row.
    virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) {}
    // The letters of the index strip at the right edge; none shows no strip.
    virtual std::vector<std::string> sectionIndexTitles(TableView& tableView) { return {}; }
    // The section an index entry leads to.
    virtual int64_t sectionForSectionIndexTitle(TableView& tableView, const std::string& title, int64_t index) {
        return index;
    }
};

// How rows look and what a tap does. Every method is optional; heights default to the table's
// rowHeight, sectionHeaderHeight and sectionFooterHeight.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual double heightForRow(TableView& tableView, const IndexPath& indexPath);
    // In a grouped table a height of 0 means the table's default: screens give 0.01 for none.
    virtual double heightForHeader(TableView& tableView, int64_t section);
    virtual double heightForFooter(TableView& tableView, int64_t section);
    virtual ViewPtr viewForHeader(TableView& tableView, int64_t section) { return nullptr; }
    virtual ViewPtr viewForFooter(TableView& tableView, int64_t section) { return nullptr; }
    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    // Answering nullopt keeps the row from being selected; another path selects that row.
    virtual std::optional<IndexPath> willSelectRow(TableView& tableView, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRow(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didDeselectRow(TableView& tableView, const IndexPath& indexPath) {}
    virtual TableViewCellEditingStyle editingStyleForRow(TableView& tableView, const IndexPath& indexPath) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmationButton(TableView& tableView, const IndexPath& indexPath) {
        return "Delete";
    }
};

class TableView : public ScrollView {
public:
    using CellFactory = std::function<TableViewCellPtr(const std::string& reuseIdentifier)>;

    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    TableView(const Rect& frame, TableViewStyle style);
    ~TableView() override;

    const char* className() const override { return "UITableView"; }
    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // --- Sizes and looks.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    // Above 0, rows are measured only when needed: the delegate is asked a row's height when
    // the row comes on screen or is scrolled to, once after each reload of it, and rows not
    // shown since count at the height they last had, or this estimate. The first screen, a
    // page appended and a reload then cost the rows shown, whatever the list's length; rows
    // off screen are placed by estimate until they are shown, and the content keeps still on
    // screen when they turn out taller or shorter. 0 (the default) asks every row's height
    // at each reload.
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    // The default inset of row separators (cells may carry their own).
    const EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& insets);
    // A plain table with separators draws them on below its last row when asked, one at the
    // foot of each empty row of `rowHeight` down to its bottom, as the phone's plain tables do
    // without a footer view; a footer view set ends them.
    bool separatorsBelowRows() const { return separatorsBelowRows_; }
    void setSeparatorsBelowRows(bool on);
    // Where those lines are drawn now (content coordinates), in order; none when not drawn.
    std::vector<Rect> separatorsBelowRowsShown() const;
    // Views above the first section and below the last one, as wide as the table, as high as
    // their frames.
    const ViewPtr& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(ViewPtr view);
    const ViewPtr& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(ViewPtr view);
    // The index strip's text and background colours.
    const std::optional<Color>& sectionIndexColor() const { return sectionIndexColor_; }
    void setSectionIndexColor(std::optional<Color> color);
    const std::optional<Color>& sectionIndexBackgroundColor() const { return sectionIndexBackgroundColor_; }
    void setSectionIndexBackgroundColor(std::optional<Color> color);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }

    // --- Cells.
    // A free cell of that identifier (prepared for reuse), or null: the data source makes one.
    TableViewCellPtr dequeueReusableCell(const std::string& identifier);
    // With a registered factory the table makes the cell when none is free.
    void registerCell(const std::string& identifier, CellFactory factory);
    TableViewCellPtr dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

    // --- Data.
    // Asks the data source and delegate again for everything; the selection is cleared.
    void reloadData();
    int64_t numberOfSections();
    int64_t numberOfRows(int64_t section);
    // Animated edits. Deletions and reloads name rows as they were, insertions as they will
    // be. The data source must already answer the new counts: when it does not, the table
    // reloads everything instead (and logs it) and the result says why. Either way the table
    // then shows the data source's rows, so a caller with nothing else to undo may let the
    // result go with a (void) cast.
    core::Result<void> insertRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    core::Result<void> deleteRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    core::Result<void> reloadRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    core::Result<void> insertSections(const std::vector<int64_t>& sections, TableViewRowAnimation animation);
    core::Result<void> deleteSections(const std::vector<int64_t>& sections, TableViewRowAnimation animation);
    core::Result<void> reloadSections(const std::vector<int64_t>& sections, TableViewRowAnimation animation);
    // Edits between these two calls are checked and shown together.
    void beginUpdates();
    core::Result<void> endUpdates();
    // Whether row or section animations are still running.
    bool isAnimatingUpdates() const;

    // --- Geometry (content coordinates). With an estimated row height, rows not measured yet
    // are where their estimates put them.
    Rect rectForRow(const IndexPath& indexPath);
    Rect rectForSection(int64_t section);
    Rect rectForHeader(int64_t section);
    Rect rectForFooter(int64_t section);
    std::optional<IndexPath> indexPathForRow(Point point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::vector<IndexPath> indexPathsForRows(const Rect& rect);
    // Only rows on screen have cells.
    TableViewCellPtr cellForRow(const IndexPath& indexPath);
    std::vector<TableViewCellPtr> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The header or footer view on screen for a section, or null.
    ViewPtr headerView(int64_t section);
    ViewPtr footerView(int64_t section);
    void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // --- Selection.
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // By code: the delegate hears nothing.
    void selectRow(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRow(const IndexPath& indexPath, bool animated);
    // What a finger lifting on a row does: ask, select, tell the delegate. A row showing its
    // delete button, or any row while one shows, only closes that button.
    void tapRow(const IndexPath& indexPath);

    // --- Editing.
    bool isEditing() const { return editing_; }
    // Leaving editing closes an open delete button.
    void setEditing(bool editing, bool animated);
    // A left swipe on a row: shows its delete button when the data source lets it be edited
    // with the delete style. Returns whether the button shows.
    bool swipeToDelete(const IndexPath& indexPath);
    // The row whose delete button shows.
    std::optional<IndexPath> indexPathForDeleteConfirmation() const { return swiped_; }
    // Taps the shown delete button: the data source commits the delete.
    bool confirmDelete();

    // --- Section index.
    const std::vector<std::string>& sectionIndexTitlesShown();
    // A touch on an index entry: scrolls to the section it leads to.
    bool tapSectionIndex(int64_t index);
    ViewPtr sectionIndexView();

    // --- Counters (tests and benchmarks): cells asked of the data source, row heights asked of
    // the delegate.
    uint64_t cellRequestCount() const { return cellRequests_; }
    uint64_t heightRequestCount() const { return heightRequests_; }

    // View.
    void layoutSubviews() override;
    // Once in a window, a finger's (or the pointer's) left swipe on a row that can be deleted
    // shows its delete button, as swipeToDelete does.
    void didMoveToWindow() override;
    // Escape closes an open delete button, as a tap beside it does; other keys scroll.
    bool keyPressed(const KeyPress& press) override;
    void drawContent(render::Canvas& canvas, const Rect& bounds) const override;

protected:
    void contentOffsetDidChange() override;
    void contentGeometryDidChange() override;
    void touchTapped(Point down, Point up) override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    struct Section {
        int64_t rows = 0;
        double top = 0;           // the header's top
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // rows + 1 entries: each row's top, then the rows' end
        std::vector<double> heights;  // each row's height, measured or estimated
        std::vector<bool> measured;   // whether the delegate gave it since the row's last reload
        double bottom() const { return rowTops.back() + footerHeight; }
    };
    // Row heights known before a reload, by section and row, that estimate the rows after it.
    using Hints = std::vector<std::vector<double>>;
    struct Update;
    struct Leaving {
        ViewPtr view;
        TableViewCellPtr cell;  // set when the leaving view is a cell (reused afterwards)
    };

    void commonInit();
    bool estimating() const { return estimatedRowHeight_ > 0; }
    void ensureData();
    // Rows take their heights from `hints` until measured, or with `keepHeights` the heights
    // they had at the same place before the load.
    void loadGeometry(const Hints& hints = {}, bool keepHeights = false);
    double askHeight(const IndexPath& path);
    // Rows overlapping [y0, y1) (content coordinates) by the current geometry.
    std::vector<IndexPath> rowsIn(double y0, double y1) const;
    // Asks the heights of those not measured and places every row again; false when all were.
    bool measureRows(const std::vector<IndexPath>& paths);
    // Places the rows from `section` on again from their heights; updates the content size.
    void restack(int64_t section);
    // `anchored`: rows on screen keep their place when rows above them get measured (a scroll);
    // after a reload or an edit the geometry is simply the new one.
    void layoutContent(bool anchored = false);
    void updateVisible(bool anchored);
    // Where scrollToRow puts the offset by the current geometry.
    Point targetOffset(const IndexPath& indexPath, TableViewScrollPosition position);
    TableViewCellPtr makeCell(const IndexPath& indexPath);
    void enqueue(const TableViewCellPtr& cell);
    void configureCell(TableViewCell& cell, const IndexPath& indexPath);
    void placeHeadersAndFooters(const Rect& visible);
    ViewPtr makeHeaderFooter(int64_t section, bool header);
    double defaultHeaderFooterHeight(bool header) const;
    double headerHeightFor(int64_t section);
    double footerHeightFor(int64_t section);
    std::optional<IndexPath> clampPath(const IndexPath& path) const;
    core::Result<void> applyUpdate(Update update);
    void closeDeleteConfirmation();
    // A row that exists, that the data source lets go and whose style is Delete.
    bool canSwipeToDelete(const IndexPath& indexPath);
    // The row at a point of the table that a left swipe would open, if any.
    std::optional<IndexPath> deletableRowAt(Point point);
    std::shared_ptr<GestureRecognizer> deleteSwipe_;
    void placeSectionIndex();
    void finishUpdateAnimation();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb(0xc8c7cc);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    bool separatorsBelowRows_ = false;
    ViewPtr tableHeaderView_;
    ViewPtr tableFooterView_;
    std::optional<Color> sectionIndexColor_;
    std::optional<Color> sectionIndexBackgroundColor_;
    bool allowsSelection_ = true;
    bool editing_ = false;

    bool needsReload_ = true;
    std::vector<Section> sections_;
    double sectionsTop_ = 0;
    double sectionsBottom_ = 0;
    std::map<IndexPath, TableViewCellPtr> visible_;
    std::map<int64_t, ViewPtr> headers_;
    std::map<int64_t, ViewPtr> footers_;
    std::unordered_map<std::string, std::vector<TableViewCellPtr>> pool_;
    std::unordered_map<std::string, CellFactory> factories_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> swiped_;
    std::vector<std::string> indexTitles_;
    ViewPtr indexView_;
    int updateDepth_ = 0;
    std::unique_ptr<Update> pending_;
    std::vector<Leaving> leaving_;
    ListAnimation updateAnimation_;
    bool laying_ = false;
    bool contentShrank_ = false;  // since the rows were last laid out
    uint64_t cellRequests_ = 0;
    uint64_t heightRequests_ = 0;
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace ui
