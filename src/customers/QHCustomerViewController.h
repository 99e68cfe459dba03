#pragma once
// The customer tab: three pages (the customer list, the care list, the nearby customers) turned
// by the titles of its page bar or by swipes, and a "+" that drops down the action bar (add a
// customer by hand or from the phone's contacts, a talk record, a schedule, a greeting card).
// It imports the contacts the agent picks as new customers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "customers/QHActionView.h"
#include "customers/QHChooseCustomerViewController.h"
#include "customers/QHCustomersViewController.h"
#include "customers/QHPersonAddTypeViewController.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/SwipePager.h"
#include "platform/core/Json.h"
#include "shell/QHMyTeamAddressBookControllerDelegate.h"

namespace ui {
class Button;
}

class QHCustomerViewController : public QHBaseViewController,
                                 public QHActionViewDelegate,
                                 public QHPersonAddTypeViewControllerDelegate,
                                 public QHChooseCustomerViewControllerDelegate,
                                 public QHCustomersViewControllerDelegate,
                                 public QHMyTeamAddressBookControllerDelegate {
public:
    static constexpr int64_t kTitleTagBase = 1000;
    const char* className() const override { return "QHCustomerViewController"; }

    std::vector<std::string> titleArray;
    std::vector<std::shared_ptr<ui::Button>> buttonArray;
    ui::ViewPtr topView;
    std::vector<ui::ViewControllerPtr> pageContent;
    std::shared_ptr<QHCustomersViewController> customersPage;
    SwipePagerPtr pager;
    Json actionArray = Json::array();
    std::shared_ptr<QHActionView> actionView;
    std::shared_ptr<ui::Button> addButton;
    bool isOpenActionView = false;
    int64_t selectIndex = -1;
    // The loaded customers reduced for the contact picker; null until the list's first load.
    Json customerArray;

    int64_t currentPage() const { return pager ? pager->currentPage() : 0; }
    // Whether an import is under way (a second one is not sent meanwhile).
    bool isImporting() const { return importing_; }

    void addButtonClick();
    void buttonClick(int64_t tag);
    void handleSwipes(ui::SwipeDirection direction);
    void mynavigationBarLeftButtonPressed();
    // Closes the action bar when it is open.
    void closeActionView();

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    // The tab's view closes the open action bar on Escape that no view in it took.
    void loadView() override;

    // QHActionViewDelegate
    void didSelectActionAtIndex(int64_t index) override;
    // QHPersonAddTypeViewControllerDelegate
    void didSelectedPersonAddType(int64_t type) override;
    // QHChooseCustomerViewControllerDelegate
    void didSelectedCustomerWith(const Json& record) override;
    // QHCustomersViewControllerDelegate
    void didGetCustomersInfo(const Json& records) override;
    // QHMyTeamAddressBookControllerDelegate
    void myTeamAddressBookControllerrRefresh(const Json& contacts) override;

private:
    std::shared_ptr<QHCustomerViewController> self();
    void buildPageBar();
    void animateActionView(bool open);
    bool importing_ = false;
};
