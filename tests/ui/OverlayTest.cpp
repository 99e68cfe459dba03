// HUDs, alerts, action sheets and popups over a screen, driven as a person and the clock would.
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {
// Checks when overlays appear, block touches, report answers and go away, using one screen in one
// window. Google Test builds a new fixture for each test, and SetUp puts the main run loop on a
// virtual clock before it shows the screen. Time then moves by test::advance, so a check made
// straight after a call sees what that call did at once, and a check after an advance sees what a
// delay or fade did. HUD and popup tests depend on those steps adding up, while alerts and sheets
// are answered with no advance at all.
class Overlays : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        screen = std::make_shared<ViewController>();
        window = test::showInWindow(screen);
    }
    ViewControllerPtr screen;
    std::shared_ptr<Window> window;
};
}  // namespace

TEST_F(Overlays, HudsLeaveTheirViewOnTime) {
    auto view = screen->view();
    auto other = make<View>(Rect{0, 0, 100, 100});
    view->addSubview(other);

    // A text HUD that hides itself after two seconds, then fades out.
    auto text = ProgressHUD::showAddedTo(view, true);
    text->setMode(HUDMode::Text);
    text->setDetailsLabelText("网络不给力");
    text->removeFromSuperViewOnHide = true;
    // The delay and the fade add up: the HUD is still attached at 1.9 s, and the next step ends at
    // 2.1 s plus one fade, just past both.
    text->hide(true, 2.0);
    test::advance(1.9);
    EXPECT_EQ(text->superview(), view);
    test::advance(0.2 + ProgressHUD::kAnimationDuration);
    EXPECT_EQ(text->superview(), nullptr);

    // Two spinners on one view go with one hide-all; a spinner on another view stays.
    auto a = ProgressHUD::showAddedTo(view, true);
    auto b = ProgressHUD::showAddedTo(view, true);
    auto elsewhere = ProgressHUD::showAddedTo(other, true);
    // `other` is itself a subview of `view`, so this count of 2 also shows that a HUD deeper in
    // the tree isn't counted for `view`.
    EXPECT_EQ(ProgressHUD::allForView(view).size(), 2u);
    EXPECT_EQ(ProgressHUD::hideAllForView(view, true), 2u);
    EXPECT_TRUE(ProgressHUD::allForView(view).empty());  // hidden at once, gone after the fade
    test::advance(ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(elsewhere->superview(), other);
    EXPECT_EQ(ProgressHUD::hideAllForView(view, true), 0u);
}

// A page that closes leaves a word over the screen it returns to ("发布成功"), whose reload then
// fails: the failure's word waits until the first has gone, then shows for its whole time. The
// reload's spinner waits too, and a waiting spinner or word that is cleared never shows; one still
// up when the word has gone shows then.
TEST_F(Overlays, AWordWaitsForTheWordLeftBeforeIt) {
    auto view = screen->view();
    // Makes a text HUD by hand and calls show, then hide with a delay, in one go. When another
    // word is already up, both calls are made while this one waits, so the delay can't simply run
    // from the call to hide. The HUD is returned so that a test can still query it after it has
    // left the view.
    const auto word = [&](const std::string& text, double seconds) {
        auto hud = std::make_shared<ProgressHUD>(view);
        view->addSubview(hud);
        hud->setMode(HUDMode::Text);
        hud->setDetailsLabelText(text);
        hud->removeFromSuperViewOnHide = true;
        hud->show(true);
        hud->hide(true, seconds);
        return hud;
    };
    const auto shown = [&] { return test::visibleTexts(view); };
    using Texts = std::vector<std::string>;

    auto left = word("发布成功", 1.0);
    // This flag exempts the word from hideAllForView: the clearing below removes the spinner, yet
    // this text is still the one shown half a second later.
    left->outlivesClearing = true;
    auto spinner = ProgressHUD::showAddedTo(view, true);
    test::advance(ProgressHUD::kAnimationDuration);
    EXPECT_FALSE(test::isVisible(*spinner)) << "no box stands under the word";
    EXPECT_TRUE(test::isVisible(*left));
    ProgressHUD::hideAllForView(view, true);
    EXPECT_EQ(spinner->superview(), nullptr) << "cleared while it waited, it never shows";
    auto failure = word("网络不给力", 2.0);
    // isShowing is true from the moment show is called, even while the word waits its turn;
    // test::isVisible tells whether it can be seen.
    EXPECT_TRUE(failure->isShowing());
    test::advance(0.5);
    EXPECT_EQ(shown(), Texts{"发布成功"});
    test::advance(0.2 + ProgressHUD::kAnimationDuration / 2);
    EXPECT_EQ(left->superview(), view);
    EXPECT_FALSE(test::isVisible(*failure)) << "it waits while the first fades out";
    test::advance(ProgressHUD::kAnimationDuration);
    EXPECT_EQ(left->superview(), nullptr);
    EXPECT_EQ(shown(), Texts{"网络不给力"});
    // With D for kAnimationDuration, this step ends at 2.6 + 2D from the start. The second word
    // was made at D, so two seconds counted from its making, plus a fade, would have ended at 2 +
    // 2D and left no text here.
    test::advance(1.9 - ProgressHUD::kAnimationDuration / 2);
    EXPECT_EQ(shown(), Texts{"网络不给力"}) << "its two seconds count from its showing";
    test::advance(0.1 + ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(failure->superview(), nullptr);

    left = word("发布成功", 1.0);
    left->outlivesClearing = true;
    failure = word("网络不给力", 2.0);
    // The count is 1 because the word that outlives clearing is left out. The waiting one is
    // detached at once, though a fade was asked for, as it was never on screen.
    EXPECT_EQ(ProgressHUD::hideAllForView(view, true), 1u);
    EXPECT_EQ(failure->superview(), nullptr);
    test::advance(1.0 + ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(left->superview(), nullptr);

    // A reload slower than the word: its spinner shows once the word has gone.
    left = word("发布成功", 1.0);
    left->outlivesClearing = true;
    spinner = ProgressHUD::showAddedTo(view, true);
    test::advance(1.0);
    EXPECT_FALSE(test::isVisible(*spinner));
    // One animation length covers the word's fade out, and the second leaves room for the spinner
    // to come in after it.
    test::advance(ProgressHUD::kAnimationDuration * 2 + 0.01);
    EXPECT_EQ(left->superview(), nullptr);
    EXPECT_TRUE(test::isVisible(*spinner));
    ProgressHUD::hideAllForView(view, false);
}

TEST_F(Overlays, HudShowsItsTextsAndTakesTouches) {
    auto hud = ProgressHUD::showAddedTo(screen->view(), false);
    hud->setLabelText("加载中");
    hud->setDetailsLabelText(std::nullopt);
    EXPECT_NE(test::findByText("加载中"), nullptr);
    EXPECT_NE(test::findByClass("UIActivityIndicatorView"), nullptr);
    // The HUD covers the screen: a button below cannot be tapped.
    auto button = make<Button>(Rect{10, 10, 50, 50});
    // Inserted below the HUD on purpose: a button added last would lie on top and take the tap
    // itself.
    screen->view()->insertSubviewBelow(button, hud);
    EXPECT_FALSE(test::tap(button));
    // Hidden without animation, so the button can be tapped with no advance of the clock.
    hud->hide(false);
    EXPECT_TRUE(test::tap(button));
}

TEST_F(Overlays, AlertsAnsweredByTitleTellTheirDelegate) {
    struct Recorder : AlertViewDelegate {
        std::vector<std::string> log;
        void alertViewClickedButtonAtIndex(AlertView& a, int64_t i) override {
            log.push_back("click " + std::to_string(a.tag()) + ":" + std::to_string(i));
        }
        void alertViewDidDismissWithButtonIndex(AlertView&, int64_t i) override {
            log.push_back("dismissed " + std::to_string(i));
        }
    };
    auto d = std::make_shared<Recorder>();
    // A cancel button takes index 0 and the others follow from 1. Without one the others start at
    // 0, so "复制", second of two, is 1.
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::string answer;
        int64_t expectedIndex;
    } cases[] = {
        {"取消", {"确定"}, "确定", 1},
        {"取消", {"确定"}, "取消", 0},
        {std::nullopt, {"拨打", "复制"}, "复制", 1},
        {"关闭", {}, "关闭", 0},
    };
    for (auto& c : cases) {
        d->log.clear();
        auto alert = std::make_shared<AlertView>("提示", "确定要退出吗?", d, c.cancel, c.others);
        alert->setTag(7);
        alert->show();
        EXPECT_EQ(test::topAlert(), alert);
        EXPECT_NE(test::findByText("确定要退出吗?"), nullptr);
        // A title that no button has must leave the alert up and the log empty, or the real answer
        // and the exact log comparison below would fail.
        EXPECT_FALSE(test::answerAlert("没有这个按钮"));
        EXPECT_TRUE(test::answerAlert(c.answer));
        EXPECT_EQ(d->log, (std::vector<std::string>{"click 7:" + std::to_string(c.expectedIndex),
                                                     "dismissed " + std::to_string(c.expectedIndex)}));
        EXPECT_EQ(test::topAlert(), nullptr);
        EXPECT_EQ(test::findByText("确定要退出吗?"), nullptr);
    }
}

TEST_F(Overlays, AlertWithTextFieldAndSheetIndexes) {
    std::string typed;
    // The empty weak pointer means no delegate, so the answer is observed through onClick alone.
    auto alert = std::make_shared<AlertView>("修改备注", "", std::weak_ptr<AlertViewDelegate>(), "取消",
                                             std::vector<std::string>{"确定"});
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->onClick = [&](AlertView& a, int64_t i) {
        // Index 1 is "确定", after the cancel button at 0. The text is read inside the click
        // callback, so the field must still hold it then.
        if (i == 1) typed = a.textFieldAtIndex(0)->text();
    };
    alert->show();
    EXPECT_TRUE(test::type(alert->textFieldAtIndex(0), "老客户"));
    EXPECT_TRUE(test::answerAlert("确定"));
    EXPECT_EQ(typed, "老客户");

    std::vector<int64_t> clicks;
    auto sheet = std::make_shared<ActionSheet>(std::nullopt, std::weak_ptr<ActionSheetDelegate>(), "取消", "删除",
                                               std::vector<std::string>{"拍照", "从相册中选择"});
    sheet->onClick = [&](ActionSheet&, int64_t i) { clicks.push_back(i); };
    // A sheet numbers its destructive button first, then the others, then cancel: 删除 0, 拍照 1,
    // 从相册中选择 2, 取消 3. An alert puts cancel first instead.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(screen->view());
    EXPECT_TRUE(test::answerSheet("从相册中选择"));
    // The same sheet is shown a second time, so an answered sheet has to be reusable.
    sheet->showInView(screen->view());
    window->tap({187, 50});  // beside the sheet: its cancel button
    EXPECT_EQ(clicks, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(test::topSheet(), nullptr);
}

TEST_F(Overlays, PopupClosesOnTheBackgroundOnlyWhenAsked) {
    for (bool closesOnTap : {false, true}) {
        auto panel = make<View>(Rect{0, 0, 300, 200});
        bool shown = false;
        Popup::present(*screen, panel, PopupAnimation::Fade, closesOnTap, PopupPosition::Center,
                       [&] { shown = true; });
        // The window is 375 by 667, so the centred origin is (375 - 300) / 2 = 37.5 and (667 -
        // 200) / 2 = 233.5. The frame is final as soon as present returns, before the fade has
        // run.
        EXPECT_EQ(panel->frame(), (Rect{37.5, 233.5, 300, 200}));
        EXPECT_EQ(Popup::current(*screen), panel);
        test::advance(Popup::kDuration);
        EXPECT_TRUE(shown);
        window->tap({10, 10});
        test::advance(Popup::kDuration);
        EXPECT_EQ(Popup::current(*screen) == nullptr, closesOnTap) << closesOnTap;
        bool closed = false;
        // On the pass where the tap already closed the popup there is nothing left to dismiss, and
        // the completion must still run. On the other pass current() is empty at once, while the
        // panel is checked for removal only after the duration.
        Popup::dismiss(*screen, PopupAnimation::Fade, [&] { closed = true; });
        EXPECT_EQ(Popup::current(*screen), nullptr);
        test::advance(Popup::kDuration);
        EXPECT_TRUE(closed);
        EXPECT_EQ(panel->superview(), nullptr);
    }
    // A bottom popup sits on the bottom edge.
    auto sheet = make<View>(Rect{0, 0, 375, 260});
    Popup::present(*screen, sheet, PopupAnimation::SlideFromBottom, true, PopupPosition::Bottom);
    // 667 - 260 = 407. Although it slides in, its frame already gives the resting place.
    EXPECT_EQ(sheet->frame(), (Rect{0, 407, 375, 260}));
}
