/*
 * Collects a region, a name, an ID number and a company, sends them for checking and asks again
 * until the answer is final. Picks made on other pages land in dictionary, by notification for the
 * region and by delegate call for the company, and startCertification reads them together with the
 * text fields. A tap runs through actionBtnClick, the delayed sendAction and startCertification;
 * answered then either schedules another startCertification or ends in goActivate, while failed
 * ends the round with a text. checking_ spans that whole round, resends included, and bars a
 * second one.
 */
#include "rewards/QHCertificationViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/SilentLogin.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "foundation/QHProvinceListViewController.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonText.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

// Height left free at the top: the scroll view starts below it and is shorter by the same amount.
constexpr double kBarHeight = 64;
// The region pick arrives under exactly this name, so the spelling has to stay the same as the
// sender's.
constexpr const char* kRegionNotice = "NSNotification_AddRessList_GetCity";
// Shared by refusal code 4 and by a check that has used up its resends.
constexpr const char* kTimedOutText = "查询数据出错,请重试";


// The empty 8-point left view keeps the text off the border, and the Always mode keeps that gap
// whether or not the field is being edited.
std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, const std::string& placeholder) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setBackgroundColor(ui::Color::white());
    field->setBorderWidth(1);
    field->setBorderColor(UIColor::colorWithRedi(107, 174, 220));
    field->setFont(UIFont::regular(14));
    field->returnKeyType = ui::ReturnKeyType::Done;
    auto pad = std::make_shared<ui::View>(ui::Rect{0, 0, 8, frame.height});
    field->setLeftView(pad);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    return field;
}

std::shared_ptr<ui::Label> rowTitle(const ui::Rect& frame, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(UIFont::regular(13));
    label->setTextColor(UIColor::colorWithRGB(0x353535));
    label->setText(text);
    return label;
}

}  // namespace

QHCertificationViewController::~QHCertificationViewController() = default;

// Codes 2 and 3 have no entry; answered reads those two numbers, from the message text, as a check
// still in progress. For a code without an entry the caller has to find its own wording.
std::optional<std::string> QHCertificationViewController::failureText(int64_t code) {
    switch (code) {
    case 1: return "身份证不正确";
    case 4: return kTimedOutText;
    case 5: return "真实姓名与身份证不符";
    case 6: return "资格证号与身份证不符";
    case 7: return "保险公司不存在";
    case 8: return "身份证已注册";
    case 9: return "未找到相关信息";
    default: return std::nullopt;
    }
}

