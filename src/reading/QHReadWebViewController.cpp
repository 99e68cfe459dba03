/*
 * Shows one article in a web view with a bar for commenting, praising, collecting and sharing. The
 * page's script hands its state to setWebReadingInfo and isComment, which set the bar's buttons
 * and the ids that later requests send. Bar taps pass through one method that checks the login and
 * then branches by tag. Links to other articles open in a new reader once the page has finished
 * loading. A login while the article is open replaces the page and the favourites copy. Request
 * callbacks hold the controller weakly, so late answers are dropped.
 */
#include "reading/QHReadWebViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonText.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/webview/WebView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 52;
constexpr const char* kNotCommented = "    我来说两句";
constexpr const char* kCommented = "    我已评论";

// The reading info's values as the page's JSON text gives them.
Json parseReadingInfo(const Json& value) {
    // A string is taken as JSON text and any other value is written out first, so both forms go
    // through the same parser. Whatever does not parse to an object becomes null.
    const std::string text = value.is_string() ? value.get<std::string>() : core::dumpJson(value);
    Json parsed = core::parseJson(text);
    return parsed.is_object() ? parsed : Json();
}

}  // namespace

// Needs the controller to be owned by a shared_ptr already; called from a constructor,
// shared_from_this would throw.
std::weak_ptr<QHReadWebViewController> QHReadWebViewController::weakSelf() {
    return std::static_pointer_cast<QHReadWebViewController>(shared_from_this());
}

// ---- Addresses

std::string QHReadWebViewController::ownAddress(const std::string& url, const std::string& userid) {
    // An underscore anywhere counts as a user suffix already present. Otherwise, for user 7,
    // "a/12.html" becomes "a/12_7.html", and anything after ".html" is cut off.
    if (url.find('_') != std::string::npos) return url;
    return url.substr(0, url.find(".html")) + "_" + userid + ".html";
}

// Safe to apply repeatedly: for user 7, "a/12.html" becomes "a/12_7.html", and a second call finds
// that suffix and returns the address unchanged. Unlike ownAddress it looks for this user's suffix
// and not for any underscore.
std::string QHReadWebViewController::cardAddress(const std::string& address, const std::string& userid) {
    if (userid.empty()) return address;
    if (address.find("_" + userid + ".html") != std::string::npos) return address;
    return address.substr(0, address.find(".html")) + "_" + userid + ".html";
}

std::string QHReadWebViewController::voteWordImageName(int64_t index) {
    static const char* const names[] = {"read_vote_zan_h",  "read_vote_jing_h", "read_vote_zui_h", "read_vote_yue_h",
                                        "read_vote_meng_h", "read_vote_e_h",    "read_vote_liu_h"};
    // Indexes 0 to 6 have an image. The word's number on the server side is one higher, as
    // clickButtonAtIndex sends index + 1.
    return index >= 0 && index < 7 ? names[index] : "";
}

// ---- Loading

void QHReadWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    shareKind_.hold();
    makeShareTargets();
    // At this first load barView_ is still null, and the bar is added over the page afterwards.
    // When loginSuccess loads again, the bar exists and is handed to placePage.
    loadPage();
    collect_ = reading::FavouriteMirror::current();
    buildBottomBar();
    observeLogin();
}

void QHReadWebViewController::loadPage() {
    // While this is false webViewShouldStartLoad lets every address through, so the article's own
    // loading and redirects stay in this web view.
    isCanOpenNew_ = false;
    const std::string pageAddress = GlobalModel::urlWithUid(url);
    placePage(pageAddress, ui::Screen::size().height - 116, barView_);
    fillShareCardFromRecord(pageAddress);
}

void QHReadWebViewController::loginSuccess() {
    // The old web view has to leave the screen first, or it would stay there beside the new one.
    if (web_) web_->removeFromSuperview();
    loadPage();
    shareKind_.hold();
    // The copy belonged to the user before; the new user's mirror is read afresh.
    collect_ = reading::FavouriteMirror::current();
}

