// The reward popup: the shells in gold, a share button at most once a day, and the hall's
// answers to its buttons and to the share panel it opens.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "rewards/QHTaskGetSucceedView.h"
#include "rewards/QHTaskHallViewController.h"
#include "rewards/RewardsFixture.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// Tests the reward popup first by itself and then inside a pushed task hall. The share button
// depends on a last-share time kept in the standard user defaults, which outlive a popup, so the
// fixture removes that key before and after each test. The first test writes the time and inspects
// a fresh popup for each row. The hall tests let the hall build its own popup and share panel,
// then tap their buttons and check which popup is current.
class TaskRewardPopup : public RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        core::UserDefaults::standard().removeObject(QHTaskGetSucceedView::kShareTimeKey);
    }
    void TearDown() override {
        core::UserDefaults::standard().removeObject(QHTaskGetSucceedView::kShareTimeKey);
        RewardsFixture::TearDown();
    }
    // Takes the time from the main run loop's clock, cut to whole seconds, because the share time
    // is stored as an integer.
    static int64_t now() { return int64_t(core::RunLoop::main().clock().now()); }
};

// Looks at direct subviews only. It counts instead of stopping at the first match, so a button
// added twice shows as 2.
size_t shareButtons(QHTaskGetSucceedView& view) {
    size_t count = 0;
    for (const auto& sub : view.subviews())
        if (sub->tag() == QHTaskGetSucceedView::kShareButtonTag) ++count;
    return count;
}

}  // namespace

TEST_F(TaskRewardPopup, ShowsTheShellsInGoldAndOffersASharePerDay) {
    struct Case {
        const char* what;
        // A negative value puts the share ahead of now: -3600 stores now + 3600.
        std::optional<int64_t> sharedAgo;  // seconds; none: never shared
        bool share;
    } cases[] = {
        {"never shared", std::nullopt, true},
        {"shared just now", 0, false},
        {"shared a second short of a day ago", 86399, false},
        {"shared a day ago", 86400, true},
        {"shared in the future (clock turned back)", -3600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With now at 1000000, the 86400 row stores 913600 and expects the button, while the 86399
        // row stores 913601 and expects none.
        if (c.sharedAgo) core::UserDefaults::standard().setInteger(QHTaskGetSucceedView::kShareTimeKey, now() - *c.sharedAgo);
        else core::UserDefaults::standard().removeObject(QHTaskGetSucceedView::kShareTimeKey);
        auto popup = QHTaskGetSucceedView::make({0, 0, 375, 667});
        // The same popup is updated twice: the second count must replace the first, and the share
        // button must be neither doubled nor lost.
        for (const char* shells : {"20", "5"}) {
            popup->updateData(shells);
            ASSERT_TRUE(popup->shellLabel->attributedText());
            const auto& text = *popup->shellLabel->attributedText();
            EXPECT_EQ(text.string(), std::string("x ") + shells);
            EXPECT_EQ(text.attributesAt(0).foregroundColor, ui::Color::white());
            // "x " takes indexes 0 and 1, so index 2 is the first digit of the count.
            EXPECT_EQ(text.attributesAt(2).foregroundColor, ui::Color::rgb255(241, 194, 50));
            EXPECT_EQ(shareButtons(*popup), c.share ? 1u : 0u);
        }
        if (c.share) {
            EXPECT_EQ(popup->shareButton()->currentTitle(), "分享(+100分贝)");
            EXPECT_GE(popup->shareButton()->frame().y, popup->button->frame().maxY() + 20);
        }
    }
}

TEST_F(TaskRewardPopup, TheHallClosesItAndOpensTheSharePanelFromIt) {
    // Both replies are set before the hall is pushed, since loading the hall sends the requests.
    server.on("/v6_getConch", Reply::envelope(0, "ok", "300"));
    server.on("/v6_getTaskList", Reply::envelope(0, "ok", Json{{"newerStatus", nullptr}, {"todayTasks", Json::array()}}));
    show(std::make_shared<ui::ViewController>());
    auto hall = std::make_shared<QHTaskHallViewController>();
    nav->pushViewController(hall, false);
    ASSERT_TRUE(waitForRequests("/v6_getTaskList", 1));
    // The wait above ends when the request arrives; this leaves time for its reply to be handled.
    settle(0.3);
    ASSERT_TRUE(hall->taskGetView);
    ASSERT_TRUE(hall->shareButtonsView);
    EXPECT_EQ(ui::Popup::current(*hall), nullptr) << "the hall shows no popup of its own";

    // Shown as an owner would after a claim.
    hall->taskGetView->updateData("20");
    ui::Popup::present(*hall, hall->taskGetView, ui::PopupAnimation::Fade, false);
    ui::test::settle();
    ASSERT_TRUE(ui::test::tap(hall->taskGetView->button));
    ui::test::settle();
    EXPECT_EQ(ui::Popup::current(*hall), nullptr);

    // The popup that was just closed is presented again, so closing it must leave it usable.
    ui::Popup::present(*hall, hall->taskGetView, ui::PopupAnimation::Fade, false);
    ui::test::settle();
    ASSERT_TRUE(ui::test::tap(hall->taskGetView->shareButton()));
    ui::test::settle();
    EXPECT_EQ(ui::Popup::current(*hall), hall->shareButtonsView);
    // The panel's cancel is its close picture.
    const auto cancel = render::Image::named("common_cancel");
    // The panel's buttons are told apart by picture. Exactly one may match, or the tap below could
    // land on another button.
    auto closers = ui::test::findAll([&](const ui::View& view) {
        auto button = dynamic_cast<const ui::Button*>(&view);
        return button && button->currentImage() == cancel;
    }, hall->shareButtonsView);
    ASSERT_EQ(closers.size(), 1u);
    ASSERT_TRUE(ui::test::tap(closers[0]));
    ui::test::settle();
    EXPECT_EQ(ui::Popup::current(*hall), nullptr);
}

TEST_F(TaskRewardPopup, TheHallGivesBackTheShareKindItFound) {
    // Set before view() is called, because loading the hall builds the share panel, and that must
    // leave the user's value as it was.
    user()->shareModel = 4;
    auto hall = std::make_shared<QHTaskHallViewController>();
    ASSERT_TRUE(hall->view());  // loads the hall without showing it
    EXPECT_EQ(user()->shareModel, 4);
    // The panel was made as a link share: no card check.
    ASSERT_TRUE(hall->shareButtonsView);
    EXPECT_EQ(hall->shareButtonsView->selectBtn, nullptr);
}
