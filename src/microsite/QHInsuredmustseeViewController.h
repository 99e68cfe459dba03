#pragma once
// The must-read notices "投保须知": the articles the agent's site shows people about to buy
// insurance, page by page (the load-more footer always stays); a row opens the article reader,
// a swipe removes the notice (it comes back when the server refuses).
#include <memory>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHInsuredmustseeViewController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHInsuredmustseeViewController"; }

    // The reader's address for a notice: the main base, "weiyuedu_info/<a_id>/<user id>", the
    // id escaped so it stays one piece of the path.
    static std::string readerAddress(const Json& record, const std::string& userid);

    Json insuredArray = Json::array();
    PagedList list{PagedList::Options{10, false, false}};
    Json dic;
    std::shared_ptr<ui::TableView> tableView;

    void loadNewTableData();
    void loadMoreTableData();

    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void loadReadList(int64_t page);
};
