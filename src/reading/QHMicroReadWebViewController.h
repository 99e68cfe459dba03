#pragma once
// The older micro-reading page: a server article page with a bar of two buttons (share,
// favourite) built once the page has loaded. The page hands its share data over through
// "helper://" addresses (only pages on the bridge's hosts can). Also the vote panel: seven vote
// words and a close button, whose choice goes to a QHReadCommentViewDelegate.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHHelper.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "reading/ArticlePageBase.h"
#include "reading/QHReadWebViewController.h"
#include "reading/ReadingSupport.h"
#include "web/QHWebBaseViewController.h"

namespace ui {
class Button;
}

class QHMicroReadWebViewControllerDelegate {
public:
    virtual ~QHMicroReadWebViewControllerDelegate() = default;
    virtual void refreshTable() {}
};

class QHMicroReadWebViewController : public ArticlePageBase {
public:
    const char* className() const override { return "QHMicroReadWebViewController"; }

    // The opener sets `url` (loaded unchanged, also the share address), `id_` and `dict`.
    std::weak_ptr<QHMicroReadWebViewControllerDelegate> delegate;

    const std::shared_ptr<ui::Button>& favBtn() const { return favBtn_; }
    const ui::ViewPtr& barView() const { return barView_; }

    void shareBtnClick();
    void favBtnClick();
    void loginSuccess() override;

    // QHShareButtonsViewDelegate
    void selectShareButtonWithCard(int index, bool card) override;
    void selectShareButton(int index) override;
    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<QHMicroReadWebViewController> weakSelf();
    void loadPage(const std::string& address);
    void makeShareCard();
    void buildBottomBar();

    ui::ViewPtr barView_;
    std::shared_ptr<ui::Button> favBtn_;
};

class QHReadCommentView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<QHReadCommentView> make(const ui::Rect& frame);
    QHReadCommentView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHReadCommentView"; }

    std::vector<std::shared_ptr<ui::Button>> buttonArray;
    std::weak_ptr<QHReadCommentViewDelegate> delegate;

    static ui::ImagePtr getActionButtonNormalImageAtIndex(int64_t index);
    static ui::ImagePtr getActionButtonSelectImageAtIndex(int64_t index);
    // Selects button `index` alone and tells the delegate.
    void buttonClick(int64_t index);

private:
    void build();
};
