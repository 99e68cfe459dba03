#pragma once
// The newest-article lists of the older branch ("getNewMicroReading"): the newest articles, the
// first as a large picture with its title (type 0), and the articles of type 1 or 2, all as
// compact rows. A row opens the micro-reading page. Each page sends its own copy of the user's
// parameters with its own "type": the shared set is left as it is.
#include <cstdint>
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"

// What both lists share: the table under the 30-point strip, paging with the footer always
// there, and the taps.
class NewestArticlesPage : public QHBaseViewController,
                           public QHScreenValues,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
public:
    // The article type the page asks for; the newest list always asks for 0.
    int32_t type = 0;

    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    // The "type" the page sends, none for a type it does not know.
    virtual std::optional<int32_t> requestType() const = 0;

    void loadNewTableData();
    void loadMoreTableData();

    // QHScreenValues: "type".
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::ViewController
    void viewDidLoad() override;

protected:
    // Whether row `row` is the large picture row.
    virtual bool isPictureRow(int64_t row) const { return false; }
    ui::TableViewCellPtr pictureRow(ui::TableView& tableView);
    ui::TableViewCellPtr articleRow(ui::TableView& tableView, int64_t row);

private:
    void loadReadList(int64_t page);

    PagedList list_{PagedList::Options{.pageSize = 10, .hidesFooterWhenShort = false}};
    std::shared_ptr<ui::TableView> table_;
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
