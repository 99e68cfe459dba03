/*
 * Leads a user through certification: a pager with two tabs, a privileges page whose wording and
 * button follow the user's state, and a form for name and ID number. The pager makes its pages by
 * name through the screen registry and hands them to SwipePager with the tab buttons and the
 * moving mark. The privileges page works out its state once as it loads, and that state later
 * decides whether its button opens the form or the activation flow. The form checks both entries
 * and passes them to the next page as "receiveDict".
 */
#include "rewards/QHAuthenUpgrateViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "rewards/PrivilegeText.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kTitleHeight = 40;
constexpr const char* kPrivileges =
    "1、所有普通用户特权;\n2、客户咨询专区发言操作，客户咨询专区可能获得意向客户;\n"
    "3、个人微站个性化设置，所有皮肤免费使用，微站更引人注意;\n4、获得“认证用户”专属身份标识。";

ui::Color gold() { return UIColor::colorWithHexString("f6bb42"); }

// The filled, rounded button shared by the privileges page and the form. The caller still has to
// add the tap handler and put it in a view.
std::shared_ptr<ui::Button> wideButton(const ui::Rect& frame, const std::string& title, const ui::Color& colour) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(colour);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(UIFont::regular(20));
    button->setCornerRadius(5);
    button->setClipsToBounds(true);
    return button;
}

}  // namespace

// ---- The pager

void QHAuthenUpgrateViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("认证升级");
    view()->setBackgroundColor(ui::Color::white());
    const auto screen = ui::Screen::size();
    const double w = screen.width;
    auto bar = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, w, kTitleHeight});
    bar->setBackgroundColor(ui::Color::white());
    const char* titles[] = {"付费认证", "钻石介绍"};
    for (int i = 0; i < 2; ++i) {
        // Each tab takes half the width: at 375 points they start at 0 and 187.5.
        auto button = std::make_shared<ui::Button>(ui::Rect{w / 2 * i, 0, w / 2, kTitleHeight});
        button->setTitle(std::string(titles[i]), ui::ControlStateNormal);
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setTitleColor(UIColor::black95(), ui::ControlStateNormal);
        button->setTitleColor(UIColor::brandBlue(), ui::ControlStateSelected);
        bar->addSubview(button);
        titleBtns.push_back(button);
    }
    auto line = std::make_shared<ui::View>(ui::Rect{0, kTitleHeight - 1, w, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    bar->addSubview(line);
    auto separator = std::make_shared<ui::View>(ui::Rect{(w - 1) / 2, 4, 1, kTitleHeight - 8});
    separator->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    bar->addSubview(separator);
    // Starts centred under the first tab, on the same one-point row as the grey line. It is added
    // after that line so that it draws on top of it.
    colorView = std::make_shared<ui::View>(ui::Rect{(w / 2 - kMarkWidth) / 2, kTitleHeight - 1, kMarkWidth, 1});
    colorView->setBackgroundColor(UIColor::brandBlue());
    bar->addSubview(colorView);
    view()->addSubview(bar);

    std::vector<ui::ViewControllerPtr> pages;
    for (const char* name : {"QHNormalUserViewController", "QHOtherServiceViewController"}) {
        auto page = ui::ScreenRegistry::shared().make(name);
        // A name the registry cannot make becomes a blank page, so that pages and tabs keep
        // matching by index.
        pages.push_back(page ? page : std::make_shared<ui::ViewController>());
    }
    SwipePager::Options options;
    options.duration = 0.3;
    options.tagBase = 999;
    // Only x depends on the tab: at 375 points the mark of page 1 lies 187.5 to the right of that
    // of page 0. The width is captured by value because the pager may call this after the method
    // has returned.
    options.markFrameFor = [w](int64_t index, const ui::Rect& frame) {
        return ui::Rect{(w / 2 - kMarkWidth) / 2 + double(index) * w / 2, frame.y, frame.width, frame.height};
    };
    // The bar and the tabs end at 64 + 40 = 104, so a 667-point screen leaves the pages 563 points
    // of height.
    const double top = kBarHeight + kTitleHeight;
    pager = SwipePager::make(*this, {0, top, w, screen.height - top}, titleBtns, colorView, pages, options);
}

// ---- The privileges page

int64_t QHNormalUserViewController::authTypeFor(int64_t isWillOver, int64_t userlevel) {
    // The result steers the whole page: 0 offers certification, 1 shows the expiry date without a
    // button, 2 adds the renewal button, and 3 says that the privileges have run out. The level
    // counts only when isWillOver is exactly 1: (1, 2) gives 2 and (1, 0) gives 3, while (0, 5)
    // gives 0 and (2, 0) gives 1.
    if (isWillOver == 0) return 0;
    if (isWillOver != 1) return 1;
    return userlevel != 0 ? 2 : 3;
}

void QHNormalUserViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The pager already shows a title, so this page hides its own bar and lays its content out
    // from the top.
    navView->setHidden(true);
    view()->setBackgroundColor(ui::Color::white());
    auto user = currentUser();
    authType = authTypeFor(user->is_will_over, user->userlevel);
    const auto screen = ui::Screen::size();
    const double w = screen.width;
    // The page's own height: the screen under the pager's bar and titles.
    const double height = screen.height - kBarHeight - kTitleHeight;

    if (authType != 0) {
        auto tick = std::make_shared<ui::ImageView>(render::Image::named("mine_auth_completed"));
        tick->setFrame({15, 15, 20, 20});
        view()->addSubview(tick);
        auto thanks = std::make_shared<ui::Label>(ui::Rect{43, 15, w - 58, 20});
        thanks->setFont(UIFont::regular(15));
        thanks->setTextColor(gold());
        thanks->setText("非常感谢，您已认证成功！");
        view()->addSubview(thanks);
    }
    // The tick and the thanks end at 35, so the heading moves from 15 down to 50 when they are
    // shown.
    const double headingY = authType != 0 ? 50 : 15;
    headingLabel = std::make_shared<ui::Label>(ui::Rect{15, headingY, 140, 20});
    headingLabel->setFont(UIFont::regular(15));
    headingLabel->setTextColor(gold());
    headingLabel->setText(authType != 0 ? "您可享受以下权限:" : "认证用户享有的特权:");
    view()->addSubview(headingLabel);
    view()->addSubview(privilegeTextView({0, headingY + 35, w, 240}, kPrivileges));

    // Counted up from the bottom of the page. On a 667-point screen the height is 563, which puts
    // the button at 384 and the expiry box at 334, below the privileges text that ends at 325 when
    // the thanks are shown.
    const double buttonTop = height - 179;
    authenBtn = wideButton({15, buttonTop, w - 30, 45}, authType == 0 ? "立即认证" : "续费", gold());
    // The button is made in state 1 too, only hidden, so the expiry box keeps its place above it.
    authenBtn->setHidden(authType == 1);
    std::weak_ptr<QHNormalUserViewController> weak =
        std::static_pointer_cast<QHNormalUserViewController>(shared_from_this());
    authenBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->authenBtnClick();
    }, ui::TouchUpInside);
    view()->addSubview(authenBtn);
    if (authType != 0) {
        expiryLabel = std::make_shared<ui::Label>(ui::Rect{15, buttonTop - 50, w - 30, 35});
        expiryLabel->setFont(UIFont::regular(12));
        expiryLabel->setTextAlignment(ui::TextAlignment::Center);
        expiryLabel->setTextColor(UIColor::black95());
        expiryLabel->setBorderWidth(1);
        expiryLabel->setBorderColor(UIColor::groupedBackground());
        expiryLabel->setCornerRadius(5);
        // States 1 and 2 name the end date; state 3 replaces it with the notice that the
        // privileges have expired.
        expiryLabel->setText(authType == 3 ? std::string("您的特权已到期，续费后将继续享有认证用户特权")
                                           : "您的特权将于 " + user->s_end_date + " 到期");
        view()->addSubview(expiryLabel);
    }
}

