/*
 * Builds the reading tab: a bar with three buttons, and below it two titled pages in a pager.
 * Titles and page screens are collected in two parallel lists, which the pager receives together
 * with the mark that slides under the titles. The unread badge is refreshed when the tab appears
 * for a known user and when a push message notification arrives. The message and comment buttons
 * ask for a login first, while search is open to everybody.
 */
#include "reading/QHReadV6ViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "platform/render/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "reading/ReadingSupport.h"
#include "shell/UnreadMessageBadge.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBar = 64;
constexpr double kStatus = 20;
constexpr double kStrip = 40;
constexpr double kTabBar = 49;
constexpr double kMarkWidth = 72.5;
constexpr const char* kPushStored = "NSNotification_home_updatePushMessage";

struct PageEntry {
    const char* title;
    const char* screen;
};
// The order here is the order of the tabs. The strip gives each title half the width and the mark
// moves by half a width, so a third entry needs that geometry changed as well.
constexpr PageEntry kPages[] = {{"保险资讯", "QHReadInfoViewController"}, {"分享段子", "QHReadPieceViewController"}};

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const char* image) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setExclusiveTouch(true);
    button->setBackgroundColor(ui::Color::clear());
    button->setImage(render::Image::named(image));
    return button;
}

}  // namespace

void QHReadV6ViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    const double width = screen.width;
    auto self = std::static_pointer_cast<QHReadV6ViewController>(shared_from_this());
    std::weak_ptr<QHReadV6ViewController> weak = self;

    auto top = std::make_shared<ui::View>(ui::Rect{0, 0, width, kBar});
    top->setBackgroundColor(UIColor::brandBlue());
    view()->addSubview(top);
    auto titleHolder = std::make_shared<ui::View>(ui::Rect{70, kStatus, width - 140, kBar});
    titleHolder->setBackgroundColor(ui::Color::clear());
    top->addSubview(titleHolder);
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 0, width - 140, 44});
    title->setBackgroundColor(ui::Color::clear());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::white());
    title->setFont(UIFont::regular(18));
    title->setText("微阅读");
    titleHolder->addSubview(title);

    // The bar's buttons sit at y 20 with height 44 and so end at the bar's bottom edge, 64.
    auto message = barButton({12, kBar - 44, 44, 44}, "home_msg");
    message->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->msgBtnClick(); }, ui::TouchUpInside);
    top->addSubview(message);
    // Placed in the button's own coordinates: 31 + 13 = 44, flush with its right edge. It must
    // exist before checkMessageIsHaveNORead runs, which uses it without a test.
    redPoint = makeUnreadBadge({31, 5, 13, 13});
    message->addSubview(redPoint);
    auto comments = barButton({width - 44, kStatus, 40, 44}, "read_commentList");
    comments->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->commentBtnClick(); }, ui::TouchUpInside);
    top->addSubview(comments);
    // On a screen 320 wide, search takes 236 to 276 and comments 276 to 316, so they touch without
    // overlapping.
    auto search = barButton({width - 84, kStatus, 40, 44}, "read_search");
    search->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->searchBtnClick(); }, ui::TouchUpInside);
    top->addSubview(search);

    auto strip = std::make_shared<ui::View>(ui::Rect{0, kBar, width, kStrip});
    strip->setBackgroundColor(ui::Color::white());
    view()->addSubview(strip);
    for (size_t i = 0; i < std::size(kPages); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{double(i) * width * 0.5, 0, width * 0.5, kStrip});
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setTitle(std::string(kPages[i].title));
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::brandBlue(), ui::ControlStateSelected);
        strip->addSubview(button);
        titleBtns.push_back(button);
        // Screens are made by registered name. An unregistered name gives an empty controller
        // instead of being skipped, which keeps containers and titleBtns the same length and
        // index.
        auto page = ui::ScreenRegistry::shared().make(kPages[i].screen);
        containers.push_back(page ? page : std::make_shared<ui::ViewController>());
    }
    auto line = std::make_shared<ui::View>(ui::Rect{0, 39, width, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    strip->addSubview(line);
    // Centred under the first title: with a width of 320 the x is (160 - 72.5) / 2 = 43.75. It
    // shares y 39 with the grey line and is added after it, so it is drawn on top.
    colorView = std::make_shared<ui::View>(ui::Rect{(width * 0.5 - kMarkWidth) * 0.5, 39, kMarkWidth, 1});
    colorView->setBackgroundColor(UIColor::brandBlue());
    strip->addSubview(colorView);

    SwipePager::Options options;
    options.duration = 0.3;
    options.tagBase = 100;
    // Captures just the width, so the pager's options hold no pointer back to this controller.
    // Index 1 at a width of 320 gives 43.75 + 160 = 203.75.
    options.markFrameFor = [width](int64_t index, const ui::Rect& frame) {
        ui::Rect moved = frame;
        moved.x = (width * 0.5 - kMarkWidth) * 0.5 + double(index) * width * 0.5;
        return moved;
    };
    // The page area starts at 104; on a screen 568 high it is 415 high and ends at 519, 49 above
    // the bottom.
    pager = SwipePager::make(*this, {0, kBar + kStrip, width, screen.height - kBar - kStrip - kTabBar}, titleBtns,
                             colorView, containers, options);

    // Registered last, when the badge is in place. The weak pointer keeps the observer, which this
    // controller owns, from keeping the controller alive.
    pushObserver_ = core::NotificationCenter::defaultCenter().addObserver(kPushStored, [weak](const core::Notification&) {
        if (auto s = weak.lock()) s->checkMessageIsHaveNORead();
    });
}

void QHReadV6ViewController::viewDidAppear(bool animated) {
    QHBaseViewController::viewDidAppear(animated);
    // Covers messages that came while another screen was showing. Without a user id the badge is
    // left as it is.
    if (currentUser()->userid) checkMessageIsHaveNORead();
}

// Call it only after viewDidLoad has made redPoint.
void QHReadV6ViewController::checkMessageIsHaveNORead() { showUnreadCount(*redPoint, unreadPushMessageCount()); }

void QHReadV6ViewController::msgBtnClick() {
    if (!currentUser()->isLogin()) return goToLogin();
    reading::pushScreen(*this, "QHMessageCategoryViewController");
}

void QHReadV6ViewController::commentBtnClick() {
    // The tap ends at the login and nothing here repeats it afterwards. The event is logged past
    // this test, so it counts just the taps that open the comments.
    if (!currentUser()->isLogin()) return goToLogin();
    reading::logEvent("v6_wyd_click_wdpl", className());
    reading::pushScreen(*this, "QHCommentViewController");
}

void QHReadV6ViewController::searchBtnClick() {
    reading::logEvent("v6_wyd_click_ss", className());
    reading::pushScreen(*this, "QHReadSearchViewController");
}
