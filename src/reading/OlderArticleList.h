#pragma once
// What the article lists of the older branch share: a plain table of the older rows filled page
// by page through a paged list, a vote word taken in the reader shown in its article's row, and
// a row opening the reader at the article's address.
#include <cstdint>
#include <functional>
#include <memory>

#include "api/HTTPManager.h"
#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"
#include "reading/QHReadWebViewController.h"

class OlderArticleList : public QHBaseViewController,
                         public QHReadWebViewControllerDelegate,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate {
public:
    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }

    // QHReadWebViewControllerDelegate: the first row of that article takes the vote word.
    void reloadTableDataWithID(int64_t articleId, int64_t comment) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // The row mode the rows are made and measured in.
    virtual int32_t rowMode() const { return 1; }
    // Opens the reader for a tapped row's record: at the article address, with the record.
    virtual void openArticle(const Json& record);
    // Asks for page `page` of the list: the articles matching `dictionary_`.
    virtual void loadReadList(int64_t page);

    // Makes the table at `frame` with this screen as its data source and delegate; the caller
    // places it and then calls attachList().
    void makeTable(const ui::Rect& frame);
    // Gives the table its pull-down header and load-more footer and ties the list to them.
    void attachList();
    // The blocks of the page request being sent: an answer shows the page and then runs `after`
    // on the screen; a failure gives the page back and shows the message (a refusal the server
    // keeps quiet only ends the spinner). Both do nothing once a refresh superseded the load.
    api::CompletionBlock pageAnswered(std::function<void(OlderArticleList&)> after = nullptr);
    api::FailBlock pageFailed();

    Json dictionary_;
    PagedList list_;
    std::shared_ptr<ui::TableView> table_;

private:
    std::weak_ptr<OlderArticleList> weakList();
};
