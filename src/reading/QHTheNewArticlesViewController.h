#pragma once
// The newest-article lists of the older branch ("getNewMicroReading"): the newest articles, the
// first as a large picture with its title (type 0), and the articles of type 1 or 2, all as
// compact rows. A row opens the micro-reading page. Each page sends its own copy of the user's
// parameters with its own "type": the shared set is left as it is.
#include <cstdint>
#include <memory>

#include "foundation/PagedListScreen.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"

// What both lists share: the table under the 30-point strip, paging with the footer below
// every page, whatever it brought, and the taps.
class NewestArticlesPage : public PagedListScreen, public QHScreenValues {
public:
    // The article type the page asks for; the newest list always asks for 0.
    int32_t type = 0;

    // The "type" the page sends, none for a type it does not know.
    virtual std::optional<int32_t> requestType() const = 0;

    // QHScreenValues: "type".
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::TableViewDataSource / ui::TableViewDelegate: the picture row where a page has one.
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::ViewController
    void viewDidLoad() override;

protected:
    // Whether row `row` is the large picture row.
    virtual bool isPictureRow(int64_t row) const { return false; }
    ui::TableViewCellPtr pictureRow(ui::TableView& tableView);

    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;
};

class QHTheNewArticlesViewController : public NewestArticlesPage {
public:
    const char* className() const override { return "QHTheNewArticlesViewController"; }
    std::optional<int32_t> requestType() const override { return 0; }

protected:
    bool isPictureRow(int64_t row) const override { return row == 0; }
};

class QHReadCommonViewController : public NewestArticlesPage {
public:
    const char* className() const override { return "QHReadCommonViewController"; }
    std::optional<int32_t> requestType() const override {
        return type == 1 || type == 2 ? std::optional<int32_t>(type) : std::nullopt;
    }
};
