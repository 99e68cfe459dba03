/*
 * Shows the data page under the main web base and leaves link decisions to the common page's rule,
 * supplying only the step that pushes an article.
 */
#include "web/QHIndustryDataViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/webview/WebView.h"
#include "web/QHCommonWebViewController.h"
#include "web/QHIndustryDataWebViewController.h"

void QHIndustryDataViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = openWebPage(webMainRestBase() + "data");
}

bool QHIndustryDataViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    return QHCommonWebViewController::openTappedLink(navigation, [&] {
        auto stack = navigationController();
        // Without a navigation stack the tap opens nothing, and the list still stays in place.
        if (!stack) return;
        auto article = std::make_shared<QHIndustryDataWebViewController>();
        article->url = navigation.url;
        article->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(article, true);
    });
}
