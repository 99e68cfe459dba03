/*
 * Edits the user's suggestion text and saves it. The hint is real text in the text view, not a
 * placeholder: viewDidLoad puts it in when nothing is saved, the editing callbacks take it out and
 * put it back, and buttonClick refuses it like an empty text. After a successful save the new text
 * goes into the stored user value first, then the page shows a message and popView closes it a
 * second later.
 */
#include "profile/QHInsureIdeaViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Text.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// An alert that only informs: its delegate is empty, so no code here waits for the tap.
void tell(const std::string& message) {
    std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
}

}  // namespace

void QHInsureIdeaViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("个性签名");
    const double w = ui::Screen::size().width;
    txtView = std::make_shared<ui::TextView>();
    txtView->setFrame({10, 74, w - 20, 160});
    txtView->setBackgroundColor(ui::Color::white());
    txtView->setCornerRadius(4);
    txtView->setBorderWidth(1);
    txtView->setBorderColor(UIColor::brandBlue());
    txtView->setTextColor(ui::Color::black());
    txtView->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    txtView->returnKeyType = ui::ReturnKeyType::Done;
    auto self = std::static_pointer_cast<QHInsureIdeaViewController>(shared_from_this());
    txtView->delegate = std::weak_ptr<ui::TextViewDelegate>(self);
    const std::string suggest = currentUser()->suggest;
    txtView->setText(notEmpty(suggest) ? suggest : kHint);
    view()->addSubview(txtView);

    auto done = std::make_shared<ui::Button>(ui::Rect{10, txtView->frame().maxY() + 20, w - 20, 40});
    done->setBackgroundColor(UIColor::brandBlue());
    done->setCornerRadius(4);
    done->setTitle("完成");
    done->setTitleColor(ui::Color::white());
    std::weak_ptr<QHInsureIdeaViewController> weak = self;
    done->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->buttonClick();
        },
        ui::TouchUpInside);
    view()->addSubview(done);
}

void QHInsureIdeaViewController::textViewDidBeginEditing(ui::TextView& textView) {
    if (textView.text() == kHint) textView.setText("");
}

void QHInsureIdeaViewController::textViewDidEndEditing(ui::TextView& textView) {
    if (textView.text().empty()) textView.setText(kHint);
}

bool QHInsureIdeaViewController::shouldChangeText(ui::TextView& textView, ui::TextRange, const std::string& replacement) {
    if (replacement == "\n") textView.resignFirstResponder();
    return true;
}

void QHInsureIdeaViewController::buttonClick() {
    const std::string text = txtView->text();
    // A field left untouched still holds the hint, which is 28 characters long and would get past
    // the length check below.
    if (!notEmpty(text) || text == kHint) return tell("投保建议不能为空");
    // Counts UTF-16 units, so 50 pass and 51 are refused; 26 emoji of two units each make 52 and
    // are too many.
    if (core::utf16Length(text) > 50) return tell("投保建议不要超过50个字符");
    Json parameters = currentUser()->mustParameters();
    parameters["content"] = text;
    std::weak_ptr<QHInsureIdeaViewController> weak = std::static_pointer_cast<QHInsureIdeaViewController>(shared_from_this());
    (void)HTTPManager::suggest(
        parameters,
        [weak, text](bool) {
            // Runs before the page check, so the saved text is stored even when the page was
            // closed during the request; text is captured by value for that.
            GlobalModel::setValue(text, "suggest");
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->showHUDTextOnly("操作成功", 1, page->view());
            (void)dispatch::after(1.0, [weak] {
                if (auto screen = weak.lock()) screen->popView();
            });
        },
        [weak](bool, const api::Message& message) {
            if (auto page = weak.lock()) page->showHttpRequestFailMessage(message);
        });
}

void QHInsureIdeaViewController::popView() {
    auto navigation = navigationController();
    // If the user left the page or another one covers it by then, it is no longer on top, and a
    // pop would remove the wrong page.
    if (navigation && navigation->topViewController() == shared_from_this()) navigation->popViewController(true);
}
