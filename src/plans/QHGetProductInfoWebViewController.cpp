/*
 * Shows a product's web page above a bar for comment, like and share, and keeps the bar in step
 * with what the page reports. The share data starts from the product record, and setWebReadingInfo
 * later replaces its picture and link and supplies the type id that the like and comment requests
 * send. Bar taps meet in barButtonItemClick, which tells them apart by tag. Thumbnails load in the
 * background under a serial number, and a share tapped meanwhile is kept until the picture
 * arrives.
 */
#include "plans/QHGetProductInfoWebViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

namespace {

constexpr double kBarHeight = 52;
constexpr const char* kCommented = "    我已评论";

}  // namespace

// For user 7, "p12.html" becomes "p12_7.html", and "p12" without an ending also becomes
// "p12_7.html". A link that already holds "_7.html" comes back unchanged, so sharing twice with
// the card does not add the id twice. What follows the first ".html" is not carried over.
std::string QHGetProductInfoWebViewController::cardLink(const std::string& link, const std::string& userid) {
    const std::string suffix = "_" + userid + ".html";
    if (link.find(suffix) != std::string::npos) return link;
    const auto html = link.find(".html");
    return (html == std::string::npos ? link : link.substr(0, html)) + suffix;
}

// Both values are read in viewDidLoad, so they must be set before the view loads.
void QHGetProductInfoWebViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "url") url = json_convert::toText(value).value_or("");
    else if (key == "dict") dict = value;
}

void QHGetProductInfoWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    const auto screen = ui::Screen::size();
    loadPage();

    shareKind_.hold();
    shareButtonsView = QHShareButtonsView::make({0, 0, screen.width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this());
    shareContent = std::make_shared<QHShareContent>();
    // The record's name, picture and link serve until the page reports its own data.
    shareContent->title = plans::textOf(dict, "p_name");
    shareContent->thumbImageUrl = plans::textOf(dict, "p_img");
    shareContent->url = url;
    // Without a picture no fetch starts, so thumbnailPending_ stays false and a share opens at
    // once.
    if (!shareContent->thumbImageUrl.empty()) fetchShareThumbnail(shareContent->thumbImageUrl);
    setTitleString(plans::textOf(dict, "p_name"));

    auto bar = plans::bottomBar(kBarHeight);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("e5e5e5"));
    bar->addSubview(line);
    auto self = shared_from_this();
    // One handler serves the three buttons; their tags choose the action: 1 comments, 2 likes, 3
    // shares.
    auto tap = [](ui::ViewController& page, ui::Button& sender) {
        static_cast<QHGetProductInfoWebViewController&>(page).barButtonItemClick(sender.tag());
    };
    replyItem = std::make_shared<ui::Button>(ui::Rect{25, 0, 120, kBarHeight});
    replyItem->setTag(1);
    replyItem->setImage(render::Image::named("common_reply"));
    replyItem->setTitle("    我来说两句");
    replyItem->titleLabel()->setFont(UIFont::regular(12));
    replyItem->setTitleColor(UIColor::black95());
    // Like and share are placed from the right edge: on a screen 375 wide they cover 280 to 316
    // and 324 to 360, with 8 between them and 15 left over.
    commentItem = std::make_shared<ui::Button>(ui::Rect{screen.width - 95, 10, 36, 36});
    commentItem->setTag(2);
    commentItem->setImage(render::Image::named("read_praise"));
    commentItem->setImage(render::Image::named("read_praise_selected"), ui::ControlStateSelected);
    auto share = std::make_shared<ui::Button>(ui::Rect{screen.width - 51, 10, 36, 36});
    share->setTag(3);
    share->setImage(render::Image::named("read_shareArt"));
    for (const auto& button : {replyItem, commentItem, share}) {
        plans::onTap(button, self, tap);
        bar->addSubview(button);
    }
    view()->addSubview(bar);

    std::weak_ptr<QHGetProductInfoWebViewController> weak = std::static_pointer_cast<QHGetProductInfoWebViewController>(self);
    // The observer is kept in a member, and its block holds the page weakly so that the
    // subscription does not keep the page alive.
    loginObserver_ = core::NotificationCenter::defaultCenter().addObserver("NSNotification_Login_Success", [weak](const core::Notification&) {
        if (auto page = weak.lock()) page->loginSuccess();
    });
}

void QHGetProductInfoWebViewController::loadPage() {
    const auto screen = ui::Screen::size();
    // A login loads the page again; the old web view is taken out first so that two do not lie on
    // top of each other.
    if (web) web->removeFromSuperview();
    web = makeWebView({0, 64, screen.width, screen.height - 64 - kBarHeight});
    // The address is made from url on each load and url itself stays as it was given, so a reload
    // starts from the same link.
    web->loadURL(GlobalModel::urlWithUid(url));
    setWebViewDelegate(web, weakDelegate());
    // Index 0 keeps the web view beneath the bars, which already stand in the view when a login
    // reloads the page.
    view()->insertSubviewAt(web, 0);
    setCustomJS(web);
    showWebLoadingHUD();
}

