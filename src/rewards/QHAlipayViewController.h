#pragma once
// The Alipay checkout for an order the opener prepared, in a web view. When the checkout reaches
// its success page on a server host, or its script reports the payment finished, a certification
// payment is settled once: by the page itself, or by the opener when the report comes through
// the bridge and the opener asked to be told. A skin purchase's page settles nothing; the
// server completes the purchase itself.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "shell/QHAlipayDelegate.h"
#include "web/QHWebBaseViewController.h"

class QHAlipayViewController : public QHWebBaseViewController,
                               public QHScreenValues,
                               public QHAlipayDelegateTaker {
public:
    const char* className() const override { return "QHAlipayViewController"; }

    // The checkout address for an order: the legacy base, the route, then the pairs, every key
    // and value percent-escaped.
    static std::string checkoutAddress(const Json& order);
    // Whether a loading address is the checkout's success page: "zhifu/success" in the path of
    // an address on one of the server hosts (never in its query).
    static bool isPaySuccessAddress(const std::string& url);

    // 0 a certification payment, 1 a skin purchase.
    int64_t type = 0;
    std::string redIDstring;
    Json receiveDict;
    // What the balance pays, in cents.
    int64_t accountUseCents = 0;
    std::weak_ptr<QHAlipayDelegate> delegate;
    std::shared_ptr<ui::WebView> web;
    // The payment was settled (or handed to the opener) already.
    bool settled() const { return settled_; }

    // Settles the payment with the server.
    void finalAuth();

    // QHScreenValues: "dict", "type", "redIDstring", "receiveDict", "accountUseMoney" (yuan).
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHAlipayDelegateTaker
    void setAlipayDelegate(std::weak_ptr<QHAlipayDelegate> taken) override { delegate = std::move(taken); }

    // The bridge's report of a finished payment.
    void activatedSuccess() override;
    bool webViewShouldStart(const std::string& url);
    bool webViewShouldStartLoad(ui::WebView& webView, const std::string& url, ui::WebNavigationType type) override;
    void viewDidLoad() override;

private:
    bool settled_ = false;
};
