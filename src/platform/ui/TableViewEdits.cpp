// The table's animated edits: inserting, deleting and reloading rows and sections, alone or
// batched between beginUpdates and endUpdates, checked against the data source's new counts and
// animated over the rows that stay.
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewUpdate.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace ui {

namespace {
// How long the rows that go take to fade; the other rows are put in place at once by
// layoutContent.
constexpr double kUpdateAnimationDuration = 0.3;
}  // namespace

// ---- Animated edits ----

core::Result<void> TableView::insertRows(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    // Each of the six edit calls fills one list of an empty Update and hands it to applyUpdate, so
    // a lone edit and a batch pass the same checks. Of `animation`, only whether it is None is
    // kept.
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
    // Only the outermost call starts a batch; nested ones just raise the depth and add to the same
    // batch.
    if (updateDepth_++ == 0) pending_ = std::make_unique<Update>();
}

core::Result<void> TableView::endUpdates() {
    // An end without a begin changes nothing and succeeds.
    if (updateDepth_ == 0) return {};
    // Inner ends succeed without any check; an inconsistent batch is reported by the outermost one
    // alone.
    if (--updateDepth_ > 0) return {};
    // The depth is 0 by now, so applyUpdate carries the batch out instead of merging it into
    // pending_ again.
    auto update = std::move(pending_);
    return applyUpdate(update ? std::move(*update) : Update{});
}

bool TableView::isAnimatingUpdates() const { return updateAnimation_.isRunning(); }

namespace {

// Where each old index goes once `removed` old indices are gone and `added` new ones came in;
// -1 for a removed one.
std::vector<int64_t> mapIndices(int64_t oldCount, const std::set<int64_t>& removed, const std::set<int64_t>& added) {
    // The old indices that stay keep their order and take the new places that no insertion claims.
    // With 5 old rows, 1 removed and 0 and 3 added, the result is 1, -1, 2, 4, 5.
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
    // Inside a batch an edit is only collected, so success here does not mean that it fits the
    // data.
    if (updateDepth_ > 0) {
        if (!pending_) pending_ = std::make_unique<Update>();
        pending_->merge(update);
        return {};
    }
    // Holds the table until the return, in case a call to the data source drops its last other
    // owner.
    auto keep = shared_from_this();
    // An earlier fade works on leaving_, so it is ended before that list is filled again.
    if (updateAnimation_.isRunning()) updateAnimation_.finish();
    // Never laid out: there is nothing on screen to move, so the new data is simply loaded.
    if (needsReload_) {
        ensureData();
        return {};
    }
    auto ds = dataSource();
    if (!ds) return core::fail("the table has no data source");

    // Every check below runs before a cell, header or selection is touched, so giving up needs no
    // undoing. The caller gets an error, though the table has been told to reload.
    auto fallBack = [&](std::string why) -> core::Result<void> {
        std::fprintf(stderr, "TableView: inconsistent update (%s); reloading everything\n", why.c_str());
        reloadData();
        return core::fail(std::move(why));
    };

    // sections_ still describes the table before the edit, while the data source must already
    // answer for the table after it.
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
    // The sets drop duplicates, so a smaller set shows that an index came twice, such as deleting
    // 2 and 2. A section reloaded twice is accepted.
    if (delSec.size() != update.deleteSections.size() || insSec.size() != update.insertSections.size())
        return fallBack("a section named twice");
    // With 3 old sections, 1 deleted and 2 inserted, the data source must answer 4.
    int64_t expectedSections = oldSectionCount - static_cast<int64_t>(delSec.size()) + static_cast<int64_t>(insSec.size());
    if (expectedSections != newSectionCount) return fallBack(describe("sections, count", -1, expectedSections, newSectionCount));
    std::vector<int64_t> sectionMap = mapIndices(oldSectionCount, delSec, insSec);

    std::vector<int64_t> newRows(static_cast<size_t>(newSectionCount));
    for (int64_t s = 0; s < newSectionCount; ++s) newRows[s] = std::max<int64_t>(0, ds->numberOfRows(*this, s));

    // Looking up a section without edits adds an empty set, which then reads as no rows removed or
    // added.
    std::map<int64_t, std::set<int64_t>> delRows, insRows, relRows;  // old, new, old sections
    for (auto& p : update.deleteRows) {
        // The bounds come first because sections_ is indexed right after them. A row of a deleted
        // section, or one named twice, is refused too.
        if (p.section < 0 || p.section >= oldSectionCount || p.row < 0 || p.row >= sections_[p.section].rows ||
            delSec.count(p.section) || !delRows[p.section].insert(p.row).second)
            return fallBack("deleted row out of range");
    }
    for (auto& p : update.reloadRows) {
        // Needs delRows complete, so that a row both deleted and reloaded is refused. Naming a
        // reloaded row twice does no harm.
        if (p.section < 0 || p.section >= oldSectionCount || p.row < 0 || p.row >= sections_[p.section].rows ||
            delSec.count(p.section) || delRows[p.section].count(p.row))
            return fallBack("reloaded row out of range");
        relRows[p.section].insert(p.row);
    }
    for (auto& p : update.insertRows) {
        // Insertions are checked against the new counts. An inserted section brings all its rows
        // with it, so naming one of them here as well is an error.
        if (p.section < 0 || p.section >= newSectionCount || p.row < 0 || p.row >= newRows[p.section] ||
            insSec.count(p.section) || !insRows[p.section].insert(p.row).second)
            return fallBack("inserted row out of range");
    }
    for (int64_t os = 0; os < oldSectionCount; ++os) {
        int64_t ns = sectionMap[os];
        // A reloaded section may change its row count freely, so it is not compared.
        if (ns < 0 || relSec.count(os)) continue;
        // With 10 old rows, 2 deleted and 3 inserted, 11 are expected.
        int64_t expected = sections_[os].rows - static_cast<int64_t>(delRows[os].size()) +
                           static_cast<int64_t>(insRows[ns].size());
        if (expected != newRows[ns]) return fallBack(describe("rows in section", ns, expected, newRows[ns]));
    }

    // Consistent: carry the cells on screen over to their new rows.
    std::map<IndexPath, TableViewCellPtr> carried;
    std::vector<TableViewCellPtr> leaving;
    for (auto& [path, cell] : visible_) {
        int64_t ns = sectionMap[path.section];
        // A reloaded row's cell leaves just as a deleted one does, so its new place has no carried
        // cell.
        if (ns < 0 || relSec.count(path.section) || delRows[path.section].count(path.row) ||
            relRows[path.section].count(path.row)) {
            leaving.push_back(cell);
            continue;
        }
        // With rows 0 and 1 deleted and none inserted, the cell of row 5 is carried to row 3.
        auto rowMap = mapIndices(sections_[path.section].rows, delRows[path.section], insRows[ns]);
        carried[{ns, rowMap[path.row]}] = cell;
    }
    // Reloaded rows are not tested here: a selected row that is reloaded stays selected at its new
    // place, while a deleted row or one in a reloaded section loses the selection.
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
        // A second map is needed because new keys can meet old ones not yet moved: after an
        // insertion at 0, section 0's view goes to 1 while section 1's is still there.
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

    // Rows that stay estimate themselves by the height they had; the table asks again for those
    // it shows, since an edit may change a neighbour's look too.
    Hints hints;
    if (estimating()) {
        hints.resize(static_cast<size_t>(newSectionCount));
        for (int64_t os = 0; os < oldSectionCount; ++os) {
            int64_t ns = sectionMap[os];
            if (ns < 0) continue;
            std::vector<double>& known = hints[ns];
            // -1 stands for no earlier height, as for an inserted row. An inserted section's list
            // stays empty.
            known.assign(static_cast<size_t>(newRows[ns]), -1);
            if (relSec.count(os)) {
                // A reloaded section's rows are taken as they come.
                for (size_t r = 0; r < known.size() && r < sections_[os].heights.size(); ++r) known[r] = sections_[os].heights[r];
                continue;
            }
            auto rowMap = mapIndices(sections_[os].rows, delRows[os], insRows[ns]);
            for (size_t r = 0; r < rowMap.size(); ++r)
                if (rowMap[r] >= 0 && rowMap[r] < newRows[ns]) known[rowMap[r]] = sections_[os].heights[r];
        }
    }
    // Everything above reads sections_ and visible_ as they were before the edit, so the new
    // geometry comes only now, and the carried cells are in place before the layout.
    visible_ = std::move(carried);
    loadGeometry(hints);
    layoutContent();

    leaving_.clear();
    // Both members hold the same cell: one is faded as a view, the other goes back to the pool.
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
            // At t = 0.25 a leaving cell has an alpha of 0.75.
            for (auto& l : leaving_) l.view->setAlpha(1 - t);
        },
        [this] { finishUpdateAnimation(); });
    return {};
}

void TableView::finishUpdateAnimation() {
    // The list is taken out first, so leaving_ is already empty while the cells are handed back.
    auto leaving = std::move(leaving_);
    leaving_.clear();
    for (auto& l : leaving) enqueue(l.cell);
}

}  // namespace ui
