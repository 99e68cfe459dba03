#pragma once
// One product's page of the maker's site with a native bar for comment, like and share; the page
// reports its share data, like and comment state through "CustomJS" (setWebReadingInfo), and a
// "correctProduct" link opens the correction form. Opened by class name (screen values "url",
// "dict": the product record).
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "foundation/QHReadReplyView.h"
#include "foundation/ShareKindHold.h"
#include "plans/PlanSupport.h"
#include "web/QHWebBaseViewController.h"

class QHGetProductInfoWebViewController : public QHWebBaseViewController,
                                          public QHScreenValues,
                                          public QHReadReplyViewDelegate {
public:
    const char* className() const override { return "QHGetProductInfoWebViewController"; }

    std::string url;
    int64_t isComment = 0;
    int64_t typeId = 0;
    std::shared_ptr<QHReadReplyView> replyView;
    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<ui::Button> replyItem;
    std::shared_ptr<ui::Button> commentItem;

    // The shared link with the business-card option: "_<user id>" put before ".html" unless the
    // link already ends so.
    static std::string cardLink(const std::string& link, const std::string& userid);
    bool isLiking() const { return liking_; }

    void barButtonItemClick(int64_t tag);
    void loginSuccess();

    // QHWebBaseViewController bridge: the page's share data, like and comment state.
    void setWebReadingInfo(const Json& value) override;
    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHShareButtonsViewDelegate
    void selectShareButtonWithCard(int index, bool card) override;
    // QHReadReplyViewDelegate
    void didFinishReadReplyAction(bool isSend, const std::string& content) override;
    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void loadPage();
    void sendLike();
    void sendComment(const std::string& content);
    void presentSharePanel();
    void fetchShareThumbnail(const std::string& address);

    ShareKindHold shareKind_{1};
    core::Observer loginObserver_;
    bool liking_ = false;
    bool thumbnailPending_ = false;
    bool shareWaiting_ = false;
    uint64_t thumbnailSerial_ = 0;
};
