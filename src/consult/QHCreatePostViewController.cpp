/*
 * Builds the post composer, checks the text and sends it with the chosen category. viewDidLoad
 * lays out the text box, then the category buttons, then the submit button, each placed below the
 * one before. A tap on a category updates tag, which submitBtnClick sends along with the text. The
 * placeholder is ordinary text in the text view, so the editing callbacks put it in and take it
 * out, and submitting has to rule it out. sending_ guards the request from start to close.
 */
#include "consult/QHCreatePostViewController.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kBarHeight = 64;
// Both limits are inclusive: 15 and 100 pass, 14 and 101 are refused.
constexpr size_t kMinLength = 15;
constexpr size_t kMaxLength = 100;
const char* const kChosenColour = "37BC9D";
}  // namespace

const std::vector<QHCreatePostViewController::Category>& QHCreatePostViewController::categories() {
    // The position in this list fixes the button's place and tag, while the number is what gets
    // sent. The two differ: the third button sends 5 and the fourth sends 2.
    static const std::vector<Category> list{
        {"共同展业", 1, false}, {"产品咨询", 4, false}, {"经验交流", 5, false},
        {"求购保单", 2, true},  {"转让保单", 3, true},  {"人才招聘", 6, true},
    };
    return list;
}

void QHCreatePostViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("信息发布");
    const auto screen = ui::Screen::size();
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight});
    scrollView->setBackgroundColor(ui::Color::clear());
    // Kept below navView so that the bar stays on top of the scrolling content.
    view()->insertSubviewBelow(scrollView, navView);

    auto panel = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 100});
    panel->setBackgroundColor(ui::Color::white());
    scrollView->addSubview(panel);
    textV = std::make_shared<ui::TextView>(ui::Rect{10, 0, screen.width - 20, 100});
    textV->setBackgroundColor(ui::Color::clear());
    textV->setFont(UIFont::regular(15));
    textV->returnKeyType = ui::ReturnKeyType::Done;
    textV->setText(kPlaceholder);
    textV->delegate = std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this());
    panel->addSubview(textV);
    auto underline = std::make_shared<ui::View>(ui::Rect{0, 99.5, screen.width, 0.5});
    underline->setBackgroundColor(UIColor::brandBlue());
    panel->addSubview(underline);

    // This must run before loadMessageToSeeView, which places the submit button from typeView's
    // final frame.
    loadMessageTypeData();
    loadMessageToSeeView();
}

void QHCreatePostViewController::loadMessageTypeData() {
    const double width = ui::Screen::size().width;
    // The height stays 0 until the buttons are laid out, and is set at the end of this method.
    typeView = std::make_shared<ui::View>(ui::Rect{0, 110, width, 0});
    typeView->setBackgroundColor(ui::Color::white());
    scrollView->addSubview(typeView);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRGB(0xE5E5E5));
    typeView->addSubview(line);

    auto title = std::make_shared<ui::Label>(ui::Rect{10, 10, 0, 0});
    title->setFont(UIFont::regular(15));
    title->setTextColor(UIColor::colorWithRGB(0x343434));
    title->setText("选择发布信息的种类");
    title->sizeToFit();
    typeView->addSubview(title);

    privateLabel = std::make_shared<ui::Label>(ui::Rect{0, 13, 0, 0});
    privateLabel->setFont(UIFont::regular(12));
    privateLabel->setTextColor(UIColor::colorWithRGB(0xE34D3A));
    privateLabel->setText("此分类下回复信息私密");
    privateLabel->sizeToFit();
    // sizeToFit has set the width, so the label can now be aligned to the right: on a 320-point
    // screen a 120-point label starts at 320 - 10 - 120 = 190.
    auto notice = privateLabel->frame();
    notice.x = width - 10 - notice.width;
    privateLabel->setFrame(notice);
    privateLabel->setHidden(true);
    typeView->addSubview(privateLabel);

    // Three columns with four gaps of 10: the two outer margins and the two spaces between
    // buttons.
    const double buttonWidth = (width - 40) / 3;
    // The buttons are owned by this screen, so a strong reference in their handlers would form a
    // cycle and keep the screen alive.
    std::weak_ptr<QHCreatePostViewController> weak =
        std::static_pointer_cast<QHCreatePostViewController>(shared_from_this());
    const auto& list = categories();
    for (size_t i = 0; i < list.size(); ++i) {
        // Index 4, for example, falls in column 1 of row 1: one button width plus 20 from the
        // left, and 40 + 40 = 80 from the top.
        const double x = 10 + double(i % 3) * (buttonWidth + 10);
        const double y = 40 + double(i / 3) * 40;
        auto button = std::make_shared<ui::Button>(ui::Rect{x, y, buttonWidth, 30});
        button->setTitle(std::string(list[i].title));
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setBorderWidth(0.5);
        button->setCornerRadius(4);
        // Tags start at 1; buttonClick subtracts 1 to get back to the list index.
        button->setTag(int64_t(i) + 1);
        button->addTarget(
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->buttonClick(static_cast<ui::Button&>(sender));
            },
            ui::TouchUpInside);
        typeView->addSubview(button);
        tagArray.push_back(button);
    }
    // Needs tagArray filled. select changes only the look, so tag is set beside it, to the first
    // category's number.
    select(tagArray.front());
    tag = 1;
    auto frame = typeView->frame();
    // The second row starts at 80 and is 30 tall, which leaves 10 points beneath it.
    frame.height = 120;
    typeView->setFrame(frame);
}

