#pragma once
// One article of the industry-data section with a native bottom bar to share it and to keep it
// as a favourite. The page hands its share data over through a "helper://" address.
#include <memory>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "web/QHWebBaseViewController.h"

namespace ui {
class Button;
}

class QHIndustryDataWebViewController : public QHWebBaseViewController {
public:
    QHIndustryDataWebViewController();
    ~QHIndustryDataWebViewController() override;
    const char* className() const override { return "QHIndustryDataWebViewController"; }

    // The article's address, loaded unchanged.
    std::string url;
    // The share data ("params") the page handed over; null before any.
    Json dictionary;
    std::shared_ptr<ui::Button> favBtn;

    void shareBtnClick(ui::Control* sender);
    void favBtnClick();
    // Shares to target 0-5 with an idea text, closes the panel and reports the share.
    void selectShareButtonWithIdea(int index, const Json& idea) override;
    // The panel's choices come without an idea text.
    void selectShareButton(int index) override;
    void selectShareButtonWithCard(int index, bool card) override;
    // The login that a share or a favourite asked for: the article again in a new web view.
    void loginSuccess();

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    // ui::ViewController
    void viewDidLoad() override;

    const std::shared_ptr<ui::WebView>& webView() const { return web; }

private:
    void loadArticle();
    void makeSharePanel();
    void takeHandOver(const std::string& url);
    void buildBottomBar();
    void setShareTitle(const std::string& title);

    std::shared_ptr<ui::WebView> web;
    ui::ViewPtr bottomBar_;
    core::Observer loginObserver_;
    // Counts hand-overs, so a picture that arrives after a newer hand-over is dropped.
    uint64_t handOverSerial_ = 0;
};
