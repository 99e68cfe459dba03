#pragma once
// What the two article pages share: the address, article id and record the opener hands over,
// the page's web view above a native bar, the page again after a login, the share kind held
// while the page is on screen, the share card's thumbnail, the page's title taken for the bar
// and the card, sharing the card to a target with the share reported, and the favourite button's
// request kept in step with the favourite mirror.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/QHHelper.h"
#include "foundation/ShareKindHold.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "reading/ReadingSupport.h"
#include "web/QHWebBaseViewController.h"

class ArticlePageBase : public QHWebBaseViewController, public QHScreenValues {
public:
    ~ArticlePageBase() override;

    // How long a share waits for the card's thumbnail before it goes without one.
    static constexpr double kThumbnailWait = 3;

    // Set by the opener: the page address, the article id and its record (the base's dict).
    std::string url;
    int64_t id_ = 0;

    const std::shared_ptr<ui::WebView>& webView() const { return web_; }
    const reading::FavouriteMirror& collectMirror() const { return collect_; }

    // A login happened while the page was open: the page again for the new user.
    virtual void loginSuccess() = 0;

    // QHScreenValues: "url", "id_", "dict".
    void setScreenValue(const std::string& key, const Json& value) override;

protected:
    // Calls loginSuccess() after each login from now on, while the page lives.
    void observeLogin();
    // Makes the web view below the screen's bar, `height` high (under `bottomBar` when there is
    // one), loads `address` into it and shows the loading spinner.
    void placePage(const std::string& address, double height, const ui::ViewPtr& bottomBar);
    // Turns the article's favourite over on the server; its answer goes into the favourite
    // mirror, is said for a second, and then `shown(collected)` runs. A tap while one is under
    // way sends nothing; a failure is said for two seconds.
    void toggleFavourite(std::function<void(bool collected)> shown);

    // New share targets telling this page, and a new empty card.
    void makeShareTargets();
    // The card from the opener's record ("a_title", "a_image") at `pageAddress`.
    void fillShareCardFromRecord(const std::string& pageAddress);
    // Fetches the card's thumbnail; a thumbnail that arrives after a newer one was asked for is
    // dropped. A share started before it arrived waits for it (kThumbnailWait).
    void fetchThumbnail(const std::string& address);
    // Takes the page's title for the bar and the card where they have none yet.
    void adoptPageTitle(ui::WebView& webView);
    // Shares the card to target `index` (0 WeChat friends, 1 moments, 2 QQ, 3 Qzone, 4 Weibo,
    // 5 text message), closes the targets and reports a share a target took.
    void shareCardTo(int index);

    std::shared_ptr<ui::WebView> web_;
    reading::FavouriteMirror collect_;
    // The page shares as a link card: the user's share kind is set to that while the page is on
    // screen and given back when it leaves (or goes).
    ShareKindHold shareKind_{1};

private:
    void sendCardTo(int index);
    void sendWaitingShare();

    bool favouriteUnderWay_ = false;
    core::Observer loginObserver_;
    uint64_t thumbnailSerial_ = 0;
    bool thumbnailPending_ = false;
    std::optional<int> waitingShare_;
    core::ScopedTimer shareWait_;
};
