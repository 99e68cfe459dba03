// What the home's touches do: the title-bar buttons, banner and ticker taps, the tool grid with
// the choice between the two plan-book flows, and hot-product rows. Every action pushes or
// presents another screen; only a company choice comes back, through the company broadcast.
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/ChosenCompany.h"
#include "shell/AppDelegate.h"
#include "shell/QHHomeViewController.h"

namespace {

// Prefers the model held by the app delegate and falls back to the shared instance when there is
// no delegate or it has no model yet.
bool isLoggedIn() {
    auto delegate = sharedAppDelegate();
    auto model = delegate && delegate->globalModel ? delegate->globalModel : GlobalModel::sharedInstance();
    return model->isLogin();
}

}  // namespace

void QHHomeViewController::logEvent(const std::string& name) {
    services::Analytics::shared().event(name, Json{{"view", className()}});
}

// Hands over the home's own navigation controller; the properties are passed by name, so the keys
// used below must match what the target screen reads.
ui::ViewControllerPtr QHHomeViewController::pushScreen(const std::string& screenName, const Json& properties) {
    return QHHelper::pushScreenNamed(screenName, navigationController(), properties);
}

void QHHomeViewController::companyBtnClick() {
    auto box = ui::ScreenRegistry::shared().make("QHCompanyBoxViewController");
    // Without a registered class there is nothing to present, and the tap has no effect.
    if (!box) return;
    auto self = std::static_pointer_cast<QHHomeViewController>(shared_from_this());
    // Hands over the current company's id before the box is presented. The delegate is set only if
    // the box implements the taker interface.
    setScreenValue(box, "defaultId", selectId);
    if (auto taker = std::dynamic_pointer_cast<QHCompanyBoxDelegateTaker>(box))
        taker->setCompanyBoxDelegate(std::static_pointer_cast<QHCompanyBoxViewControllerDelegate>(self));
    box->setHidesBottomBarWhenPushed(true);
    presentViewController(box, true, {});
}

// Changes neither selectId nor the button's title; both keep their old values until
// updateCompanyInfo reads the stored choice.
void QHHomeViewController::didSelectedCompanyMessage(const Json& company) { chosen_company::storeChoice(company); }

void QHHomeViewController::questionBtnClick() {
    // The login check comes before the event, so a tap that ends at the login screen is not logged
    // as a click.
    if (!isLoggedIn()) return goToLogin();
    logEvent("v6_sy_click_bzzx");
    pushScreen("QHTLHelpWebViewController");
}

void QHHomeViewController::messageBtnClick() {
    if (!isLoggedIn()) return goToLogin();
    logEvent("v6_sy_click_xx");
    pushScreen("QHMessageCategoryViewController");
}

void QHHomeViewController::didClickPage(AutoAdPageScrollView& banner, int64_t index) {
    if (banner.tag() == kBannerTag) {
        logEvent("v6_sy_click_lb_tp");
        if (adArray.empty()) return;
        // The sign is tested before the cast, because a negative index would turn into a huge
        // size_t. An index outside the list gives a null record, and the web screen opens with an
        // empty address.
        const Json record = index >= 0 && static_cast<size_t>(index) < adArray.size() ? adArray[index] : Json();
        pushScreen("QHHomeAdWebViewController", Json{{"url", strValue(record, "ad_link").value_or("")}});
    } else if (banner.tag() == kTickerTag) {
        logEvent("v6_sy_click_jccx");
        if (dataArray.empty()) return;
        const Json record = index >= 0 && static_cast<size_t>(index) < dataArray.size() ? dataArray[index] : Json();
        // Type 1 is what configHappened labels as shared. It opens as a web page without a login,
        // while any other type leads to a consultation that needs a user.
        if (intValue(record, "type") == 1) {
            pushScreen("QHReadWebViewController", Json{{"url", strValue(record, "url").value_or("")},
                                                       {"id_", longValue(record, "link_id")},
                                                       {"dict", record}});
        } else {
            if (!isLoggedIn()) return goToLogin();
            pushScreen("QHClientConsultDetailViewController", Json{{"qid", longValue(record, "link_id")}});
        }
    }
}

// Matches the titles set in favoriteArray; a title without a branch falls through and does
// nothing.
void QHHomeViewController::commonToolsButtonClick(const std::string& title) {
    auto nav = navigationController();
    if (title == "计划书") {
        logEvent("v6_sy_click_jhs");
        // Any value but 0 from loadIsCanOldPlan offers both flows in a sheet, and
        // actionSheetClickedButtonAtIndex carries on from there. With 0 the screen opens at once.
        if (isCanUseOldPlan != 0) {
            auto self = std::static_pointer_cast<QHHomeViewController>(shared_from_this());
            auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::static_pointer_cast<ui::ActionSheetDelegate>(self),
                                                           "取消", std::nullopt,
                                                           std::vector<std::string>{"新版计划书", "老板计划书"});
            sheet->showInView(view());
        } else {
            pushScreen("QHBusinessPlanViewController");
        }
    } else if (title == "保险产品") {
        // The home names its clicks itself: this one is "qhcp", whatever the tool's icon is named.
        logEvent("v6_sy_click_qhcp");
        // Skipped without a navigation controller, after the click has already been logged.
        if (nav) QHHelper::pushProductLibraryVCWithNavigation(nav);
    } else if (title == "同行交流") {
        if (!isLoggedIn()) return goToLogin();
        pushScreen("QHAgentoneViewController");
    } else if (title == "个人微站") {
        if (!isLoggedIn()) return goToLogin();
        logEvent("v6_sy_click_grwz");
        pushScreen("QHVemoManageViewController");
    } else if (title == "热门视频") {
        pushScreen("QHReadMoreInfoViewController", Json{{"titleStr", "热门视频"}, {"isImgType", false}});
    } else if (title == "精英训练营") {
        pushScreen("QHEliteViewController");
    } else if (title == "客户管理") {
        if (!isLoggedIn()) return goToLogin();
        pushScreen("QHCustomerViewController");
    } else if (title == "每日任务") {
        if (!isLoggedIn()) return goToLogin();
        logEvent("v6_sy_click_mrrw");
        pushScreen("QHTaskHallViewController");
    }
}

void QHHomeViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    // Cancel is sorted out first; after that 0 and 1 follow the order of the titles in
    // commonToolsButtonClick, so reordering them there would swap the two flows.
    if (index == sheet.cancelButtonIndex()) return;
    if (index == 0) {
        pushScreen("QHBusinessPlanViewController");
    } else if (index == 1) {
        if (auto nav = navigationController()) QHHelper::pushCreatePlanVCWithNavigation(nav);
    }
}

void QHHomeViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Runs for rows of all sections, so that none stays highlighted, before everything but a
    // product row is dismissed.
    tableView.deselectRow(indexPath, true);
    if (indexPath.section != kProductSection) return;
    logEvent("v6_sy_click_rmfx");
    const auto row = static_cast<size_t>(indexPath.row);
    // The list may have become shorter since the row was drawn, so a row past its end opens the
    // screen with a null record and an empty address.
    const Json record = row < hotProductArr.size() ? hotProductArr[row] : Json();
    pushScreen("QHGetProductInfoWebViewController",
               Json{{"dict", record}, {"url", strValue(record, "url").value_or("")}});
}

// Opens the address as given, with no login check and no click event.
void QHHomeViewController::didSelectTeXunByURL(const std::string& url) {
    pushScreen("QHEliteWebViewController", Json{{"url", url}});
}