void QHReadWebViewController::viewWillAppear(bool animated) {
    QHWebBaseViewController::viewWillAppear(animated);
    shareKind_.hold();
    // The reply box listens for the keyboard only while this screen shows; viewWillDisappear takes
    // the observation away again. The box may not have been made yet.
    if (replyView_) replyView_->addKeyBordObserveNotification();
}

void QHReadWebViewController::viewWillDisappear(bool animated) {
    QHWebBaseViewController::viewWillDisappear(animated);
    shareKind_.release();
    if (replyView_) replyView_->removeKeyBordObserveNotification();
}

// ---- The bottom bar

void QHReadWebViewController::buildBottomBar() {
    const auto screen = ui::Screen::size();
    barView_ = std::make_shared<ui::View>(ui::Rect{0, screen.height - kBarHeight, screen.width, kBarHeight});
    barView_->setBackgroundColor(ui::Color::white());
    view()->addSubview(barView_);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("e5e5e5"));
    barView_->addSubview(line);

    static const char* const images[] = {"common_reply", "read_praise", "read_favorite", "read_shareArt"};
    auto weak = weakSelf();
    for (int64_t k = 0; k < 4; ++k) {
        // The reply button stands at the left. The others step by 44 from the right: on a screen
        // 320 wide they start at 181, 225 and 269.
        ui::Rect frame = k == 0 ? ui::Rect{25, 0, 120, kBarHeight}
                                : ui::Rect{screen.width - 7 - double(4 - k) * 44, 10, 36, 36};
        auto button = std::make_shared<ui::Button>(frame);
        button->setImage(render::Image::named(images[k]));
        // Tags run from 1 to 4 and match the cases of barButtonItemClick. Reordering the images
        // means changing those cases and the branches below.
        button->setTag(k + 1);
        button->addTarget(
            [weak, k](ui::Control&) {
                if (auto self = weak.lock()) self->barButtonItemClick(k + 1);
            },
            ui::TouchUpInside);
        barView_->addSubview(button);
        if (k == 0) {
            button->setTitle(std::string(kNotCommented));
            button->titleLabel()->setFont(UIFont::regular(12));
            button->setTitleColor(UIColor::black95());
            replyItem_ = button;
        } else if (k == 1) {
            button->setImage(render::Image::named("read_praise_selected"), ui::ControlStateSelected);
            commentItem_ = button;
        } else if (k == 2) {
            favItem_ = button;
        } else {
            shareItem_ = button;
        }
    }
}

// Replaces the normal image and leaves the selected state alone. The bar must have been built.
void QHReadWebViewController::showFavouriteState(bool collected) {
    favItem_->setImage(render::Image::named(collected ? "read_favorite_selected" : "read_favorite"));
}

// ---- The page

bool QHReadWebViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    const std::string& address = navigation.url;
    const std::string own = ownAddress(url, reading::currentUserId());
    // Three cases stay in this web view: addresses without "weiyuedu", this article's own address,
    // and everything before the first load has finished.
    if (address.find("weiyuedu") == std::string::npos || address == own || !isCanOpenNew_) return true;
    // The body captures local references, so it is valid only while this method is still running.
    openForPerson(navigation, [&] {
        const size_t slash = address.rfind('/');
        const std::string last = slash == std::string::npos ? address : address.substr(slash + 1);
        // The article's id is the part of the last path segment before the underscore:
        // "a/345_7.html" gives "345".
        const std::string idText = last.substr(0, last.find('_'));
        reading::pushArticleReader(*this, address, json_convert::leadingInt64(idText), Json{{"type_id", typeId_}, {"a_id", idText}});
    });
    return false;
}

void QHReadWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    setNavigationBarRightButtonImage("read_share");
    adoptPageTitle(webView);
    // From here on a link to another article opens a reader of its own.
    isCanOpenNew_ = true;
}

