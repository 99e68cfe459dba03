#pragma once
// The page of one video lesson: the server's page in a web view (with the page bridge on the
// server's hosts only) and a native share bar under it once the page has loaded.
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "media/MediaCommon.h"
#include "web/QHWebBaseViewController.h"

namespace ui {
class WebView;
}

class QHInsuranceVideoWebViewController : public QHWebBaseViewController, public QHScreenValues {
public:
    const char* className() const override { return "QHInsuranceVideoWebViewController"; }

    std::string url;
    std::shared_ptr<ui::WebView> web;
    media::ShareFlow share{1};
    ui::ViewPtr shareBar;

    void loadShareView();
    void shareBtnClick();

    // QHScreenValues: "url" and "dict".
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::ViewController
    void viewDidLoad() override;
    // WebPageDelegate
    void webViewDidFinishLoad(ui::WebView& webView) override;
    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override { selectShareButtonWithCard(index, false); }
    void selectShareButtonWithCard(int index, bool card) override;
    void dismissShareButtonsView() override;
};
