#pragma once
// What the consultation and peer screens share besides their rows: opening
// another screen by class name with its values, the analytics events, and a list page whose
// table loads page by page through PagedList and shows the empty-list row without records.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

namespace consult {

// A file of the current user's own: Documents/<userid>/<name> (the folder "0" when the id is not
// a plain number, as an id becomes a folder name only when it is one).
std::filesystem::path userDocument(const std::string& name);

// Makes the screen registered as `className`, hands it `values` (screen values), lets it hide
// the tab bar and pushes it animated on `host`'s stack. Null when the name is not registered or
// `host` is on no stack.
ui::ViewControllerPtr pushScreen(ui::ViewController& host, const std::string& className,
                                 const Json& values = Json::object());

// A named event with the attribute "view" = `className`.
void logEvent(const std::string& event, const std::string& className);

// A table of records loaded page by page, fed and answered by `screen`: no separators, clear,
// no empty rows drawn, the animated pull-down header and the load-more footer (their actions
// are the page list's to set), rows measured as they come on screen (a post with a few lines of
// text counts as 150 points until then). Not yet added to a view.
ui::TableViewPtr makePagedTable(const std::shared_ptr<ui::ViewController>& screen, const ui::Rect& frame,
                                ui::TableViewStyle style = ui::TableViewStyle::Plain);

}  // namespace consult

// A page of records loaded page by page into a plain table (no separators, clear background, no
// empty rows drawn): the pull-down header asks for page 1, the footer for the next page, each
// with a loading HUD over the page. Without records the table shows the one empty-list row,
// where the screen wants it; a tap on it does nothing.
class PagedListScreen : public QHBaseViewController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate {
public:
    ui::TableViewPtr table;
    // Made with the table.
    PagedList& list() { return *list_; }
    const PagedList& list() const { return *list_; }

    // What the pages brought: the kept first page until a non-empty first page replaces it,
    // then the records loaded.
    const Json& items() const { return items_; }
    // The rows shown (the items, unless a screen shows only some of them).
    virtual const Json& rows() const { return items_; }
    // Whether the first load has answered (success or failure): what a screenshot waits for.
    bool firstLoadAnswered() const { return firstAnswered_; }

    // The header's and the footer's actions.
    void loadNewTableData();
    void loadMoreTableData();
    // What the requests' blocks call with the generation of the load they answer.
    void pageArrived(PagedList::Generation load, const Json& records);
    void pageFailed(PagedList::Generation load, bool shown, const api::Message& message);
    // Those blocks for the load being sent, holding the screen weakly: a page answering after
    // the screen went, or after a refresh superseded its load, does nothing.
    api::CompletionBlock pageArrivedBlock();
    api::FailBlock pageFailedBlock();
    // A page request's parameters: `base` (a user's parameter set; an empty object where it is
    // none) with "page".
    static Json pageParameters(Json base, int64_t page);

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    PagedListScreen();

    // Builds the table at `frame` with its header and footer tied to a list of `options`, and
    // reports the first load to screenshots.
    void buildTable(const ui::Rect& frame, PagedList::Options options = {},
                    ui::TableViewStyle style = ui::TableViewStyle::Plain);

    // Sends the request of `page`; the answer goes to pageArrived or pageFailed.
    virtual void requestPage(int64_t page) = 0;
    // The text of the loading HUD (none: a bare spinner).
    virtual std::optional<std::string> loadingText() const { return std::nullopt; }
    // The file that keeps the list's last non-empty first page, shown at once the next time the
    // list is built (nothing: no page is kept). Asked when the table is built.
    virtual std::optional<std::filesystem::path> firstPageCacheFile() const { return std::nullopt; }
    // Told after the items changed (before the table reloads).
    virtual void itemsDidChange() {}
    virtual bool showsEmptyRow() const { return true; }

    virtual ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) = 0;
    virtual double recordHeight(const Json& record) = 0;
    virtual void didSelectRecord(const Json& record) = 0;

    // Starts the first load the way a pull does (the header shows it refreshing).
    void beginFirstLoad();
    // Ends the load just begun that sends nothing.
    void pageNotSent();

    std::weak_ptr<PagedListScreen> weakScreen();

private:
    void readFirstPageCache();

    std::unique_ptr<PagedList> list_;
    std::optional<std::filesystem::path> cacheFile_;
    Json cached_ = Json::array();
    Json items_ = Json::array();
    bool firstAnswered_ = false;
};