void QHCreatePostViewController::loadMessageToSeeView() {
    const double width = ui::Screen::size().width;
    // typeView ends at 110 + 120 = 230, so the button spans 240 to 290 and the content height set
    // below comes to 300.
    submitBtn = std::make_shared<ui::Button>(ui::Rect{10, typeView->frame().maxY() + 10, width - 20, 50});
    submitBtn->setBackgroundColor(UIColor::colorWithHexString(kChosenColour));
    submitBtn->setTitle(std::string("完成"));
    submitBtn->setTitleColor(ui::Color::white());
    submitBtn->titleLabel()->setFont(UIFont::regular(15));
    submitBtn->setCornerRadius(8);
    std::weak_ptr<QHCreatePostViewController> weak =
        std::static_pointer_cast<QHCreatePostViewController>(shared_from_this());
    submitBtn->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->submitBtnClick();
        },
        ui::TouchUpInside);
    scrollView->addSubview(submitBtn);
    scrollView->setContentSize({width, submitBtn->frame().maxY() + 10});
}

// Repaints every button, so the earlier choice loses its colours without being remembered. Buttons
// are compared by pointer.
void QHCreatePostViewController::select(const ui::ButtonPtr& chosen) {
    for (const auto& button : tagArray) {
        const bool on = button == chosen;
        button->setBackgroundColor(on ? UIColor::colorWithHexString(kChosenColour) : ui::Color::white());
        button->setTitleColor(on ? ui::Color::white() : UIColor::colorWithRGB(0x999999));
        button->setBorderColor(on ? UIColor::colorWithHexString(kChosenColour) : UIColor::colorWithRGB(0xE5E5E5));
    }
}

void QHCreatePostViewController::buttonClick(const ui::Button& sender) {
    const auto& list = categories();
    const int64_t index = sender.tag() - 1;
    // A button without a tag in 1 to 6 changes nothing.
    if (index < 0 || size_t(index) >= list.size()) return;
    tag = list[size_t(index)].number;
    privateLabel->setHidden(!list[size_t(index)].isPrivate);
    select(tagArray[size_t(index)]);
}

// The delegate is empty because nothing has to follow the dismissal.
void QHCreatePostViewController::alert(const std::string& message) {
    auto shown = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>{},
                                                 std::string("确定"));
    shown->show();
}

void QHCreatePostViewController::submitBtnClick() {
    // A post under way is not sent again.
    if (sending_) return;
    const std::string text = textV->text();
    // Length is counted in UTF-16 units, so most Chinese characters count as one and an emoji
    // outside the basic plane as two.
    const size_t length = ui::utf16Length(text);
    // The untouched placeholder would otherwise be treated as the agent's own text.
    if (!notEmpty(text) || text == kPlaceholder) return alert("请输入发布信息内容");
    if (length > kMaxLength) return alert("字数不要超过100字");
    if (length < kMinLength) return alert("字数不少于15个字");

    Json parameters = currentUser()->mustParameters();
    // Setting a string key on a JSON array or plain value throws, so anything but an object is
    // replaced first.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["context"] = text;
    parameters["tags"] = tag;
    // Set before the request starts, so a second tap finds it true. Success leaves it true, which
    // keeps the button inert during the second before the screen closes; only a failure clears it.
    sending_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在发布...", view());
    // The reply may come after the screen is gone; both callbacks then return without doing
    // anything.
    std::weak_ptr<QHCreatePostViewController> weak =
        std::static_pointer_cast<QHCreatePostViewController>(shared_from_this());
    (void)HTTPManager::information_delivery(
        parameters,
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            auto box = HdMsgBox::sharedInstance();
            box->hideAllHUDsInView(self->view());
            consult::logEvent("v6_dlrzq_click_fb", self->className());
            box->showHUDTextOnly("发布成功", 1.0, self->view());
            core::NotificationCenter::defaultCenter().post(kCreatePostNotification);
            // The screen may be gone by then: the timer holds it weakly.
            self->popTimer_ = core::Timer::scheduled(1.0, false, [weak](core::Timer&) {
                if (auto screen = weak.lock()) screen->popView();
            });
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // Allows another try, with the text and category still in place.
            self->sending_ = false;
            self->showHttpRequestFailMessage(message);
        });
}

void QHCreatePostViewController::popView() {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

void QHCreatePostViewController::textViewDidBeginEditing(ui::TextView& view) {
    // Text that merely equals the placeholder is cleared as well, since the two can't be told
    // apart.
    if (view.text() == kPlaceholder) view.setText("");
}

void QHCreatePostViewController::textViewDidEndEditing(ui::TextView& view) {
    // Only truly empty text brings the placeholder back; spaces or a line break count as content.
    if (view.text().empty()) view.setText(kPlaceholder);
}

bool QHCreatePostViewController::shouldChangeText(ui::TextView&, ui::TextRange, const std::string& replacement) {
    // The return key ends the editing once its line break is in.
    if (replacement == "\n") endAfterChange_ = true;
    // No edit is refused here: the length limits apply at submit time, so the text may run past
    // 100 while typing. Only a replacement that is exactly one line break ends the editing, not a
    // longer paste containing one.
    return true;
}

void QHCreatePostViewController::textViewDidChange(ui::TextView& view) {
    if (!endAfterChange_) return;
    // Cleared before giving up focus, so the flag serves one change only and the next edit doesn't
    // end early.
    endAfterChange_ = false;
    view.resignFirstResponder();
}
