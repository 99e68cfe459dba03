#pragma once
// "我参与的": the peer posts the agent took part in, page by page, under the Mine tab's "我的交流"
// bar and strip. A row opens the post's detail. A refresh that brings nothing keeps the posts
// shown.
#include "consult/ConsultScreenParts.h"

class QHMyJoinPeeViewController : public PagedListScreen {
public:
    const char* className() const override { return "QHMyJoinPeeViewController"; }
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;
};
