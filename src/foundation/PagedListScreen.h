#pragma once
// The list screen every record list is built on: a table fed from a PagedList, which holds the
// only copy of the records. The pull-down header asks for page 1, the footer for the next page,
// each under a loading HUD; without records the table shows the one empty-list row; a delete
// names its record, not a row, and the record is found again by its identity when the server
// answers. Screens give the request of a page, the cell, height and tap of a record, and choose
// the rest through Options.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

// A plain table for a paged list: no separators, clear, no empty rows drawn, rows measured as
// they come on screen (counted as `estimatedRowHeight` until then), the animated pull-down
// header and the load-more footer (their actions are the page list's to set). Fed and answered
// by `screen`; not yet added to a view.
ui::TableViewPtr makePagedTable(const std::shared_ptr<ui::ViewController>& screen, const ui::Rect& frame,
                                ui::TableViewStyle style = ui::TableViewStyle::Plain, double estimatedRowHeight = 150);

class PagedListScreen : public QHBaseViewController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate {
public:
    // How the list's table is made.
    struct Options {
        PagedList::Options paging;
        ui::TableViewStyle style = ui::TableViewStyle::Plain;
        // What an unmeasured row counts as.
        double estimatedRowHeight = 150;
        // Lists loaded whole in one request have no footer; lists the screen reloads itself
        // have no header.
        bool refreshHeader = true;
        bool loadMoreFooter = true;
        // Without records the list shows the empty-list row, with its feedback link or not.
        bool emptyRow = true;
        bool emptyRowFeedbackLink = true;
        // The loading HUD over the page while a page is awaited, with this text (none: a bare
        // spinner).
        bool loadingHUD = true;
        std::optional<std::string> loadingText;
        // The loading HUD over the page while an AfterAnswer delete is awaited, with this text.
        // A list with it takes one delete at a time; without it, each confirmed delete goes.
        bool deletingHUD = true;
        std::optional<std::string> deletingText;
    };
    // What a delete does with the row while the server answers.
    enum class DeleteOrder {
        // The row stays until the server accepted. Under the deleting HUD, where the list has
        // one, nothing else is sent meanwhile and it waits for the others; without one, each
        // confirmed delete goes out at once, also while others are awaited.
        AfterAnswer,
        // The row leaves at once and comes back where it stood among the rows still listed when
        // the server refuses (unless a first page replaced the rows meanwhile: then the pages
        // place it); each confirmed row goes out at once, also while others are awaited.
        BeforeAnswer,
    };
    // Tells the list the server's answer to a delete: whether the record is gone.
    using DeleteReply = std::function<void(bool accepted)>;
    // Sends the delete of `record`; calls `reply` once with the answer (or not at all when the
    // screen is gone by then).
    using DeleteRequest = std::function<void(const Json& record, DeleteReply reply)>;

    ui::TableViewPtr table;
    PagedList& list() { return *list_; }
    const PagedList& list() const { return *list_; }

    // What the list shows: the kept first page until a first page arrives (screens with a
    // firstPageCacheFile), then the records loaded (the paged list's own, not a copy).
    const Json& items() const { return cached_.empty() ? list_->records() : items_; }
    // The rows shown (the items, unless a screen shows only some of them).
    virtual const Json& rows() const { return items(); }
    // The record of a row as shown, or null past the end.
    const Json& itemAt(int64_t row) const;
    // Whether the first load has answered (success or failure): what a screenshot waits for.
    bool firstLoadAnswered() const { return firstAnswered_; }
    // Whether a delete is awaiting its answer.
    bool isDeleting() const { return !awaitedDeletes_.empty(); }

    // The header's and the footer's actions.
    void loadNewTableData();
    void loadMoreTableData();
    // What the requests' blocks call with the generation of the load they answer.
    void pageArrived(PagedList::Generation load, const Json& records);
    void pageArrived(PagedList::Generation load, const Json& records, int64_t totalCount);
    void pageFailed(PagedList::Generation load, bool shown, const std::optional<std::string>& message);
    // Those blocks for the load being sent, holding the screen weakly: a page answering after
    // the screen went, or after a refresh superseded its load, does nothing. (The types are
    // the server client's completion and failure blocks.)
    std::function<void(bool, const std::optional<std::string>&, Json)> pageArrivedBlock();
    std::function<void(bool, const std::optional<std::string>&)> pageFailedBlock();
    // A page request's parameters: `base` (an empty object where it is none) with "page".
    static Json pageParameters(Json base, int64_t page);

