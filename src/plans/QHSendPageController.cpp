/*
 * Puts a server page above a native bar that either shares the page or sends a typed answer.
 * viewDidLoad() reads planSendType and look() and builds the web view, the share payload and the
 * bar from them, so url and dict must be set earlier. A tap on the send button goes through
 * buttonClick() to sendAnswer() for type 0 and otherwise to the share panel, whose choice comes
 * back in selectShareButton(). Keyboard notifications end in keyBoardFrameChangeToHeight(), which
 * moves the bar alone and leaves the web view's frame as it is.
 */
#include "plans/QHSendPageController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kAnswerBoxHeight = 30;

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const std::string& title) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(UIColor::brandBlue());
    button->setCornerRadius(4);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    return button;
}

}  // namespace

void QHSendPageController::setScreenValue(const std::string& key, const Json& value) {
    // Keys other than these two are ignored, and a url without a text form becomes empty.
    if (key == "url") url = json_convert::toText(value).value_or("");
    else if (key == "dict") dict = value;
}

void QHSendPageController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    // A finished share is the agent's business here, not the proposal page's.
    endShareCompleteObservation();
    const Look page = look();
    setTitleString(page.title);
    auto user = currentUser();
    const int32_t sendType = user->planSendType;
    const double barHeight = sendType == 0 ? 100 : 60;
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHSendPageController>(shared_from_this());

    web = makeWebView(webPageFrame(webBottom(sendType, barHeight)));
    setWebViewDelegate(web, weakDelegate());
    setCustomJS(web);
    web->loadURL(url);
    view()->addSubview(web);
    showWebLoadingHUD();

    // Held here and again in viewWillAppear(), since viewWillDisappear() releases it also when
    // another page merely covers this one.
    shareKind_.hold();
    shareButtonsView = QHShareButtonsView::make({0, 0, screen.width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(self);
    shareContent = std::make_shared<QHShareContent>();
    shareContent->title = "Tallyo为您打造经典保险方案[Tallyo]";
    shareContent->descrip = "这是" + user->company + user->realname + "为您精心制作的" + page.descriptionWord + ",Tallyo,因专业而贴心";
    shareContent->thumbImage = render::Image::named("icon-120");
    shareContent->url = url;

    // Without a bar botView stays null, and contentTF exists only for type 0; the methods that use
    // them check for null.
    if (hasBar(sendType)) {
        botView = plans::bottomBar(barHeight);
        auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 1});
        line->setBackgroundColor(UIColor::brandBlue());
        botView->addSubview(line);
        if (sendType == 0) {
            contentTF = std::make_shared<ui::TextView>(ui::Rect{10, 10, screen.width - 20, kAnswerBoxHeight});
            contentTF->setBackgroundColor(ui::Color::clear());
            contentTF->setTextColor(ui::Color::black());
            contentTF->setFont(UIFont::regular(15));
            // One line sits in the middle of the low box, as a field's placeholder does.
            const double margin = std::max(0.0, (kAnswerBoxHeight - render::lineHeight(contentTF->font())) / 2);
            // A line height of 20 gives (30 - 20) / 2 = 5 above and below; a line taller than the
            // box gives 0, not a negative inset.
            contentTF->setTextContainerInset({margin, 0, margin, 0});
            contentTF->setBorderWidth(0.5);
            contentTF->setBorderColor(UIColor::brandBlue());
            contentTF->returnKeyType = ui::ReturnKeyType::Done;
            contentTF->delegate = std::weak_ptr<ui::TextViewDelegate>(self);
            contentTF->setText(kAnswerPlaceholder);
            botView->addSubview(contentTF);
        }
        // The buttons are 40 high and end 10 above the bar's lower edge: a bar of 100 puts them at
        // 50, below the answer box that ends at 40, and a bar of 60 puts them at 10.
        const double y = barHeight - 50;
        auto send = [](ui::ViewController& screenPage, ui::Button&) { static_cast<QHSendPageController&>(screenPage).buttonClick(); };
        if (hasBackButton(sendType)) {
            // On a screen 400 wide the back button spans 10 to 190 and the send button 210 to 390,
            // leaving 20 between them.
            const double half = screen.width / 2;
            auto back = barButton({10, y, half - 20, 40}, "返回编辑");
            plans::onTap(back, self, [](ui::ViewController& screenPage, ui::Button&) {
                static_cast<QHSendPageController&>(screenPage).backbuttonClick();
            });
            botView->addSubview(back);
            auto button = barButton({half + 10, y, half - 20, 40}, "发送计划书");
            plans::onTap(button, self, send);
            botView->addSubview(button);
        } else {
            auto button = barButton({10, y, screen.width - 20, 40}, "发送计划书");
            plans::onTap(button, self, send);
            botView->addSubview(button);
        }
        view()->addSubview(botView);
    }

    // The bar follows the keyboard for the page's whole life, also after a pushed page or the
    // message composer came and went.
    std::weak_ptr<QHSendPageController> weak = self;
    // The blocks hold the page weakly, because a strong pointer would keep the page alive for as
    // long as they are registered.
    for (const char* name : {ui::kKeyboardDidShowNotification, ui::kKeyboardWillChangeFrameNotification})
        keyboardObservers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
            name, [weak](const core::Notification& note) {
                if (auto screenPage = weak.lock()) screenPage->keyboardMoved(note);
            }));
}

