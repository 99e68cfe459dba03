#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/render/Canvas.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

constexpr double kUpdateAnimationDuration = 0.3;
constexpr double kIndexWidth = 16;
constexpr double kIndexEntryHeight = 14;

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
    explicit SectionIndexView(std::weak_ptr<TableView> table) : table_(std::move(table)) {}
    const char* className() const override { return "UITableViewIndex"; }
    std::vector<std::string> titles;
    std::optional<Color> textColor;

    void touchesBegan(const Touch& touch) override { jump(touch); }
    void touchesMoved(const Touch& touch) override { jump(touch); }
    void touchesEnded(const Touch&) override {}
    void touchesCancelled(const Touch&) override {}

    void drawContent(render::Canvas& canvas, const Rect& b) const override {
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
        auto i = static_cast<int64_t>(std::floor((y - top) / kIndexEntryHeight));
        return std::clamp<int64_t>(i, 0, static_cast<int64_t>(titles.size()) - 1);
    }

private:
    void jump(const Touch& touch) {
        auto table = table_.lock();
        int64_t i = entryAt(touch.locationIn(this).y);
        if (table && i >= 0) table->tapSectionIndex(i);
    }
    std::weak_ptr<TableView> table_;
};

// A batch of edits, named as UIKit-style lists are: deletions and reloads by old positions,
// insertions by new ones.
struct TableView::Update {
    std::vector<IndexPath> insertRows, deleteRows, reloadRows;
    std::vector<int64_t> insertSections, deleteSections, reloadSections;
    bool animated = false;

    void merge(const Update& other) {
        insertRows.insert(insertRows.end(), other.insertRows.begin(), other.insertRows.end());
        deleteRows.insert(deleteRows.end(), other.deleteRows.begin(), other.deleteRows.end());
        reloadRows.insert(reloadRows.end(), other.reloadRows.begin(), other.reloadRows.end());
        insertSections.insert(insertSections.end(), other.insertSections.begin(), other.insertSections.end());
        deleteSections.insert(deleteSections.end(), other.deleteSections.begin(), other.deleteSections.end());
        reloadSections.insert(reloadSections.end(), other.reloadSections.begin(), other.reloadSections.end());
        animated = animated || other.animated;
    }
};

// ---- Delegate defaults ----

double TableViewDelegate::heightForRow(TableView& tableView, const IndexPath&) { return tableView.rowHeight(); }

double TableViewDelegate::heightForHeader(TableView& tableView, int64_t section) {
    if (tableView.style() == TableViewStyle::Grouped) return tableView.sectionHeaderHeight();
    auto ds = tableView.dataSource();
    return ds && ds->titleForHeader(tableView, section) ? tableView.sectionHeaderHeight() : 0;
}

double TableViewDelegate::heightForFooter(TableView& tableView, int64_t section) {
    if (tableView.style() == TableViewStyle::Grouped) return tableView.sectionFooterHeight();
    auto ds = tableView.dataSource();
    return ds && ds->titleForFooter(tableView, section) ? tableView.sectionFooterHeight() : 0;
}

// ---- TableView ----

TableView::TableView(TableViewStyle style) : style_(style) { commonInit(); }

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) { commonInit(); }

TableView::~TableView() = default;

