/*
 * Shows two web pages side by side under two tabs, with a blue mark below the active one. The
 * outer screen takes the addresses as screen values, which must arrive before its view loads, then
 * builds the tab buttons, the mark and one page controller per address and hands them to a
 * SwipePager. Each page loads its own address or HTML text and sends tapped links to the
 * navigation stack that holds the pager.
 */
#include "plans/QHPlanCompareViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/QHCommonWebViewController.h"

namespace {

constexpr double kTabHeight = 35;

}  // namespace

// ---- QHPlanCompareWebController

void QHPlanCompareWebController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    navView->setHidden(true);
    if (notEmpty(titleStr)) setTitleString(titleStr);
    const auto screen = ui::Screen::size();
    // The height leaves out the 64 points on top and the tab strip, as the pager's frame does: a
    // 667 point screen leaves 568.
    web = makeWebView({0, 0, screen.width, screen.height - 64 - kTabHeight});
    // Asked about its first load, and given the bridge only where allowed, from the start.
    setWebViewDelegate(web, weakDelegate());
    setCustomJS(web);
    // An address wins over HTML text; htmlStr counts only while url is empty.
    if (notEmpty(url)) web->loadURL(url);
    else web->loadHTML(htmlStr);
    view()->addSubview(web);
    showWebLoadingHUD();
}

bool QHPlanCompareWebController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    // The page sits in the pager: the stack holding the pager takes the new page.
    return QHCommonWebViewController::openTappedLink(navigation, navigationController());
}

void QHPlanCompareWebController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    // A title set by the opener stays; otherwise the title is taken from the loaded page.
    if (notEmpty(titleStr)) setTitleString(titleStr);
    else takeTitleFromPage(webView);
}

// ---- QHPlanCompareViewController

void QHPlanCompareViewController::setScreenValue(const std::string& key, const Json& value) {
    const std::string text = json_convert::toText(value).value_or("");
    if (key == "companyName") companyName = text;
    else if (key == "companyUrl") companyUrl = text;
    else if (key == "myUrl") myUrl = text;
}

void QHPlanCompareViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("计划书对比");
    companyName = "对比计划书";
    titleArray = {"我的计划书", companyName};
    const auto screen = ui::Screen::size();

    topView = std::make_shared<ui::View>(ui::Rect{0, 64, screen.width, kTabHeight});
    topView->setBackgroundColor(ui::Color::white());
    auto divider = std::make_shared<ui::View>(ui::Rect{screen.width / 2, 7.5, 0.5, 20});
    divider->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
    topView->addSubview(divider);
    std::vector<ui::ButtonPtr> buttons;
    const double tabWidth = screen.width / titleArray.size();
    for (size_t i = 0; i < titleArray.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{tabWidth * i, 0, tabWidth, kTabHeight});
        button->setBackgroundColor(ui::Color::clear());
        button->setTitle(titleArray[i]);
        button->titleLabel()->setFont(UIFont::regular(15));
        button->setTitleColor(ui::Color::black());
        button->setTitleColor(UIColor::blue(), ui::ControlStateSelected);
        topView->addSubview(button);
        buttons.push_back(button);
    }
    // The mark is 3 points high and starts at 32, so it ends on the strip's lower edge at 35.
    scrollImg = std::make_shared<ui::View>(ui::Rect{0, 32, screen.width / 2, 3});
    scrollImg->setBackgroundColor(UIColor::blue());
    topView->addSubview(scrollImg);
    view()->addSubview(topView);

    std::vector<ui::ViewControllerPtr> pages;
    // The order must match titleArray and the buttons: the agent's own page first, the compared
    // one second.
    for (const std::string* address : {&myUrl, &companyUrl}) {
        auto page = std::make_shared<QHPlanCompareWebController>();
        page->url = *address;
        pages.push_back(page);
    }
    SwipePager::Options options;
    const double half = screen.width / 2;
    // Only x follows the page index. On a 375 point screen page 0 puts the mark at 0 and page 1 at
    // 187.5.
    options.markFrameFor = [half](int64_t index, const ui::Rect& frame) {
        return ui::Rect{half * index, frame.y, frame.width, frame.height};
    };
    options.swipeView = view();
    pager = SwipePager::make(*this, {0, 64 + kTabHeight, screen.width, screen.height - 64 - kTabHeight}, buttons,
                             scrollImg, pages, options);
}
