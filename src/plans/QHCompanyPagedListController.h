#pragma once
// What the plan books and the product library share: a list of the chosen company's records,
// page by page, with the company button in the page bar that opens the company grid, and the
// chosen-company record followed for the screen's life (a choice anywhere, a login).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"
#include "shell/ChosenCompany.h"
#include "shell/QHCompanyBoxViewControllerDelegate.h"

namespace ui {
class Button;
}

class QHCompanyPagedListController : public QHBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QHCompanyBoxViewControllerDelegate {
public:
    // The company whose records are listed ("c_id" of the chosen-company record).
    int64_t selectId = 0;
    std::shared_ptr<ui::Button> companyBtn;
    // The user's parameter set, copied once when the view loads; each request adds its keys.
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    PagedList list;

    const Json& dataArray() const { return list.records(); }
    // Takes the company from the chosen-company record and loads its first page.
    void updateCompanyInfo();
    void companyBtnClick();
    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }

    // QHCompanyBoxViewControllerDelegate
    void didSelectedCompanyMessage(const Json& company) override;

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    using Done = std::function<void(const Json& records)>;
    using Fail = std::function<void(bool shown, const std::optional<std::string>& message)>;
    // The screen's title and how far its table stays above the bottom of the screen.
    virtual std::string pageTitle() const = 0;
    virtual double bottomSpace() const { return 0; }
    // Sends the request for one page of `parameters` (the copied set with the company and page).
    virtual void sendPage(const Json& parameters, Done done, Fail fail) = 0;
    // The parameter names of the company id and the page.
    virtual const char* companyKey() const = 0;
    virtual ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) = 0;
    virtual double recordHeight() const = 0;
    virtual void openRecord(const Json& record) = 0;

private:
    void loadPage(int64_t page);
    std::unique_ptr<chosen_company::Host> host_;
};
