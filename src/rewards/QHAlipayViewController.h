#pragma once
// The Alipay checkout for an order the opener prepared, in a web view. A certification payment
// is settled once: by the page itself when the checkout's main frame commits the pay server's
// success page, or by the opener when the page's script reports the payment finished through
// the bridge and the opener asked to be told (without such an opener the report does nothing).
// A skin purchase's page settles nothing; the server completes the purchase itself.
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
    // Whether an address is the checkout's success page: the pay base ("api.payBase") followed
    // by "/success", exactly, with no query (the pay server sends none; one it did not send
    // could say anything).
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

    // The bridge's report of a finished payment: passed on to the delegate, if any.
    void activatedSuccess() override;
    // WebPageDelegate: a certification is settled when the main frame's own load (not a new
    // window's) commits the success page answered with 2xx. What a page merely asks to load,
    // or loads in a frame, settles nothing: the checkout is another site's page.
    void webViewDidCommitLoad(ui::WebView& webView, const ui::WebCommit& commit) override;
    void viewDidLoad() override;

private:
    bool settled_ = false;
};