// Called with the page's state once the bar exists, since its buttons are used without a test. The
// image and link given here replace what loadPage put on the share card, and typeId_ is what the
// praise and comment requests send as infoType.
void QHReadWebViewController::setWebReadingInfo(const Json& value) {
    const Json info = parseReadingInfo(value);
    shareContent->thumbImageUrl = strValue(info, "basemsg.imgurl", "");
    shareContent->url = strValue(info, "basemsg.shortLink", "");
    fetchThumbnail(shareContent->thumbImageUrl);
    typeId_ = longValue(info, "basemsg.typeId");
    isComment_ = longValue(info, "comment.isComment");
    isCanComment_ = longValue(info, "comment.isCanComment");

    // Either source is enough: the local copy of the favourites or the page's own flag.
    showFavouriteState(collect_.contains(id_) || longValue(info, "collect.isCollected") == 1);
    const int64_t praised = longValue(info, "dianzan.isDianzan");
    commentItem_->setSelected(praised != 0);
    if (praised == 1) commentItem_->setImage(render::Image::named("read_praise_selected"), ui::ControlStateSelected);
    if (isComment_ == 1) replyItem_->setTitle(std::string(kCommented));
}

void QHReadWebViewController::isComment(const Json& value) {
    // A value that does not convert counts as 0 and leaves the praise image alone. The favourite
    // image follows the local copy alone here.
    isComment_ = json_convert::toInt64(value).value_or(0);
    if (isComment_ != 0) commentItem_->setImage(render::Image::named("read_praise_selected"));
    showFavouriteState(collect_.contains(id_));
}

// ---- Bar taps

void QHReadWebViewController::navigationBarRightButtonPressed(ui::Control*) { barButtonItemClick(4); }

void QHReadWebViewController::barButtonItemClick(int64_t tag) {
    // One test covers all four buttons and the share button in the navigation bar, which comes in
    // as tag 4. The tap is not repeated after the login.
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    switch (tag) {
    case 1:
        // 1 means already commented. It comes from the page or from a comment published in this
        // session, and the reply box then stays closed.
        if (isComment_ == 1) return;
        reading::logEvent("v6_wyd_click_pl", className());
        ui::Popup::present(*this, replyView(), ui::PopupAnimation::Fade, false);
        // Once the box is in the window, its text area takes the typing.
        replyView_->editView()->becomeFirstResponder();
        break;
    case 2:
        // The server answers each tap (it counts praise), so a second tap sends again; only a
        // tap while one is under way sends nothing.
        if (praiseUnderWay_) return;
        // Flips at once, without waiting for the server's answer.
        commentItem_->setSelected(!commentItem_->isSelected());
        sendPraise();
        break;
    case 3: favBtnClick(); break;
    case 4: shareTapped(); break;
    default: break;
    }
}

std::shared_ptr<QHReadReplyView> QHReadWebViewController::replyView() {
    // Made on first use and kept, so later taps present the same box.
    if (!replyView_) {
        replyView_ = QHReadReplyView::make({0, 0, ui::Screen::size().width, 160}, 40);
        replyView_->delegate = std::static_pointer_cast<QHReadReplyViewDelegate>(
            std::static_pointer_cast<QHReadWebViewController>(shared_from_this()));
        // When the box is made on a visible screen, viewWillAppear has already run without it, so
        // the keyboard observation has to start here.
        if (isViewLoaded() && view()->window()) replyView_->addKeyBordObserveNotification();
    }
    return replyView_;
}

void QHReadWebViewController::sendPraise() {
    Json parameters = currentUser()->mustParameters();
    parameters["infoType"] = typeId_;
    parameters["infoId"] = id_;
    // Set before the request goes out and cleared in both callbacks. Another way out that forgot
    // to clear it would leave the praise button without effect.
    praiseUnderWay_ = true;
    auto weak = weakSelf();
    (void)HTTPManager::liker_add(
        parameters,
        [weak](bool, const api::Message& message, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            self->praiseUnderWay_ = false;
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 1.0, self->view());
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->praiseUnderWay_ = false;
            self->showHttpRequestFailMessage(message);
        });
}