void QHGetProductInfoWebViewController::loginSuccess() {
    loadPage();
    shareKind_.release();
    shareKind_.hold();
}

void QHGetProductInfoWebViewController::viewWillAppear(bool animated) {
    QHWebBaseViewController::viewWillAppear(animated);
    shareKind_.hold();
    // Built on the first appearance and then kept; later appearances only start the keyboard
    // observing again, which viewWillDisappear ends.
    if (!replyView) {
        replyView = QHReadReplyView::make({0, 0, ui::Screen::size().width, 160}, 40);
        replyView->delegate = std::dynamic_pointer_cast<QHReadReplyViewDelegate>(shared_from_this());
    }
    replyView->addKeyBordObserveNotification();
}

void QHGetProductInfoWebViewController::viewWillDisappear(bool animated) {
    QHWebBaseViewController::viewWillDisappear(animated);
    if (replyView) replyView->removeKeyBordObserveNotification();
    shareKind_.release();
}

// ---- The page

bool QHGetProductInfoWebViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    // The text may stand anywhere in the address. Returning false for such a link keeps the
    // product page loaded while a native screen takes the link over.
    if (navigation.url.find("correctProduct") == std::string::npos) return true;
    openForPerson(navigation, [&] {
        QHHelper::pushScreenNamed("QHCorrectProdectWebViewController", navigationController(), {{"url", navigation.url}});
    });
    return false;
}

void QHGetProductInfoWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    std::weak_ptr<QHGetProductInfoWebViewController> weak =
        std::static_pointer_cast<QHGetProductInfoWebViewController>(shared_from_this());
    webView.evaluateScript("document.title", [weak](const Json& result, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self || error || !result.is_string()) return;
        const std::string title = result.get<std::string>();
        // The page's title only fills gaps: a name from the product record is kept, both in the
        // bar and in the share data.
        if (self->titleString().empty()) self->setTitleString(title);
        if (self->shareContent && self->shareContent->title.empty()) self->shareContent->title = title;
    });
}

void QHGetProductInfoWebViewController::setWebReadingInfo(const Json& value) {
    // The report is expected as JSON text; one that does not parse leaves the bar and the share
    // data as they were.
    JsonData info(value.is_string() ? value.get<std::string>() : std::string());
    if (!info.valid()) return;
    const std::string picture = info.strValue("basemsg.imgurl", "");
    if (shareContent) {
        shareContent->thumbImageUrl = picture;
        shareContent->url = info.strValue("basemsg.shortLink", "");
    }
    // Sent as infoType by both sendLike and sendComment; it is 0 until the page has reported.
    typeId = info.intValue("basemsg.typeId");
    isComment = info.intValue("comment.isComment");
    commentItem->setSelected(info.intValue("dianzan.isDianzan") != 0);
    // With isComment at 1 the button also stops opening the reply box, as barButtonItemClick
    // checks it.
    if (isComment == 1) replyItem->setTitle(kCommented);
    if (!picture.empty()) fetchShareThumbnail(picture);
}

void QHGetProductInfoWebViewController::fetchShareThumbnail(const std::string& address) {
    thumbnailPending_ = true;
    // Only the newest fetch counts. If the record's picture has serial 1 and the page's picture
    // serial 2, a late answer for 1 no longer matches and is dropped, and the pending flag stays
    // up until answer 2.
    const uint64_t serial = ++thumbnailSerial_;
    std::weak_ptr<QHGetProductInfoWebViewController> weak =
        std::static_pointer_cast<QHGetProductInfoWebViewController>(shared_from_this());
    // Off the main thread within the share limits; a share asked for meanwhile waits for it.
    QHShareContent::fetchThumbnail(address, [weak, serial](ui::ImagePtr thumbnail) {
        auto self = weak.lock();
        if (!self || serial != self->thumbnailSerial_) return;
        // Pending ends whatever came back, a null thumbnail included, and the picture is stored
        // before a waiting share panel opens.
        self->thumbnailPending_ = false;
        if (self->shareContent) self->shareContent->thumbImage = thumbnail;
        if (self->shareWaiting_) {
            self->shareWaiting_ = false;
            self->presentSharePanel();
        }
    });
}

// ---- The bar

