#pragma once
// The paged list every list screen loads through: the page number starts at 1, page 1
// replaces the records and later pages append, a page with fewer records than a full page is
// the last (the load-more footer hides). A load-more asks the page after the last one that
// arrived: page 1 while none has (a first page that failed), so a failed page is asked again and
// no page is skipped. Below a list with no page the load-more footer hides. A refresh
// supersedes the load under way and goes out at once; a load-more is not sent while another load
// is under way. Each load has a generation: an answer carries the generation of the load it
// answers, so the answer of a superseded load (or of one begun before reset()) changes nothing
// when it arrives.
//
// Screens show a PagedList through PagedListScreen (foundation/PagedListScreen.h), which keeps
// no copy of the records: an edit goes through removeRecord/insertRecord/replaceRecord here.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Json.h"

namespace ui {
class ScrollView;
}

class PagedList {
public:
    struct Options {
        // A page with fewer records than this is the last one.
        int64_t pageSize = 10;
        // Lists whose footer stays below every page turn this off (below a list with no page it
        // hides all the same).
        bool hidesFooterWhenShort = true;
        // Lists that keep what they show when a refresh brings nothing turn this on: the pages
        // shown stay, so the next load-more asks the page after the last of them.
        bool keepsRecordsOnEmptyFirstPage = false;
        // What tells a record from the others (compared as identityKey() gives it). A page lists
        // no record whose identity is listed already: the listed one keeps its place and takes
        // the page's fields, which are the fresher. So no identity is ever listed twice; records
        // with a null identity, and every record when this is not set, are all listed.
        std::function<Json(const Json&)> identity;
        // The records a screen shows ahead of the list's own (a kept first page, until a first
        // page arrives): listed as far as the rule above goes, so a page brings none of them
        // again and a fresher copy changes them where they stand. Null or unset: none.
        std::function<Json*()> recordsAhead;
    };
    // An identity as lists compare it: a number and its text are one identity (5 and "5"), as
    // the server writes ids either way; any other value is compared as it is. Null and the empty
    // text are none: records without an identity are never merged.
    static Json identityKey(const Json& identity);
    // Sends the request for a page; the screen answers with finish() or fail(), passing the
    // generation() it read when it sent the request.
    using Request = std::function<void(int64_t page)>;
    // Tells one load from every other load of the same list.
    using Generation = uint64_t;

    PagedList();
    explicit PagedList(Options options);
    ~PagedList();
    PagedList(const PagedList&) = delete;
    PagedList& operator=(const PagedList&) = delete;

    const Options& options() const;
    // The page last asked for (1 before any load); after a failed load-more, the last page that
    // arrived.
    int64_t page() const;
    // The records so far, in order (a JSON array).
    const Json& records() const;
    bool isLoading() const;
    // The generation of the load begun last: what a request reads when it is sent and hands
    // back with its answer.
    Generation generation() const;
    // Whether load `generation` is the one under way, its answer still awaited: what an answer
    // checks before it touches anything else on the screen.
    bool isCurrent(Generation generation) const;
    // Whether the last page was a full one, so another may follow.
    bool hasMore() const;
    // Changes each time the records are replaced (a first page arrived, reset()): a record taken
    // out of earlier records has no place among these, the pages place it.
    uint64_t recordsGeneration() const;

    // Start a load of page 1, superseding any load under way (whose answer will be dropped);
    // the page to ask for, 1.
    int64_t beginRefresh();
    // Start a load of the page after the last that arrived (page 1 when none did); the page to
    // ask for, or nothing while a load is under way.
    std::optional<int64_t> beginLoadMore();
    // The records of load `generation` (anything that is not an array counts as none). Entries
    // that are not records (null, numbers, texts) are not listed, but count toward a full page.
    // Returns false, changing nothing, when that load is not the one under way.
    bool finish(Generation generation, const Json& pageRecords);
    // The same for lists whose answers say how many records match in all: the list is complete
    // (the footer hides) once its records reach `totalCount`, however many a page brought.
    bool finish(Generation generation, const Json& pageRecords, int64_t totalCount);
    // Load `generation` failed, or was not sent: the next load-more asks its page again. Nothing
    // happens when that load is not the one under way.
    void fail(Generation generation);
    // Forgets the records and goes back to page 1; the answer of a load under way is dropped.
    void reset();
    // A record the screen took out (a delete) or put back (a refused delete); an index past
    // the end removes nothing and puts a record last.
    void removeRecord(size_t index);
    void insertRecord(size_t index, const Json& record);
    // A record changed in place (an edit, a mark); an index past the end changes nothing.
    void replaceRecord(size_t index, Json record);
    // The server deleted the record of `identity`: the page of the load under way, asked before
    // the delete was done, does not list it (a full page still counts as full). Loads asked
    // later read the server without it.
    void recordGone(const Json& identity);

    // Ties the list to a scroll view's pull-to-refresh header and load-more footer: pulling
    // asks for page 1, the footer for the next page, each through `request`; finish() and
    // fail() end both controls' refreshing and hide or show the footer (hidden until a page
    // arrives).
    void attach(const std::shared_ptr<ui::ScrollView>& scrollView, Request request);
    // What the header and the footer do, for code that starts a load itself.
    void refresh();
    void loadMore();

private:
    bool finishPage(Generation generation, const Json& pageRecords, std::optional<int64_t> totalCount);

    struct State;
    std::shared_ptr<State> state_;
};
