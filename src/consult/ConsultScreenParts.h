#pragma once
// What the consultation and peer screens share besides their rows: the current user, opening
// another screen by class name with its values, the analytics events, and a list page whose
// table loads page by page through PagedList and shows the empty-list row without records.
#include <cstdint>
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

// The delegate's current user (an empty model when there is none).
GlobalModelPtr currentUser();

// Makes the screen registered as `className`, hands it `values` (screen values), lets it hide
// the tab bar and pushes it animated on `host`'s stack. Null when the name is not registered or
// `host` is on no stack.
ui::ViewControllerPtr pushScreen(ui::ViewController& host, const std::string& className,
                                 const Json& values = Json::object());

// A named event with the attribute "view" = `className`.
void logEvent(const std::string& event, const std::string& className);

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

    // The rows shown (the records so far, unless a screen shows more).
    virtual const Json& rows() const { return list_->records(); }
    // Whether the first load has answered (success or failure): what a screenshot waits for.
    bool firstLoadAnswered() const { return firstAnswered_; }

    // The header's and the footer's actions.
    void loadNewTableData();
    void loadMoreTableData();
    // What the requests' blocks call.
    void pageArrived(const Json& records);
    void pageFailed(bool shown, const api::Message& message);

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
    void buildTable(const ui::Rect& frame, PagedList::Options options = {});

    // Sends the request of `page`; the answer goes to pageArrived or pageFailed.
    virtual void requestPage(int64_t page) = 0;
    // The text of the loading HUD (none: a bare spinner).
    virtual std::optional<std::string> loadingText() const { return std::nullopt; }
    // Hears each page that arrived, before the list takes it, and after it took it (before the
    // table reloads).
    virtual void willShowPage(int64_t page, const Json& records) {}
    virtual void didShowPage() {}
    virtual bool showsEmptyRow() const { return true; }

    virtual ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) = 0;
    virtual double recordHeight(const Json& record) = 0;
    virtual void didSelectRecord(const Json& record) = 0;

    // Starts the first load the way a pull does (the header shows it refreshing).
    void beginFirstLoad();
    // Ends a load that sends nothing.
    void pageNotSent();

    std::weak_ptr<PagedListScreen> weakScreen();

private:
    std::unique_ptr<PagedList> list_;
    bool firstAnswered_ = false;
};