void QHGetProductInfoWebViewController::barButtonItemClick(int64_t tag) {
    // All three actions need a login, so this stands before the tags are looked at.
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    if (tag == 3) {
        services::Analytics::shared().event("v6_qhcp_click_fx", {{"view", "QHGetProductInfoWebViewController"}});
        // The tap is only remembered here; the thumbnail's block opens the panel later. Being a
        // flag, it opens one panel however often share was tapped.
        if (thumbnailPending_) shareWaiting_ = true;
        else presentSharePanel();
    } else if (tag == 2) {
        // One like at a time; a later tap sends again.
        if (liking_) return;
        // The button turns at once, before the server answers, and sendLike turns it back on a
        // refusal. That works only because liking_ keeps a second tap from turning it in between.
        commentItem->setSelected(!commentItem->isSelected());
        sendLike();
    } else if (tag == 1 && isComment != 1 && replyView && !ui::Popup::current(*this)) {
        ui::Popup::present(*this, replyView, ui::PopupAnimation::Fade, false);
        // Once the box is in the window, its text area takes the typing.
        replyView->editView()->becomeFirstResponder();
    }
}

void QHGetProductInfoWebViewController::presentSharePanel() {
    // One popup at a time: if the reply box is open when a delayed share comes through, the panel
    // is not shown.
    if (!ui::Popup::current(*this)) ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

void QHGetProductInfoWebViewController::sendLike() {
    Json parameters = currentUser()->mustParameters();
    parameters["infoType"] = typeId;
    parameters["infoId"] = idValue(dict, "p_id");
    liking_ = true;
    std::weak_ptr<QHGetProductInfoWebViewController> weak =
        std::static_pointer_cast<QHGetProductInfoWebViewController>(shared_from_this());
    (void)HTTPManager::liker_add(
        parameters,
        [weak](bool, const api::Message& message, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared in both blocks; if either left it set, the like button would ignore every
            // later tap.
            self->liking_ = false;
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 1.0, self->view());
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->liking_ = false;
            // The like did not count: the button shows what the server holds.
            self->commentItem->setSelected(!self->commentItem->isSelected());
            if (shown) self->showHttpRequestFailMessage(message);
        });
}

void QHGetProductInfoWebViewController::didFinishReadReplyAction(bool isSend, const std::string& content) {
    std::weak_ptr<QHGetProductInfoWebViewController> weak =
        std::static_pointer_cast<QHGetProductInfoWebViewController>(shared_from_this());
    // The comment is sent only once the box has been dismissed. The block takes its own copy of
    // content, because the reference may no longer be valid by then.
    ui::Popup::dismiss(*this, ui::PopupAnimation::Fade, [weak, isSend, content] {
        auto self = weak.lock();
        if (self && isSend) self->sendComment(content);
    });
}

void QHGetProductInfoWebViewController::sendComment(const std::string& content) {
    Json parameters = currentUser()->mustParameters();
    parameters["infoType"] = typeId;
    parameters["infoId"] = idValue(dict, "p_id");
    parameters["content"] = content;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在提交评论"), view());
    std::weak_ptr<QHGetProductInfoWebViewController> weak =
        std::static_pointer_cast<QHGetProductInfoWebViewController>(shared_from_this());
    (void)HTTPManager::comment_add(
        parameters,
        [weak, content](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // Only the first record of the answer matters; an empty list or another shape becomes
            // null and stops at the next check.
            const Json first = data.is_array() && !data.empty() ? data[0] : Json();
            // The comment counts only with a co_status of 0. The key's presence is tested
            // separately, so a missing status is not taken for 0. In the other cases the reply
            // button stays usable.
            if (!first.is_object() || !first.contains("co_status") || longValue(first, "co_status") != 0) return;
            // Hands the new comment's id and text to the page's own script, so it can take them in
            // without a reload.
            if (self->web) self->web->callFunction("setComment", Json::array({plans::textOf(first, "newId"), content}));
            self->isComment = 1;
            self->replyItem->setTitle(kCommented);
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (shown) self->showHttpRequestFailMessage(message);
        });
}

void QHGetProductInfoWebViewController::selectShareButtonWithCard(int index, bool card) {
    if (shareContent) {
        auto user = currentUser();
        if (card) shareContent->url = cardLink(shareContent->url, user->userid.value_or(""));
        // Set after the card step, so the user object holds the very link that is shared.
        user->shareUrl = shareContent->url;
        switch (index) {
            case 0: case 1: case 2: case 3: case 4: user->shareLinkToTarget(index, *shareContent); break;
            case 5:
                user->shareLinkToSms(*shareContent);
                // The message text is the title with the link directly behind it.
                presentMessageComposer(shareContent->title + shareContent->url);
                break;
            default: break;
        }
    }
    // Stands outside the checks, so the panel closes for an unknown index or missing share data as
    // well.
    dismissShareButtonsView();
}
