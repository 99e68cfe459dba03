#pragma once
// What the article lists of the older branch share: the list screen over the older rows (no
// empty row; a row's look depends on the rows around it), a vote word taken in the reader shown
// in its article's row, and a row opening the reader at the article's address.
#include <cstdint>

#include "reading/QHReadWebViewController.h"
#include "reading/RecordListScreen.h"

class OlderArticleList : public RecordListScreen, public QHReadWebViewControllerDelegate {
public:
    // QHReadWebViewControllerDelegate: the first row of that article takes the vote word.
    void reloadTableDataWithID(int64_t articleId, int64_t comment) override;

    // ui::TableViewDataSource / ui::TableViewDelegate: rows made and measured with their
    // neighbours.
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // The row mode the rows are made and measured in.
    virtual int32_t rowMode() const { return 1; }
    // Opens the reader for a tapped row's record: at the article address, with the record.
    virtual void openArticle(const Json& record);
    // Asks for page `page` of the list: the articles matching `dictionary_`.
    void requestPage(int64_t page) override;

    // Builds the table at `frame` (rows measured as they come on screen).
    void buildOlderTable(const ui::Rect& frame);

    // A record on its own, as the first row.
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override { openArticle(record); }

    Json dictionary_;
};
