#pragma once
// The agent's own micro-site inside the app, as clients see it: a share button and panel with
// six targets, a report to the server before every share, the site's customised sub-pages in a
// general web page, and the page's "share" command.
#include <memory>
#include <optional>
#include <string>

#include "foundation/QHHelper.h"
#include "platform/net/HttpClient.h"
#include "web/QHWebBaseViewController.h"

class QHMyVemoKvtViewController : public QHWebBaseViewController, public QHScreenValues {
public:
    QHMyVemoKvtViewController();
    ~QHMyVemoKvtViewController() override;
    const char* className() const override { return "QHMyVemoKvtViewController"; }

    // The user id of the site (openers set the current user's); the address is always built
    // from the current user's id.
    std::string uid;
    std::shared_ptr<ui::WebView> web;
    // Whether the avatar thumbnail has arrived (or could not be had).
    bool thumbnailReady() const { return thumbnailReady_; }

    // The bar's "分享": the panel, without the usage event.
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // The page's share (command or bridge call, whatever data it gives): usage event, panel.
    void share(const std::string& text) override;
    // Reports the share to the server ("shareinterface" with the site address).
    void startShareInterface();

    // QHShareButtonsViewDelegate: report, then send (once the thumbnail is there), close.
    void selectShareButton(int index) override;
    // services::MessageComposeViewControllerDelegate: the composer only closes.
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

    std::map<std::string, PageCommandHandler> pageCommands() override;

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    // QHScreenValues: "uid".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    void showPanel();
    void send(int index);

    bool thumbnailReady_ = false;
    std::optional<int> pendingTarget_;
    std::optional<int32_t> previousShareModel_;
    net::TaskPtr thumbnailTask_;
};
