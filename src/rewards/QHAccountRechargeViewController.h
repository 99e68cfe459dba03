#pragma once
// The wallet recharge page: the server's wallet page for the agent. Its payment links
// ("helper://" and a Base64 JSON order) become WeChat Pay requests marked as a recharge, so
// their result never counts as a paid certification; every other address loads in place.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/services/WeChatBridge.h"
#include "web/QHWebBaseViewController.h"

class QHAccountRechargeViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHAccountRechargeViewController"; }

    // What its WeChat Pay requests are marked with.
    static constexpr const char* kPayPurpose = "recharge";

    // The wallet page for a user id and password (both escaped).
    static std::string walletAddress(const std::string& userid, const std::string& password);
    // The pay request a payment link carries; nullopt when the link cannot be read or the
    // order is not signed for this app.
    static std::optional<services::PayReq> payRequestOfLink(const std::string& url);

    std::shared_ptr<ui::WebView> web;

    // Sends the link's request to WeChat, or says the server's data is wrong.
    void payWithLink(const std::string& url);

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;

    // ui::ViewController
    void viewDidLoad() override;
};
