#pragma once
// One article: the server's article page between the bar and a native bottom bar of four buttons
// (comment, praise, favourite, share). The page reports the share data and the user's comment,
// favourite and praise states through "CustomJS" (setWebReadingInfo, isComment); the reader
// calls the page's "setComment" once the server took a comment. Article links inside the page
// open a new reader once the page has loaded.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "foundation/QHReadReplyView.h"
#include "platform/core/RunLoop.h"
#include "reading/ReadingSupport.h"
#include "reading/ArticlePageBase.h"

namespace ui {
class Button;
}

// Told after a vote word was accepted for an article.
class QHReadWebViewControllerDelegate {
public:
    virtual ~QHReadWebViewControllerDelegate() = default;
    // `comment` is the word's index + 1.
    virtual void reloadTableDataWithID(int64_t articleId, int64_t comment) {}
};

// The vote panel's choices: 0-6 a vote word, 7 the close button.
class QHReadCommentViewDelegate {
public:
    virtual ~QHReadCommentViewDelegate() = default;
    virtual void clickButtonAtIndex(int64_t index) = 0;
};

class QHReadWebViewController : public ArticlePageBase,
                                public QHReadReplyViewDelegate,
                                public QHReadCommentViewDelegate {
public:
    const char* className() const override { return "QHReadWebViewController"; }

    // The opener sets `url` (the page address as it has it), `id_` and `dict` (its record;
    // "a_title" and "a_image" fill the first share card).
    std::weak_ptr<QHReadWebViewControllerDelegate> delegate;

    // 1 once the user commented on the article; after a vote word, the word's index + 1.
    int64_t commentState() const { return isComment_; }
    // The content type the page reported ("infoType" of comments and praise); 1 is a video.
    int64_t typeId() const { return typeId_; }
    bool isCanOpenNew() const { return isCanOpenNew_; }
    const std::shared_ptr<ui::Button>& replyItem() const { return replyItem_; }
    const std::shared_ptr<ui::Button>& commentItem() const { return commentItem_; }
    const std::shared_ptr<ui::Button>& favItem() const { return favItem_; }
    const std::shared_ptr<ui::Button>& shareItem() const { return shareItem_; }
    // The comment box, made on first use; each use gives its text the keyboard.
    std::shared_ptr<QHReadReplyView> replyView();

    // The address the page itself counts as: `url` with "_<user id>.html" in place of what
    // follows its first ".html" when it holds no "_", else `url` unchanged.
    static std::string ownAddress(const std::string& url, const std::string& userid);
    // The share card's address with the card option: unchanged when it already names the user
    // ("_<id>.html"), else its part before ".html", "_", the id and ".html".
    static std::string cardAddress(const std::string& address, const std::string& userid);
    // The word pictures of the vote panel by index; "" outside 0-6.
    static std::string voteWordImageName(int64_t index);

    // The bar's buttons by tag (1 comment, 2 praise, 3 favourite, 4 share).
    void barButtonItemClick(int64_t tag);
    void favBtnClick();
    // The login a bar button asked for: the page again for the new user.
    void loginSuccess() override;

    // The bridge.
    void setWebReadingInfo(const Json& value) override;
    void isComment(const Json& value) override;
    // The page's share data is not used: the reader's own card is shared.
    void share(const std::string& text) override;

    // QHShareButtonsViewDelegate
    void selectShareButtonWithCard(int index, bool card) override;
    void selectShareButton(int index) override;
    // QHReadReplyViewDelegate
    void didFinishReadReplyAction(bool isSend, const std::string& content) override;
    // QHReadCommentViewDelegate
    void clickButtonAtIndex(int64_t index) override;

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

    // QHBaseViewController
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<QHReadWebViewController> weakSelf();
    void loadPage();
    void buildBottomBar();
    void showFavouriteState(bool collected);
    void sendComment(const std::string& content);
    void sendPraise();
    void shareTapped();

    std::shared_ptr<QHReadReplyView> replyView_;
    ui::ViewPtr barView_;
    std::shared_ptr<ui::Button> replyItem_;
    std::shared_ptr<ui::Button> commentItem_;
    std::shared_ptr<ui::Button> favItem_;
    std::shared_ptr<ui::Button> shareItem_;
    bool isCanOpenNew_ = false;
    int64_t isComment_ = 0;
    int64_t isCanComment_ = 0;
    int64_t typeId_ = 0;
    bool praiseUnderWay_ = false;
    core::ScopedTimer voteTimer_;
};