void TableView::commonInit() {
    bool grouped = style_ == TableViewStyle::Grouped;
    sectionHeaderHeight_ = grouped ? 18 : 22;
    sectionFooterHeight_ = grouped ? 18 : 22;
    setBackgroundColor(grouped ? Color::rgb(0xefeff4) : Color::white());
    setAlwaysBounceVertical(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = delegate;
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

void TableView::setTableHeaderView(ViewPtr view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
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
    if (auto index = std::dynamic_pointer_cast<SectionIndexView>(indexView_)) index->textColor = color;
}

void TableView::setSectionIndexBackgroundColor(std::optional<Color> color) {
    sectionIndexBackgroundColor_ = color;
    if (indexView_) indexView_->setBackgroundColor(color);
}

// ---- Cells and reuse ----

TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier) {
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
    if (path.section < 0 || path.section >= static_cast<int64_t>(sections_.size())) return;
    const Section& sec = sections_[path.section];
    if (path.row < 0 || path.row >= sec.rows) return;
    double top = sec.rowTops[path.row];
    cell.setFrame({0, top, bounds().width, sec.rowTops[path.row + 1] - top});
    TableViewCell::SeparatorLook look;
    look.shown = separatorStyle_ != TableViewCellSeparatorStyle::None;
    look.color = separatorColor_;
    look.inset = separatorInset_;
    if (style_ == TableViewStyle::Grouped) {
        look.topLine = path.row == 0;
        if (path.row == sec.rows - 1) look.inset = {};
    }
    cell.applySeparator(look);
    cell.setSelected(selected_ && *selected_ == path, false);
    cell.layoutIfNeeded();
}

// ---- Loading and layout ----

double TableView::headerHeightFor(int64_t section) {
    auto del = tableDelegate();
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
    if (style_ == TableViewStyle::Grouped && h <= 0) h = sectionFooterHeight_;
    return h;
}

void TableView::loadGeometry() {
    auto ds = dataSource();
    auto del = tableDelegate();
    int64_t count = ds ? std::max<int64_t>(0, ds->numberOfSections(*this)) : 0;
    sections_.assign(static_cast<size_t>(count), Section{});
    double y = tableHeaderView_ ? sane(tableHeaderView_->frame().height) : 0;
    sectionsTop_ = y;
    for (int64_t s = 0; s < count; ++s) {
        Section& sec = sections_[s];
        sec.rows = std::max<int64_t>(0, ds->numberOfRows(*this, s));
        sec.top = y;
        sec.headerHeight = headerHeightFor(s);
        sec.footerHeight = footerHeightFor(s);
        y += sec.headerHeight;
        sec.rowTops.resize(static_cast<size_t>(sec.rows) + 1);
        for (int64_t r = 0; r < sec.rows; ++r) {
            sec.rowTops[r] = y;
            y += sane(del ? del->heightForRow(*this, IndexPath{s, r}) : rowHeight_);
        }
        sec.rowTops[sec.rows] = y;
        y += sec.footerHeight;
    }
    sectionsBottom_ = y;
    indexTitles_ = ds ? ds->sectionIndexTitles(*this) : std::vector<std::string>{};
    double total = y + (tableFooterView_ ? sane(tableFooterView_->frame().height) : 0);
    laying_ = true;
    setContentSize({bounds().width, total});
    laying_ = false;
}

void TableView::ensureData() {
    if (!needsReload_ || laying_) return;
    needsReload_ = false;
    // Everything on screen goes back to the pool: the data source answers afresh.
    for (auto& [path, cell] : visible_) enqueue(cell);
    visible_.clear();
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    closeDeleteConfirmation();
    loadGeometry();
    layoutContent();
}

void TableView::reloadData() {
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
    layoutContent();
}

void TableView::contentOffsetDidChange() {
    if (swiped_ && isDragging()) closeDeleteConfirmation();
    if (needsReload_) {
        ensureData();
        return;
    }
    layoutContent();
}

void TableView::contentGeometryDidChange() {
    if (!needsReload_ && !laying_) layoutContent();
}

void TableView::boundsSizeDidChange(Size oldSize) {
    ScrollView::boundsSizeDidChange(oldSize);
    if (!needsReload_ && bounds().width != contentSize().width) {
        laying_ = true;
        setContentSize({bounds().width, contentSize().height});
        laying_ = false;
    }
    if (!needsReload_) layoutContent();
}

void TableView::layoutContent() {
    if (laying_ || needsReload_) return;
    laying_ = true;
    auto keep = shared_from_this();
    double width = bounds().width;
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, width, f.height});
    }
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame({0, sectionsBottom_, width, f.height});
    }
    updateVisible();
    placeSectionIndex();
    laying_ = false;
}

