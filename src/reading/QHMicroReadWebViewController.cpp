/*
 * Shows an article page with a share and favourite bar, and separately draws a panel of vote
 * buttons. For the page, viewDidLoad() starts the load and prepares the share data, and the bar
 * appears when a load finishes; a login replaces the web view but keeps the bar. Both favourite
 * state and bar depend on the mirror copy in `collect_`, which is renewed on login. The panel
 * reports a click by its zero-based position to a weakly held delegate.
 */
#include "reading/QHMicroReadWebViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

constexpr double kBarHeight = 40;

// The position in this table is the button index. The image getters accept 0 to 6, so their limits
// and the loop in build() must change along with its length.
const char* const kVoteWords[] = {"zan", "jing", "zui", "yue", "meng", "e", "liu"};

}  // namespace

std::weak_ptr<QHMicroReadWebViewController> QHMicroReadWebViewController::weakSelf() {
    // Button handlers are stored in views this screen owns. Holding the screen strongly there
    // would form a cycle and keep it alive.
    return std::static_pointer_cast<QHMicroReadWebViewController>(shared_from_this());
}

void QHMicroReadWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    loadPage(url);
    shareKind_.hold();
    makeShareCard();
    // The mirror has to be in place before a load finishes, because buildBottomBar() asks it
    // whether the heart starts selected.
    collect_ = reading::FavouriteMirror::current();
    observeLogin();
}

void QHMicroReadWebViewController::loadPage(const std::string& address) {
    // `barView_` is still null on the first load; after a login it is the bar that already exists.
    placePage(address, ui::Screen::size().height - 104, barView_);
}

void QHMicroReadWebViewController::makeShareCard() {
    makeShareTargets();
    fillShareCardFromRecord(url);
}

void QHMicroReadWebViewController::loginSuccess() {
    // The former page is taken off first, otherwise it would stay in the view hierarchy along with
    // the new one. The new address is built from the article id, not from `url`.
    if (web_) web_->removeFromSuperview();
    loadPage(reading::articlePageAddress(strValue(dict, "a_id", "")));
    shareKind_.hold();
    makeShareCard();
    // The copy belonged to the user before.
    collect_ = reading::FavouriteMirror::current();
}

void QHMicroReadWebViewController::viewWillAppear(bool animated) {
    QHWebBaseViewController::viewWillAppear(animated);
    // Takes the share kind again after viewWillDisappear() gave it up, as when the user comes back
    // from a screen pushed on top.
    shareKind_.hold();
}

void QHMicroReadWebViewController::viewWillDisappear(bool animated) {
    QHWebBaseViewController::viewWillDisappear(animated);
    shareKind_.release();
}

bool QHMicroReadWebViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    const std::string& address = navigation.url;
    if (address.rfind("helper://", 0) != 0) return true;
    const Json handOver = decodeHelperHandOver(address);
    const Json params = dictionaryValue(handOver, "params");
    shareContent->thumbImageUrl = strValue(params, "imgurl", "");
    shareContent->url = strValue(params, "shortLink", "");
    fetchThumbnail(shareContent->thumbImageUrl);
    // The address carries data and is no page, so the load is refused and the current article
    // stays on screen.
    return false;
}

void QHMicroReadWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    adoptPageTitle(webView);
    // Frames finish loads too: one bar, refreshed each time.
    buildBottomBar();
    addHideAdDivToWebView(webView);
}

void QHMicroReadWebViewController::buildBottomBar() {
    const auto screen = ui::Screen::size();
    // `barView_` and `favBtn_` are created in the same run, so a bar that exists implies a button
    // that exists. Only the selection can have changed since.
    if (barView_) {
        favBtn_->setSelected(collect_.contains(id_));
        return;
    }
    barView_ = std::make_shared<ui::View>(ui::Rect{0, screen.height - kBarHeight, screen.width, kBarHeight});
    barView_->setBackgroundColor(ui::Color{245 / 255.0, 245 / 255.0, 245 / 255.0, 1});
    view()->addSubview(barView_);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 0.5});
    line->setBackgroundColor(ui::Color::gray(153 / 255.0));
    barView_->addSubview(line);
    auto weak = weakSelf();
    // The 90-point button is centred in what the 40-point favourite button leaves free. On a width
    // of 320 it starts at (320 - 130) / 2 = 95, and its middle, 140, is the middle of the
    // remaining 280.
    auto share = std::make_shared<ui::Button>(ui::Rect{(screen.width - 130) / 2, 0, 90, kBarHeight});
    share->setBackgroundColor(ui::Color::clear());
    share->setImage(render::Image::named("common_share"));
    share->setTitle(std::string("  分享"));
    share->setTitleColor(ui::Color::black());
    share->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->shareBtnClick(); }, ui::TouchUpInside);
    barView_->addSubview(share);
    auto separator = std::make_shared<ui::View>(ui::Rect{screen.width - 40, 0, 0.5, kBarHeight});
    separator->setBackgroundColor(ui::Color::gray(203 / 255.0));
    barView_->addSubview(separator);
    favBtn_ = std::make_shared<ui::Button>(ui::Rect{screen.width - 40, 0, 40, kBarHeight});
    favBtn_->setImage(render::Image::named("common_zan_"));
    // With a second image for the selected state, setSelected() alone switches the heart.
    favBtn_->setImage(render::Image::named("common_zan_highlight"), ui::ControlStateSelected);
    favBtn_->setSelected(collect_.contains(id_));
    favBtn_->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->favBtnClick(); }, ui::TouchUpInside);
    barView_->addSubview(favBtn_);
}

