#pragma once
// The product library ("保险产品"): the chosen company's products, page by page, as product rows;
// a row opens the product's page.
#include "plans/QHCompanyPagedListController.h"

class QHProductLibraryViewController : public QHCompanyPagedListController {
public:
    const char* className() const override { return "QHProductLibraryViewController"; }

protected:
    std::string pageTitle() const override { return "保险产品"; }
    net::RequestHandle sendPage(const Json& parameters) override;
    const char* companyKey() const override { return "companyId"; }
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override;
    void didSelectRecord(const Json& record) override;
};
