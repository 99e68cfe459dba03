/*
 * Lays out a fixed page, two lists of privileges and a telephone line in a scroll view with a
 * button below it, and lets the user apply. The button only opens a confirming alert; the
 * application is sent from the alert's callback, unless the user cancels, and the result is
 * reported over the page. The layout runs on one y value that each block moves on, so the order of
 * the statements is the order on screen.
 */
#include "rewards/QHOtherServiceViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "rewards/PrivilegeText.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

// The numbers are part of the text, so adding or removing a line means renumbering the rest by
// hand.
constexpr const char* kDiamond = "1、获得精准客户;\n2、专属增员系统;\n3、专职客服全程协助签单;\n4、Tallyo付费认证用户所有特权;\n5、获得“钻石顾问”专属身份标识。";
constexpr const char* kSeniorDiamond = "1、更多精准客户;\n2、平台重点推荐位资源;\n3、地区“保险代理人”;\n4、Morvane钻石顾问所有特权;\n5、获得“高级钻石顾问”专属身份标识。";

std::shared_ptr<ui::Label> goldLabel(const ui::Rect& frame, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    label->setTextColor(UIColor::colorWithHexString("f6bb42"));
    label->setText(text);
    return label;
}

}  // namespace

void QHOtherServiceViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    view()->setBackgroundColor(ui::Color::white());
    const auto screen = ui::Screen::size();
    const double w = screen.width;
    // The page sits under the pager's 64-point bar and 40-point titles.
    const double scrollHeight = screen.height - 64 - 127;
    // The 127 kept free below holds the 40-point titles, then a gap of 12, the 45-point button and
    // 30 under it.
    auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, w, scrollHeight});
    double y = 15;
    scroll->addSubview(goldLabel({15, y, w - 30, 20}, "Morvane钻石顾问"));
    y += 35;
    auto first = privilegeTextView({0, y, w, 160}, kDiamond);
    scroll->addSubview(first);
    // Moves on by the height the view came back with, not by the 160 passed in, so the blocks
    // below stay clear of it whatever that height is. If it is 160, the rule lands at 225 and the
    // second heading at 241.
    y += first->frame().height + 15;
    auto rule = std::make_shared<ui::View>(ui::Rect{0, y, w, 1});
    rule->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    scroll->addSubview(rule);
    y += 16;
    scroll->addSubview(goldLabel({15, y, w - 30, 20}, "Morvane高级钻石顾问"));
    y += 35;
    auto second = privilegeTextView({0, y, w, 160}, kSeniorDiamond);
    scroll->addSubview(second);
    y += second->frame().height + 15;
    auto phone = std::make_shared<ui::ImageView>(render::Image::named("mine_auth_phone"));
    phone->setFrame({15, y, 20, 20});
    scroll->addSubview(phone);
    // Starts 8 points right of the icon, which ends at 35; the width of w - 58 leaves a right
    // margin of 15.
    scroll->addSubview(goldLabel({43, y, w - 58, 20},
                                 "免费咨询电话: " + core::Settings::shared().string("rewards.diamondTelephone")));
    // The 35 covers the 20-point telephone line and 15 below it. If both lists are 160 high, y is
    // 451 here and the content 486; shorter lists still get at least 425.
    scroll->setContentSize({w, std::max(425.0, y + 35)});
    view()->addSubview(scroll);

    // Added to the page and not to the scroll view, so it stays put while the lists move.
    moreInfoBtn = std::make_shared<ui::Button>(ui::Rect{15, scrollHeight + 12, w - 30, 45});
    moreInfoBtn->setBackgroundColor(UIColor::colorWithHexString("f6bb42"));
    moreInfoBtn->setTitle("了解更多", ui::ControlStateNormal);
    moreInfoBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    moreInfoBtn->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, 20));
    moreInfoBtn->setCornerRadius(5);
    std::weak_ptr<QHOtherServiceViewController> weak =
        std::static_pointer_cast<QHOtherServiceViewController>(shared_from_this());
    moreInfoBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->moreInfoBtnClick();
    }, ui::TouchUpInside);
    view()->addSubview(moreInfoBtn);
}

// Sends nothing itself. The page is passed as the alert's delegate, and the choice comes back in
// alertViewClickedButtonAtIndex.
void QHOtherServiceViewController::moreInfoBtnClick() {
    auto alert = std::make_shared<ui::AlertView>(
        "提交申请", "1-2个工作日内将有Morvane工作人员与您联系，请保持电话畅通感谢您的支持",
        std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()), "取消", std::vector<std::string>{"提交"});
    alert->show();
}

void QHOtherServiceViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    // The alert has one button besides cancel, so any other index means submit.
    if (index == alert.cancelButtonIndex()) return;
    auto user = currentUser() ? currentUser() : GlobalModel::sharedInstance();
    Json parameters = user->mustParameters();
    // Setting a key by name throws on a JSON value such as an array or a string, so anything but
    // an object is replaced by an empty one first.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["device_type"] = 2;
    // The answer can arrive after the page has closed; both callbacks then find no page and show
    // nothing.
    std::weak_ptr<QHOtherServiceViewController> weak =
        std::static_pointer_cast<QHOtherServiceViewController>(shared_from_this());
    (void)HTTPManager::v6_apply_diamond(
        parameters,
        [weak](bool, const api::Message&, const Json&) {
            if (auto self = weak.lock())
                HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("申请成功"), 2, self->view());
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        });
}