void QHMicroReadWebViewController::favBtnClick() {
    if (!currentUser()->isLogin()) return goToLogin();
    auto weak = weakSelf();
    // The answer may arrive after the screen has gone, hence the weak pointer. The button is
    // tested as well, since this method is public and can run before a bar was built.
    toggleFavourite([weak](bool collected) {
        auto self = weak.lock();
        if (!self) return;
        if (self->favBtn_) self->favBtn_->setSelected(collected);
        if (auto listener = self->delegate.lock()) listener->refreshTable();
    });
}

void QHMicroReadWebViewController::shareBtnClick() {
    if (!currentUser()->isLogin()) return goToLogin();
    ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

void QHMicroReadWebViewController::selectShareButton(int index) { selectShareButtonWithCard(index, false); }

// The card flag makes no difference on this page: both selectors end in shareCardTo().
void QHMicroReadWebViewController::selectShareButtonWithCard(int index, bool) { shareCardTo(index); }

// ---- The vote panel

std::shared_ptr<QHReadCommentView> QHReadCommentView::make(const ui::Rect& frame) {
    // Creation takes two steps because build() calls shared_from_this(), which throws until a
    // shared_ptr owns the panel. It cannot move into the constructor.
    auto panel = std::make_shared<QHReadCommentView>(Passkey{}, frame);
    panel->build();
    return panel;
}

QHReadCommentView::QHReadCommentView(Passkey, const ui::Rect& frame) : ui::View(frame) {}

ui::ImagePtr QHReadCommentView::getActionButtonNormalImageAtIndex(int64_t index) {
    // Index 7, the close button, has no vote word and gets null here, as does a negative index.
    // Index 0 gives "read_vote_zan_n".
    if (index < 0 || index > 6) return nullptr;
    return render::Image::named(std::string("read_vote_") + kVoteWords[index] + "_n");
}

ui::ImagePtr QHReadCommentView::getActionButtonSelectImageAtIndex(int64_t index) {
    if (index < 0 || index > 6) return nullptr;
    return render::Image::named(std::string("read_vote_") + kVoteWords[index] + "_h");
}

void QHReadCommentView::build() {
    auto inner = std::make_shared<ui::View>(bounds());
    inner->setBackgroundColor(ui::Color::white());
    inner->setCornerRadius(10);
    inner->setClipsToBounds(true);
    addSubview(inner);
    const double width = inner->frame().width;
    const double height = inner->frame().height;
    // Four columns of 50 leave five equal gaps, two rows of 50 leave three. A width of 300 gives
    // gaps of 20 and columns at 20, 90, 160 and 230; a height of 190 gives gaps of 30 and rows at
    // 30 and 110. Below 200 by 100 the gaps turn negative and buttons overlap.
    const double g = (width - 200) / 5;
    const double h = (height - 100) / 3;
    std::weak_ptr<QHReadCommentView> weak = std::static_pointer_cast<QHReadCommentView>(shared_from_this());
    for (int64_t i = 0; i < 8; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{g + (g + 50) * double(i % 4), h + (h + 50) * double(i / 4), 50, 50});
        button->setBackgroundColor(ui::Color::clear());
        button->setCornerRadius(25);
        button->setClipsToBounds(true);
        if (i < 7) {
            button->setImage(getActionButtonNormalImageAtIndex(i));
            button->setImage(getActionButtonSelectImageAtIndex(i), ui::ControlStateSelected);
        } else {
            button->setBackgroundImage(render::Image::named("read_vote_close"));
        }
        // Tags run from 1 to 8 while buttonClick() receives 0 to 7; do not pass one for the other.
        button->setTag(i + 1);
        button->addTarget([weak, i](ui::Control&) { if (auto s = weak.lock()) s->buttonClick(i); }, ui::TouchUpInside);
        inner->addSubview(button);
        buttonArray.push_back(button);
    }
}

void QHReadCommentView::buttonClick(int64_t index) {
    // Clearing all buttons first keeps at most one selected. An index outside the array leaves
    // none selected but is still reported, and the close button is reported like a vote, as index
    // 7.
    for (const auto& button : buttonArray) button->setSelected(false);
    if (index >= 0 && size_t(index) < buttonArray.size()) buttonArray[size_t(index)]->setSelected(true);
    if (auto listener = delegate.lock()) listener->clickButtonAtIndex(index);
}