void QHSendPageController::viewWillAppear(bool animated) {
    QHWebBaseViewController::viewWillAppear(animated);
    shareKind_.hold();
}

void QHSendPageController::viewWillDisappear(bool animated) {
    QHWebBaseViewController::viewWillDisappear(animated);
    shareKind_.release();
}

// ---- Sending

void QHSendPageController::buttonClick() {
    // The type is read again at the tap, while the bar was built from its value at load. Should it
    // have become 0 since, there is no answer box and sendAnswer() stops at its empty-answer
    // check.
    if (currentUser()->planSendType != 0) {
        // A second tap while a popup is up must not present the panel again.
        if (shareButtonsView && !ui::Popup::current(*this))
            ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
        return;
    }
    sendAnswer();
}

void QHSendPageController::selectShareButton(int index) {
    if (shareContent) {
        auto user = currentUser();
        if (look().setsShareUrl) user->shareUrl = shareContent->url;
        // Indexes 0 to 4 are passed on as link targets; 5 also opens the message composer with
        // title, description and link joined by commas. Any other index shares nothing, yet the
        // panel still closes.
        switch (index) {
            case 0: case 1: case 2: case 3: case 4: user->shareLinkToTarget(index, *shareContent); break;
            case 5:
                user->shareLinkToSms(*shareContent);
                presentMessageComposer(shareContent->title + "," + shareContent->descrip + "," + shareContent->url);
                break;
            default: break;
        }
    }
    dismissShareButtonsView();
}

void QHSendPageController::sendAnswer() {
    const std::string answer = contentTF ? contentTF->text() : "";
    // The placeholder is real text in the box, so an untouched box has to be recognised by
    // comparing with it.
    if (!notEmpty(answer) || answer == kAnswerPlaceholder) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("回答内容不能为空"), 1.0, view());
        return;
    }
    // Posted before the navigation changes, so the answer goes out even when there is no
    // navigation controller and the page stays open.
    core::NotificationCenter::defaultCenter().post(
        kClientSendPlanNotification,
        Json{{"planid", longValue(dict, look().planIdKey)}, {"url", plans::textOf(dict, "url")}, {"content", answer}});
    auto navigation = navigationController();
    if (!navigation) return;
    if (auto target = answerReturn(navigation->viewControllers())) navigation->popToViewController(target, true);
    else navigation->popToRootViewController(true);
}

// ---- Answer box and keyboard

void QHSendPageController::textViewDidBeginEditing(ui::TextView& box) {
    // Clears the placeholder before typing starts; textViewDidEndEditing() puts it back if the box
    // is left empty.
    if (box.text() == kAnswerPlaceholder) box.setText("");
}

void QHSendPageController::textViewDidEndEditing(ui::TextView& box) {
    if (box.text().empty()) box.setText(kAnswerPlaceholder);
}

bool QHSendPageController::shouldChangeText(ui::TextView& box, ui::TextRange, const std::string& replacement) {
    // Only a lone line break, as the Done key enters it, closes the keyboard; pasted text that
    // merely contains one does not match. The bar is lowered at once, without waiting for a
    // keyboard notification.
    if (replacement == "\n") {
        box.resignFirstResponder();
        keyBoardFrameChangeToHeight(0);
    }
    return true;
}

void QHSendPageController::keyboardMoved(const core::Notification& note) {
    const Json end = dictionaryValue(note.userInfo, ui::kKeyboardFrameEndUserInfoKey);
    // The part of the keyboard over the screen: its height while it is up, nothing once it
    // has gone below the bottom edge.
    const double screenHeight = ui::Screen::size().height;
    // A note without a "y" counts as a keyboard at the bottom edge, which gives a height of 0
    // below.
    const double top = floatValue(end, "y", static_cast<float>(screenHeight));
    const double height = floatValue(end, "height");
    // On a screen 800 high, a keyboard 300 high at y 500 gives 300, and at y 800 gives 0.
    keyBoardFrameChangeToHeight(std::clamp(screenHeight - top, 0.0, height));
}

void QHSendPageController::keyBoardFrameChangeToHeight(double height) {
    if (!botView) return;
    std::weak_ptr<ui::View> bar = botView;
    // Computed from the screen and not from the bar's present place, so repeated notifications do
    // not add up: 800 - 300 - 100 puts a bar of 100 at 400.
    const double top = ui::Screen::size().height - height - botView->frame().height;
    ui::animate(0.35, [bar, top] {
        if (auto shown = bar.lock()) {
            auto frame = shown->frame();
            frame.y = top;
            shown->setFrame(frame);
        }
    });
}