void TableView::updateVisible() {
    Rect vis = bounds();
    double y0 = vis.y, y1 = vis.y + vis.height;
    std::vector<IndexPath> needed;
    // The first section that does not end above the visible area (one ending right at its
    // top may still hold zero-height rows there).
    auto first = std::lower_bound(sections_.begin(), sections_.end(), y0,
                                  [](const Section& sec, double y) { return sec.bottom() < y; });
    for (auto it = first; it != sections_.end() && it->top < y1; ++it) {
        const Section& sec = *it;
        int64_t s = it - sections_.begin();
        // Rows from the first one ending below y0, or starting at or below it (a zero-height
        // row right at the top counts as shown).
        auto endsBelow = std::upper_bound(sec.rowTops.begin() + 1, sec.rowTops.end(), y0);
        auto startsBelow = std::lower_bound(sec.rowTops.begin(), sec.rowTops.end() - 1, y0);
        int64_t r = std::min<int64_t>((endsBelow - sec.rowTops.begin()) - 1, startsBelow - sec.rowTops.begin());
        for (; r < sec.rows && sec.rowTops[r] < y1; ++r) {
            double top = sec.rowTops[r], bottom = sec.rowTops[r + 1];
            if (bottom > y0 || (bottom == top && top >= y0)) needed.push_back({s, r});
        }
    }

    std::map<IndexPath, TableViewCellPtr> next;
    for (auto& [path, cell] : visible_) {
        if (std::binary_search(needed.begin(), needed.end(), path)) {
            next[path] = cell;
        } else {
            if (swiped_ && *swiped_ == path) closeDeleteConfirmation();
            enqueue(cell);
        }
    }
    visible_.clear();
    auto del = tableDelegate();
    for (const auto& path : needed) {
        auto it = next.find(path);
        if (it != next.end()) {
            configureCell(*it->second, path);
            continue;
        }
        auto cell = makeCell(path);
        configureCell(*cell, path);
        if (del) del->willDisplayCell(*this, *cell, path);
        // The data source may have answered with a cell already on screen for another row.
        for (auto jt = next.begin(); jt != next.end(); ++jt) {
            if (jt->second == cell) {
                next.erase(jt);
                break;
            }
        }
        next[path] = cell;
        if (cell->superview().get() != this) insertSubviewAt(cell, 0);
    }
    visible_ = std::move(next);
    placeHeadersAndFooters(vis);
}

ViewPtr TableView::makeHeaderFooter(int64_t section, bool header) {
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
                    y = std::max(sec.top, std::min(stickyTop, rowsEnd - sec.headerHeight));
                }
                view->setFrame({0, y, vis.width, sec.headerHeight});
                if (view->superview().get() != this) addSubview(view);
                nextHeaders[s] = view;
            }
        }
        double footerTop = sec.rowTops.back();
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
    bringSubviewToFront(index);
}

// ---- Geometry ----

std::optional<IndexPath> TableView::clampPath(const IndexPath& path) const {
    if (path.section < 0 || path.section >= static_cast<int64_t>(sections_.size())) return std::nullopt;
    if (path.row < 0 || path.row >= sections_[path.section].rows) return std::nullopt;
    return path;
}

Rect TableView::rectForRow(const IndexPath& indexPath) {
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
    return {0, sec.rowTops.back(), bounds().width, sec.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) {
    ensureData();
    if (point.x < 0 || point.x >= bounds().width) return std::nullopt;
    auto it = std::upper_bound(sections_.begin(), sections_.end(), point.y,
                               [](double y, const Section& sec) { return y < sec.bottom(); });
    if (it == sections_.end() || point.y < it->top) return std::nullopt;
    const Section& sec = *it;
    if (point.y < sec.rowTops.front() || point.y >= sec.rowTops.back()) return std::nullopt;
    auto rt = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), point.y);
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
            if (sec.rowTops[r] < rect.maxY() && sec.rowTops[r + 1] > rect.minY()) out.push_back({s, r});
        }
    }
    return out;
}