void QHReadWebViewController::didFinishReadReplyAction(bool isSend, const std::string& content) {
    auto weak = weakSelf();
    // The comment goes out in the completion, once the box has closed, so the loading message does
    // not appear under it. Cancelling just closes the box.
    ui::Popup::dismiss(*this, ui::PopupAnimation::Fade, [weak, isSend, content] {
        auto self = weak.lock();
        if (!self || !isSend) return;
        self->sendComment(content);
    });
}

void QHReadWebViewController::sendComment(const std::string& content) {
    reading::logEvent("v6_wyd_pl_click_fb", className());
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在提交评论"), view());
    Json parameters = currentUser()->mustParameters();
    parameters["infoType"] = typeId_;
    parameters["infoId"] = id_;
    parameters["content"] = content;
    auto weak = weakSelf();
    (void)HTTPManager::comment_add(
        parameters,
        [weak, content](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The answer is expected as an array whose first element describes the new comment. An
            // empty or different answer, or one without co_status, is not treated as published,
            // and the user may then comment again.
            const Json first = data.is_array() && !data.empty() ? data[0] : Json();
            // Only a comment published at once shows in the page; one held for review does not.
            if (!first.is_object() || !first.contains("co_status") || longValue(first, "co_status") != 0) return;
            // The page adds the comment itself from the new id and the text. If its script context
            // is gone, the native state below is still updated.
            if (auto page = self->jsContext.lock())
                page->callFunction("setComment", Json::array({strValue(first, "newId", ""), content}));
            self->isComment_ = 1;
            self->replyItem_->setTitle(std::string(kCommented));
        },
        [weak](bool, const api::Message& message) {
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        });
}

void QHReadWebViewController::favBtnClick() {
    auto weak = weakSelf();
    // The image changes when toggleFavourite reports the resulting state, not at the tap.
    toggleFavourite([weak](bool collected) {
        if (auto self = weak.lock()) self->showFavouriteState(collected);
    });
}

// ---- Sharing

void QHReadWebViewController::shareTapped() {
    reading::logEvent(typeId_ == 1 ? "v6_sp_click_fx" : "v6_zx_click_fx", className());
    ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

void QHReadWebViewController::share(const std::string&) {
    // This way in does not pass through barButtonItemClick, so it needs its own login test.
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    shareTapped();
}

void QHReadWebViewController::selectShareButton(int index) { selectShareButtonWithCard(index, false); }

void QHReadWebViewController::selectShareButtonWithCard(int index, bool card) {
    // The new address is written back to the share card and stays there for later shares;
    // cardAddress does not add the same user's id twice.
    if (card) shareContent->url = cardAddress(shareContent->url, reading::currentUserId());
    shareCardTo(index);
}

// ---- Vote words

void QHReadWebViewController::clickButtonAtIndex(int64_t index) {
    // Index 7 closes the popup without a vote, 0 to 6 are the words, and any other index is
    // ignored.
    if (index == 7) {
        ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
        return;
    }
    if (index < 0 || index > 6) return;
    auto weak = weakSelf();
    // Runs on its own timer, whatever the server answers: after the delay the popup closes and the
    // bar shows the chosen word.
    voteTimer_ = dispatch::after(0.5, [weak, index] {
        auto self = weak.lock();
        if (!self) return;
        ui::Popup::dismiss(*self, ui::PopupAnimation::Fade);
        self->commentItem_->setBackgroundImage(render::Image::named(voteWordImageName(index)));
        self->isComment_ = index + 1;
    });
    Json parameters = currentUser()->mustParameters();
    parameters["a_id"] = id_;
    // Words count from 1 in the request, so index 2 is sent as 3. The delegate gets the same
    // number, and only after the server has accepted the vote.
    parameters["word_id"] = index + 1;
    (void)HTTPManager::weiyuedu_push_word(
        parameters,
        [weak, index](bool, const api::Message&, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto listener = self->delegate.lock()) listener->reloadTableDataWithID(self->id_, index + 1);
        },
        [weak](bool, const api::Message& message) {
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        });
}
