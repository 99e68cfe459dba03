#pragma once
// A list of the server's companies (`company`), one "companyname" per row, loaded once when the
// view loads; the three company lists (the two pages of the company chooser and the two plan
// company lists) differ only in what they ask, keep and do with a tapped company.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHCompanyRowsController : public QHBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 45; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // The request's parameters: the user's set, with what the list adds.
    virtual Json parameters() const;
    virtual bool keeps(const Json& company) const { return true; }
    virtual void choose(const Json& company) = 0;
    // Where the table lies in the screen's view.
    virtual ui::Rect tableFrame() const;
};