TableViewCellPtr TableView::cellForRow(const IndexPath& indexPath) {
    ensureData();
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

void TableView::scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
    ensureData();
    if (!clampPath(indexPath)) return;
    Rect row = rectForRow(indexPath);
    auto insets = adjustedContentInset();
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
    setContentOffset(clampedOffset(offset), animated);
}

// ---- Selection ----

void TableView::selectRow(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position) {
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

void TableView::tapRow(const IndexPath& indexPath) {
    ensureData();
    auto keep = shared_from_this();
    if (swiped_) {
        closeDeleteConfirmation();
        return;
    }
    if (!allowsSelection_ || !clampPath(indexPath)) return;
    auto del = tableDelegate();
    std::optional<IndexPath> target = indexPath;
    if (del) target = del->willSelectRow(*this, indexPath);
    if (!target || !clampPath(*target)) return;
    if (selected_ && *selected_ != *target) {
        IndexPath old = *selected_;
        deselectRow(old, false);
        if (del) del->didDeselectRow(*this, old);
    }
    selected_ = target;
    if (auto cell = cellForRow(*target)) cell->setSelected(true, false);
    if (del) del->didSelectRow(*this, *target);
}

void TableView::touchTapped(Point location) {
    if (auto path = indexPathForRow(location)) {
        tapRow(*path);
    } else if (swiped_) {
        closeDeleteConfirmation();
    }
}

// ---- Editing ----

void TableView::setEditing(bool editing, bool /*animated*/) {
    closeDeleteConfirmation();
    editing_ = editing;
}

void TableView::closeDeleteConfirmation() {
    if (!swiped_) return;
    auto it = visible_.find(*swiped_);
    swiped_.reset();
    if (it != visible_.end()) it->second->hideDeleteConfirmation();
}

bool TableView::swipeToDelete(const IndexPath& indexPath) {
    ensureData();
    if (!clampPath(indexPath)) return false;
    auto ds = dataSource();
    if (!ds || !ds->canEditRow(*this, indexPath)) return false;
    auto del = tableDelegate();
    auto style = del ? del->editingStyleForRow(*this, indexPath) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) return false;
    auto cell = cellForRow(indexPath);
    if (!cell) return false;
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
    IndexPath path = *swiped_;
    closeDeleteConfirmation();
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
    int64_t section = ds->sectionForSectionIndexTitle(*this, indexTitles_[index], index);
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return false;
    Point offset = contentOffset();
    offset.y = sections_[section].top - adjustedContentInset().top;
    setContentOffset(clampedOffset(offset), false);
    return true;
}

// ---- Animated edits ----

core::Result<void> TableView::insertRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    Update u;
    u.insertRows = paths;
    u.animated = animation != TableViewRowAnimation::None;
    return applyUpdate(std::move(u));
}

core::Result<void> TableView::deleteRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    Update u;
    u.deleteRows = paths;
    u.animated = animation != TableViewRowAnimation::None;
    return applyUpdate(std::move(u));
}

core::Result<void> TableView::reloadRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    Update u;
    u.reloadRows = paths;
    u.animated = animation != TableViewRowAnimation::None;
    return applyUpdate(std::move(u));
}

core::Result<void> TableView::insertSections(const std::vector<int64_t>& sections, TableViewRowAnimation animation) {
    Update u;
    u.insertSections = sections;
    u.animated = animation != TableViewRowAnimation::None;
    return applyUpdate(std::move(u));
}

core::Result<void> TableView::deleteSections(const std::vector<int64_t>& sections, TableViewRowAnimation animation) {
    Update u;
    u.deleteSections = sections;
    u.animated = animation != TableViewRowAnimation::None;
    return applyUpdate(std::move(u));
}

core::Result<void> TableView::reloadSections(const std::vector<int64_t>& sections, TableViewRowAnimation animation) {
    Update u;
    u.reloadSections = sections;
    u.animated = animation != TableViewRowAnimation::None;
    return applyUpdate(std::move(u));
}

