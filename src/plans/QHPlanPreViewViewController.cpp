#include "plans/QHPlanPreViewViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanPersonInfoViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/MicroSiteAddress.h"
#include "web/QHCommonWebViewController.h"

namespace {

ui::Color blue0088fb() { return UIColor::colorWithHexString("0088fb"); }

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const std::string& title) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(blue0088fb());
    button->setCornerRadius(4);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    return button;
}

}  // namespace

void QHPlanPreViewViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "url") url = json_convert::toText(value).value_or("");
    else if (key == "dict") dict = value;
}

void QHPlanPreViewViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("预览计划书");
    auto user = plans::currentUser();
    const int32_t sendType = user->planSendType;
    const double barHeight = sendType == 0 ? 100 : 60;
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHPlanPreViewViewController>(shared_from_this());

    web = makeWebView(webPageFrame(sendType == 2 ? 0 : barHeight));
    setWebViewDelegate(web, weakDelegate());
    setCustomJS(web);
    web->loadURL(url);
    view()->addSubview(web);
    showWebLoadingHUD();

    holdShareKind();
    shareButtonsView = QHShareButtonsView::make({0, 0, screen.width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(self);
    shareContent = std::make_shared<QHShareContent>();
    shareContent->title = "Tallyo为您打造经典保险方案[Tallyo]";
    shareContent->descrip = "这是" + user->company + user->realname + "为您精心制作的保险计划书,Tallyo,因专业而贴心";
    shareContent->thumbImage = render::Image::named("icon-120");
    shareContent->url = url;

    if (sendType != 2) {
        botView = plans::bottomBar(barHeight);
        auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 1});
        line->setBackgroundColor(blue0088fb());
        botView->addSubview(line);
        if (sendType == 0) {
            contentTF = std::make_shared<ui::TextView>(ui::Rect{10, 10, screen.width - 20, 30});
            contentTF->setBackgroundColor(ui::Color::clear());
            contentTF->setTextColor(ui::Color::black());
            contentTF->setFont(UIFont::regular(15));
            contentTF->setBorderWidth(0.5);
            contentTF->setBorderColor(blue0088fb());
            contentTF->returnKeyType = ui::ReturnKeyType::Done;
            contentTF->delegate = std::weak_ptr<ui::TextViewDelegate>(self);
            contentTF->setText(kAnswerPlaceholder);
            botView->addSubview(contentTF);
        }
        const double y = barHeight - 50;
        auto send = [](ui::ViewController& page, ui::Button&) { static_cast<QHPlanPreViewViewController&>(page).buttonClick(); };
        if (sendType == 3) {
            auto button = barButton({10, y, screen.width - 20, 40}, "发送计划书");
            plans::onTap(button, self, send);
            botView->addSubview(button);
        } else {
            const double half = screen.width / 2;
            auto back = barButton({10, y, half - 20, 40}, "返回编辑");
            plans::onTap(back, self, [](ui::ViewController& page, ui::Button&) {
                static_cast<QHPlanPreViewViewController&>(page).backbuttonClick();
            });
            botView->addSubview(back);
            auto button = barButton({half + 10, y, half - 20, 40}, "发送计划书");
            plans::onTap(button, self, send);
            botView->addSubview(button);
        }
        view()->addSubview(botView);
    }

    // The bar follows the keyboard for the page's whole life, also after a pushed page or the
    // message composer came and went.
    std::weak_ptr<QHPlanPreViewViewController> weak = self;
    for (const char* name : {ui::kKeyboardDidShowNotification, ui::kKeyboardWillChangeFrameNotification})
        keyboardObservers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
            name, [weak](const core::Notification& note) {
                if (auto page = weak.lock()) page->keyboardMoved(note);
            }));
}

void QHPlanPreViewViewController::holdShareKind() {
    if (holdsShareKind_) return;
    auto user = plans::currentUser();
    previousShareKind_ = user->shareModel;
    user->shareModel = 0;
    holdsShareKind_ = true;
}

void QHPlanPreViewViewController::restoreShareKind() {
    if (!holdsShareKind_) return;
    plans::currentUser()->shareModel = previousShareKind_;
    holdsShareKind_ = false;
}

void QHPlanPreViewViewController::viewWillAppear(bool animated) {
    QHWebBaseViewController::viewWillAppear(animated);
    holdShareKind();
}

void QHPlanPreViewViewController::viewWillDisappear(bool animated) {
    QHWebBaseViewController::viewWillDisappear(animated);
    restoreShareKind();
}

// ---- The page

bool QHPlanPreViewViewController::webViewShouldStartLoad(ui::WebView&, const std::string& address, ui::WebNavigationType) {
    auto user = plans::currentUser();
    const std::string own = microSiteAddress(user->userid.value_or(""));
    if (!own.empty() && address == own) {
        plans::pushNamedScreen(*this, "QHMyVemoKvtViewController", {{"uid", user->userid.value_or("")}});
        return false;
    }
    if (address.find("feedback") != std::string::npos) {
        auto page = std::make_shared<QHCommonWebViewController>();
        page->url = address;
        page->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController()) navigation->pushViewController(page, true);
        return false;
    }
    if (runPageCommand(address)) return false;
    return true;
}

void QHPlanPreViewViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    takeTitleFromPage(webView);
    addShareToShowShareView(webView);
}

std::map<std::string, QHWebBaseViewController::PageCommandHandler> QHPlanPreViewViewController::pageCommands() {
    std::weak_ptr<QHPlanPreViewViewController> weak = std::static_pointer_cast<QHPlanPreViewViewController>(shared_from_this());
    return {{"share", [weak](const std::string& argument) {
                 if (auto page = weak.lock()) page->share(argument);
             }}};
}

void QHPlanPreViewViewController::share(const std::string&) {
    auto alert = std::make_shared<ui::AlertView>("", "分享到朋友圈", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("取消"), std::vector<std::string>{"确定"});
    std::weak_ptr<QHPlanPreViewViewController> weak = std::static_pointer_cast<QHPlanPreViewViewController>(shared_from_this());
    alert->onClick = [weak](ui::AlertView& shown, int64_t index) {
        auto page = weak.lock();
        if (!page || index == shown.cancelButtonIndex() || !page->shareContent) return;
        plans::currentUser()->shareLinkToWechatTimeline(*page->shareContent);
    };
    alert->show();
}

// ---- Sending

void QHPlanPreViewViewController::buttonClick() {
    if (plans::currentUser()->planSendType != 0) {
        if (shareButtonsView && !ui::Popup::current(*this))
            ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
        return;
    }
    sendAnswer();
}

void QHPlanPreViewViewController::selectShareButton(int index) {
    if (shareContent) {
        auto user = plans::currentUser();
        switch (index) {
            case 0: user->shareLinkToWechatSession(*shareContent); break;
            case 1: user->shareLinkToWechatTimeline(*shareContent); break;
            case 2: user->shareLinkToQQ(*shareContent); break;
            case 3: user->shareLinkToQzone(*shareContent); break;
            case 4: user->shareLinkToSina(*shareContent); break;
            case 5:
                presentMessageComposer(shareContent->title + "," + shareContent->descrip + "," + shareContent->url);
                break;
            default: break;
        }
    }
    dismissShareButtonsView();
}

void QHPlanPreViewViewController::sendAnswer() {
    const std::string answer = contentTF ? contentTF->text() : "";
    if (!notEmpty(answer) || answer == kAnswerPlaceholder) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("回答内容不能为空"), 1.0, view());
        return;
    }
    core::NotificationCenter::defaultCenter().post(
        kClientSendPlanNotification,
        Json{{"planid", longValue(dict, "planid")}, {"url", plans::textOf(dict, "url")}, {"content", answer}});
    auto navigation = navigationController();
    if (!navigation) return;
    // Back to the screen that opened the insured person form: the one below that form, else six
    // from the top, else (a shorter stack) the root.
    const auto stack = navigation->viewControllers();
    for (size_t i = stack.size(); i-- > 0;) {
        if (!std::dynamic_pointer_cast<QHPlanPersonInfoViewController>(stack[i])) continue;
        if (i > 0) navigation->popToViewController(stack[i - 1], true);
        else navigation->popToRootViewController(true);
        return;
    }
    if (stack.size() >= 6) navigation->popToViewController(stack[stack.size() - 6], true);
    else navigation->popToRootViewController(true);
}

void QHPlanPreViewViewController::backbuttonClick() {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// ---- Answer box and keyboard

void QHPlanPreViewViewController::textViewDidBeginEditing(ui::TextView& box) {
    if (box.text() == kAnswerPlaceholder) box.setText("");
}

void QHPlanPreViewViewController::textViewDidEndEditing(ui::TextView& box) {
    if (box.text().empty()) box.setText(kAnswerPlaceholder);
}

bool QHPlanPreViewViewController::shouldChangeText(ui::TextView& box, ui::TextRange, const std::string& replacement) {
    if (replacement == "\n") {
        box.resignFirstResponder();
        keyBoardFrameChangeToHeight(0);
    }
    return true;
}

void QHPlanPreViewViewController::keyboardMoved(const core::Notification& note) {
    const Json end = dictionaryValue(note.userInfo, ui::kKeyboardFrameEndUserInfoKey);
    // The part of the keyboard over the screen: its height while it is up, nothing once it
    // has gone below the bottom edge.
    const double screenHeight = ui::Screen::size().height;
    const double top = floatValue(end, "y", static_cast<float>(screenHeight));
    const double height = floatValue(end, "height");
    keyBoardFrameChangeToHeight(std::clamp(screenHeight - top, 0.0, height));
}

void QHPlanPreViewViewController::keyBoardFrameChangeToHeight(double height) {
    if (!botView) return;
    std::weak_ptr<ui::View> bar = botView;
    const double top = ui::Screen::size().height - height - botView->frame().height;
    ui::animate(0.35, [bar, top] {
        if (auto shown = bar.lock()) {
            auto frame = shown->frame();
            frame.y = top;
            shown->setFrame(frame);
        }
    });
}
