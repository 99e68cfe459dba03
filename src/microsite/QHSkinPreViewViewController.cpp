/*
 * Previews one skin and offers the single action its state allows. dict is what the opener passed
 * in; viewDidLoad copies it to dictionary, which then carries the state, so dict must be set
 * before the view loads. The price line and the button are both derived from dictionary, and a
 * change of state is written there first and drawn afterwards. Buying leads to the purchase screen
 * and returns through buySkinSuccess; using goes through applySkin, whose success opens the site
 * page and announces the changed skin.
 */
#include "microsite/QHSkinPreViewViewController.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/SkinApply.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kPictureWidth = 200;

// A missing price counts as 0, that is, free. The key is tested first because reading an absent
// key from a const nlohmann::json is undefined.
int64_t priceCents(const Json& record) {
    return record.is_object() && record.contains("price") ? centsOf(record["price"]) : 0;
}

}  // namespace

// Type 0 is decided by the price: 0 can be used at once, any other amount must be bought. Type 2
// is a skin already bought, where isdefault 1 means it is in use. Other types get no action.
QHSkinPreViewViewController::Action QHSkinPreViewViewController::actionFor(const Json& record) {
    switch (intValue(record, "themetype")) {
        case 0: return priceCents(record) != 0 ? Action::Buy : Action::Use;
        case 2: return intValue(record, "isdefault") == 1 ? Action::InUse : Action::Use;
        default: return Action::None;
    }
}

std::string QHSkinPreViewViewController::titleFor(Action action) {
    switch (action) {
        case Action::Buy: return "立即购买";
        case Action::Use: return "立即使用";
        case Action::InUse: return "正在使用";
        case Action::None: return "";
    }
    // The switch returns for every enumerator; this covers a value outside them, so the function
    // can't end without a result.
    return "";
}

void QHSkinPreViewViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "dict") dict = value;
}

void QHSkinPreViewViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("皮肤预览");
    // A working copy: state changes go here, while dict stays as it was given and is what buySkin
    // passes on.
    dictionary = dict.is_object() ? dict : Json::object();
    const auto screen = ui::Screen::size();

    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight});
    scrollView->setBackgroundColor(ui::Color::clear());
    view()->addSubview(scrollView);

    auto name = std::make_shared<ui::Label>(ui::Rect{20, 0, screen.width - 20, 40});
    name->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    name->setTextColor(ui::Color::black());
    name->setText(strValue(dictionary, "name", ""));
    scrollView->addSubview(name);

    messageLabel = std::make_shared<ui::Label>(ui::Rect{20, 40, screen.width - 20, 20});
    messageLabel->setFont(ui::Font::system(14));
    scrollView->addSubview(messageLabel);
    updateMessage();

    // Keeps the proportions 600 to 1070, so a width of 200 gives a height of about 356.7.
    const double pictureHeight = kPictureWidth * 1070 / 600;
    auto picture = std::make_shared<ui::ImageView>(
        ui::Rect{(screen.width - kPictureWidth) / 2, 60 + 15, kPictureWidth, pictureHeight});
    const std::string address = strValue(dictionary, "value", "");
    if (!address.empty()) picture->setImageWithURL(address);
    scrollView->addSubview(picture);

    const double textWidth = screen.width - 40;
    auto content = std::make_shared<ui::Label>(ui::Rect{20, 75 + pictureHeight + 15, textWidth, 0});
    content->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    content->setTextColor(ui::Color::black());
    content->setTextAlignment(ui::TextAlignment::Center);
    content->setNumberOfLines(0);
    content->setText(strValue(dictionary, "content", ""));
    // Measured without a height limit so that long texts scroll instead of being cut; the extra 30
    // is room around the text and keeps it off the button.
    const double textHeight = content->sizeThatFits({textWidth, std::numeric_limits<double>::max()}).height + 30;
    auto frame = content->frame();
    frame.height = textHeight;
    content->setFrame(frame);
    scrollView->addSubview(content);

    actionBtn = std::make_shared<ui::Button>(ui::Rect{10, frame.y + textHeight, screen.width - 20, 40});
    actionBtn->setBackgroundColor(UIColor::brandBlue());
    actionBtn->setCornerRadius(4);
    actionBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    scrollView->addSubview(actionBtn);
    // Ends 20 below the button. A text 50 high makes a label of 80 starting at about 446.7, so the
    // button sits at 526.7 and the content is 586.7 high.
    scrollView->setContentSize({screen.width, frame.y + textHeight + 40 + 20});
    refreshAction();
}

