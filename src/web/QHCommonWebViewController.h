#pragma once
// The general web page: an address or an HTML text (shown with its own scripts off), a fixed or
// the page's own title, and every tapped web link in a new page of its kind pushed on top.
#include <functional>
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "web/QHWebBaseViewController.h"

namespace ui {
class NavigationController;
}

class QHCommonWebViewController : public QHWebBaseViewController, public QHScreenValues {
public:
    const char* className() const override { return "QHCommonWebViewController"; }
    // Loaded when not empty.
    std::string url;
    // Shown, with no base address and none of its scripts run, when url is empty.
    std::string htmlStr;
    // The title; when empty the page's own title is used.
    std::string titleStr;

    // The rule for a page's links that pages of this kind are opened for: a tapped web link
    // opens in a new page of this kind pushed on `navigation`, a tapped link off the web is
    // answered as on every page (answerLinkOffTheWeb), a tapped page command opens nothing, and
    // every other navigation goes on in place. Only a person's tap does any of this (see
    // openForPerson). Returns whether the web view loads the navigation.
    static bool openTappedLink(const ui::WebNavigation& link, const std::shared_ptr<ui::NavigationController>& navigation);
    // The same rule for a screen that opens a tapped web link in a page of its own: `open` runs
    // for a tapped web link only.
    static bool openTappedLink(const ui::WebNavigation& link, const std::function<void()>& open);
    // Pushes a page of this kind showing the navigation's address on `navigation`, for a
    // person's navigation only (see openForPerson).
    static void openForPerson(const ui::WebNavigation& link, const std::shared_ptr<ui::NavigationController>& navigation);

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    // QHScreenValues: "url", "htmlStr", "titleStr", as text.
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::WebView> web;
    // The HTML text was handed to the web view and its load is yet to be asked about.
    bool textLoadAwaited = false;
};
