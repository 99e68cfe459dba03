// The HUD and alert presenter over a real screen, on the virtual clock.
#include <gtest/gtest.h>

#include "foundation/HdMsgBox.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {
// The message box under test is the process-wide shared instance, while the screen, window and
// view are built anew by SetUp. HUDs are attached to views, so what one test leaves showing stays
// in its own view and out of the next test's counts.
class HdMsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock turns virtual before anything is shown, so delays and fades move only with
        // test::advance and a wait of 60 seconds takes no real time.
        core::RunLoop::main().useVirtualClock();
        screen = std::make_shared<ViewController>();
        window = test::showInWindow(screen);
        view = screen->view();
    }
    std::shared_ptr<HdMsgBox> box = HdMsgBox::sharedInstance();
    ViewControllerPtr screen;
    std::shared_ptr<Window> window;
    ViewPtr view;
};
}  // namespace

TEST_F(HdMsgBoxTest, TextOnlyHudStaysForItsDurationThenLeavesTheView) {
    for (double duration : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(duration);
        auto hud = box->showHUDTextOnly("手机号码格式不正确,请重新输入", duration, view);
        EXPECT_EQ(hud->mode(), HUDMode::Text);
        // The text goes in the details label, so a long one wraps.
        EXPECT_FALSE(hud->labelText().has_value());
        EXPECT_EQ(hud->detailsLabelText(), "手机号码格式不正确,请重新输入");
        EXPECT_EQ(hud->detailsLabelFont(), Font::boldSystem(16));
        EXPECT_NE(test::findByText("手机号码格式不正确,请重新输入"), nullptr);
        // Looks at both sides of the deadline. For 1.5 the clock stops at 1.45, where the HUD must
        // still be attached.
        test::advance(duration - 0.05);
        EXPECT_EQ(hud->superview(), view);
        // A HUD leaves its superview only after the fade that follows its time, so the step covers
        // the last 0.05, the animation and 0.01 to get clear of the exact boundary.
        test::advance(0.05 + ProgressHUD::kAnimationDuration + 0.01);
        EXPECT_EQ(hud->superview(), nullptr);
        EXPECT_TRUE(ProgressHUD::allForView(view).empty());
    }
}

