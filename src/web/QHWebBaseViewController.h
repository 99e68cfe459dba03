#pragma once
// The base of the app's web pages (except the plan-book pages): the user-agent suffix, the
// "CustomJS" bridge for pages on the maker's hosts, the share panel a page opens with its
// share data, the share-return callback into the page, page commands ("kvthelper:<name>")
// through each screen's own table, and the scripts a page can have injected. Subclasses make
// their own web view, call setCustomJS with it and make the screen its delegate.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHShareButtonsView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/MessageComposer.h"
#include "web/WebPageSupport.h"

class QHShareContent;

class QHWebBaseViewController : public QHBaseViewController,
                                public WebPageDelegate,
                                public QHShareButtonsViewDelegate,
                                public services::MessageComposeViewControllerDelegate {
public:
    QHWebBaseViewController();
    ~QHWebBaseViewController() override;
    const char* className() const override { return "QHWebBaseViewController"; }

    // A record a subclass may keep; the base does not read it.
    Json dict;
    // The web view whose page has the bridge (the last one given to setCustomJS).
    std::weak_ptr<ui::WebView> jsContext;

    // ---- The bridge.
    // The methods a page calls on "CustomJS", in their order.
    static const std::vector<std::string>& bridgeMethodNames();
    // Gives `webView` the bridge: its page (on an allowed host) sees "CustomJS" with every
    // method; calls arrive here on the main loop. Call it before loading the page.
    void setCustomJS(const std::shared_ptr<ui::WebView>& webView);
    // Opens the share panel with the page's share data (JSON text).
    virtual void share(const std::string& text);
    // The JSON text of the stored login answer; nullopt (null in the page) when none.
    virtual std::optional<std::string> getUserInfo();
    virtual void getLocation() {}
    virtual void onGetAddress(const std::string& text) { (void)text; }
    virtual void showActivity(const Json& value) { (void)value; }
    // "showActivity" with every argument the page passed; the base hands on the first only.
    virtual void showActivityWithArguments(const Json& arguments) {
        showActivity(arguments.is_array() && !arguments.empty() ? arguments[0] : Json());
    }
    // The encoded device message.
    virtual std::string getDeviceMsg();
    virtual void setReadingInfo(const Json& value) { (void)value; }
    virtual void setWebReadingInfo(const Json& value) { (void)value; }
    virtual void setCanShare() {}
    virtual void isComment(const Json& value) { (void)value; }
    virtual void activatedSuccess() {}

    // Passes a share record to the page's "onShareComplete" as JSON text.
    void shareComplete(const Json& shareDict);

    // ---- Page commands.
    using PageCommandHandler = std::function<void(const std::string& argument)>;
    // The screen's own commands by name ("share", "closeCurrentPage"…); none in the base.
    virtual std::map<std::string, PageCommandHandler> pageCommands();
    // Runs the command of a "kvthelper:" address when the screen has it: true (do not load).
    // False for other addresses and unknown commands, which load as any address.
    bool runPageCommand(const std::string& url);

    // ---- Injected scripts.
    static void addHideAdDivToWebView(ui::WebView& webView);
    static void addShareToShowShareView(ui::WebView& webView);
    static void addCloseCurrentPageJsToWebView(ui::WebView& webView);
    static void addchangePersonInfoJsToWebView(ui::WebView& webView);
    static void addIdentificationActivityJsToWebView(ui::WebView& webView);
    static void addResetUAJsToWebView(ui::WebView& webView);
    // Its script is not valid JavaScript and defines nothing; kept as the pages know it.
    static void addAcountPayByWeiXinJsToWebView(ui::WebView& webView);
    static void addUserInfoJsToWebView(ui::WebView& webView);
    static void addShareToShowMyIdea(ui::WebView& webView);
    // The scripts themselves.
    static std::string commandScript(const std::string& function, const std::string& command);
    static std::string userInfoScript(const std::optional<std::string>& loginAnswer);

    // ---- Share panel (made at the first share and kept).
    std::shared_ptr<QHShareButtonsView> shareButtonsView;
    std::shared_ptr<QHShareContent> shareContent;
    // Presents a text-message composer with `body` (true), or says the device cannot send
    // text (false).
    bool presentMessageComposer(const std::string& body);

    // QHShareButtonsViewDelegate: the page's link to the chosen target, then the panel closes.
    void selectShareButton(int index) override;
    void dismissShareButtonsView() override;

    // services::MessageComposeViewControllerDelegate: a sent message counts as a share return.
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

    // Shows "网页加载中" over the screen's view.
    void showWebLoadingHUD();

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const ui::WebError& error) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    // Sets the title from the page's "document.title" once it is read.
    void takeTitleFromPage(ui::WebView& webView);
    // Makes a web view for this screen with the registered user agent and the bridge hosts.
    std::shared_ptr<ui::WebView> makeWebView(const ui::Rect& frame);
    // The page's whole set-up: a web view below the bar tied to this screen, the bridge for
    // allowed pages when `bridged` (set before the load, so the first page has it), `address`
    // loading and the loading HUD shown. Returns the web view for the screen to keep.
    std::shared_ptr<ui::WebView> openWebPage(const std::string& address, bool bridged = true);
    std::weak_ptr<WebPageDelegate> weakDelegate();
    // For pages that never report a finished share to their page: ends the share-complete
    // observation made in viewDidLoad.
    void endShareCompleteObservation() { shareCompleteObserver_.reset(); }

private:
    void dispatchBridgeCall(const std::string& method, const Json& arguments);
    void refreshSynchronousValues();

    core::Observer shareCompleteObserver_;
    core::Observer loginObserver_;
};
