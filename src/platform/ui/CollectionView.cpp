/*
 * Lays out sections of items in lines along a scrolling axis and keeps views only for what the
 * bounds show. Setters and reloadData mark the data stale; ensureData then empties the screen into
 * the reuse pools, lets computeLayout ask the data source and delegate for counts and sizes, and
 * has layoutContent fetch the cells in view. Scrolling runs layoutContent alone over the stored
 * frames. Two flags steer this: needsReload_ says the stored frames are out of date, and laying_
 * stops the scroll view's hooks from starting a pass inside a running one.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {

// Items that fit a line up to this much rounding still count as fitting.
constexpr double kFitTolerance = 0.01;

// Turns NaN, infinite, negative and zero values into 0, so one bad size from a delegate cannot
// spoil the running position: a height of -5 counts as 0.
double sane(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

}  // namespace

// ---- Cells ----

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect{0, 0, 50, 50}) {}

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) {
    contentView_ = std::make_shared<View>(Rect{0, 0, frame.width, frame.height});
    contentView_->setBackgroundColor(Color::clear());
    // The content view joins the cell once the cell is shared (a view being constructed cannot
    // be anyone's superview yet).
}

void CollectionViewCell::didMoveToSuperview() {
    CollectionReusableView::didMoveToSuperview();
    // Index 0 puts the content view before any subviews that were added to the cell directly.
    if (contentView_->superview().get() != this) insertSubviewAt(contentView_, 0);
}

void CollectionViewCell::prepareForReuse() {
    // Only the flags of the item shown before are cleared here; layoutContent sets the selected
    // state for the new item after the data source has returned the cell.
    selected_ = false;
    highlighted_ = false;
}

void CollectionViewCell::layoutSubviews() {
    CollectionReusableView::layoutSubviews();
    // Covers a cell laid out before it has a superview. The expired check skips a cell that no
    // shared_ptr owns, since such a cell cannot be a superview yet.
    if (contentView_->superview().get() != this && !weak_from_this().expired()) insertSubviewAt(contentView_, 0);
    Rect b = bounds();
    contentView_->setFrame({0, 0, b.width, b.height});
}

// ---- Delegate defaults: the layout's values ----

Size CollectionViewDelegate::sizeForItem(CollectionView& collectionView, const IndexPath&) {
    return collectionView.layout().itemSize;
}
EdgeInsets CollectionViewDelegate::insetForSection(CollectionView& collectionView, int64_t) {
    return collectionView.layout().sectionInset;
}
double CollectionViewDelegate::minimumLineSpacing(CollectionView& collectionView, int64_t) {
    return collectionView.layout().minimumLineSpacing;
}
double CollectionViewDelegate::minimumInteritemSpacing(CollectionView& collectionView, int64_t) {
    return collectionView.layout().minimumInteritemSpacing;
}
Size CollectionViewDelegate::referenceSizeForHeader(CollectionView& collectionView, int64_t) {
    return collectionView.layout().headerReferenceSize;
}
Size CollectionViewDelegate::referenceSizeForFooter(CollectionView& collectionView, int64_t) {
    return collectionView.layout().footerReferenceSize;
}

// ---- CollectionView ----

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(layout) {
    setBackgroundColor(Color::black());
}

CollectionView::~CollectionView() = default;

void CollectionView::setLayout(const CollectionViewFlowLayout& layout) {
    layout_ = layout;
    // Nothing is computed here: the next ensureData does it. As that is a full reload, a new
    // layout, data source or delegate also clears the selection.
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    collectionDelegate_ = delegate;
    // The same object serves as the scroll view's delegate. An expired pointer locks to null,
    // which leaves the scroll view without one.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
    cellFactories_[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                               ViewFactory factory) {
    viewFactories_[{kind, identifier}] = std::move(factory);
}

// Takes the cell pooled last, otherwise builds one with the registered factory, otherwise a plain
// cell, so the result is never null. A pooled cell is reset before it is handed out.
CollectionViewCellPtr CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
    auto& pool = cellPool_[identifier];
    if (!pool.empty()) {
        auto cell = std::move(pool.back());
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    CollectionViewCellPtr cell;
    auto it = cellFactories_.find(identifier);
    if (it != cellFactories_.end() && it->second) cell = it->second();
    if (!cell) cell = std::make_shared<CollectionViewCell>();
    // The identifier names the pool enqueueCell returns the cell to; without it the cell would not
    // be reused.
    cell->reuseIdentifier_ = identifier;
    return cell;
}

CollectionReusableViewPtr CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                           const std::string& identifier,
                                                                           const IndexPath&) {
    // Pools are keyed by kind and identifier together, so a header and a footer registered under
    // the same identifier do not mix.
    auto& pool = viewPool_[{kind, identifier}];
    if (!pool.empty()) {
        auto view = std::move(pool.back());
        pool.pop_back();
        view->prepareForReuse();
        return view;
    }
    CollectionReusableViewPtr view;
    auto it = viewFactories_.find({kind, identifier});
    if (it != viewFactories_.end() && it->second) view = it->second();
    if (!view) view = std::make_shared<CollectionReusableView>();
    view->reuseIdentifier_ = identifier;
    view->kind_ = kind;
    return view;
}

void CollectionView::enqueueCell(const CollectionViewCellPtr& cell) {
    // Leaving the superview comes first because layoutContent takes a cell without this superview
    // as newly shown: it announces the cell to the delegate and inserts it again. A cell with an
    // empty identifier is not pooled.
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) cellPool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::enqueueView(const CollectionReusableViewPtr& view) {
    view->removeFromSuperview();
    if (!view->reuseIdentifier().empty()) viewPool_[{view->kind_, view->reuseIdentifier()}].push_back(view);
}

// ---- Layout ----

void CollectionView::computeLayout() {
    auto ds = dataSource();
    auto del = collectionDelegate();
    // With no delegate set, a plain base object answers instead, and its methods return the
    // layout's own values. The code below therefore needs no second path.
    CollectionViewDelegate defaults;
    CollectionViewDelegate& d = del ? *del : defaults;
    bool vertical = layout_.scrollDirection == ScrollDirection::Vertical;
    // Work along the scrolling axis ("main") and across it ("cross"), then map back to x and y.
    double crossExtent = vertical ? bounds().width : bounds().height;
    // For main 100, cross 10, main size 40 and cross size 60, vertical scrolling gives x 10, y
    // 100, width 60, height 40; horizontal scrolling gives x 100, y 10, width 40, height 60.
    auto rectOf = [vertical](double main, double cross, double mainSize, double crossSize) {
        return vertical ? Rect{cross, main, crossSize, mainSize} : Rect{main, cross, mainSize, crossSize};
    };

    // A missing data source or a negative count gives no sections, which also keeps the cast to
    // size_t below from turning a negative number into a huge one.
    int64_t count = ds ? std::max<int64_t>(0, ds->numberOfSections(*this)) : 0;
    sections_.assign(static_cast<size_t>(count), SectionLayout{});
    double main = 0;
    for (int64_t s = 0; s < count; ++s) {
        SectionLayout& sec = sections_[s];
        double sectionStart = main;
        int64_t n = std::max<int64_t>(0, ds->numberOfItems(*this, s));
        Size hs = d.referenceSizeForHeader(*this, s);
        double headerMain = sane(vertical ? hs.height : hs.width);
        // A header without length keeps its empty rect, which layoutContent and
        // frameForSupplementaryView read as no header. Footers work the same way.
        if (headerMain > 0) sec.header = rectOf(main, 0, headerMain, crossExtent);
        main += headerMain;
        // A section without items takes no insets either: its extent is just its header and
        // footer.
        if (n > 0) {
            EdgeInsets in = d.insetForSection(*this, s);
            double lineSpacing = sane(d.minimumLineSpacing(*this, s));
            double itemSpacing = sane(d.minimumInteritemSpacing(*this, s));
            double before = vertical ? in.top : in.left, after = vertical ? in.bottom : in.right;
            double crossStart = vertical ? in.left : in.top;
            double available = crossExtent - crossStart - (vertical ? in.right : in.bottom);
            main += before;
            // Sizes are asked for once per item and kept, because filling a line and placing its
            // items both need them. This covers items far outside the bounds too, so the
            // delegate's size method runs for the whole content.
            std::vector<Size> sizes(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) {
                Size sz = d.sizeForItem(*this, {s, i});
                sizes[i] = {sane(sz.width), sane(sz.height)};
            }
            sec.items.resize(static_cast<size_t>(n));
            int64_t i = 0;
            bool firstLine = true;
            while (i < n) {
                // Fill a line: at least one item, then as many as fit with the minimum spacing.
                int64_t start = i;
                double used = 0, lineMain = 0;
                while (i < n) {
                    double c = vertical ? sizes[i].width : sizes[i].height;
                    double need = (i == start) ? c : used + itemSpacing + c;
                    // The first item of a line is taken even when it is wider than the room.
                    // Without the test on start, an oversized item would never be placed and the
                    // outer loop would not end.
                    if (i > start && need > available + kFitTolerance) break;
                    used = need;
                    lineMain = std::max(lineMain, vertical ? sizes[i].height : sizes[i].width);
                    ++i;
                }
                if (!firstLine) main += lineSpacing;
                firstLine = false;
                int64_t inLine = i - start;
                double sum = 0;
                for (int64_t k = start; k < i; ++k) sum += vertical ? sizes[k].width : sizes[k].height;
                // The spare room spreads evenly between the items of the line; a lone item
                // stands in the middle.
                double gap = inLine > 1 ? std::max(itemSpacing, (available - sum) / (inLine - 1)) : 0;
                // With 300 available, items 80 wide and a minimum spacing of 10, three items need
                // 260 and a fourth would need 350. The three sum to 240, so the gap is the larger
                // of 10 and 60 / 2, that is 30, and they start at 0, 110 and 220 past the inset. A
                // line of two gets a gap of 140 and also reaches both edges.
                double cross = inLine == 1 ? crossStart + (available - sum) / 2 : crossStart;
                for (int64_t k = start; k < i; ++k) {
                    double c = vertical ? sizes[k].width : sizes[k].height;
                    double m = vertical ? sizes[k].height : sizes[k].width;
                    // Items shorter than their line are centred in it along the scrolling axis: a
                    // height of 30 in a line of 50 starts 10 further down.
                    sec.items[k] = rectOf(main + (lineMain - m) / 2, cross, m, c);
                    cross += c + gap;
                }
                main += lineMain;
            }
            main += after;
        }
        Size fs = d.referenceSizeForFooter(*this, s);
        double footerMain = sane(vertical ? fs.height : fs.width);
        if (footerMain > 0) sec.footer = rectOf(main, 0, footerMain, crossExtent);
        main += footerMain;
        // The extent spans header, insets, items and footer, so layoutContent can pass over a
        // whole section with one test.
        sec.extent = rectOf(sectionStart, 0, main - sectionStart, crossExtent);
    }
    // Setting the content size can call the geometry and offset hooks. The flag makes them return,
    // since the views are placed by the caller once the layout is complete.
    laying_ = true;
    setContentSize(vertical ? Size{bounds().width, main} : Size{main, bounds().height});
    laying_ = false;
}

void CollectionView::ensureData() {
    // While a pass is running the request is only put off: needsReload_ stays true and a later
    // call picks it up.
    if (!needsReload_ || laying_) return;
    // Cleared before the data source is asked, so a callback that calls numberOfItems or another
    // query does not start the same reload again.
    needsReload_ = false;
    // The old cells and views reach the pools before layoutContent asks for new ones, so the data
    // source can dequeue them right away.
    for (auto& [path, cell] : visible_) enqueueCell(cell);
    visible_.clear();
    for (auto& [key, view] : visibleViews_) enqueueView(view);
    visibleViews_.clear();
    // Index paths may stand for other items after a reload, so the selection is dropped without
    // telling the delegate.
    selected_.clear();
    computeLayout();
    layoutContent();
}

void CollectionView::reloadData() {
    needsReload_ = true;
    setNeedsLayout();
    // A view without a size waits for its layout pass, though any query that calls ensureData
    // loads the data earlier.
    if (bounds().width > 0 || bounds().height > 0) ensureData();
}

int64_t CollectionView::numberOfSections() {
    ensureData();
    return static_cast<int64_t>(sections_.size());
}

int64_t CollectionView::numberOfItems(int64_t section) {
    ensureData();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return 0;
    return static_cast<int64_t>(sections_[section].items.size());
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureData();
    layoutContent();
}

void CollectionView::contentOffsetDidChange() {
    if (needsReload_) {
        // ensureData ends with layoutContent, so a second call here would repeat the work.
        ensureData();
        return;
    }
    layoutContent();
}

void CollectionView::contentGeometryDidChange() {
    if (!needsReload_ && !laying_) layoutContent();
}

void CollectionView::boundsSizeDidChange(Size oldSize) {
    ScrollView::boundsSizeDidChange(oldSize);
    // Lines depend on the width (or height): lay the items out again.
    if (!needsReload_ && !laying_) {
        laying_ = true;
        computeLayout();
        laying_ = false;
        layoutContent();
    }
}

void CollectionView::layoutContent() {
    if (laying_ || needsReload_) return;
    laying_ = true;
    // Data source and delegate code runs during the pass and may drop the last outside reference
    // to this view. Taking this reference requires that a shared_ptr already owns the view.
    auto keep = shared_from_this();
    Rect vis = bounds();
    auto ds = dataSource();
    auto del = collectionDelegate();

    std::vector<IndexPath> needed;
    std::vector<SupplementaryKey> neededViews;
    for (int64_t s = 0; s < static_cast<int64_t>(sections_.size()); ++s) {
        const SectionLayout& sec = sections_[s];
        if (!sec.extent.intersects(vis)) continue;
        if (!sec.header.isEmpty() && sec.header.intersects(vis)) neededViews.push_back({kCollectionElementKindSectionHeader, s});
        if (!sec.footer.isEmpty() && sec.footer.intersects(vis)) neededViews.push_back({kCollectionElementKindSectionFooter, s});
        for (int64_t i = 0; i < static_cast<int64_t>(sec.items.size()); ++i) {
            if (sec.items[i].intersects(vis)) needed.push_back({s, i});
        }
    }

    std::map<IndexPath, CollectionViewCellPtr> next;
    for (auto& [path, cell] : visible_) {
        // The search needs sorted input, which holds because the loops above add paths by rising
        // section and then rising item. Cells that left the view are pooled here, before new ones
        // are requested, so one scroll step can reuse them.
        if (std::binary_search(needed.begin(), needed.end(), path)) {
            next[path] = cell;
        } else {
            enqueueCell(cell);
        }
    }
    // Until the new map is stored below, lookups such as cellForItem or visibleCells made from a
    // callback find nothing.
    visible_.clear();
    for (const auto& path : needed) {
        CollectionViewCellPtr cell;
        auto it = next.find(path);
        if (it != next.end()) {
            cell = it->second;
        } else {
            // Counts requests to show an item that had no cell, not the cells kept from the pass
            // before.
            ++cellRequests_;
            if (ds) cell = ds->cellForItem(*this, path);
            if (!cell) {
                std::fprintf(stderr, "CollectionView: no cell for item %lld in section %lld\n",
                             static_cast<long long>(path.row), static_cast<long long>(path.section));
                cell = std::make_shared<CollectionViewCell>();
            }
            // A reused cell comes back with its flags cleared, so the selection list is what
            // restores the state when a selected item scrolls into view again.
            cell->setSelected(std::find(selected_.begin(), selected_.end(), path) != selected_.end());
            next[path] = cell;
        }
        // Kept cells get their frame again too, because the layout may have changed under them.
        // Frame and inner layout come before willDisplayCell, so the delegate sees the cell at its
        // final size.
        cell->setFrame(sections_[path.section].items[path.row]);
        cell->layoutIfNeeded();
        if (cell->superview().get() != this) {
            if (del) del->willDisplayCell(*this, *cell, path);
            // Cells go in at index 0 while headers and footers are appended below, which keeps the
            // latter after the cells in the subview order.
            insertSubviewAt(cell, 0);
        }
    }
    visible_ = std::move(next);

    std::map<SupplementaryKey, CollectionReusableViewPtr> nextViews;
    for (auto& [key, view] : visibleViews_) {
        // These keys are listed header then footer for each section, which is not sorted by kind,
        // so a linear search is used instead of a binary one.
        if (std::find(neededViews.begin(), neededViews.end(), key) != neededViews.end()) {
            nextViews[key] = view;
        } else {
            enqueueView(view);
        }
    }
    for (const auto& key : neededViews) {
        const SectionLayout& sec = sections_[key.second];
        bool header = key.first == kCollectionElementKindSectionHeader;
        CollectionReusableViewPtr view;
        auto it = nextViews.find(key);
        if (it != nextViews.end()) {
            view = it->second;
        } else if (ds) {
            view = ds->viewForSupplementaryElement(*this, key.first, {key.second, 0});
            // A null answer leaves the place empty. Since nothing is stored for the key, the data
            // source is asked again on the next pass.
            if (!view) continue;
            // The kind is part of the pool key, so it must match the requested one for enqueueView
            // to file the view where a later dequeue of that kind looks.
            view->kind_ = key.first;
            nextViews[key] = view;
        } else {
            continue;
        }
        view->setFrame(header ? sec.header : sec.footer);
        view->layoutIfNeeded();
        if (view->superview().get() != this) addSubview(view);
    }
    visibleViews_ = std::move(nextViews);
    laying_ = false;
}

// ---- Geometry ----

bool CollectionView::valid(const IndexPath& path) const {
    // The section is checked before it is used as an index into sections_.
    return path.section >= 0 && path.section < static_cast<int64_t>(sections_.size()) && path.row >= 0 &&
           path.row < static_cast<int64_t>(sections_[path.section].items.size());
}

std::optional<Rect> CollectionView::frameForItem(const IndexPath& indexPath) {
    ensureData();
    if (!valid(indexPath)) return std::nullopt;
    // Comes from the stored layout in content coordinates, so it also works for items that have no
    // cell at the moment.
    return sections_[indexPath.section].items[indexPath.row];
}

std::optional<Rect> CollectionView::frameForSupplementaryView(const std::string& kind, int64_t section) {
    ensureData();
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return std::nullopt;
    // Any kind other than the header's is answered with the footer.
    const Rect& r = kind == kCollectionElementKindSectionHeader ? sections_[section].header : sections_[section].footer;
    if (r.isEmpty()) return std::nullopt;
    return r;
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point) {
    ensureData();
    for (int64_t s = 0; s < static_cast<int64_t>(sections_.size()); ++s) {
        const auto& items = sections_[s].items;
        for (int64_t i = 0; i < static_cast<int64_t>(items.size()); ++i) {
            // Points in insets, gaps, headers and footers hit no item and end in nullopt.
            if (items[i].contains(point)) return IndexPath{s, i};
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
    ensureData();
    for (auto& [path, c] : visible_) {
        if (c.get() == &cell) return path;
    }
    return std::nullopt;
}

CollectionViewCellPtr CollectionView::cellForItem(const IndexPath& indexPath) {
    ensureData();
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<CollectionViewCellPtr> CollectionView::visibleCells() {
    ensureData();
    std::vector<CollectionViewCellPtr> out;
    // The map is ordered by index path, so the cells come out in that order and match
    // indexPathsForVisibleItems entry for entry.
    for (auto& [path, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    ensureData();
    std::vector<IndexPath> out;
    for (auto& [path, cell] : visible_) out.push_back(path);
    return out;
}

CollectionReusableViewPtr CollectionView::supplementaryView(const std::string& kind, int64_t section) {
    ensureData();
    auto it = visibleViews_.find({kind, section});
    return it == visibleViews_.end() ? nullptr : it->second;
}

void CollectionView::scrollToItem(const IndexPath& indexPath, bool animated) {
    auto frame = frameForItem(indexPath);
    // A path outside the data leaves the scroll position as it is.
    if (frame) scrollRectToVisible(*frame, animated);
}

// ---- Selection ----

void CollectionView::selectItem(const IndexPath& indexPath, bool) {
    ensureData();
    if (!valid(indexPath)) return;
    // Walks a copy because deselectItem erases from selected_; the path passed by reference also
    // has to outlive that erase. The new item replaces the old selection, and the delegate hears
    // of neither change.
    for (auto& old : std::vector<IndexPath>(selected_)) deselectItem(old, false);
    selected_.push_back(indexPath);
    if (auto cell = cellForItem(indexPath)) cell->setSelected(true);
}

void CollectionView::deselectItem(const IndexPath& indexPath, bool) {
    auto it = std::find(selected_.begin(), selected_.end(), indexPath);
    if (it == selected_.end()) return;
    selected_.erase(it);
    // An item out of view has no cell to update; layoutContent reads the list when it next gets
    // one.
    if (auto cell = cellForItem(indexPath)) cell->setSelected(false);
}

void CollectionView::tapItem(const IndexPath& indexPath) {
    ensureData();
    // Keeps the view alive through the delegate calls, any of which may release it.
    auto keep = shared_from_this();
    if (!allowsSelection_ || !valid(indexPath)) return;
    auto del = collectionDelegate();
    if (del && !del->shouldSelectItem(*this, indexPath)) return;
    for (auto& old : std::vector<IndexPath>(selected_)) {
        // Tapping the selected item keeps it selected and reports didSelectItem again, without a
        // didDeselectItem. With item 1 selected, a tap on item 3 calls shouldSelectItem for 3,
        // didDeselectItem for 1 and didSelectItem for 3, in that order.
        if (old == indexPath) continue;
        deselectItem(old, false);
        if (del) del->didDeselectItem(*this, old);
    }
    if (std::find(selected_.begin(), selected_.end(), indexPath) == selected_.end()) selected_.push_back(indexPath);
    if (auto cell = cellForItem(indexPath)) cell->setSelected(true);
    if (del) del->didSelectItem(*this, indexPath);
}

void CollectionView::touchTapped(Point down, Point up) {
    auto path = indexPathForItem(up);
    // Both ends of the touch must lie in the same item, so a finger that slides from one item to
    // another selects neither.
    if (path && path == indexPathForItem(down)) tapItem(*path);
}

}  // namespace ui
