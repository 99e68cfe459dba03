/*
 * Shows sections of rows as a scrolling list, keeping cells only for the rows within the bounds.
 * Setters and reloads mark the data stale; ensureData then has loadGeometry collect counts and
 * heights, restack turns these into positions, and layoutContent places cells, headers, footers
 * and the index strip. Scrolling goes straight to layoutContent, which moves cells between the
 * screen and the reuse pool. Two flags hold this together: needsReload_ says the geometry is out
 * of date, and laying_ blocks a nested layout while callbacks run.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/render/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewUpdate.h"

namespace ui {

namespace {

constexpr double kIndexWidth = 16;
constexpr double kIndexEntryHeight = 14;
// A row separator's thickness, as the cells draw theirs.
constexpr double kSeparatorLine = 0.5;

// Heights come from callers and delegates, so NaN, infinities and negative numbers become 0 here;
// otherwise one bad row would spoil the top of each row below it.
double sane(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

// The header or footer a table makes for a section that has a title but no view of its own.
class TitleHeaderFooterView : public View {
public:
    TitleHeaderFooterView(const std::string& title, bool grouped) : grouped_(grouped) {
        setBackgroundColor(grouped ? Color::clear() : Color::rgb(0xf7f7f7));
        label_ = std::make_shared<Label>();
        label_->setText(title);
        label_->setBackgroundColor(Color::clear());
        label_->setFont(grouped ? Font::system(14) : Font::boldSystem(15));
        label_->setTextColor(grouped ? Color::rgb(0x6d6d72) : Color::black());
    }
    const char* className() const override { return "UITableViewHeaderFooterView"; }
    const std::shared_ptr<Label>& textLabel() const { return label_; }
    // The label is attached here rather than in the constructor, where no shared_ptr owns this
    // view yet. The check keeps a later move to another superview from adding it again.
    void didMoveToSuperview() override {
        View::didMoveToSuperview();
        if (label_->superview().get() != this) addSubview(label_);
    }
    void layoutSubviews() override {
        View::layoutSubviews();
        Rect b = bounds();
        // Grouped titles sit at the bottom of their gap, plain ones fill their bar.
        double h = grouped_ ? std::min(b.height, 30.0) : b.height;
        label_->setFrame({15, b.height - h, std::max(0.0, b.width - 30), h});
    }

private:
    bool grouped_;
    std::shared_ptr<Label> label_;
};

}  // namespace

// The strip of section letters at the table's right edge; touching a letter scrolls there.
class SectionIndexView : public View {
public:
    // The table holds this strip through indexView_, so the way back is weak; a strong pointer
    // would keep both alive for good.
    explicit SectionIndexView(std::weak_ptr<TableView> table) : table_(std::move(table)) {}
    const char* className() const override { return "UITableViewIndex"; }
    std::vector<std::string> titles;
    std::optional<Color> textColor;

    void touchesBegan(const Touch& touch) override { jump(touch); }
    void touchesMoved(const Touch& touch) override { jump(touch); }
    void touchesEnded(const Touch&) override {}
    void touchesCancelled(const Touch&) override {}

    void drawContent(render::Canvas& canvas, const Rect& b) const override {
        // The letters are centred as one block: 26 titles at 14 points take 364, so a strip 500
        // high starts them at 68. entryAt must use the same sum, or touches would land on other
        // letters than those drawn.
        double top = b.y + (b.height - kIndexEntryHeight * titles.size()) / 2;
        Color colour = textColor.value_or(tintColor());
        for (size_t i = 0; i < titles.size(); ++i) {
            canvas.drawText(titles[i], Rect{b.x, top + i * kIndexEntryHeight, b.width, kIndexEntryHeight},
                            Font::boldSystem(11), colour, render::TextBlock{render::TextAlignment::Center});
        }
    }

    int64_t entryAt(double y) const {
        if (titles.empty()) return -1;
        double top = (bounds().height - kIndexEntryHeight * titles.size()) / 2;
        // With the block starting at 68, a touch at 100 gives floor(32 / 14) = 2, the third title.
        // The clamp makes a touch above or below the block count as the first or last title, so a
        // finger sliding past the end stays on it.
        auto i = static_cast<int64_t>(std::floor((y - top) / kIndexEntryHeight));
        return std::clamp<int64_t>(i, 0, static_cast<int64_t>(titles.size()) - 1);
    }

private:
    void jump(const Touch& touch) {
        // The table is locked for the whole call, so it outlives whatever the scroll sets off. A
        // strip without titles gives -1 and does nothing.
        auto table = table_.lock();
        int64_t i = entryAt(touch.locationIn(this).y);
        if (table && i >= 0) table->tapSectionIndex(i);
    }
    std::weak_ptr<TableView> table_;
};


// ---- Delegate defaults ----

double TableViewDelegate::heightForRow(TableView& tableView, const IndexPath&) { return tableView.rowHeight(); }

// A grouped section gets the standard height with or without a title; a plain one gets it only
// with a title. So in a plain table a delegate that supplies a header view must also give its
// height, or the section reports 0 and placeHeadersAndFooters never asks for the view.
double TableViewDelegate::heightForHeader(TableView& tableView, int64_t section) {
    if (tableView.style() == TableViewStyle::Grouped) return tableView.sectionHeaderHeight();
    auto ds = tableView.dataSource();
    return ds && ds->titleForHeader(tableView, section) ? tableView.sectionHeaderHeight() : 0;
}

// The same rule as for headers: grouped sections get the standard gap, plain ones need a footer
// title.
double TableViewDelegate::heightForFooter(TableView& tableView, int64_t section) {
    if (tableView.style() == TableViewStyle::Grouped) return tableView.sectionFooterHeight();
    auto ds = tableView.dataSource();
    return ds && ds->titleForFooter(tableView, section) ? tableView.sectionFooterHeight() : 0;
}

// ---- TableView ----

TableView::TableView(TableViewStyle style) : style_(style) { commonInit(); }

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) { commonInit(); }

TableView::~TableView() = default;

// Both constructors end here. The header and footer heights set here are the ones the delegate
// defaults and the grouped fallback hand out until a setter replaces them.
void TableView::commonInit() {
    bool grouped = style_ == TableViewStyle::Grouped;
    sectionHeaderHeight_ = grouped ? 18 : 22;
    sectionFooterHeight_ = grouped ? 18 : 22;
    setBackgroundColor(grouped ? Color::rgb(0xefeff4) : Color::white());
    setAlwaysBounceVertical(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Nothing is asked of the data source yet. The load waits for the next layout, or for the
    // first query that goes through ensureData, so several setters in a row cost one load.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = delegate;
    // The base class keeps its own weak pointer to the same object for the scrolling callbacks, so
    // both have to be replaced together.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    // Heights come from the delegate: a new one lays the rows out again.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    rowHeight_ = sane(height);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setEstimatedRowHeight(double height) {
    estimatedRowHeight_ = sane(height);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = sane(height);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = sane(height);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Separators change no heights, so the cells on screen are set up again in place instead of
    // reloading. Cells that come later take the new look from configureCell.
    for (auto& [path, cell] : visible_) configureCell(*cell, path);
}

void TableView::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    for (auto& [path, cell] : visible_) configureCell(*cell, path);
}

void TableView::setSeparatorInset(const EdgeInsets& insets) {
    separatorInset_ = insets;
    for (auto& [path, cell] : visible_) configureCell(*cell, path);
}

void TableView::setSeparatorsBelowRows(bool on) {
    separatorsBelowRows_ = on;
    setNeedsDisplay();
}

// The lines that carry the row pattern on below the last row. They appear only in a plain table
// with separators on, no footer view and a positive row height; that last condition also keeps the
// division and the loop below sound, as a zero step would never end.
std::vector<Rect> TableView::separatorsBelowRowsShown() const {
    std::vector<Rect> lines;
    if (!separatorsBelowRows_ || style_ != TableViewStyle::Plain || tableFooterView_ ||
        separatorStyle_ == TableViewCellSeparatorStyle::None || !(rowHeight_ > 0))
        return lines;
    const Rect shown = bounds();
    const double left = separatorInset_.left;
    const double width = std::max(0.0, shown.width - left - separatorInset_.right);
    // The foot of each empty row from the end of the rows, as far as the table shows.
    double foot = sectionsBottom_ + rowHeight_;
    // Skips whole rows above the visible part instead of stepping through them. With 44-point
    // rows, a first foot at 144 and the view at 1000, it adds floor(856 / 44) = 19 rows and starts
    // at 980; the loop passes over that one and draws from 1024 on.
    if (foot < shown.y) foot += std::floor((shown.y - foot) / rowHeight_) * rowHeight_;
    for (; foot - kSeparatorLine < shown.maxY(); foot += rowHeight_)
        if (foot > shown.y) lines.push_back({left, foot - kSeparatorLine, width, kSeparatorLine});
    return lines;
}

void TableView::drawContent(render::Canvas& canvas, const Rect&) const {
    for (const Rect& line : separatorsBelowRowsShown()) canvas.fillRect(line, separatorColor_);
}

void TableView::setTableHeaderView(ViewPtr view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The view's height is part of where the first section starts, and loadGeometry reads it, so a
    // new header view needs a fresh load.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionIndexColor(std::optional<Color> color) {
    sectionIndexColor_ = color;
    // A strip already on screen takes the colour now. One made later reads the stored value in
    // placeSectionIndex.
    if (auto index = std::dynamic_pointer_cast<SectionIndexView>(indexView_)) index->textColor = color;
}

void TableView::setSectionIndexBackgroundColor(std::optional<Color> color) {
    sectionIndexBackgroundColor_ = color;
    if (indexView_) indexView_->setBackgroundColor(color);
}

// ---- Cells and reuse ----

TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier) {
    // Takes the cell that went into the pool last, or gives null when none waits under this
    // identifier. The cell leaves the pool before prepareForReuse runs, so it cannot be handed out
    // twice.
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
    factories_[identifier] = std::move(factory);
}

// Tries the pool, then the registered factory, then makes a plain cell, so the caller gets a cell
// even for an identifier nobody registered or a factory that returned null.
TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
    if (auto cell = dequeueReusableCell(identifier)) return cell;
    auto it = factories_.find(identifier);
    if (it != factories_.end() && it->second) {
        if (auto cell = it->second(identifier)) return cell;
    }
    return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

void TableView::enqueue(const TableViewCellPtr& cell) {
    if (!cell) return;
    // Taken off the table first, so a waiting cell is not drawn. The alpha is put back to 1
    // because a cell that was faded would otherwise return faded in another row.
    cell->removeFromSuperview();
    cell->setAlpha(1);
    // Cells without an identifier are never handed out again.
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

TableViewCellPtr TableView::makeCell(const IndexPath& indexPath) {
    ++cellRequests_;
    TableViewCellPtr cell;
    if (auto ds = dataSource()) cell = ds->cellForRow(*this, indexPath);
    if (!cell) {
        // A data source without a cell for a row gets an empty one rather than a broken list.
        std::fprintf(stderr, "TableView: no cell for row %lld in section %lld\n",
                     static_cast<long long>(indexPath.row), static_cast<long long>(indexPath.section));
        cell = std::make_shared<TableViewCell>();
    }
    return cell;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& path) {
    // A path outside the loaded sections leaves the cell as it is, since there is no position to
    // give it.
    if (path.section < 0 || path.section >= static_cast<int64_t>(sections_.size())) return;
    const Section& sec = sections_[path.section];
    if (path.row < 0 || path.row >= sec.rows) return;
    double top = sec.rowTops[path.row];
    // rowTops has one entry more than there are rows, so row + 1 is valid for the last row too and
    // the height is the difference of two neighbours.
    cell.setFrame({0, top, bounds().width, sec.rowTops[path.row + 1] - top});
    TableViewCell::SeparatorLook look;
    look.shown = separatorStyle_ != TableViewCellSeparatorStyle::None;
    look.color = separatorColor_;
    look.inset = separatorInset_;
    if (style_ == TableViewStyle::Grouped) {
        // In a grouped table the first row also draws a line along its top and the last row's line
        // loses its inset, so the section is closed by full-width lines.
        look.topLine = path.row == 0;
        if (path.row == sec.rows - 1) look.inset = {};
    }
    cell.applySeparator(look);
    // Selection belongs to the path, not to the cell, so a reused cell must have it set or cleared
    // each time.
    cell.setSelected(selected_ && *selected_ == path, false);
    cell.layoutIfNeeded();
}

// ---- Loading and layout ----

double TableView::headerHeightFor(int64_t section) {
    auto del = tableDelegate();
    // Without a delegate a temporary default one answers, so the standard rule is written in one
    // place.
    double h = del ? del->heightForHeader(*this, section) : TableViewDelegate().heightForHeader(*this, section);
    h = sane(h);
    // Grouped tables read a zero height as "the standard one": screens ask for 0.01 to get none.
    if (style_ == TableViewStyle::Grouped && h <= 0) h = sectionHeaderHeight_;
    return h;
}

double TableView::footerHeightFor(int64_t section) {
    auto del = tableDelegate();
    double h = del ? del->heightForFooter(*this, section) : TableViewDelegate().heightForFooter(*this, section);
    h = sane(h);
    // As for headers, a grouped 0 means the standard height, while 0.01 is positive and stays,
    // leaving a gap too thin to see.
    if (style_ == TableViewStyle::Grouped && h <= 0) h = sectionFooterHeight_;
    return h;
}

// Collects the counts and heights of all sections and ends with restack, which makes positions of
// them. Without estimates each row's height is asked now. With them, a row starts from its
// previous height, from a hint or from the estimate, and measureRows replaces that once the row is
// needed.
void TableView::loadGeometry(const Hints& hints, bool keepHeights) {
    auto ds = dataSource();
    auto del = tableDelegate();
    const bool estimate = estimating();
    int64_t count = ds ? std::max<int64_t>(0, ds->numberOfSections(*this)) : 0;
    // Sections keep their vectors' storage from the last load: a long table reloads without
    // giving back and asking again for a row array per section.
    sections_.resize(static_cast<size_t>(count));
    sectionsTop_ = tableHeaderView_ ? sane(tableHeaderView_->frame().height) : 0;
    for (int64_t s = 0; s < count; ++s) {
        Section& sec = sections_[s];
        sec.rows = std::max<int64_t>(0, ds->numberOfRows(*this, s));
        sec.headerHeight = headerHeightFor(s);
        sec.footerHeight = footerHeightFor(s);
        const auto rows = static_cast<size_t>(sec.rows);
        // When heights are not estimated all rows count as measured, so measureRows has nothing
        // left to ask.
        sec.measured.assign(rows, !estimate);
        // Only the rows shown are asked; the others keep the height they had, or the estimate.
        if (estimate && keepHeights) {
            // resize leaves existing entries alone and gives added rows the estimate. Heights are
            // kept by position: 3 rows growing to 5 keep their three heights and gain two
            // estimates.
            sec.heights.resize(rows, estimatedRowHeight_);
            continue;
        }
        sec.heights.resize(rows);
        if (!estimate) {
            heightRequests_ += rows;
            for (int64_t r = 0; r < sec.rows; ++r)
                sec.heights[r] = sane(del ? del->heightForRow(*this, IndexPath{s, r}) : rowHeight_);
            continue;
        }
        const std::vector<double>* known = static_cast<size_t>(s) < hints.size() ? &hints[s] : nullptr;
        for (size_t r = 0; r < rows; ++r) {
            // A hint of -1, a shorter list or no list for the section all mean that nothing is
            // known, and the row falls back to the estimate. A hint of 0 is a real height and is
            // kept.
            double hint = known && r < known->size() ? (*known)[r] : -1;
            sec.heights[r] = hint >= 0 ? hint : estimatedRowHeight_;
        }
    }
    indexTitles_ = ds ? ds->sectionIndexTitles(*this) : std::vector<std::string>{};
    restack(0);
}

// Computes the tops again from the given section down. Sections above must already be right,
// because the start is the bottom of the one before. Passing 0 places everything.
void TableView::restack(int64_t section) {
    section = std::clamp<int64_t>(section, 0, static_cast<int64_t>(sections_.size()));
    double y = section > 0 ? sections_[section - 1].bottom() : sectionsTop_;
    for (auto s = static_cast<size_t>(section); s < sections_.size(); ++s) {
        Section& sec = sections_[s];
        sec.top = y;
        y += sec.headerHeight;
        // The extra entry holds the end of the last row, which is where the footer starts. A
        // section without rows still has this one entry, so front() and back() stay valid.
        sec.rowTops.resize(static_cast<size_t>(sec.rows) + 1);
        // Rows of one height (most long lists) are placed by multiplying, which does not wait on
        // the row above as a running sum does.
        const double first = sec.rows > 0 ? sec.heights[0] : 0;
        bool uniform = true;
        for (int64_t r = 1; r < sec.rows; ++r) uniform &= sec.heights[r] == first;
        // Both branches give the same layout. Three rows of 44 starting at 22 get the tops 22, 66
        // and 110 and the end 154; a section without rows gets just its start.
        if (uniform) {
            for (int64_t r = 0; r <= sec.rows; ++r) sec.rowTops[r] = y + static_cast<double>(r) * first;
            y = sec.rowTops[sec.rows];
        } else {
            for (int64_t r = 0; r < sec.rows; ++r) {
                sec.rowTops[r] = y;
                y += sec.heights[r];
            }
            sec.rowTops[sec.rows] = y;
        }
        y += sec.footerHeight;
    }
    sectionsBottom_ = y;
    double total = y + (tableFooterView_ ? sane(tableFooterView_->frame().height) : 0);
    const double before = contentSize().height;
    // Changing the content size calls contentGeometryDidChange, which would start a layout on
    // half-finished work. The old value is put back rather than false, because updateVisible can
    // reach this while a layout is already running.
    const bool wasLaying = laying_;
    laying_ = true;
    setContentSize({bounds().width, total});
    laying_ = wasLaying;
    // Only noted here. layoutContent moves the offset back once the list is at rest.
    if (total < before) contentShrank_ = true;
}

double TableView::askHeight(const IndexPath& path) {
    ++heightRequests_;
    auto del = tableDelegate();
    return sane(del ? del->heightForRow(*this, path) : rowHeight_);
}

// Asks for the real heights of those rows that still have an estimate, and returns true when some
// row moved, so the caller must work out its range again. A measured row is not asked again before
// the next load, so callers that loop on this run out of rows and stop.
bool TableView::measureRows(const std::vector<IndexPath>& paths) {
    int64_t first = -1;
    for (const auto& path : paths) {
        if (!clampPath(path) || sections_[path.section].measured[path.row]) continue;
        double height = askHeight(path);
        // A delegate that reloaded the table meanwhile leaves nothing to write into.
        if (!clampPath(path)) continue;
        Section& sec = sections_[path.section];
        // A row as tall as it was taken to be moves nothing below it.
        const bool moved = sec.heights[path.row] != height;
        sec.heights[path.row] = height;
        sec.measured[path.row] = true;
        // The topmost section with a change is enough, since restack places that one and all below
        // it.
        if (moved && (first < 0 || path.section < first)) first = path.section;
    }
    if (first < 0) return false;
    restack(first);
    return true;
}

void TableView::ensureData() {
    // While a layout runs, the load is put off. The flag stays set, so a later layout or query
    // picks it up.
    if (!needsReload_ || laying_) return;
    // Cleared before the work because the data source and delegate are called on the way. One that
    // asks the table something back, such as its number of rows, would otherwise enter here again
    // without end.
    needsReload_ = false;
    // Everything on screen goes back to the pool: the data source answers afresh.
    for (auto& [path, cell] : visible_) enqueue(cell);
    visible_.clear();
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    closeDeleteConfirmation();
    // The heights rows had estimate them until they are shown again.
    loadGeometry({}, true);
    layoutContent();
}

void TableView::reloadData() {
    // finish() runs the animation's last step and its completion now, so an update of the old rows
    // does not go on over the new ones.
    if (updateAnimation_.isRunning()) updateAnimation_.finish();
    selected_.reset();
    needsReload_ = true;
    setNeedsLayout();
    // Screens read cells right after reloading: load now when the table has a size.
    if (bounds().width > 0 || bounds().height > 0) ensureData();
}

int64_t TableView::numberOfSections() {
    ensureData();
    return static_cast<int64_t>(sections_.size());
}

int64_t TableView::numberOfRows(int64_t section) {
    ensureData();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return 0;
    return sections_[section].rows;
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureData();
    layoutContent(true);
}

void TableView::contentOffsetDidChange() {
    // A finger that starts to scroll closes an open delete button. Scrolling by code leaves it
    // open for as long as its row stays on screen.
    if (swiped_ && isDragging()) closeDeleteConfirmation();
    if (needsReload_) {
        ensureData();
        return;
    }
    layoutContent(true);
}

void TableView::contentGeometryDidChange() {
    // With a load pending there is nothing valid to place, and with laying_ set the change comes
    // from work that places the rows itself.
    if (!needsReload_ && !laying_) layoutContent(true);
}

void TableView::boundsSizeDidChange(Size oldSize) {
    ScrollView::boundsSizeDidChange(oldSize);
    if (!needsReload_ && bounds().width != contentSize().width) {
        // Row tops do not depend on the width, so only the content size is adjusted and no heights
        // are asked again. The flag holds back the layout this change would trigger, as one
        // follows below.
        laying_ = true;
        setContentSize({bounds().width, contentSize().height});
        laying_ = false;
    }
    if (!needsReload_) layoutContent(true);
}

void TableView::layoutContent(bool anchored) {
    if (laying_ || needsReload_) return;
    laying_ = true;
    // Delegate and data source callbacks run below and may drop the last outside reference to the
    // table. This one keeps it alive until the layout is done.
    auto keep = shared_from_this();
    double width = bounds().width;
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, width, f.height});
    }
    // Comes before the footer view and the index strip, because measuring rows can move both
    // sectionsBottom_ and the offset.
    updateVisible(anchored);
    // Rows measured on the way may have moved the end.
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame({0, sectionsBottom_, width, f.height});
    }
    placeSectionIndex();
    laying_ = false;
    // Content that shrank under a list at rest (fewer rows reloaded, rows measured shorter)
    // would leave it showing blank space past its end: it stays within the content. Under a
    // finger or while the list moves it waits for the first layout once the list is at rest.
    if (contentShrank_ && !isDragging() && !isAnimatingOffset()) {
        // Cleared before the offset moves, so the layout that this move sets off does not do it
        // again. With the end at 600, a list resting at 900 goes back to 600. laying_ is already
        // false here, so that nested layout can bring in the rows for the new place.
        contentShrank_ = false;
        const Point offset = contentOffset();
        const double end = maximumContentOffset().y;
        if (offset.y > end) setContentOffset({offset.x, end}, false);
    }
}

// Finds the rows that overlap y0 to y1 by binary search. The result is in path order, which the
// binary searches in updateVisible rely on.
std::vector<IndexPath> TableView::rowsIn(double y0, double y1) const {
    std::vector<IndexPath> out;
    // The first section that does not end above the range (one ending right at its top may
    // still hold zero-height rows there).
    auto first = std::lower_bound(sections_.begin(), sections_.end(), y0,
                                  [](const Section& sec, double y) { return sec.bottom() < y; });
    for (auto it = first; it != sections_.end() && it->top < y1; ++it) {
        const Section& sec = *it;
        int64_t s = it - sections_.begin();
        // Rows from the first one ending below y0, or starting at or below it (a zero-height
        // row right at the top counts as shown).
        auto endsBelow = std::upper_bound(sec.rowTops.begin() + 1, sec.rowTops.end(), y0);
        auto startsBelow = std::lower_bound(sec.rowTops.begin(), sec.rowTops.end() - 1, y0);
        // The earlier of the two finds wins. For 44-point rows from 0 and a range from 100 to 200,
        // the first row ending below 100 is row 2 and the first starting at or below it is row 3,
        // so the walk starts at 2 and yields rows 2, 3 and 4.
        int64_t r = std::min<int64_t>((endsBelow - sec.rowTops.begin()) - 1, startsBelow - sec.rowTops.begin());
        for (; r < sec.rows && sec.rowTops[r] < y1; ++r) {
            double top = sec.rowTops[r], bottom = sec.rowTops[r + 1];
            if (bottom > y0 || (bottom == top && top >= y0)) out.push_back({s, r});
        }
    }
    return out;
}

void TableView::updateVisible(bool anchored) {
    Rect vis = bounds();
    std::vector<IndexPath> needed = rowsIn(vis.y, vis.maxY());
    if (estimating()) {
        // Rows coming on screen are measured before they are shown. When that moves rows already
        // on screen (a row above them came out taller or shorter than its estimate), the offset
        // moves with them, so what the finger holds stays under it.
        std::optional<IndexPath> anchor;
        double anchorTop = 0;
        if (anchored) {
            // visible_ is ordered by path, so the anchor is the topmost row that is on screen now
            // and is still needed.
            for (const auto& [path, cell] : visible_) {
                if (!clampPath(path) || !std::binary_search(needed.begin(), needed.end(), path)) continue;
                anchor = path;
                anchorTop = sections_[path.section].rowTops[path.row];
                break;
            }
        }
        // Measured rows can bring others into range or push some out, so the range is taken again
        // until a pass moves nothing. If a row above the anchor was taken as 44 and comes out at
        // 60, the anchor drops by 16 and the offset follows by 16.
        while (measureRows(needed)) {
            if (anchor) {
                double top = sections_[anchor->section].rowTops[anchor->row];
                if (top != anchorTop) shiftContentOffset({0, top - anchorTop});
                anchorTop = top;
            }
            vis = bounds();
            needed = rowsIn(vis.y, vis.maxY());
        }
    }

    std::map<IndexPath, TableViewCellPtr> next;
    for (auto& [path, cell] : visible_) {
        if (std::binary_search(needed.begin(), needed.end(), path)) {
            next[path] = cell;
        } else {
            // Done while visible_ still holds the cell, since that is where
            // closeDeleteConfirmation looks it up. Otherwise the cell would go into the pool with
            // its button open.
            if (swiped_ && *swiped_ == path) closeDeleteConfirmation();
            enqueue(cell);
        }
    }
    // From here to the swap below the table reports no cells on screen, so a data source or
    // delegate that calls cellForRow from its callback gets null.
    visible_.clear();
    auto del = tableDelegate();
    for (const auto& path : needed) {
        auto it = next.find(path);
        if (it != next.end()) {
            // A cell that stays is set up again, because its row may have moved or changed height.
            configureCell(*it->second, path);
            continue;
        }
        auto cell = makeCell(path);
        configureCell(*cell, path);
        // Called after configureCell, so what the delegate changes on the cell is not overwritten
        // in this pass.
        if (del) del->willDisplayCell(*this, *cell, path);
        // The data source may have answered with a cell already on screen for another row.
        for (auto jt = next.begin(); jt != next.end(); ++jt) {
            // The cell now belongs to the new row. Leaving the old entry would list one cell under
            // two paths.
            if (jt->second == cell) {
                next.erase(jt);
                break;
            }
        }
        next[path] = cell;
        // New cells go in at the back, so they do not cover the headers, footers or index strip
        // already there.
        if (cell->superview().get() != this) insertSubviewAt(cell, 0);
    }
    visible_ = std::move(next);
    placeHeadersAndFooters(vis);
}

ViewPtr TableView::makeHeaderFooter(int64_t section, bool header) {
    // The delegate's own view wins, then a title from the data source is wrapped in a standard
    // view. Null means that the section keeps its gap but shows nothing in it.
    auto del = tableDelegate();
    ViewPtr view = del ? (header ? del->viewForHeader(*this, section) : del->viewForFooter(*this, section)) : nullptr;
    if (view) return view;
    auto ds = dataSource();
    if (!ds) return nullptr;
    auto title = header ? ds->titleForHeader(*this, section) : ds->titleForFooter(*this, section);
    if (!title) return nullptr;
    return std::make_shared<TitleHeaderFooterView>(*title, style_ == TableViewStyle::Grouped);
}

void TableView::placeHeadersAndFooters(const Rect& vis) {
    double y0 = vis.y, y1 = vis.y + vis.height;
    double stickyTop = y0 + adjustedContentInset().top;
    std::map<int64_t, ViewPtr> nextHeaders, nextFooters;
    for (int64_t s = 0; s < static_cast<int64_t>(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        // Sections are in order from the top, so the first one starting below the visible part
        // ends the search.
        if (sec.top >= y1) break;
        if (sec.bottom() <= y0) continue;
        if (sec.headerHeight > 0) {
            auto it = headers_.find(s);
            ViewPtr view = it != headers_.end() ? it->second : makeHeaderFooter(s, true);
            if (view) {
                double y = sec.top;
                // Plain tables keep a section's header at the top while its rows scroll under it.
                if (style_ == TableViewStyle::Plain) {
                    double rowsEnd = sec.rowTops.back();
                    // For a section from 100 with a 22-point header and rows ending at 300, the
                    // header stays at 100 until the visible top passes it, then follows: at 150 it
                    // sits at 150. At 290 it is held to 300 - 22 = 278, so the end of the section
                    // pushes it out instead of letting it cover the next one.
                    y = std::max(sec.top, std::min(stickyTop, rowsEnd - sec.headerHeight));
                }
                view->setFrame({0, y, vis.width, sec.headerHeight});
                if (view->superview().get() != this) addSubview(view);
                nextHeaders[s] = view;
            }
        }
        double footerTop = sec.rowTops.back();
        // Footers scroll with their rows and do not stick, so a view is made only while the footer
        // itself is within the bounds.
        if (sec.footerHeight > 0 && footerTop < y1 && footerTop + sec.footerHeight > y0) {
            auto it = footers_.find(s);
            ViewPtr view = it != footers_.end() ? it->second : makeHeaderFooter(s, false);
            if (view) {
                view->setFrame({0, footerTop, vis.width, sec.footerHeight});
                if (view->superview().get() != this) addSubview(view);
                nextFooters[s] = view;
            }
        }
    }
    for (auto& [s, v] : headers_) {
        // Goes through the old views, so one whose section left the screen is taken off. The count
        // test comes first because indexing a missing key would add an empty entry to the new map.
        if (!nextHeaders.count(s) || nextHeaders[s] != v) v->removeFromSuperview();
    }
    for (auto& [s, v] : footers_) {
        if (!nextFooters.count(s) || nextFooters[s] != v) v->removeFromSuperview();
    }
    headers_ = std::move(nextHeaders);
    footers_ = std::move(nextFooters);
    // Headers float over the rows.
    for (auto& [s, v] : headers_) bringSubviewToFront(v);
}

void TableView::placeSectionIndex() {
    // A reload that brings no titles takes the strip away. A later one with titles makes a new
    // strip below.
    if (indexTitles_.empty()) {
        if (indexView_) {
            indexView_->removeFromSuperview();
            indexView_.reset();
        }
        return;
    }
    auto index = std::dynamic_pointer_cast<SectionIndexView>(indexView_);
    if (!index) {
        index = std::make_shared<SectionIndexView>(std::static_pointer_cast<TableView>(shared_from_this()));
        index->setBackgroundColor(sectionIndexBackgroundColor_.value_or(Color::clear()));
        indexView_ = index;
    }
    index->titles = indexTitles_;
    index->textColor = sectionIndexColor_;
    Rect vis = bounds();
    auto insets = adjustedContentInset();
    // The strip stays put on screen while the rows move.
    index->setFrame({vis.width - kIndexWidth, vis.y + insets.top, kIndexWidth,
                     std::max(0.0, vis.height - insets.top - insets.bottom)});
    if (index->superview().get() != this) addSubview(index);
    // Runs after the headers were brought to the front, so the strip lies over them and still gets
    // its touches.
    bringSubviewToFront(index);
}

// ---- Geometry ----

std::optional<IndexPath> TableView::clampPath(const IndexPath& path) const {
    // Tests the path without moving it into range: a valid path comes back unchanged, anything
    // else gives nullopt.
    if (path.section < 0 || path.section >= static_cast<int64_t>(sections_.size())) return std::nullopt;
    if (path.row < 0 || path.row >= sections_[path.section].rows) return std::nullopt;
    return path;
}

Rect TableView::rectForRow(const IndexPath& indexPath) {
    // Loads first if needed; a path that does not exist gives an empty rectangle. In a table with
    // estimates, a row not yet measured is placed by its assumed height, so its rectangle can
    // change later.
    ensureData();
    if (!clampPath(indexPath)) return {};
    const Section& sec = sections_[indexPath.section];
    double top = sec.rowTops[indexPath.row];
    return {0, top, bounds().width, sec.rowTops[indexPath.row + 1] - top};
}

Rect TableView::rectForSection(int64_t section) {
    ensureData();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return {};
    const Section& sec = sections_[section];
    return {0, sec.top, bounds().width, sec.bottom() - sec.top};
}

Rect TableView::rectForHeader(int64_t section) {
    ensureData();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return {};
    const Section& sec = sections_[section];
    return {0, sec.top, bounds().width, sec.headerHeight};
}

Rect TableView::rectForFooter(int64_t section) {
    ensureData();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return {};
    const Section& sec = sections_[section];
    // The footer begins at the end entry of rowTops, which exists even when the section has no
    // rows.
    return {0, sec.rowTops.back(), bounds().width, sec.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) {
    ensureData();
    if (point.x < 0 || point.x >= bounds().width) return std::nullopt;
    // Finds the first section that ends below the point. A point exactly on a border belongs to
    // the section beneath it.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), point.y,
                               [](double y, const Section& sec) { return y < sec.bottom(); });
    if (it == sections_.end() || point.y < it->top) return std::nullopt;
    const Section& sec = *it;
    // Points on the section's header or footer belong to no row. For a stuck header it is the row
    // beneath it that is found, as this looks at positions and not at views.
    if (point.y < sec.rowTops.front() || point.y >= sec.rowTops.back()) return std::nullopt;
    auto rt = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), point.y);
    // With the tops 22, 66 and 110, a point at 66 finds 110 at index 2, so it belongs to row 1.
    // Each row owns its top edge but not its bottom one, and a row without height is never found.
    int64_t row = (rt - sec.rowTops.begin()) - 1;
    if (row < 0 || row >= sec.rows) return std::nullopt;
    return IndexPath{it - sections_.begin(), row};
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    ensureData();
    for (auto& [path, c] : visible_) {
        if (c.get() == &cell) return path;
    }
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRows(const Rect& rect) {
    ensureData();
    std::vector<IndexPath> out;
    for (int64_t s = 0; s < static_cast<int64_t>(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        if (sec.top >= rect.maxY()) break;
        for (int64_t r = 0; r < sec.rows; ++r) {
            // Both comparisons are strict, so a row that merely touches the rectangle's edge is
            // left out.
            if (sec.rowTops[r] < rect.maxY() && sec.rowTops[r + 1] > rect.minY()) out.push_back({s, r});
        }
    }
    return out;
}

TableViewCellPtr TableView::cellForRow(const IndexPath& indexPath) {
    ensureData();
    // Finds only rows on screen. Null therefore means not shown, and says nothing about whether
    // the row exists.
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableViewCellPtr> TableView::visibleCells() {
    ensureData();
    std::vector<TableViewCellPtr> out;
    for (auto& [path, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureData();
    std::vector<IndexPath> out;
    for (auto& [path, cell] : visible_) out.push_back(path);
    return out;
}

ViewPtr TableView::headerView(int64_t section) {
    ensureData();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

ViewPtr TableView::footerView(int64_t section) {
    ensureData();
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

// Without estimates the target is known and the list goes straight there. With them, rows around
// the target are measured first, since their real heights move the target itself.
void TableView::scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
    ensureData();
    if (!clampPath(indexPath)) return;
    const Point from = contentOffset();
    Point offset = targetOffset(indexPath, position);
    if (estimating()) {
        // The rows the list stops on, and when animated those it passes last, are measured
        // first, so it stops where the row really is.
        const double screen = bounds().height;
        bool measured = false;
        for (;;) {
            double lead = animated ? screen : 0;
            // The measured range is the screen at the target plus, when animated, one screen on
            // the side the list comes from. On a 600-point screen, going from 0 to 3000 covers
            // 2400 to 3600 and going from 3000 to 0 covers 0 to 1200.
            double y0 = offset.y - (from.y < offset.y ? lead : 0);
            double y1 = offset.y + screen + (from.y > offset.y ? lead : 0);
            if (!measureRows(rowsIn(y0, y1))) break;
            measured = true;
            // Measuring can shift the row, so the target is worked out again until a pass moves
            // nothing.
            offset = targetOffset(indexPath, position);
        }
        // A long way is not animated through every row: the list jumps to a screen short of it.
        if (animated && std::abs(offset.y - from.y) > screen)
            setContentOffset({offset.x, offset.y + (from.y < offset.y ? -screen : screen)}, false);
        // In a move from 0 to 3000 on a 600-point screen, the jump above has already put the list
        // at 2400, so this animates the last 600 points.
        setContentOffset(offset, animated);
        // Staying put, or before an animation's first step, nothing is laid out: the rows on
        // screen take the measured places here.
        if (measured) layoutContent();
        return;
    }
    setContentOffset(offset, animated);
}

Point TableView::targetOffset(const IndexPath& indexPath, TableViewScrollPosition position) {
    // The path must be valid, as it is not checked here; scrollToRow does that first.
    const Section& sec = sections_[indexPath.section];
    double rowTop = sec.rowTops[indexPath.row];
    Rect row{0, rowTop, bounds().width, sec.rowTops[indexPath.row + 1] - rowTop};
    auto insets = adjustedContentInset();
    // The height left between the insets. For a row from 1000 to 1044 in a table 667 high with a
    // top inset of 64, this is 603, and Top gives 936, Middle 1022 - 64 - 301.5 = 656.5 and Bottom
    // 1044 - 64 - 603 = 377.
    double visibleHeight = bounds().height - insets.top - insets.bottom;
    Point offset = contentOffset();
    switch (position) {
        case TableViewScrollPosition::Top: offset.y = row.y - insets.top; break;
        case TableViewScrollPosition::Middle: offset.y = row.midY() - insets.top - visibleHeight / 2; break;
        case TableViewScrollPosition::Bottom: offset.y = row.maxY() - insets.top - visibleHeight; break;
        case TableViewScrollPosition::None: {
            // The least movement that shows the whole row.
            double top = offset.y + insets.top;
            if (row.y < top) {
                offset.y = row.y - insets.top;
            } else if (row.maxY() > top + visibleHeight) {
                offset.y = row.maxY() - insets.top - visibleHeight;
            }
            break;
        }
    }
    // The first and last rows often cannot reach the place asked for; the clamp keeps the list
    // from resting past its ends.
    return clampedOffset(offset);
}

// ---- Selection ----

void TableView::selectRow(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position) {
    // Selecting in code tells the delegate nothing; tapRow is the one that does. The position None
    // selects without scrolling.
    ensureData();
    if (selected_ && (!indexPath || *selected_ != *indexPath)) deselectRow(*selected_, animated);
    if (!indexPath || !clampPath(*indexPath)) return;
    selected_ = indexPath;
    if (auto cell = cellForRow(*indexPath)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRow(*indexPath, position, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
    if (!selected_ || *selected_ != indexPath) return;
    selected_.reset();
    auto it = visible_.find(indexPath);
    if (it != visible_.end()) it->second->setSelected(false, animated);
}

// The order is fixed: the delegate may refuse or redirect the tap, then the old row is deselected
// and reported, and then the new one is marked and reported. A delegate asking for the selection
// in didSelectRow thus sees the new row.
void TableView::tapRow(const IndexPath& indexPath) {
    ensureData();
    auto keep = shared_from_this();
    // While a delete button is open, a tap only closes it and selects nothing, whichever row it
    // lands on.
    if (swiped_) {
        closeDeleteConfirmation();
        return;
    }
    if (!allowsSelection_ || !clampPath(indexPath)) return;
    auto del = tableDelegate();
    std::optional<IndexPath> target = indexPath;
    // The delegate can answer with another row or with none. Its answer is checked again, since it
    // may name a row that does not exist.
    if (del) target = del->willSelectRow(*this, indexPath);
    if (!target || !clampPath(*target)) return;
    if (selected_ && *selected_ != *target) {
        // Copied because deselectRow clears selected_, and the delegate still has to be told which
        // row it was.
        IndexPath old = *selected_;
        deselectRow(old, false);
        if (del) del->didDeselectRow(*this, old);
    }
    selected_ = target;
    if (auto cell = cellForRow(*target)) cell->setSelected(true, false);
    if (del) del->didSelectRow(*this, *target);
}

void TableView::touchTapped(Point down, Point up) {
    auto path = indexPathForRow(up);
    // Down and up must lie on the same row; a press that slid to the next row selects nothing.
    // Such a release, or one outside the rows, still closes an open delete button.
    if (path && path == indexPathForRow(down)) {
        tapRow(*path);
    } else if (swiped_) {
        closeDeleteConfirmation();
    }
}

bool TableView::keyPressed(const KeyPress& press) {
    // Escape is taken only while a delete button is open. Otherwise it goes on to the scroll view
    // with the other keys.
    if (press.key == Key::Escape && swiped_ && !press.control) {
        closeDeleteConfirmation();
        return true;
    }
    return ScrollView::keyPressed(press);
}

// ---- Editing ----

void TableView::setEditing(bool editing, bool /*animated*/) {
    closeDeleteConfirmation();
    editing_ = editing;
}