void QHSkinPreViewViewController::viewDidAppear(bool animated) {
    QHBaseViewController::viewDidAppear(animated);
    // Drawn again at each appearance, so a state changed while another screen was on top shows on
    // return.
    refreshAction();
}

void QHSkinPreViewViewController::updateMessage() {
    const bool free = priceCents(dictionary) <= 0;
    std::string status = free ? "免费" : "¥ " + strValue(dictionary, "price", "") + "元";
    // Ownership replaces the price text but not its colour, which still follows the price: a
    // bought skin priced at 10 reads "已购买" in orange.
    if (intValue(dictionary, "themetype") == 2) status = "已购买";
    const std::string validity = "  |  " + strValue(dictionary, "validity", "");
    ui::AttributedString line(status + validity);
    ui::TextAttributes statusLook;
    statusLook.foregroundColor = free ? UIColor::blue() : UIColor::colorWithHexString("ff9000");
    line.addAttributes(statusLook, {0, ui::utf16Length(status)});
    ui::TextAttributes validityLook;
    validityLook.foregroundColor = UIColor::colorWithRed(0.6, 0.6, 0.6);
    // The validity range begins where the status ends, counted in UTF-16 units: "免费" takes 2,
    // though it fills 6 bytes in the string.
    line.addAttributes(validityLook, {ui::utf16Length(status), ui::utf16Length(validity)});
    messageLabel->setAttributedText(line);
}

void QHSkinPreViewViewController::refreshAction() {
    if (!actionBtn) return;
    // This method runs repeatedly; without the removal handlers would pile up and one tap would
    // act several times. For InUse and None the button is then left without a handler.
    actionBtn->removeAllTargets();
    const Action action = actionFor(dictionary);
    actionBtn->setTitle(titleFor(action), ui::ControlStateNormal);
    if (action != Action::Buy && action != Action::Use) return;
    std::weak_ptr<QHSkinPreViewViewController> weakSelf =
        std::static_pointer_cast<QHSkinPreViewViewController>(shared_from_this());
    // The button belongs to the screen, so a strong reference in its handler would keep both alive
    // in a cycle. The action is the one valid at this refresh.
    actionBtn->addTarget(
        [weakSelf, action](ui::Control&) {
            auto self = weakSelf.lock();
            if (!self) return;
            if (action == Action::Buy) self->buySkin();
            else self->nowUse();
        },
        ui::TouchUpInside);
}

void QHSkinPreViewViewController::buySkin() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto purchase = std::make_shared<QHBuySkinViewController>();
    purchase->dict = dict;
    purchase->delegate = std::dynamic_pointer_cast<QHBuySkinViewControllerDelegate>(shared_from_this());
    purchase->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(purchase, true);
}

// Type 2 with isdefault 1 makes actionFor answer InUse, so the button turns to "正在使用" and the line
// to "已购买". Needs a loaded view, since updateMessage writes to messageLabel without a check.
void QHSkinPreViewViewController::buySkinSuccess() {
    dictionary["themetype"] = 2;
    dictionary["isdefault"] = 1;
    updateMessage();
    refreshAction();
}

void QHSkinPreViewViewController::nowUse() { changeMySkinByThemeId(longValue(dictionary, "theme_id")); }

void QHSkinPreViewViewController::changeMySkinByThemeId(int64_t themeId) {
    std::weak_ptr<QHSkinPreViewViewController> weakSelf =
        std::static_pointer_cast<QHSkinPreViewViewController>(shared_from_this());
    // A copy for the success block, which still needs the skin's name and data if the screen is
    // gone by then.
    Json record = dictionary;
    applySkin(
        themeId, view(),
        [weakSelf, record]() mutable {
            auto self = weakSelf.lock();
            // The button is not redrawn here; viewDidAppear does that when the preview is shown
            // again.
            if (self) self->dictionary["isdefault"] = 1;
            Json applied = self ? self->dictionary : record;
            applied["isdefault"] = 1;
            // The name is stored and the store told even when the preview went meanwhile; only
            // the site page needs the screen.
            GlobalModel::setValue(strValue(applied, "name", ""), "skin_name");
            if (self) QHHelper::pushMyVemoKvtVCWithNavigation(self->navigationController());
            // Sent last, as an array holding the one applied record, with isdefault already 1.
            core::NotificationCenter::defaultCenter().post(kSkinChangedNotification, Json::array({applied}));
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            // The message appears only if the screen still exists and the caller's shown flag is
            // set.
            if (self && shown) self->showHttpRequestFailMessage(message);
        });
}