void TableView::beginUpdates() {
    if (updateDepth_++ == 0) pending_ = std::make_unique<Update>();
}

core::Result<void> TableView::endUpdates() {
    if (updateDepth_ == 0) return {};
    if (--updateDepth_ > 0) return {};
    auto update = std::move(pending_);
    return applyUpdate(update ? std::move(*update) : Update{});
}

bool TableView::isAnimatingUpdates() const { return updateAnimation_.isRunning(); }

namespace {

// Where each old index goes once `removed` old indices are gone and `added` new ones came in;
// -1 for a removed one.
std::vector<int64_t> mapIndices(int64_t oldCount, const std::set<int64_t>& removed, const std::set<int64_t>& added) {
    std::vector<int64_t> out(static_cast<size_t>(std::max<int64_t>(0, oldCount)), -1);
    int64_t next = 0;
    for (int64_t i = 0; i < oldCount; ++i) {
        if (removed.count(i)) continue;
        while (added.count(next)) ++next;
        out[i] = next++;
    }
    return out;
}

std::string describe(const char* what, int64_t section, int64_t expected, int64_t actual) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s %lld: the data source answers %lld, the edits make %lld", what,
                  static_cast<long long>(section), static_cast<long long>(actual), static_cast<long long>(expected));
    return buf;
}

}  // namespace