// Lays the rows out from top to bottom with y as the running offset: 10 for the region, 60 and 110
// for the fields, 160 for the company, 215 for the button and 270 for the notice. A new row has to
// move y on for the ones below it.
void QHCertificationViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("实名认证");
    view()->setBackgroundColor(UIColor::grayf6());
    auto user = currentUser();
    // Preset from the user, so a form sent without picking a region still carries a city code,
    // matching the region the label shows at first.
    dictionary["cityID"] = user->ue_citycode;

    const auto screen = ui::Screen::size();
    const double w = screen.width;
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, kBarHeight, w, screen.height - kBarHeight});
    scrollView->setBackgroundColor(ui::Color::clear());
    view()->addSubview(scrollView);
    // The button handlers hold the form weakly because the form owns the buttons; a strong pointer
    // would close a cycle and keep the form alive.
    std::weak_ptr<QHCertificationViewController> weak =
        std::static_pointer_cast<QHCertificationViewController>(shared_from_this());

    double y = 10;
    scrollView->addSubview(rowTitle({10, y, 70, 40}, "所属地区"));
    areaLabel = std::make_shared<ui::Label>(ui::Rect{80, y, w - 120, 40});
    areaLabel->setFont(UIFont::regular(14));
    areaLabel->setTextColor(ui::Color::black());
    areaLabel->setTextAlignment(ui::TextAlignment::Center);
    areaLabel->setText(user->province + " " + user->city);
    scrollView->addSubview(areaLabel);
    auto arrow = std::make_shared<ui::ImageView>(render::Image::named("common_arrow_83"));
    arrow->setFrame({w - 28, y + 13, 8, 14});
    scrollView->addSubview(arrow);
    // Added after the label and the arrow, so this button without a title lies over both and takes
    // the taps for the whole right part of the row.
    areaBtn = std::make_shared<ui::Button>(ui::Rect{80, y, w - 90, 40});
    areaBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->areaBtnClick();
    }, ui::TouchUpInside);
    scrollView->addSubview(areaBtn);

    y += 50;
    nameTF = makeField({10, y, w - 20, 40}, "您的真实姓名");
    nameTF->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    scrollView->addSubview(nameTF);
    y += 50;
    codeTF = makeField({10, y, w - 20, 40}, "您的身份证号");
    codeTF->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    scrollView->addSubview(codeTF);

    y += 50;
    scrollView->addSubview(rowTitle({10, y, 70, 40}, "所属公司"));
    companyBtn = std::make_shared<ui::Button>(ui::Rect{80, y, w - 110, 40});
    companyBtn->setTitle("请选择所在保险公司", ui::ControlStateNormal);
    companyBtn->setTitleColor(UIColor::brandBlue(), ui::ControlStateNormal);
    companyBtn->titleLabel()->setFont(UIFont::regular(14));
    companyBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->companyBtnClick();
    }, ui::TouchUpInside);
    scrollView->addSubview(companyBtn);
    auto arrow2 = std::make_shared<ui::ImageView>(render::Image::named("common_arrow_83"));
    arrow2->setFrame({w - 28, y + 13, 8, 14});
    scrollView->addSubview(arrow2);

    y += 55;
    actionBtn = std::make_shared<ui::Button>(ui::Rect{10, y, w - 20, 40});
    actionBtn->setBackgroundColor(UIColor::brandBlue());
    actionBtn->setTitle("认证", ui::ControlStateNormal);
    actionBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    actionBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->actionBtnClick();
    }, ui::TouchUpInside);
    scrollView->addSubview(actionBtn);

    y += 55;
    auto notice = std::make_shared<ui::Label>(ui::Rect{10, y, w - 20, 40});
    notice->setFont(UIFont::regular(13));
    notice->setTextColor(UIColor::colorWithRGB(0x353535));
    notice->setNumberOfLines(0);
    notice->setText("温馨提示:为了保障投保人用户的权益，如保险代理人通过本软件给投保人发送信息时必须实名认证！");
    // The notice wraps over as many lines as it needs, so its height is known only after this
    // call; the content size below depends on it.
    notice->sizeToFit();
    scrollView->addSubview(notice);
    scrollView->setContentSize({w, y + notice->frame().height + 20});

    // Kept in a member so that the observation belongs to the form. The handler locks a weak
    // pointer, so a notice that comes after the form is gone does nothing.
    regionObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kRegionNotice, [weak](const core::Notification& note) {
            if (auto self = weak.lock()) self->getCityMessage(note.object);
        });
}

void QHCertificationViewController::areaBtnClick() {
    currentUser()->addRessLevel = 1;
    auto provinces = std::make_shared<QHProvinceListViewController>();
    provinces->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) {
        // Set only when there is a stack to push onto; otherwise no list opens, and the form would
        // wait for a pick it never asked for.
        pickingRegion_ = true;
        navigation->pushViewController(provinces, true);
    }
}

void QHCertificationViewController::getCityMessage(const Json& region) {
    // Other screens pick regions too: only the pick this form asked for fills it.
    if (!pickingRegion_ || !region.is_object()) return;
    // One request takes one pick: a later notice is ignored until areaBtnClick sets the flag
    // again.
    pickingRegion_ = false;
    dictionary["city"] = strValue(region, "city", "");
    dictionary["cityID"] = strValue(region, "cityID", "");
    areaLabel->setText(strValue(region, "province", "") + " " + strValue(region, "city", ""));
}

