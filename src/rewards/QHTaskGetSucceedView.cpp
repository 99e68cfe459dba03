/*
 * Builds the dimmed popup for a finished task and refreshes its shell figure and share button. The
 * fixed parts are laid out once, top to bottom, each placed from the frame of the one above.
 * updateData needs those parts, so it may run only on a view that came from make. Taps travel
 * through weak handlers to the weakly held delegate, which decides what to close or present; the
 * view never closes itself.
 */
#include "rewards/QHTaskGetSucceedView.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kSecondsPerDay = 86400;

// The label is sized to its text at once, because build stacks the labels by their heights.
std::shared_ptr<ui::Label> whiteLabel(const std::string& text, const ui::Font& font) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    label->setText(text);
    label->sizeToFit();
    return label;
}

// A full-width rounded button of the popup, 35 points high.
std::shared_ptr<ui::Button> popupButton(double y, const ui::Color& background, const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::Rect{30, y, ui::Screen::size().width - 60, 35});
    button->setBackgroundColor(background);
    button->setCornerRadius(8);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, 14));
    return button;
}

}  // namespace

// build hands out weak references through shared_from_this, which works only once a shared_ptr
// owns the view. That is why it runs here and not in the constructor.
std::shared_ptr<QHTaskGetSucceedView> QHTaskGetSucceedView::make(const ui::Rect& frame) {
    auto view = std::make_shared<QHTaskGetSucceedView>(frame);
    view->build();
    return view;
}

QHTaskGetSucceedView::QHTaskGetSucceedView(const ui::Rect& frame) : ui::View(frame) {}

void QHTaskGetSucceedView::build() {
    const ui::Rect frame = this->frame();
    const double centreX = frame.width / 2;
    setBackgroundColor(ui::Color::black().withAlpha(0.7));

    iconImgView = std::make_shared<ui::ImageView>(render::Image::named("home_task_finish"));
    iconImgView->setBackgroundColor(ui::Color::clear());
    iconImgView->setCenter({centreX, frame.height / 2 - 90});
    addSubview(iconImgView);

    txtLabel1 = whiteLabel("离签单又进了一步", ui::Font::named("Arial-BoldMT", 20));
    // Half the label's own height is added because a centre is being set. With the picture ending
    // at 250 and a label 24 high, the centre is 282 and the top 270, which leaves the gap of 20.
    txtLabel1->setCenter({centreX, iconImgView->frame().maxY() + 20 + txtLabel1->frame().height / 2});
    addSubview(txtLabel1);

    txtLabel2 = whiteLabel("一定要再接再厉哦", ui::Font::named(UIFont::kAppFontName, 15));
    txtLabel2->setCenter({centreX, txtLabel1->frame().maxY() + 10 + txtLabel2->frame().height / 2});
    addSubview(txtLabel2);

    // The shell icon ends just left of the centre line and the figure starts on it.
    shellImg = std::make_shared<ui::ImageView>(render::Image::named("common_shell"));
    const ui::Size icon = shellImg->frame().size();
    shellImg->setFrame({centreX - 5 - icon.width, txtLabel2->frame().maxY() + 30, icon.width, icon.height});
    addSubview(shellImg);
    shellLabel = whiteLabel("", ui::Font::named(UIFont::kAppFontName, 15));
    // The width stays 0 until updateData measures the real text.
    shellLabel->setFrame({centreX, shellImg->frame().y, 0, std::max(icon.height, 18.0)});
    addSubview(shellLabel);

    // Placed from the screen height, not the frame: on a screen 667 high it spans 552 to 587, and
    // the share button added later spans 607 to 642.
    button = popupButton(ui::Screen::size().height - 80 - 35, ui::Color::rgb255(241, 193, 50), "确定");
    // The view owns the button and the button owns this handler, so a strong capture would keep
    // the view alive for good.
    std::weak_ptr<QHTaskGetSucceedView> weak = std::static_pointer_cast<QHTaskGetSucceedView>(shared_from_this());
    button->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->buttonCLick();
    }, ui::TouchUpInside);
    addSubview(button);
}

void QHTaskGetSucceedView::updateData(const std::string& shells) {
    ui::TextAttributes plain;
    plain.font = shellLabel->font();
    plain.foregroundColor = ui::Color::white();
    ui::AttributedString text("x " + shells, plain);
    ui::TextAttributes gold;
    gold.foregroundColor = ui::Color::rgb255(241, 194, 50);
    // The range skips the two characters of "x ": for "50" it starts at 2 and has length 2. A
    // change to the prefix must change the 2 as well.
    text.addAttributes(gold, {2, ui::utf16Length(shells)});
    shellLabel->setAttributedText(text);
    // The huge bounds keep the text from wrapping while it is measured.
    const ui::Size fitted = shellLabel->sizeThatFits({1e6, 1e6});
    const ui::Rect line = shellImg->frame();
    shellLabel->setFrame({frame().width / 2, line.y + (line.height - fitted.height) / 2, fitted.width, fitted.height});

    // The old button goes before the time check, so a repeated call neither stacks a second one
    // nor leaves one showing after a share.
    if (auto old = viewWithTag(kShareButtonTag)) old->removeFromSuperview();
    // The share earns its bonus once a day.
    const auto now = int64_t(core::RunLoop::main().clock().now());
    const int64_t sharedAt = core::UserDefaults::standard().integerForKey(kShareTimeKey);
    // This is a rolling 86400 seconds, not a calendar day: a share 86399 seconds ago still hides
    // the button, one 86400 seconds ago shows it.
    if (now - sharedAt < int64_t(kSecondsPerDay)) return;
    auto share = popupButton(button->frame().maxY() + 20, UIColor::colorWithHexString("ff4a34"), "分享(+100分贝)");
    share->setTag(kShareButtonTag);
    std::weak_ptr<QHTaskGetSucceedView> weak = std::static_pointer_cast<QHTaskGetSucceedView>(shared_from_this());
    share->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->shareBtnClick();
    }, ui::TouchUpInside);
    addSubview(share);
}

std::shared_ptr<ui::Button> QHTaskGetSucceedView::shareButton() {
    return std::dynamic_pointer_cast<ui::Button>(viewWithTag(kShareButtonTag));
}

void QHTaskGetSucceedView::buttonCLick() {
    if (auto owner = delegate.lock()) owner->dismissTaskGetSucceedView();
}

void QHTaskGetSucceedView::shareBtnClick() {
    if (auto owner = delegate.lock()) owner->didSelectShareBtn();
}
