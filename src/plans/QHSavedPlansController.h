#pragma once
// What the agent's proposals and car quotes share: a list page by page, a row that reopens a
// record, and a swipe that deletes it on the server (a refused delete keeps its row and shows
// the server's "tips").
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/PagedListScreen.h"
#include "platform/net/RequestHandle.h"

class QHSavedPlansController : public PagedListScreen {
public:
    // Where the list starts: below the page bar, or below a pager's segment bar too.
    double listTop = 64;

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return !items().empty(); }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

protected:
    using Fail = std::function<void(bool shown, const std::optional<std::string>& message)>;
    using Deleted = std::function<void(bool accepted, const std::optional<std::string>& tips)>;
    // Sends the request of one page with `parameters` (the user's set with "page"), answered
    // through pageArrivedBlock() and pageFailedBlock().
    virtual net::RequestHandle sendPage(const Json& parameters) = 0;
    virtual void sendDelete(const Json& record, Deleted deleted, Fail fail) = 0;
    // Whether an empty list shows the empty-list row.
    virtual bool showsNoDataRow() const { return true; }

    // PagedListScreen
    void requestPage(int64_t page) override;
};