// The chooser is made by its registered name, and nothing happens if that yields no screen or the
// form is on no navigation stack. The delegate is set before the push, so it is in place when the
// list appears.
void QHCertificationViewController::companyBtnClick() {
    auto navigation = navigationController();
    auto chooser = ui::ScreenRegistry::shared().make("QHCompanyListViewController");
    if (!chooser || !navigation) return;
    if (auto taker = std::dynamic_pointer_cast<QHCompanyListDelegateTaker>(chooser))
        taker->setCompanyListDelegate(std::dynamic_pointer_cast<QHCompanyListViewControllerDelegate>(shared_from_this()));
    chooser->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(chooser, true);
}

// The two values serve different steps: sendAction tests companyname to see whether a company was
// chosen, while the request carries companyid.
void QHCertificationViewController::getTheSelectedCompantMessage(const Json& company) {
    dictionary["companyname"] = strValue(company, "companyname", "");
    dictionary["companyid"] = strValue(company, "companyid", "");
    companyBtn->setTitle(strValue(company, "companyname", ""), ui::ControlStateNormal);
}

// Serves both text fields. Return only gives up the focus; it does not send the form.
bool QHCertificationViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void QHCertificationViewController::actionBtnClick() {
    // One check at a time: taps while the server is checking change nothing.
    if (checking_) return;
    std::weak_ptr<QHCertificationViewController> weak =
        std::static_pointer_cast<QHCertificationViewController>(shared_from_this());
    // Each tap puts a new timer in place of the one still waiting, so taps at 0, 0.4 and 0.8
    // seconds lead to one send at 1.8.
    sendTimer_ = dispatch::after(1.0, [weak] {
        if (auto self = weak.lock()) self->sendAction();
    });
}

void QHCertificationViewController::sendAction() {
    // Tested again because a second has passed since the tap and sendAction can also be called
    // directly.
    if (checking_) return;
    auto box = HdMsgBox::sharedInstance();
    // The loading box goes up before the fields are tested, so every early return below has to
    // take it down first.
    box->showHUDLoadingWithText(std::string("正在认证中"), view());
    if (!notEmpty(nameTF->text())) {
        box->hideAllHUDsInView(view());
        box->showAlertTitle(std::string("提示"), std::string("请输入您的真实姓名"), std::weak_ptr<ui::AlertViewDelegate>(),
                            std::string("确定"), std::nullopt);
        return;
    }
    if (!notEmpty(codeTF->text())) {
        box->hideAllHUDsInView(view());
        box->showAlertTitle(std::string("提示"), std::string("请输入您的身份证号"), std::weak_ptr<ui::AlertViewDelegate>(),
                            std::string("确定"), std::nullopt);
        return;
    }
    if (!notEmpty(strValue(dictionary, "companyname", ""))) {
        box->hideAllHUDsInView(view());
        box->showHUDTextOnly(std::string("请选择所属公司"), 1.5, view());
        return;
    }
    checking_ = true;
    // Reset here and not in startCertification, which also runs for each resend and would
    // otherwise never let the count reach its limit.
    resends_ = 0;
    startCertification();
}

// Sends one request, for the first ask and for every resend alike. The fields and dictionary are
// read anew each time, so a change made between two asks goes out with the next one.
void QHCertificationViewController::startCertification() {
    Json parameters = currentUser()->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    parameters["username"] = nameTF->text();
    parameters["personid"] = codeTF->text();
    // Testing contains first avoids inserting a null entry, which operator[] would do for an
    // absent key. A code that is not a string is sent as its JSON text, so the number 1101 becomes
    // "1101".
    const Json& city = dictionary.contains("cityID") ? dictionary["cityID"] : Json("");
    parameters["city"] = city.is_string() ? city.get<std::string>() : core::dumpJson(city);
    parameters["companyid"] = strValue(dictionary, "companyid", "");
    parameters["isopenname"] = currentUser()->isopenname ? 1 : 0;
    std::weak_ptr<QHCertificationViewController> weak =
        std::static_pointer_cast<QHCertificationViewController>(shared_from_this());
    (void)HTTPManager::certification(
        parameters,
        [weak](bool, int64_t code, const api::Message& message, const Json& data) {
            if (auto self = weak.lock()) self->answered(code, message, data);
        },
        [weak](bool, int64_t code, const api::Message& message) {
            if (auto self = weak.lock()) self->failed(code, message);
        });
}