void TableView::closeDeleteConfirmation() {
    if (!swiped_) return;
    auto it = visible_.find(*swiped_);
    // Cleared before the cell hides its button, so a call that comes back here meanwhile finds
    // nothing open. The row may have no cell on screen any more, in which case the flag is all
    // there is to clear.
    swiped_.reset();
    if (it != visible_.end()) it->second->hideDeleteConfirmation();
}

bool TableView::canSwipeToDelete(const IndexPath& indexPath) {
    ensureData();
    if (!clampPath(indexPath)) return false;
    auto ds = dataSource();
    // Both sides have to agree: the data source must allow editing the row, and the delegate, if
    // there is one, must give it the delete style. Without a data source nothing can be deleted.
    if (!ds || !ds->canEditRow(*this, indexPath)) return false;
    auto del = tableDelegate();
    auto style = del ? del->editingStyleForRow(*this, indexPath) : TableViewCellEditingStyle::Delete;
    return style == TableViewCellEditingStyle::Delete;
}

std::optional<IndexPath> TableView::deletableRowAt(Point point) {
    ensureData();
    auto path = indexPathForRow(point);
    if (!path || !canSwipeToDelete(*path)) return std::nullopt;
    return path;
}

namespace {

// The delete swipe: it opens the row the finger went down on, wherever the finger lifts.
class RowSwipe : public SwipeGestureRecognizer {
public:
    using SwipeGestureRecognizer::SwipeGestureRecognizer;
    static Point start(GestureRecognizer& swipe, const View* view) {
        // The cast holds because the two handlers that call this belong to a RowSwipe made in
        // didMoveToWindow. It takes the touch where the finger went down, as by the time it lifts
        // the finger can be over another row.
        return static_cast<RowSwipe&>(swipe).first_.locationIn(view);
    }
};

}  // namespace