    // Deletes the listed record of `record`'s identity through `send`, `order` deciding what its
    // row does meanwhile. A screen that asks first takes the record when the question is asked,
    // so a page landing meanwhile cannot change which record goes. Nothing is sent (and an open
    // delete button closes) when no listed record has that identity, when the record has none,
    // while a delete of that record is awaited, or while a delete under the deleting HUD is
    // awaited (which itself waits for every other). An accepted record leaves the list wherever
    // it stands by then; a refused one stays, or comes back where it stood among the rows still
    // listed (after the nearest that stood before it, or before the nearest that stood after it;
    // a row a later page brought stands after all of them, and with none of them listed, it goes
    // after the rows put at the top since), unless a record of its identity is listed again by
    // then; so refusals in any order give back the rows' order. A first page that replaced the
    // rows meanwhile took its neighbours with it: the refused record is then listed only where
    // the pages bring it, never twice. A load asked before an accepted delete was answered does
    // not list the record again.
    // Returns whether the delete was sent.
    bool deleteItem(const Json& record, DeleteOrder order, DeleteRequest send);
    // A record the server saved (an edit, a new record no page brought yet): it takes the place
    // of the listed record of its identity, else it goes at the top; the table redraws. One whose
    // row left for a delete still awaited stays out, and a refusal puts the saved record back
    // where the row stood. Anything but an object with an identity is no record: false, nothing
    // changes.
    bool itemSaved(Json record);
    // Puts `record` in place of the item of `row` (an edit the server confirmed, a mark) and
    // redraws that row; nothing past the end.
    void replaceItem(int64_t row, Json record, ui::TableViewRowAnimation animation = ui::TableViewRowAnimation::None);

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    PagedListScreen();

    // Builds the table at `frame` with its header and footer tied to the list, and reports
    // the first load to screenshots.
    void buildTable(const ui::Rect& frame, Options options);
    void buildTable(const ui::Rect& frame, PagedList::Options paging = {},
                    ui::TableViewStyle style = ui::TableViewStyle::Plain);

    // Sends the request of `page`; the answer goes to pageArrived or pageFailed.
    virtual void requestPage(int64_t page) = 0;
    // The file that keeps the list's last non-empty first page, shown at once the next time the
    // list is built (nothing: no page is kept). Asked when the table is built.
    virtual std::optional<std::filesystem::path> firstPageCacheFile() const { return std::nullopt; }
    // Told after the items changed, and when a delete was answered (isDeleting() may have
    // changed), before the table reloads.
    virtual void itemsDidChange() {}
    // Takes item `row`'s row off the table as its record leaves the items: with the automatic
    // animation from the list's one section; a list that shows its rows otherwise (in sections)
    // redraws instead.
    virtual void rowRemoved(int64_t row);
    // What tells a record from the others for a delete and for a page: its "id" unless a list
    // says otherwise; null when it has none (such a record is never sent to be deleted). Compared
    // as PagedList::identityKey gives it: 5 and "5" are one identity.
    virtual Json recordIdentity(const Json& record) const;

    virtual ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) = 0;
    virtual double recordHeight(const Json& record) = 0;
    virtual void didSelectRecord(const Json& record) {}

    // Starts the first load the way a pull does (the header shows it refreshing); without a
    // header, starts it directly.
    void beginFirstLoad();
    // Ends the load just begun that sends nothing (an empty list then shows no load-more footer).
    void pageNotSent();

private:
    std::weak_ptr<PagedListScreen> weakScreen();
    // recordIdentity() as identities are compared.
    Json identityOf(const Json& record) const;
    void readFirstPageCache();
    void gatherItems();
    // The index in items() of the record of `identity`, if listed.
    std::optional<size_t> findItem(const Json& identity) const;
    // The index in `rows` of `record`: by its identity, or as it is when it has none.
    std::optional<size_t> findIn(const Json& rows, const Json& record) const;
    // A delete awaiting its answer.
    struct AwaitedDelete {
        uint64_t serial = 0;
        Json identity;
        // An AfterAnswer delete under the deleting HUD: nothing else goes until it is answered.
        bool coversPage = false;
        // For a row taken out before the answer: the rows around it as it left (rows taken out
        // the same way and still awaited included, in their places), followed by those later
        // pages brought meanwhile, and its index among them.
        Json around;
        size_t place = 0;
        // The list's records it was taken out of (PagedList::recordsGeneration).
        uint64_t records = 0;
    };
    // Where the row of `awaited` goes back among `rows`.
    size_t placeAmong(const Json& rows, const AwaitedDelete& awaited) const;
    // The items with the rows awaiting a BeforeAnswer delete back in their places.
    Json itemsWithAwaitedRows() const;
    void removeItem(size_t index);
    void insertItem(size_t index, const Json& record);

    Options options_;
    std::unique_ptr<PagedList> list_;
    std::optional<std::filesystem::path> cacheFile_;
    Json cached_ = Json::array();
    // The kept first page followed by the records, while a kept page shows; empty otherwise.
    Json items_ = Json::array();
    bool firstAnswered_ = false;
    // The deletes awaiting their answers, in the order they were sent.
    std::vector<AwaitedDelete> awaitedDeletes_;
    uint64_t deleteSerial_ = 0;
};
