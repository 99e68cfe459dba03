#include "foundation/PagedList.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"

struct PagedList::State {
    Options options;
    int64_t page = 1;
    // The last page that arrived since the records were last forgotten (0: none). A load-more
    // asks the page after it, so a list whose first page never came asks page 1 again.
    int64_t arrived = 0;
    Json records = Json::array();
    bool loading = false;
    bool loadingMore = false;
    bool hasMore = false;
    Generation generation = 0;
    uint64_t recordsGeneration = 0;
    // Identities the server deleted after the load under way was asked: its page, read before
    // they went, does not list them again.
    std::vector<Json> goneSinceAsked;
    std::weak_ptr<ui::ScrollView> scrollView;
    Request request;

    std::optional<int64_t> begin(bool more) {
        // A load-more is not sent during another load, which goes on. A refresh goes out at
        // once; the load it supersedes is told apart by its generation.
        if (more && loading) return std::nullopt;
        // A load-more given up for a refresh: its footer stops turning.
        if (loading && loadingMore) endFooter();
        goneSinceAsked.clear();
        ++generation;
        loading = true;
        loadingMore = more;
        page = more ? arrived + 1 : 1;
        return page;
    }

    bool isCurrent(Generation asked) const { return loading && asked == generation; }

    // What the header, the footer and code starting a load do.
    void start(bool more) {
        if (!request) return;
        if (auto asked = begin(more)) {
            request(*asked);
            return;
        }
        // Only a load-more is ever refused: the footer that began refreshing for it ends again,
        // unless the load under way is its own.
        if (!loadingMore) endFooter();
    }

    // The footer offers another page only below a page that came: hidden while none did, and,
    // where short pages hide it, once the last page came.
    void placeFooter() {
        if (auto scroll = scrollView.lock())
            if (auto& footer = scroll->refreshFooter())
                footer->setHidden(arrived == 0 || (options.hidesFooterWhenShort && !hasMore));
    }

    void endFooter() {
        if (auto scroll = scrollView.lock())
            if (auto& footer = scroll->refreshFooter()) footer->endRefreshing();
    }

    void endControls() {
        auto scroll = scrollView.lock();
        if (!scroll) return;
        if (auto& header = scroll->refreshHeader()) header->endRefreshing();
        if (auto& footer = scroll->refreshFooter()) footer->endRefreshing();
    }
};

Json PagedList::identityKey(const Json& identity) {
    if (identity.is_number() || identity.is_string()) {
        // An empty text names no record, as a missing id names none.
        auto text = *json_convert::toText(identity);
        return text.empty() ? Json() : Json(std::move(text));
    }
    return identity;
}

PagedList::PagedList() : PagedList(Options{}) {}

PagedList::PagedList(Options options) : state_(std::make_shared<State>()) { state_->options = options; }

PagedList::~PagedList() = default;

const PagedList::Options& PagedList::options() const { return state_->options; }
int64_t PagedList::page() const { return state_->page; }
const Json& PagedList::records() const { return state_->records; }
bool PagedList::isLoading() const { return state_->loading; }
bool PagedList::hasMore() const { return state_->hasMore; }
uint64_t PagedList::recordsGeneration() const { return state_->recordsGeneration; }
PagedList::Generation PagedList::generation() const { return state_->generation; }
bool PagedList::isCurrent(Generation generation) const { return state_->isCurrent(generation); }

int64_t PagedList::beginRefresh() { return *state_->begin(false); }

std::optional<int64_t> PagedList::beginLoadMore() { return state_->begin(true); }

bool PagedList::finish(Generation generation, const Json& pageRecords) {
    return finishPage(generation, pageRecords, std::nullopt);
}

bool PagedList::finish(Generation generation, const Json& pageRecords, int64_t totalCount) {
    return finishPage(generation, pageRecords, totalCount);
}