void TableView::didMoveToWindow() {
    ScrollView::didMoveToWindow();
    // The recogniser is made once, on the first entry into a window, and kept when the table
    // leaves, so coming back does not add a second.
    if (deleteSwipe_ || !window()) return;
    // The table owns the recogniser and the recogniser owns these closures, so they hold the table
    // weakly to avoid a cycle.
    std::weak_ptr<View> weak = weak_from_this();
    auto swipe = std::make_shared<RowSwipe>([weak](GestureRecognizer& g) {
        auto self = std::static_pointer_cast<TableView>(weak.lock());
        if (!self) return;
        if (auto path = self->deletableRowAt(RowSwipe::start(g, self.get()))) self->swipeToDelete(*path);
    });
    swipe->direction = SwipeLeft;
    // Only a row that can be deleted takes the swipe; elsewhere it goes on to a pager around.
    swipe->shouldBegin = [weak](GestureRecognizer& g) {
        auto self = std::static_pointer_cast<TableView>(weak.lock());
        return self && self->deletableRowAt(RowSwipe::start(g, self.get())).has_value();
    };
    deleteSwipe_ = swipe;
    addGestureRecognizer(swipe);
}

bool TableView::swipeToDelete(const IndexPath& indexPath) {
    if (!canSwipeToDelete(indexPath)) return false;
    auto del = tableDelegate();
    // The button is drawn by the cell, so a row that is off screen cannot be opened even if it may
    // be deleted.
    auto cell = cellForRow(indexPath);
    if (!cell) return false;
    // At most one row is open at a time. The previous one closes before the new path is stored, as
    // closing clears swiped_.
    closeDeleteConfirmation();
    // On a phone set to Chinese the standard button reads "删除".
    std::string title = del ? del->titleForDeleteConfirmationButton(*this, indexPath) : "删除";
    std::weak_ptr<View> weak = weak_from_this();
    cell->showDeleteConfirmation(title, [weak] {
        if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->confirmDelete();
    });
    swiped_ = indexPath;
    return true;
}