void QHNormalUserViewController::authenBtnClick() {
    // A child of the pager: the pager's stack is the one to push on.
    auto navigation = navigationController();
    // The parent is asked only when this page finds no stack of its own. With neither, the tap
    // does nothing.
    if (!navigation && parentViewController()) navigation = parentViewController()->navigationController();
    if (!navigation) return;
    // Uses the state worked out at load: a change to the user since then does not alter the route
    // until the page loads again.
    if (authType == 0) {
        auto fill = std::make_shared<QHFillInInfoViewController>();
        fill->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(fill, true);
    } else {
        QHHelper::pushTallyoActivateVCWithNavigation(navigation);
    }
}

// ---- The fill-in page

void QHFillInInfoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("认证升级");
    view()->setBackgroundColor(UIColor::groupedBackground());
    const double w = ui::Screen::size().width;
    // 101 points hold two 50-point fields and the one-point line between them, at 0, 50 and 51.
    auto box = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, w, 101});
    box->setBackgroundColor(ui::Color::white());
    // Adds the field to `box` as well as returning it, so `box` has to exist first. The captures
    // are by reference, so it must not be kept beyond this method.
    auto makeField = [&](double y, const std::string& label, const std::string& placeholder) {
        auto field = std::make_shared<ui::TextField>(ui::Rect{15, y, w - 30, 50});
        field->setFont(UIFont::regular(15));
        field->setPlaceholder(placeholder);
        auto left = std::make_shared<ui::Label>(ui::Rect{0, 0, 80, 20});
        left->setFont(UIFont::regular(15));
        left->setTextColor(UIColor::black05());
        left->setText(label);
        field->setLeftView(left);
        field->setLeftViewMode(ui::TextFieldViewMode::Always);
        box->addSubview(field);
        return field;
    };
    nameTF = makeField(0, "真实姓名", "请输入您的姓名");
    auto line = std::make_shared<ui::View>(ui::Rect{15, 50, w - 30, 1});
    line->setBackgroundColor(UIColor::groupedBackground());
    box->addSubview(line);
    IDCodeTF = makeField(51, "身份证号", "请输入您的身份证号");
    view()->addSubview(box);
    // 64 + 101 + 30 places the button at 195, 30 points under the box.
    nextBtn = wideButton({15, kBarHeight + 101 + 30, w - 30, 45}, "下一步", UIColor::colorWithHexString("37bc9b"));
    std::weak_ptr<QHFillInInfoViewController> weak =
        std::static_pointer_cast<QHFillInInfoViewController>(shared_from_this());
    nextBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->nextBtnClick();
    }, ui::TouchUpInside);
    view()->addSubview(nextBtn);
}

void QHFillInInfoViewController::nextBtnClick() {
    // Editing ends before the texts are read, and the keyboard is away before a message may
    // appear.
    view()->endEditing(true);
    const std::string name = nameTF->text();
    const std::string idcard = IDCodeTF->text();
    // Emptiness is tested before the format, so that a blank ID number gets the message about
    // missing content. A failed check returns with the page and its entries kept, ready to be
    // corrected.
    if (!notEmpty(name) || !notEmpty(idcard)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("内容不能为空"), 1, view());
        return;
    }
    if (!GlobalModel::checkIDCard(idcard)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("身份证格式不正确"), 1, view());
        return;
    }
    auto navigation = navigationController();
    auto page = ui::ScreenRegistry::shared().make("QHTallyoActivateViewController");
    // Without the page or a stack nothing is pushed. The entries are handed over before the push,
    // so that the next page already has them when it is shown.
    if (!page || !navigation) return;
    ::setScreenValue(page, "receiveDict", Json{{"name", name}, {"idcard", idcard}});
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}
