#pragma once
// What the walks over every web screen share: a screen opened on a page of the test's server.
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/Driver.h"
#include "platform/webview/WebView.h"
#include "support/Waits.h"

namespace tallyo::test {

// Pushes `screen` opened on `address` as the router and pages open screens (the address as a screen
// value), lets the transfers it starts with answer and its page load, and gives its web view when
// it shows a page from `base`; none when it shows no web view or a page from elsewhere.
inline std::shared_ptr<ui::WebView> pushOnPage(ui::NavigationController& nav, const ui::ViewControllerPtr& screen,
                                               const std::string& address, const std::string& base) {
    setScreenValue(screen, "url", address);
    nav.pushViewController(screen, false);
    auto& loop = core::RunLoop::main();
    loop.runUntil([] { return net::HttpClient::shared().activeCount() == 0; }, 10);
    auto web = std::dynamic_pointer_cast<ui::WebView>(ui::test::findByClass("UIWebView", screen->view()));
    if (web) loop.runUntil([&] { return !web->isLoading(); }, kPageWait);
    if (!web || web->url().rfind(base, 0) != 0) return nullptr;
    return web;
}

}  // namespace tallyo::test
