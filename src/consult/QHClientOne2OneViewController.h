#pragma once
// The one-to-one client questions, page by page in the server's order; the middle page of the
// consultation tab, without a bar of its own. A row opens the client conversation of its
// question.
#include "consult/ConsultScreenParts.h"

class QHClientOne2OneViewController : public PagedListScreen {
public:
    const char* className() const override { return "QHClientOne2OneViewController"; }
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;
};
