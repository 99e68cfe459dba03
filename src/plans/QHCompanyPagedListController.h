#pragma once
// What the plan books and the product library share: a list of the chosen company's records,
// page by page, with the company button in the page bar that opens the company grid, and the
// chosen-company record followed for the screen's life (a choice anywhere, a login).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/PagedListScreen.h"
#include "platform/net/RequestHandle.h"
#include "shell/ChosenCompany.h"
#include "shell/QHCompanyBoxViewControllerDelegate.h"

namespace ui {
class Button;
}

class QHCompanyPagedListController : public PagedListScreen, public QHCompanyBoxViewControllerDelegate {
public:
    // The company whose records are listed ("c_id" of the chosen-company record).
    int64_t selectId = 0;
    std::shared_ptr<ui::Button> companyBtn;
    // The user's parameter set, copied once when the view loads; each request adds its keys.
    Json dictionary = Json::object();

    // Takes the company from the chosen-company record and loads its first page.
    void updateCompanyInfo();
    void companyBtnClick();

    // QHCompanyBoxViewControllerDelegate
    void didSelectedCompanyMessage(const Json& company) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    // The screen's title and how far its table stays above the bottom of the screen.
    virtual std::string pageTitle() const = 0;
    virtual double bottomSpace() const { return 0; }
    // Sends the request for one page of `parameters` (the copied set with the company and page),
    // answered through pageArrivedBlock() and pageFailedBlock().
    virtual net::RequestHandle sendPage(const Json& parameters) = 0;
    // The parameter name of the company id.
    virtual const char* companyKey() const = 0;

    // PagedListScreen
    void requestPage(int64_t page) override;

private:
    std::unique_ptr<chosen_company::Host> host_;
};
