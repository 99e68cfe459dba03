#include "web/QHIndustryDataViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/webview/WebView.h"
#include "web/QHIndustryDataWebViewController.h"

void QHIndustryDataViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = openWebPage(webMainRestBase() + "data");
}

bool QHIndustryDataViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    if (navigation.type != ui::WebNavigationType::LinkClicked) return true;
    auto article = std::make_shared<QHIndustryDataWebViewController>();
    article->url = navigation.url;
    article->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(article, true);
    return false;
}