core::Result<void> TableView::applyUpdate(Update update) {
    if (updateDepth_ > 0) {
        if (!pending_) pending_ = std::make_unique<Update>();
        pending_->merge(update);
        return {};
    }
    auto keep = shared_from_this();
    if (updateAnimation_.isRunning()) updateAnimation_.finish();
    // Never laid out: there is nothing on screen to move, so the new data is simply loaded.
    if (needsReload_) {
        ensureData();
        return {};
    }
    auto ds = dataSource();
    if (!ds) return core::fail("the table has no data source");

    auto fallBack = [&](std::string why) -> core::Result<void> {
        std::fprintf(stderr, "TableView: inconsistent update (%s); reloading everything\n", why.c_str());
        reloadData();
        return core::fail(std::move(why));
    };

    const int64_t oldSectionCount = static_cast<int64_t>(sections_.size());
    const int64_t newSectionCount = std::max<int64_t>(0, ds->numberOfSections(*this));
    std::set<int64_t> delSec(update.deleteSections.begin(), update.deleteSections.end());
    std::set<int64_t> insSec(update.insertSections.begin(), update.insertSections.end());
    std::set<int64_t> relSec(update.reloadSections.begin(), update.reloadSections.end());
    for (int64_t s : delSec)
        if (s < 0 || s >= oldSectionCount) return fallBack("deleted section out of range");
    for (int64_t s : relSec)
        if (s < 0 || s >= oldSectionCount || delSec.count(s)) return fallBack("reloaded section out of range");
    for (int64_t s : insSec)
        if (s < 0 || s >= newSectionCount) return fallBack("inserted section out of range");
    if (delSec.size() != update.deleteSections.size() || insSec.size() != update.insertSections.size())
        return fallBack("a section named twice");
    int64_t expectedSections = oldSectionCount - static_cast<int64_t>(delSec.size()) + static_cast<int64_t>(insSec.size());
    if (expectedSections != newSectionCount) return fallBack(describe("sections, count", -1, expectedSections, newSectionCount));
    std::vector<int64_t> sectionMap = mapIndices(oldSectionCount, delSec, insSec);

    std::vector<int64_t> newRows(static_cast<size_t>(newSectionCount));
    for (int64_t s = 0; s < newSectionCount; ++s) newRows[s] = std::max<int64_t>(0, ds->numberOfRows(*this, s));

    std::map<int64_t, std::set<int64_t>> delRows, insRows, relRows;  // old, new, old sections
    for (auto& p : update.deleteRows) {
        if (p.section < 0 || p.section >= oldSectionCount || p.row < 0 || p.row >= sections_[p.section].rows ||
            delSec.count(p.section) || !delRows[p.section].insert(p.row).second)
            return fallBack("deleted row out of range");
    }
    for (auto& p : update.reloadRows) {
        if (p.section < 0 || p.section >= oldSectionCount || p.row < 0 || p.row >= sections_[p.section].rows ||
            delSec.count(p.section) || delRows[p.section].count(p.row))
            return fallBack("reloaded row out of range");
        relRows[p.section].insert(p.row);
    }
    for (auto& p : update.insertRows) {
        if (p.section < 0 || p.section >= newSectionCount || p.row < 0 || p.row >= newRows[p.section] ||
            insSec.count(p.section) || !insRows[p.section].insert(p.row).second)
            return fallBack("inserted row out of range");
    }
    for (int64_t os = 0; os < oldSectionCount; ++os) {
        int64_t ns = sectionMap[os];
        if (ns < 0 || relSec.count(os)) continue;
        int64_t expected = sections_[os].rows - static_cast<int64_t>(delRows[os].size()) +
                           static_cast<int64_t>(insRows[ns].size());
        if (expected != newRows[ns]) return fallBack(describe("rows in section", ns, expected, newRows[ns]));
    }

    // Consistent: carry the cells on screen over to their new rows.
    std::map<IndexPath, TableViewCellPtr> carried;
    std::vector<TableViewCellPtr> leaving;
    for (auto& [path, cell] : visible_) {
        int64_t ns = sectionMap[path.section];
        if (ns < 0 || relSec.count(path.section) || delRows[path.section].count(path.row) ||
            relRows[path.section].count(path.row)) {
            leaving.push_back(cell);
            continue;
        }
        auto rowMap = mapIndices(sections_[path.section].rows, delRows[path.section], insRows[ns]);
        carried[{ns, rowMap[path.row]}] = cell;
    }
    auto remapPath = [&](const IndexPath& path) -> std::optional<IndexPath> {
        if (path.section < 0 || path.section >= oldSectionCount) return std::nullopt;
        int64_t ns = sectionMap[path.section];
        if (ns < 0 || relSec.count(path.section) || delRows[path.section].count(path.row)) return std::nullopt;
        auto rowMap = mapIndices(sections_[path.section].rows, delRows[path.section], insRows[ns]);
        if (path.row < 0 || path.row >= static_cast<int64_t>(rowMap.size())) return std::nullopt;
        return IndexPath{ns, rowMap[path.row]};
    };
    if (selected_) selected_ = remapPath(*selected_);
    closeDeleteConfirmation();

    // Headers and footers follow their sections; those of gone or reloaded sections go.
    auto moveKeyed = [&](std::map<int64_t, ViewPtr>& views) {
        std::map<int64_t, ViewPtr> moved;
        for (auto& [s, v] : views) {
            int64_t ns = s < oldSectionCount ? sectionMap[s] : -1;
            if (ns < 0 || relSec.count(s)) {
                v->removeFromSuperview();
            } else {
                moved[ns] = v;
            }
        }
        views = std::move(moved);
    };
    moveKeyed(headers_);
    moveKeyed(footers_);

    visible_ = std::move(carried);
    loadGeometry();
    layoutContent();

    leaving_.clear();
    for (auto& cell : leaving) leaving_.push_back({cell, cell});
    if (!update.animated || leaving_.empty()) {
        for (auto& l : leaving_) enqueue(l.cell);
        leaving_.clear();
        return {};
    }
    // Gone rows fade out over the rows that took their place, then return to the pool.
    for (auto& l : leaving_) bringSubviewToFront(l.view);
    updateAnimation_.start(
        kUpdateAnimationDuration,
        [this](double t) {
            for (auto& l : leaving_) l.view->setAlpha(1 - t);
        },
        [this] { finishUpdateAnimation(); });
    return {};
}

void TableView::finishUpdateAnimation() {
    auto leaving = std::move(leaving_);
    leaving_.clear();
    for (auto& l : leaving) enqueue(l.cell);
}

}  // namespace ui