bool PagedList::finishPage(Generation generation, const Json& pageRecords, std::optional<int64_t> totalCount) {
    auto& s = *state_;
    if (!s.isCurrent(generation)) return false;
    s.loading = false;
    const Json none = Json::array();
    const Json& list = pageRecords.is_array() ? pageRecords : none;
    // Every entry counts toward a full page, as the server counted it; only records are listed.
    const auto count = int64_t(list.size());
    const bool noRecords = std::none_of(list.begin(), list.end(), [](const Json& entry) { return entry.is_object(); });
    // A first page that brings nothing where the list keeps what it shows leaves the pages shown
    // as they were: the next load-more asks the page after the last of them.
    const bool kept = s.page == 1 && s.options.keepsRecordsOnEmptyFirstPage && noRecords;
    if (s.page == 1 && !kept) {
        s.records = Json::array();
        ++s.recordsGeneration;
    }
    const auto identity = [&](const Json& record) {
        return s.options.identity ? identityKey(s.options.identity(record)) : Json();
    };
    // Where each listed identity stands: its records (those shown ahead, or the list's own) and
    // its index there.
    std::map<Json, std::pair<Json*, size_t>> listed;
    const auto note = [&](Json& records) {
        for (size_t index = 0; index < records.size(); ++index)
            if (Json id = identity(records[index]); !id.is_null()) listed.emplace(std::move(id), std::pair{&records, index});
    };
    if (Json* ahead = s.options.recordsAhead ? s.options.recordsAhead() : nullptr) note(*ahead);
    note(s.records);
    for (const auto& record : list) {
        if (!record.is_object()) continue;
        Json id = identity(record);
        if (!id.is_null()) {
            if (std::find(s.goneSinceAsked.begin(), s.goneSinceAsked.end(), id) != s.goneSinceAsked.end()) continue;
            // A record a page brings again (the server's pages shifted, a refused row is back)
            // stays where it is listed, with the fields the page brought: they are the fresher.
            if (auto found = listed.find(id); found != listed.end()) {
                Json& held = (*found->second.first)[found->second.second];
                if (held.is_object() && record.is_object()) held.update(record);
                else held = record;
                continue;
            }
            listed.emplace(std::move(id), std::pair{&s.records, s.records.size()});
        }
        s.records.push_back(record);
    }
    // Pages kept keep their word on whether more follow: the empty page says nothing of them.
    const bool keptPages = kept && s.arrived > 0;
    if (!keptPages) {
        s.arrived = s.page;
        s.hasMore = totalCount ? int64_t(s.records.size()) < *totalCount : count >= s.options.pageSize;
    }
    s.endControls();
    s.placeFooter();
    return true;
}

void PagedList::fail(Generation generation) {
    auto& s = *state_;
    if (!s.isCurrent(generation)) return;
    s.loading = false;
    // The page that did not come is asked for again by the next load-more.
    if (s.loadingMore) s.page = std::max<int64_t>(s.arrived, 1);
    s.endControls();
    s.placeFooter();
}

void PagedList::reset() {
    // A new generation: the answer of the load under way finds itself out of date.
    ++state_->generation;
    ++state_->recordsGeneration;
    state_->page = 1;
    state_->arrived = 0;
    state_->records = Json::array();
    state_->loading = false;
    state_->hasMore = false;
    state_->goneSinceAsked.clear();
    state_->placeFooter();
}

void PagedList::recordGone(const Json& identity) {
    Json key = identityKey(identity);
    if (state_->loading && !key.is_null()) state_->goneSinceAsked.push_back(std::move(key));
}

void PagedList::removeRecord(size_t index) {
    auto& records = state_->records;
    if (index < records.size()) records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
}

void PagedList::insertRecord(size_t index, const Json& record) {
    auto& records = state_->records;
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(std::min(index, records.size())), record);
}

void PagedList::replaceRecord(size_t index, Json record) {
    auto& records = state_->records;
    if (index < records.size()) records[index] = std::move(record);
}

void PagedList::attach(const std::shared_ptr<ui::ScrollView>& scrollView, Request request) {
    state_->scrollView = scrollView;
    state_->request = std::move(request);
    if (!scrollView) return;
    state_->placeFooter();
    // The controls hold the list's state weakly: a screen that is gone sends nothing.
    std::weak_ptr<State> weak = state_;
    if (auto& header = scrollView->refreshHeader())
        header->setRefreshingBlock([weak] {
            if (auto s = weak.lock()) s->start(false);
        });
    if (auto& footer = scrollView->refreshFooter())
        footer->setRefreshingBlock([weak] {
            if (auto s = weak.lock()) s->start(true);
        });
}

void PagedList::refresh() { state_->start(false); }

void PagedList::loadMore() { state_->start(true); }