bool TableView::confirmDelete() {
    if (!swiped_) return false;
    auto keep = shared_from_this();
    // The path is copied before closing, which clears swiped_. Closing comes first because the
    // data source may remove the row in its callback.
    IndexPath path = *swiped_;
    closeDeleteConfirmation();
    // The table removes nothing itself; the data source has to change its data and update the
    // table.
    if (auto ds = dataSource()) ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
    return true;
}

// ---- Section index ----

const std::vector<std::string>& TableView::sectionIndexTitlesShown() {
    ensureData();
    return indexTitles_;
}

ViewPtr TableView::sectionIndexView() {
    ensureData();
    return indexView_;
}

bool TableView::tapSectionIndex(int64_t index) {
    ensureData();
    if (index < 0 || index >= static_cast<int64_t>(indexTitles_.size())) return false;
    auto ds = dataSource();
    if (!ds) return false;
    // Titles need not match sections one to one, so the data source translates. An answer outside
    // the sections scrolls nowhere and gives false.
    int64_t section = ds->sectionForSectionIndexTitle(*this, indexTitles_[index], index);
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return false;
    Point offset = contentOffset();
    // Puts the section's top just under the inset: a section at 500 with a top inset of 64 gives
    // the offset 436. The clamp below keeps a short last section from pulling the list past its
    // end.
    offset.y = sections_[section].top - adjustedContentInset().top;
    setContentOffset(clampedOffset(offset), false);
    return true;
}


}  // namespace ui
