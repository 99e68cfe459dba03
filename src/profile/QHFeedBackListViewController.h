#pragma once
// "反馈记录": the agent's earlier feedback with the answers, page by page.
#include "foundation/PagedListScreen.h"

class QHFeedBackListViewController : public PagedListScreen {
public:
    const char* className() const override { return "QHFeedBackListViewController"; }

    // The request parameters: the user's parameters taken when the view loads.
    Json dictionary = Json::object();

    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
};
