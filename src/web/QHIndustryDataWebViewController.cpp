#include "web/QHIndustryDataWebViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"

namespace {

// Used both to make the web view's frame and to place the bar, so the two have to change together.
constexpr double kBottomBarHeight = 40;
constexpr const char* kLoginSuccess = "NSNotification_Login_Success";

}  // namespace

QHIndustryDataWebViewController::QHIndustryDataWebViewController() = default;
QHIndustryDataWebViewController::~QHIndustryDataWebViewController() = default;

void QHIndustryDataWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    loadArticle();
    currentUser()->shareModel = 1;
    makeSharePanel();
    std::weak_ptr<QHIndustryDataWebViewController> weakSelf =
        std::static_pointer_cast<QHIndustryDataWebViewController>(shared_from_this());
    // The base keeps its own observer of this notification in a private member of the same name.
    // The two are independent: the base refreshes the bridge values, this one loads the article
    // again.
    loginObserver_ = core::NotificationCenter::defaultCenter().addObserver(kLoginSuccess, [weakSelf](const core::Notification&) {
        if (auto self = weakSelf.lock()) self->loginSuccess();
    });
}

void QHIndustryDataWebViewController::loadArticle() {
    web = makeWebView(webPageFrame(kBottomBarHeight));
    // The delegate has to be in place before loadURL: the finish event hides the loading HUD and
    // builds the bottom bar, and hand-overs arrive through the navigation check.
    setWebViewDelegate(web, weakDelegate());
    setCustomJS(web);
    web->loadURL(url);
    view()->addSubview(web);
    showWebLoadingHUD();
}

void QHIndustryDataWebViewController::loginSuccess() {
    // The old view goes first so that the new one does not stack on top of it. loadArticle then
    // overwrites `web`, and setCustomJS moves the bridge to the new view. The old bar stays until
    // the next finished load replaces it.
    if (web) web->removeFromSuperview();
    loadArticle();
    currentUser()->shareModel = 1;
    // The new payload stays empty until the page hands its share data over again; the share
    // data handed over before is kept.
    makeSharePanel();
}

bool QHIndustryDataWebViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    if (navigation.url.rfind("helper://", 0) != 0) return true;
    takeHandOver(navigation.url);
    return false;
}

void QHIndustryDataWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    // The base version is not called, so the HUD has to be hidden here too. The title is read once
    // and serves both the screen and the share data.
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    std::weak_ptr<QHIndustryDataWebViewController> weakSelf =
        std::static_pointer_cast<QHIndustryDataWebViewController>(shared_from_this());
    // The result comes through a callback, and the bar below does not wait for it. A script error
    // leaves both titles as they were; a result that is not a string sets them to empty text.
    webView.evaluateScript("document.title", [weakSelf](const Json& result, const std::optional<std::string>& error) {
        auto self = weakSelf.lock();
        if (!self || error) return;
        std::string title = result.is_string() ? result.get<std::string>() : std::string();
        self->setTitleString(title);
        self->setShareTitle(title);
    });
    buildBottomBar();
}

void QHIndustryDataWebViewController::buildBottomBar() {
    const double width = ui::Screen::size().width;
    const double height = ui::Screen::size().height;
    // This runs after every finished load, so without the removal a second load would leave two
    // bars in the view.
    if (bottomBar_) bottomBar_->removeFromSuperview();
    bottomBar_ = std::make_shared<ui::View>(ui::Rect{0, height - kBottomBarHeight, width, kBottomBarHeight});
    // Colour components run from 0 to 1. The ".0" matters, since 245 / 255 in integers would be 0.
    bottomBar_->setBackgroundColor(ui::Color{245 / 255.0, 245 / 255.0, 245 / 255.0, 1});
    view()->addSubview(bottomBar_);

    auto topLine = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0.5});
    topLine->setBackgroundColor(ui::Color{153 / 255.0, 153 / 255.0, 153 / 255.0, 1});
    bottomBar_->addSubview(topLine);

    std::weak_ptr<QHIndustryDataWebViewController> weakSelf =
        std::static_pointer_cast<QHIndustryDataWebViewController>(shared_from_this());
    // Centres the button in the part left of the 40-wide favourite button. On a 375-wide screen x
    // is (375 - 40 - 90) / 2 = 122.5, leaving 122.5 on each side within 335.
    auto shareButton = std::make_shared<ui::Button>(ui::Rect{(width - 40 - 90) / 2, 0, 90, kBottomBarHeight});
    shareButton->setImage(render::Image::named("common_share"));
    shareButton->setTitle(std::string("  分享"));
    shareButton->setTitleColor(ui::Color::black());
    // The screen owns the bar and the bar its buttons, so a strong capture here would form a cycle
    // and keep the screen alive.
    shareButton->addTarget(
        [weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock()) self->shareBtnClick(&sender);
        },
        ui::TouchUpInside);
    bottomBar_->addSubview(shareButton);

    auto separator = std::make_shared<ui::View>(ui::Rect{width - 40, 0, 0.5, kBottomBarHeight});
    separator->setBackgroundColor(ui::Color{203 / 255.0, 203 / 255.0, 203 / 255.0, 1});
    bottomBar_->addSubview(separator);

    favBtn = std::make_shared<ui::Button>(ui::Rect{width - 40, 0, 40, kBottomBarHeight});
    favBtn->setImage(render::Image::named("common_zan_"));
    favBtn->setImage(render::Image::named("common_zan_highlight"), ui::ControlStateSelected);
    // Only the value 1 selects the button and so shows the highlight image. After a tap,
    // favBtnClick sets the state from the server's answer.
    favBtn->setSelected(intValue(dictionary, "isCollected") == 1);
    favBtn->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) self->favBtnClick();
        },
        ui::TouchUpInside);
    bottomBar_->addSubview(favBtn);
}

void QHIndustryDataWebViewController::favBtnClick() {
    // Without a login the tap only opens the login screen. The favourite request is not sent
    // afterwards; the user taps again once the article has reloaded.
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    Json parameters = currentUser()->mustParameters();
    // Writing a string key into a JSON array or plain value would throw, so anything but an object
    // is replaced by an empty one.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["aid"] = longValue(dictionary, "id");
    std::weak_ptr<QHIndustryDataWebViewController> weakSelf =
        std::static_pointer_cast<QHIndustryDataWebViewController>(shared_from_this());
    // The request names the article but not the wanted state. The isCollected in the answer
    // decides both the button's look and the text shown.
    track(HTTPManager::MrFavq(
        parameters,
        [weakSelf](bool, bool isCollected) {
            auto self = weakSelf.lock();
            if (!self) return;
            // favBtn is read when the answer arrives, so if the bar was rebuilt in the meantime
            // the current button is updated.
            if (self->favBtn) self->favBtn->setSelected(isCollected);
            HdMsgBox::sharedInstance()->showHUDTextOnly(std::string(isCollected ? "收藏成功" : "取消收藏成功"), 1.0,
                                                        self->view());
        },
        [weakSelf](bool, const api::Message& message) {
            if (auto self = weakSelf.lock()) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, self->view());
        }));
}