// Ends the round for success, refusal and timeout alike. Dropping the timer matters as much as the
// flag: a resend still waiting would start another request. resends_ keeps its value until the
// next sendAction.
void QHCertificationViewController::stopChecking() {
    checking_ = false;
    resendTimer_.invalidate();
}

// Takes answers that are not refusals. Code 0 is success; any other code counts as not finished
// and leads to a resend, whatever the message says, which only picks the waiting text.
void QHCertificationViewController::answered(int64_t code, const std::optional<std::string>& message, const Json& data) {
    auto box = HdMsgBox::sharedInstance();
    box->hideAllHUDsInView(view());
    if (code != 0) {
        // Still checking: ask again a little later, for a while.
        const int64_t status = message ? std::atoll(message->c_str()) : 0;
        if (status == 2) box->showHUDLoadingWithText(std::string("正在认证,请稍后"), view());
        else if (status == 3) box->showHUDLoadingWithText(std::string("认证进行中,请稍后"), view());
        // With kMaxResends at 30, the first request and 30 resends make 31 requests at most, with
        // 60 seconds of waiting between them besides the time the answers take.
        if (resends_ >= kMaxResends) {
            stopChecking();
            box->hideAllHUDsInView(view());
            box->showHUDTextOnly(std::string(kTimedOutText), 2, view());
            return;
        }
        ++resends_;
        std::weak_ptr<QHCertificationViewController> weak =
            std::static_pointer_cast<QHCertificationViewController>(shared_from_this());
        resendTimer_ = dispatch::after(kResendDelay, [weak] {
            auto self = weak.lock();
            if (!self) return;
            // A form that left the stack asks no more.
            auto navigation = self->navigationController();
            // Being on the stack is enough, not being on top: a form covered by another page goes
            // on asking. Without a navigation controller the list is empty and the round ends.
            const auto stack = navigation ? navigation->viewControllers() : std::vector<ui::ViewControllerPtr>();
            if (std::find(stack.begin(), stack.end(), self) == stack.end()) {
                self->stopChecking();
                return;
            }
            self->startCertification();
        });
        return;
    }
    stopChecking();
    box->showHUDTextOnly(std::string("认证成功"), 1, view());
    // The server's user goes in first and the values from the form are written after it, then the
    // notice is posted, so its observers run when these values are already set.
    installLoggedInUser(data);
    GlobalModel::setValue(nameTF->text(), "realname");
    GlobalModel::setValue(codeTF->text(), "personid");
    GlobalModel::setValue(strValue(dictionary, "city", ""), "city");
    GlobalModel::setValue(strValue(dictionary, "companyname", ""), "company");
    GlobalModel::setValue("1", "userlevel");
    core::NotificationCenter::defaultCenter().post("NSNotification_Mine_Certification");
    goActivate();
}

void QHCertificationViewController::failed(int64_t code, const std::optional<std::string>& message) {
    stopChecking();
    auto box = HdMsgBox::sharedInstance();
    box->hideAllHUDsInView(view());
    // The table's text comes first, then the server's own. A message that is just a number is not
    // shown: "12" converts to 12 and back to the same text, while "12a" gives "12", differs and is
    // shown.
    if (auto text = failureText(code)) {
        box->showHUDTextOnly(*text, 2, view());
    } else if (message && notEmpty(*message) && std::to_string(std::atoll(message->c_str())) != *message) {
        // A refusal the table does not know still says what the server said, when it said words.
        box->showHUDTextOnly(*message, 2, view());
    }
}

// The values are stored before the push, so the page that opens can already read them. companyid
// is written only here, not in answered.
void QHCertificationViewController::goActivate() {
    GlobalModel::setValue("1", "type");
    GlobalModel::setValue("1", "userlevel");
    GlobalModel::setValue(strValue(dictionary, "companyname", ""), "company");
    GlobalModel::setValue(strValue(dictionary, "companyid", ""), "companyid");
    QHHelper::pushTallyoActivateVCWithNavigation(navigationController());
}
