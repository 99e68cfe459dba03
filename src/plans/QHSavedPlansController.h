#pragma once
// What the agent's proposals and car quotes share: a list page by page, a row that reopens a
// record, and a swipe that deletes it on the server (a refused delete keeps its row and shows
// the server's "tips").
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHSavedPlansController : public QHBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    std::shared_ptr<ui::TableView> table;
    PagedList list;
    // Where the list starts: below the page bar, or below a pager's segment bar too.
    double listTop = 64;
    // The records shown (the list's records less those deleted since).
    Json dataArray = Json::array();

    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return !dataArray.empty(); }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

protected:
    using Done = std::function<void(const Json& records)>;
    using Fail = std::function<void(bool shown, const std::optional<std::string>& message)>;
    using Deleted = std::function<void(bool accepted, const std::optional<std::string>& tips)>;
    virtual void sendPage(const Json& parameters, Done done, Fail fail) = 0;
    virtual void sendDelete(const Json& record, Deleted deleted, Fail fail) = 0;
    virtual ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) = 0;
    virtual double recordHeight() const = 0;
    virtual void openRecord(const Json& record) = 0;
    // Whether an empty list shows the empty-list row.
    virtual bool showsNoDataRow() const { return true; }

private:
    void loadPage(int64_t page);
};
