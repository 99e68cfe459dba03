/*
 * Carries an article page from the opener's values to a loaded web view, and handles its favourite
 * and share requests. Answers arrive later, so callbacks hold the page weakly and do nothing once
 * it is gone. Sharing depends on the thumbnail: a share chosen while the picture is under way is
 * parked, then released by whichever comes first, the picture or a timer. Both ways out meet in
 * one method that empties the parking place before sending, so a share goes out once. The card
 * must exist before it is filled or shared.
 */
#include "reading/ArticlePageBase.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"

namespace {

constexpr const char* kLoginSuccess = "NSNotification_Login_Success";

}  // namespace

ArticlePageBase::~ArticlePageBase() { shareKind_.release(); }

void ArticlePageBase::setScreenValue(const std::string& key, const Json& value) {
    // A value that can't be converted becomes an empty address or id 0, and an unknown key is
    // ignored.
    if (key == "url") url = json_convert::toText(value).value_or("");
    else if (key == "id_") id_ = json_convert::toInt64(value).value_or(0);
    else if (key == "dict") dict = value;
}

void ArticlePageBase::observeLogin() {
    std::weak_ptr<ArticlePageBase> weak = std::static_pointer_cast<ArticlePageBase>(shared_from_this());
    loginObserver_ = core::NotificationCenter::defaultCenter().addObserver(kLoginSuccess, [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->loginSuccess();
    });
}

void ArticlePageBase::placePage(const std::string& address, double height, const ui::ViewPtr& bottomBar) {
    web_ = makeWebView({0, 64, ui::Screen::size().width, height});
    // The delegate and the script are in place before the address is loaded, so they already apply
    // to the first page.
    setWebViewDelegate(web_, weakDelegate());
    setCustomJS(web_);
    web_->loadURL(address);
    if (bottomBar) view()->insertSubviewBelow(web_, bottomBar);
    else view()->addSubview(web_);
    showWebLoadingHUD();
}

void ArticlePageBase::toggleFavourite(std::function<void(bool collected)> shown) {
    if (favouriteUnderWay_) return;
    Json parameters = currentUser()->mustParameters();
    parameters["aid"] = id_;
    // Set before the request goes out, and cleared by both the success and the failure callback;
    // an exit that missed it would block the button for as long as the page lives.
    favouriteUnderWay_ = true;
    std::weak_ptr<ArticlePageBase> weak = std::static_pointer_cast<ArticlePageBase>(shared_from_this());
    (void)HTTPManager::MrFavq(
        parameters,
        [weak, shown](bool, bool isCollected) {
            auto self = weak.lock();
            if (!self) return;
            self->favouriteUnderWay_ = false;
            // Follows the state the server reports instead of flipping the local one, so the
            // mirror corrects itself if the two had drifted apart.
            if (isCollected) self->collect_.add(self->id_);
            else self->collect_.remove(self->id_);
            HdMsgBox::sharedInstance()->showHUDTextOnly(std::string(isCollected ? "收藏成功" : "取消收藏成功"), 1.0,
                                                        self->view());
            self->collect_.save();
            if (shown) shown(isCollected);
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->favouriteUnderWay_ = false;
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, self->view());
        });
}

void ArticlePageBase::makeShareTargets() {
    const double width = ui::Screen::size().width;
    shareButtonsView = QHShareButtonsView::make({0, 0, width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::static_pointer_cast<QHShareButtonsViewDelegate>(
        std::static_pointer_cast<ArticlePageBase>(shared_from_this()));
    shareContent = std::make_shared<QHShareContent>();
}

// Writes through shareContent without a check, so makeShareTargets() or another maker of the card
// has to come first.
void ArticlePageBase::fillShareCardFromRecord(const std::string& pageAddress) {
    shareContent->title = strValue(dict, "a_title", "");
    shareContent->thumbImageUrl = strValue(dict, "a_image", "");
    shareContent->url = pageAddress;
    fetchThumbnail(shareContent->thumbImageUrl);
}

void ArticlePageBase::fetchThumbnail(const std::string& address) {
    shareContent->thumbImage = nullptr;
    // Each request takes a new number. If picture A is asked for as 1 and B as 2, A's late answer
    // finds 2 and is dropped, and the page goes on waiting for B.
    const uint64_t serial = ++thumbnailSerial_;
    thumbnailPending_ = !address.empty();
    // With no address there is nothing to wait for, so a parked share leaves at once without a
    // picture.
    if (!thumbnailPending_) return sendWaitingShare();
    std::weak_ptr<ArticlePageBase> weak = std::static_pointer_cast<ArticlePageBase>(shared_from_this());
    // The callback keeps the card it was started for, so the picture can't land on a card made
    // later.
    auto content = shareContent;
    QHShareContent::fetchThumbnail(address, [weak, serial, content](ui::ImagePtr thumbnail) {
        auto self = weak.lock();
        if (!self || self->thumbnailSerial_ != serial) return;
        content->thumbImage = thumbnail;
        self->thumbnailPending_ = false;
        self->sendWaitingShare();
    });
}

void ArticlePageBase::adoptPageTitle(ui::WebView& webView) {
    std::weak_ptr<ArticlePageBase> weak = std::static_pointer_cast<ArticlePageBase>(shared_from_this());
    webView.evaluateScript("document.title", [weak](const Json& result, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self || error) return;
        const std::string title = result.is_string() ? result.get<std::string>() : std::string();
        // Both titles are tested when the answer arrives, so one set in the meantime is kept. A
        // result that isn't text counts as an empty title.
        if (self->titleString().empty()) self->setTitleString(title);
        if (self->shareContent && self->shareContent->title.empty()) self->shareContent->title = title;
    });
}

void ArticlePageBase::shareCardTo(int index) {
    if (!thumbnailPending_) return sendCardTo(index);
    // A card without its picture looks broken in the target: give the picture a moment.
    dismissShareButtonsView();
    // A second choice during the wait replaces the first, so only the latest target gets the card.
    waitingShare_ = index;
    std::weak_ptr<ArticlePageBase> weak = std::static_pointer_cast<ArticlePageBase>(shared_from_this());
    shareWait_ = core::Timer::scheduled(kThumbnailWait, false, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->sendWaitingShare();
    });
}

void ArticlePageBase::sendWaitingShare() {
    // The picture and the timer both end up here; the first one empties waitingShare_ and the
    // later one returns. After a timeout thumbnailPending_ stays set, so a new share waits again
    // until the picture comes.
    if (!waitingShare_) return;
    const int index = *waitingShare_;
    waitingShare_.reset();
    shareWait_.invalidate();
    sendCardTo(index);
}

void ArticlePageBase::sendCardTo(int index) {
    auto user = currentUser();
    // Stays false for an index outside 0 to 5, which then only closes the targets.
    bool taken = false;
    switch (index) {
    case 0: case 1: case 2: case 3: case 4: taken = user->shareLinkToTarget(index, *shareContent); break;
    case 5:
        user->shareLinkToSms(*shareContent);
        taken = presentMessageComposer(shareContent->title + shareContent->url);
        break;
    default: break;
    }
    dismissShareButtonsView();
    // A missing client or a device without text messages shared nothing: nothing to report.
    if (!taken) return;
    Json parameters = user->mustParameters();
    parameters["type"] = 0;
    parameters["userid"] = reading::currentUserId();
    parameters["textid"] = id_;
    // The outcome of this report is ignored, so a failed one neither disturbs the user nor is sent
    // again.
    parameters["point"] = notEmpty(user->suggest) ? user->suggest : std::string();
    (void)HTTPManager::sharefeedback(parameters, [](bool) {}, [](bool, const api::Message&) {});
}
