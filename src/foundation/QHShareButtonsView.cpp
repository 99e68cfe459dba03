/*
 * Lays out the share panel and turns its taps into delegate calls. make() creates the shared panel
 * and then runs build(), which gives each target button a tag holding its index. On a tap,
 * toPanel() finds the panel as the button's superview and buttonClick() turns the tag back into
 * the index. The height functions and build() rely on the same share kind and cell formula, so the
 * height should be asked for under the same share kind and width as the panel is made with.
 */
#include "foundation/QHShareButtonsView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/ValueReading.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Keeps the tag of target 0 at 100, apart from a plain 0; buttonClick() takes the offset off
// again.
constexpr int kTagBase = 100;

int32_t currentShareModel() {
    if (auto delegate = sharedAppDelegateBase()) {
        if (delegate->globalModel) return delegate->globalModel->shareModel;
    }
    // Without an app delegate or model the kind is 0, which means no card check and the plain
    // selectShareButton() callback.
    return 0;
}

bool showsCardCheck() {
    int32_t kind = currentShareModel();
    return kind == 1 || kind == 4;
}

// The grid cell of a panel `width` wide, in single precision as it always was.
double cellSize(double width) { return double((float(width) - 75.0f) / 4.0f); }

// The entries of a comma list, each read as a leading integer (anything else is 0).
std::vector<int> targetsOf(const std::string& list) {
    std::vector<int> targets;
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Clamped before the cast so that a huge number cannot wrap into a valid index. The push
        // comes before the end test, so there is at least one entry: "0,,2" gives 0, 0, 2 and an
        // empty string gives a single 0.
        targets.push_back(int(std::clamp<int64_t>(core::leadingInteger(entry), INT_MIN, INT_MAX)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return targets;
}

// Routes a button's action to the panel that holds it.
template <void (QHShareButtonsView::*Action)(ui::Button&)>
void toPanel(ui::Control& sender) {
    // Works only for buttons added directly to the panel; inside a container view the cast would
    // give null and the tap would be lost. Nothing is captured, so a button does not keep its
    // panel alive.
    auto panel = std::dynamic_pointer_cast<QHShareButtonsView>(sender.superview());
    auto* button = dynamic_cast<ui::Button*>(&sender);
    if (panel && button) ((*panel).*Action)(*button);
}

}  // namespace

std::shared_ptr<QHShareButtonsView> QHShareButtonsView::make(const ui::Rect& frame) { return make(frame, ""); }

std::shared_ptr<QHShareButtonsView> QHShareButtonsView::make(const ui::Rect& frame, const std::string& list) {
    auto panel = std::make_shared<QHShareButtonsView>(Key(), frame);
    // The empty list is caught here because targetsOf("") would yield target 0 alone instead of
    // all six.
    panel->build(list.empty() ? std::vector<int>{0, 1, 2, 3, 4, 5} : targetsOf(list));
    return panel;
}

void QHShareButtonsView::build(const std::vector<int>& targets) {
    const double width = frame().width;
    const double height = frame().height;
    setBackgroundColor(ui::Color::white());
    setCornerRadius(10);
    setClipsToBounds(true);

    const ui::Font font = ui::Font::named(UIFont::kAppFontName, 14);
    double titleY = 15;
    if (showsCardCheck()) {
        selectBtn = std::make_shared<ui::Button>(ui::Rect{30, 15, 20, 20});
        selectBtn->setBackgroundColor(ui::Color::clear());
        selectBtn->setImage(render::Image::named("commn_complex_unselected"), ui::ControlStateNormal);
        selectBtn->setImage(render::Image::named("commn_complex_selected"), ui::ControlStateSelected);
        selectBtn->titleLabel()->setFont(font);
        selectBtn->setTitleColor(UIColor::black35());
        selectBtn->addTarget(toPanel<&QHShareButtonsView::selectBtnClick>, ui::TouchUpInside);
        // The card goes along unless the user clears the check.
        selectBtn->setSelected(true);
        addSubview(selectBtn);

        auto cardLabel = std::make_shared<ui::Label>(ui::Rect{selectBtn->frame().maxX() + 5, 15, 150, 20});
        cardLabel->setBackgroundColor(ui::Color::clear());
        cardLabel->setFont(font);
        cardLabel->setTextColor(UIColor::black35());
        cardLabel->setText("分享是否携带微名片");
        addSubview(cardLabel);
        // With the check shown the title moves from y 15 to 50 (15 + 20 + 15).
        titleY = selectBtn->frame().maxY() + 15;
    }

    auto titleLabel = std::make_shared<ui::Label>(ui::Rect{30, titleY, width - 30, 0});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setFont(font);
    titleLabel->setTextColor(ui::Color::black());
    titleLabel->setText("分享到");
    // The label starts with no height, so it must be sized before the grid's top is taken from its
    // lower edge.
    titleLabel->sizeToFit();
    addSubview(titleLabel);

    // The 75 taken off in cellSize() is five gaps of 15 around four cells. A panel 355 wide gives
    // s = 70, and the last column runs from 270 to 340, leaving 15 at the right.
    const double s = cellSize(width);
    const double top = titleLabel->frame().maxY() + 10;
    for (size_t k = 0; k < targets.size(); ++k) {
        const int target = targets[k];
        const double column = double(k % 4), row = double(k / 4);
        // The 36 between rows holds the 8 gap above the caption, its 12 height and 16 of space.
        // With s = 70, entry k = 5 lands in column 1, row 1: x 100, y top + 106.
        auto button = std::make_shared<ui::Button>(ui::Rect{15 + column * (s + 15), top + row * (s + 36), s, s});
        button->setImage(render::Image::named(getImageNameAtIndex(target)), ui::ControlStateNormal);
        // Added in 64 bits, since a target read from the list may be as large as INT_MAX.
        button->setTag(int64_t(kTagBase) + target);
        button->addTarget(toPanel<&QHShareButtonsView::buttonClick>, ui::TouchUpInside);
        addSubview(button);

        auto label = std::make_shared<ui::Label>(ui::Rect{button->frame().x, button->frame().maxY() + 8, s, 12});
        label->setFont(ui::Font::system(12));
        label->setTextColor(ui::Color::black());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        label->setText(showActionButtonTitle(target));
        addSubview(label);
    }

    // Placed from the bottom edge, ending 20 above it, so a frame lower than the height functions
    // give would push it into the grid.
    auto cancelBtn = std::make_shared<ui::Button>(ui::Rect{(width - 35) / 2, height - 55, 35, 35});
    cancelBtn->setBackgroundColor(ui::Color::clear());
    cancelBtn->setImage(render::Image::named("common_cancel"), ui::ControlStateNormal);
    cancelBtn->addTarget(toPanel<&QHShareButtonsView::cancelBtnClick>, ui::TouchUpInside);
    addSubview(cancelBtn);
}

double QHShareButtonsView::viewForHeight() { return showsCardCheck() ? 380 : 300; }

double QHShareButtonsView::viewForHeightWithPlatfrom(const std::string& list) {
    if (list.empty()) return viewForHeight();
    const double s = cellSize(ui::Screen::size().width - 20);
    const double n = double(targetsOf(list).size());
    // Rounds up to whole rows: 4 targets give 1, 5 give 2. On a screen 375 wide s is 70, so six
    // targets need 106 × 2 + 120 = 332.
    const double rows = std::floor((n - 1) / 4) + 1;
    return (s + 36) * rows + 120;
}

std::string QHShareButtonsView::getImageNameAtIndex(int index) {
    // Same order as the titles in showActionButtonTitle(); the position is also the index the
    // delegate receives, so both tables must change together.
    static const char* const names[] = {"common_share_wx",    "common_share_pyq",  "common_share_qq",
                                        "common_share_qzone", "common_share_sina", "common_share_msg"};
    return index >= 0 && index < 6 ? names[index] : "";
}

std::string QHShareButtonsView::showActionButtonTitle(int index) {
    static const char* const titles[] = {"微信好友", "朋友圈", "QQ好友", "QQ空间", "新浪微博", "短信"};
    return index >= 0 && index < 6 ? titles[index] : "";
}

void QHShareButtonsView::buttonClick(ui::Button& button) {
    // Tag 103 gives 3; anything above 105 is reported as 5.
    const int index = int(std::min<int64_t>(button.tag() - kTagBase, 5));
    auto owner = delegate.lock();
    if (!owner) return;
    if (currentShareModel() == 1) {
        // The share kind is read again at the tap, so a panel made under another kind may have no
        // check; that counts as no card.
        owner->selectShareButtonWithCard(index, selectBtn && selectBtn->isSelected());
    } else {
        owner->selectShareButton(index);
    }
}

void QHShareButtonsView::selectBtnClick(ui::Button& button) { button.setSelected(!button.isSelected()); }

void QHShareButtonsView::cancelBtnClick(ui::Button&) {
    if (auto owner = delegate.lock()) owner->dismissShareButtonsView();
}

bool QHShareButtonsView::keyPressed(const ui::KeyPress& press) {
    if (press.key != ui::Key::Escape) return false;
    if (auto owner = delegate.lock()) owner->dismissShareButtonsView();
    // Escape counts as handled even when the delegate is gone.
    return true;
}

bool QHShareButtonsView::shouldChangeText(ui::TextView& view, ui::TextRange, const std::string& replacement) {
    if (replacement == "\n") view.resignFirstResponder();
    return true;
}
