/*
 * Loads one video's server page and offers to share it. viewDidLoad starts the page and fills the
 * share content from the record; when the load ends, webViewDidFinishLoad asks the page for its
 * own title and adds the share bar. From there a tap goes through shareBtnClick to the panel,
 * which calls back with the chosen target, and that is passed on to ShareFlow. url and dict have
 * to be set before the view loads, as they are read there.
 */
#include "media/QHInsuranceVideoWebViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"

namespace {
constexpr double kShareBarHeight = 40;
}  // namespace

void QHInsuranceVideoWebViewController::setScreenValue(const std::string& key, const Json& value) {
    // A url that is not text becomes empty; unknown keys are ignored.
    if (key == "url") url = value.is_string() ? value.get<std::string>() : std::string();
    else if (key == "dict") dict = value;
}

void QHInsuranceVideoWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    // The bar's height is passed in to keep free the strip where loadShareView later puts the bar.
    web = makeWebView(webPageFrame(kShareBarHeight));
    setWebViewDelegate(web, weakDelegate());
    // The bridge goes on first: only then, and only on the server's hosts, does the page get it.
    setCustomJS(web);
    web->loadURL(url);
    view()->addSubview(web);
    showWebLoadingHUD();

    auto self = std::static_pointer_cast<QHInsuranceVideoWebViewController>(shared_from_this());
    share.makePanel(std::static_pointer_cast<QHShareButtonsViewDelegate>(self));
    share.content->title = strValue(dict, "a_title", "");
    share.content->thumbImageUrl = strValue(dict, "a_image", "");
    share.content->url = url;
    if (!share.content->thumbImageUrl.empty()) {
        // The callback holds the content and not the screen: a late picture still finds a live
        // object, and a closed screen is not kept alive for it. Without a picture thumbImage stays
        // as it was.
        auto content = share.content;
        QHShareContent::fetchThumbnail(content->thumbImageUrl, [content](ui::ImagePtr thumbnail) {
            if (thumbnail) content->thumbImage = thumbnail;
        });
    }
}

void QHInsuranceVideoWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    std::weak_ptr<QHInsuranceVideoWebViewController> weak =
        std::static_pointer_cast<QHInsuranceVideoWebViewController>(shared_from_this());
    webView.evaluateScript("document.title", [weak](const Json& result, const std::optional<std::string>& error) {
        auto self = weak.lock();
        // After a script error the title from the record stays; a result that is not text empties
        // both titles.
        if (!self || error) return;
        const std::string title = result.is_string() ? result.get<std::string>() : std::string();
        self->setTitleString(title);
        self->share.content->title = title;
    });
    loadShareView();
    addHideAdDivToWebView(webView);
}

void QHInsuranceVideoWebViewController::loadShareView() {
    // This runs after each finished load, so a second load must not stack another bar.
    if (shareBar) return;
    const auto screen = ui::Screen::size();
    shareBar = std::make_shared<ui::View>(ui::Rect{0, screen.height - kShareBarHeight, screen.width, kShareBarHeight});
    shareBar->setBackgroundColor(ui::Color::gray(245.0 / 255));
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 0.5});
    line->setBackgroundColor(ui::Color::gray(153.0 / 255));
    shareBar->addSubview(line);
    auto button = std::make_shared<ui::Button>(ui::Rect{(screen.width - 90) / 2, 0, 90, kShareBarHeight});
    button->setBackgroundColor(ui::Color::clear());
    button->setImage(render::Image::named("common_share"));
    button->setTitle(std::string("  分享"));
    button->setTitleColor(ui::Color::black());
    std::weak_ptr<QHInsuranceVideoWebViewController> weak =
        std::static_pointer_cast<QHInsuranceVideoWebViewController>(shared_from_this());
    // Weak, because the screen owns the bar and with it the button; a strong pointer here would
    // close a cycle and keep the screen alive.
    button->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->shareBtnClick();
    }, ui::TouchUpInside);
    shareBar->addSubview(button);
    view()->addSubview(shareBar);
}

void QHInsuranceVideoWebViewController::shareBtnClick() { share.present(*this); }

void QHInsuranceVideoWebViewController::selectShareButtonWithCard(int index, bool) {
    currentUser()->shareUrl = share.content->url;
    // The inner cast goes down to this class and the outer one up to the delegate base, since a
    // static cast cannot go straight from one base to an unrelated one.
    share.send(index, *this,
               std::static_pointer_cast<services::MessageComposeViewControllerDelegate>(
                   std::static_pointer_cast<QHInsuranceVideoWebViewController>(shared_from_this())));
    dismissShareButtonsView();
}

void QHInsuranceVideoWebViewController::dismissShareButtonsView() { share.dismiss(*this); }