TEST_F(HdMsgBoxTest, HideAllTakesEveryHudOfThatViewOnly) {
    // This view is a child of the fixture's view, so the test also shows that counting and hiding
    // do not reach down into subviews: two HUDs are counted below, not three.
    auto other = make<View>(Rect{0, 100, 200, 200});
    view->addSubview(other);
    auto first = box->showHUDLoading(view);
    auto second = box->showHUDLoadingWithText("加载中...", view);
    auto elsewhere = box->showHUDLoading(other);
    EXPECT_EQ(second->labelText(), "加载中...");
    EXPECT_EQ(first->mode(), HUDMode::Indeterminate);
    EXPECT_EQ(ProgressHUD::allForView(view).size(), 2u);

    // Loading HUDs stay until someone hides them.
    test::advance(60);
    EXPECT_EQ(ProgressHUD::allForView(view).size(), 2u);

    // A word left by a page that closed is not the view's to clear: it goes by its own time.
    auto left = box->showHUDTextOnly("发布成功", 1.0, view);
    // The flag is set after the HUD is already up, so it has to be read when the clearing happens,
    // not when the HUD is shown.
    left->outlivesClearing = true;
    box->hideAllHUDsInView(view);
    // The flagged HUD was added last, so the single hide has to pass it over just as the bulk hide
    // does.
    box->hideHUDInView(view);
    test::advance(ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(elsewhere->superview(), other);
    EXPECT_EQ(left->superview(), view);
    // The word's own second began when it was shown, and one animation plus 0.01 has passed since.
    // Another 1.0 therefore covers both the rest of its time and its fade.
    test::advance(1.0);
    EXPECT_EQ(left->superview(), nullptr);

    // The topmost one alone, and a delayed hide.
    auto below = box->showHUDLoading(other);
    // Despite its name, the newer HUD is the topmost one in this view, so it goes and the older
    // one stays.
    box->hideHUDInView(other);
    test::advance(ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(below->superview(), nullptr);
    EXPECT_EQ(elsewhere->superview(), other);
    box->hideHUD(elsewhere, 1.0);
    // Hiding a null HUD with a delay has to be harmless both now and when the delay runs out.
    box->hideHUD(nullptr, 1.0);
    test::advance(1.0 + ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(elsewhere->superview(), nullptr);
}

TEST_F(HdMsgBoxTest, ModesByNumberAndPlacementBelowASibling) {
    struct Case { int64_t mode; HUDMode expected; };
    const Case cases[] = {{0, HUDMode::Indeterminate}, {1, HUDMode::Determinate}, {2, HUDMode::AnnularDeterminate},
                          {3, HUDMode::CustomView},    {4, HUDMode::Text},        {99, HUDMode::Indeterminate}};
    // A number outside 0 to 4 falls back to the indeterminate spinner, as 99 does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        box->showHUDWithMessgae("上传中", c.mode, view);
        auto huds = ProgressHUD::allForView(view);
        ASSERT_FALSE(huds.empty());
        EXPECT_EQ(huds.back()->mode(), c.expected);
        EXPECT_EQ(huds.back()->labelText(), "上传中");
        box->hideAllHUDsInView(view);
        // Lets the fade of this case's HUD run before the next case shows its own.
        test::advance(1);
    }
    auto banner = make<View>(Rect{0, 0, 375, 64});
    view->addSubview(banner);
    box->showHUDWithMessgaeBelowView("上传中", 0, view, banner);
    auto subviews = view->subviews();
    // Must stop the test here, since the unsigned size() - 2 below would wrap around on a shorter
    // list.
    ASSERT_GE(subviews.size(), 2u);
    // Subviews run from back to front. The banner stays last, so it is drawn over the HUD, which
    // sits directly beneath it.
    EXPECT_EQ(subviews.back(), banner);
    EXPECT_NE(std::dynamic_pointer_cast<ProgressHUD>(subviews[subviews.size() - 2]), nullptr);

    // A custom view that hides itself.
    auto mark = make<View>(Rect{0, 0, 37, 37});
    auto custom = box->showHUDCustomViewAfterDelay(mark, "完成", 1.5, view);
    EXPECT_EQ(custom->customView(), mark);
    EXPECT_EQ(custom->mode(), HUDMode::CustomView);
    test::advance(1.5 + ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(custom->superview(), nullptr);
}

TEST_F(HdMsgBoxTest, NothingGivenStillGivesAHudWithoutCrashing) {
    auto loose = box->showHUDTextOnly(std::nullopt, 2.0, nullptr);
    // With no view to attach to, the caller still gets a HUD object it can use, only without a
    // superview.
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->superview(), nullptr);
    box->hideAllHUDsInView(nullptr);
    box->hideHUDInView(nullptr);
    auto empty = box->showHUDTextOnly(std::nullopt, 2.0, view);
    EXPECT_EQ(empty->superview(), view);
    // Half a second beyond the 2.0 leaves room for the fade.
    test::advance(2.5);
    EXPECT_EQ(empty->superview(), nullptr);
}

TEST_F(HdMsgBoxTest, AlertsCarryTheirTitleMessageAndButtons) {
    struct Case {
        // Each alert is made by a callable run inside the loop. Showing them while the table is
        // built would stack all four, and topAlert() could not match each in turn.
        std::function<AlertViewPtr()> show;
        std::string title, message;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {[&] { return box->showAlertText("请先登录"); }, "提示", "请先登录", {"关闭"}},
        {[&] { return box->showAlertTitle("保存失败", "请稍后再试"); }, "保存失败", "请稍后再试", {"关闭"}},
        {[&] { return box->showAlertTitle("退出", "确定退出登录吗?", {}, "取消", "确定"); },
         "退出", "确定退出登录吗?", {"取消", "确定"}},
        {[&] { return box->showAlertTitle(std::nullopt, std::nullopt, {}, "好", std::nullopt); }, "", "", {"好"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto alert = c.show();
        ASSERT_EQ(test::topAlert(), alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        // A wrong count ends the test before the loop below asks for a button that does not exist.
        ASSERT_EQ(alert->numberOfButtons(), int64_t(c.buttons.size()));
        for (size_t i = 0; i < c.buttons.size(); ++i) EXPECT_EQ(alert->buttonTitleAtIndex(int64_t(i)), c.buttons[i]);
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        // The cancel button comes first, so answering with the first title closes the alert, and
        // the next case starts with none on screen.
        EXPECT_TRUE(test::answerAlert(c.buttons.front()));
        test::advance(1);
        EXPECT_EQ(test::topAlert(), nullptr);
    }
}

TEST_F(HdMsgBoxTest, AlertDelegateHearsThePress) {
    struct Listener : AlertViewDelegate {
        std::vector<int64_t> pressed;
        void alertViewClickedButtonAtIndex(AlertView&, int64_t index) override { pressed.push_back(index); }
    };
    auto listener = std::make_shared<Listener>();
    box->showAlertText("已复制", listener);
    EXPECT_TRUE(test::answerAlert("关闭"));
    // Comparing the whole list catches a press reported twice as well as a wrong index.
    EXPECT_EQ(listener->pressed, std::vector<int64_t>{0});
}
