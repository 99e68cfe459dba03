// The base screen on a real window: its bar, page views, HUD clean-up, failure text, empty-state
// view, photo picking, the login gate, and a drawn sample screen against a stored picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/QHBaseViewController.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RequestHandle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/test/Driver.h"
#include "support/ReferencePicture.h"
#include "support/Waits.h"

using namespace ui;

namespace {

// A screen as the app's screens are written: its own class name, the base's viewDidLoad first.
class SampleScreen : public QHBaseViewController, public TableViewDataSource {
public:
    // The page-view test expects exactly this string as the reported page name, so the two have to
    // change together.
    const char* className() const override { return "QHSampleViewController"; }
    void viewDidLoad() override {
        QHBaseViewController::viewDidLoad();
        setTitleString("我的客户");
        setNavigationBarRightButtonTitle("添加");
        // The table starts where the 64-point bar ends and takes the rest: in a 375 by 667 view
        // that is {0, 64, 375, 603}. Starting at 0 would put the first row under the bar.
        table = std::make_shared<TableView>(Rect{0, 64, view()->bounds().width, view()->bounds().height - 64},
                                            TableViewStyle::Plain);
        table->setRowHeight(54);
        view()->addSubview(table);
        // shared_from_this() needs a shared_ptr that already owns the screen, so this works here
        // but would throw in a constructor. The tests therefore create their screens with
        // make_shared.
        table->setDataSource(std::static_pointer_cast<SampleScreen>(shared_from_this()));
    }
    // Counts instead of navigating, so a test can tell that one tap gave exactly one call and left
    // the stack alone.
    void navigationBarRightButtonPressed(Control*) override { ++rightPresses; }

    int64_t numberOfRows(TableView&, int64_t) override { return int64_t(names.size()); }
    TableViewCellPtr cellForRow(TableView& tableView, const IndexPath& indexPath) override {
        // The identifier asked for here must equal the one given to a new cell below, or no cell
        // would ever be found for reuse.
        auto cell = tableView.dequeueReusableCell("name");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "name");
        // Text and accessory are set on reused cells too, since such a cell still carries what its
        // earlier row put there.
        cell->textLabel()->setText(names[size_t(indexPath.row)]);
        // Row 0 reads 2016-05-01 and row 4 reads 2016-05-05. The fixed "0" in front of the day
        // keeps the date well formed for up to nine rows.
        cell->detailTextLabel()->setText("最近联系 2016-05-0" + std::to_string(indexPath.row + 1));
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }

    std::shared_ptr<TableView> table;
    // These rows are part of the drawn sample screen, so changing a name or the number of names
    // changes what is compared with the stored picture.
    std::vector<std::string> names{"张三", "李四", "王五", "赵六", "孙七"};
    int rightPresses = 0;
};

class PlainScreen : public QHBaseViewController {
public:
    const char* className() const override { return "QHPlainViewController"; }
    // Keeps each delivery in order, so the picking test can wait for the list to grow and then
    // look at its last entry.
    void imagePickDone(const std::string& path, const ImagePtr& image, const std::string& name) override {
        picked.push_back({path, image, name});
    }
    struct Picked { std::string path; ImagePtr image; std::string name; };
    std::vector<Picked> picked;
};

// Returns the page views logged from index `start` on. The log is shared by the whole process, so
// a test notes its size first and reads only what it added itself. The start is clamped to the
// size: with 3 entries and a start of 5 the result is empty instead of a range past the end.
std::vector<services::LinuxAnalytics::PageView> pageViewsFrom(size_t start) {
    auto all = services::LinuxAnalytics::instance().pageViews();
    return {all.begin() + long(std::min(start, all.size())), all.end()};
}

class BaseScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any screen exists, so that waits in the tests are made with test::advance and
        // not by sitting through real seconds.
        core::RunLoop::main().useVirtualClock();
        // The root stays at the bottom of the stack, which gives pushed screens something to go
        // back to.
        root = std::make_shared<PlainScreen>();
        nav = std::make_shared<NavigationController>(root);
        window = test::showInWindow(nav);
    }
    std::shared_ptr<PlainScreen> root;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(BaseScreen, BarIsLaidOutInTheScreensView) {
    auto screen = std::make_shared<SampleScreen>();
    nav->pushViewController(screen, false);
    test::settle();
    // The test window is 375 points wide; the expected frames below are worked out from this.
    const double w = 375;
    // The screen draws its own bar inside its view, so the navigation controller's bar has to be
    // out of the way or two would show.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(Application::shared().lightStatusBar());
    EXPECT_EQ(screen->view()->backgroundColor(), Color::rgb(0xf6f6f9));
    EXPECT_EQ(screen->navView->superview(), screen->view());
    EXPECT_EQ(screen->navView->backgroundColor(), Color::rgb(0x0088fb));

    struct Case { const char* what; ViewPtr view; ViewPtr parent; Rect frame; };
    // Each frame is in its parent's coordinates, which is why the title sits at x = 0 inside a
    // holder at x = 70. Two 70-point buttons leave 375 - 140 = 235 for the title, and the right
    // button starts at 375 - 70 = 305. The buttons begin at y = 20 and are 44 high, so they end at
    // 64 with the bar.
    const Case cases[] = {
        {"bar", screen->navView, screen->view(), {0, 0, w, 64}},
        {"title holder", screen->titleView, screen->navView, {70, 20, w - 140, 64}},
        {"title", screen->titleLabel, screen->titleView, {0, 0, w - 140, 44}},
        {"back", screen->navBarLeftBtn, screen->navView, {0, 20, 70, 44}},
        {"right", screen->navBarRightBtn, screen->navView, {w - 70, 20, 70, 44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fatal on purpose: the next lines go through the pointer, and a missing view would crash
        // the run instead of naming the case.
        ASSERT_NE(c.view, nullptr);
        EXPECT_EQ(c.view->superview(), c.parent);
        EXPECT_EQ(c.view->frame(), c.frame);
    }
    EXPECT_EQ(screen->titleLabel->font(), Font::named("FZLanTingHeiS-R-GB", 18));
    EXPECT_EQ(screen->titleLabel->textColor(), Color::white());
    EXPECT_EQ(screen->titleLabel->textAlignment(), TextAlignment::Center);
    for (const auto& button : {screen->navBarLeftBtn, screen->navBarRightBtn}) {
        EXPECT_EQ(button->buttonType(), ButtonType::Custom);
        EXPECT_EQ(button->titleColorForState(ControlStateNormal), Color::white());
        EXPECT_EQ(button->titleLabel()->font(), Font::named("FZLanTingHeiS-R-GB", 15));
        EXPECT_TRUE(button->isExclusiveTouch());
    }
    // This compares pointers and not pixels, so it holds only when asking for the same name twice
    // gives the same image object.
    EXPECT_EQ(screen->navBarLeftBtn->imageForState(ControlStateNormal), render::Image::named("navBar_back"));
    EXPECT_EQ(screen->navBarRightBtn->currentTitle(), "添加");

    // The title shows in the bar and titles the controller.
    EXPECT_EQ(screen->titleLabel->text(), "我的客户");
    EXPECT_EQ(screen->title(), "我的客户");
    // A change after loading has to reach the label, the controller's title and titleString()
    // alike.
    screen->setTitleString("客户详情");
    EXPECT_EQ(screen->titleLabel->text(), "客户详情");
    EXPECT_EQ(screen->title(), "客户详情");
    EXPECT_EQ(screen->titleString(), "客户详情");

    // A title given before the view exists still shows once it does.
    auto early = std::make_shared<PlainScreen>();
    early->setTitleString("设置");
    EXPECT_EQ(early->title(), "设置");
    // Called only for its effect: asking for the view makes it load, without a window or a stack.
    // The title set above has to be kept until then, as the label is checked only afterwards.
    early->view();
    EXPECT_EQ(early->titleLabel->text(), "设置");
}

TEST_F(BaseScreen, BarButtonsActOnTaps) {
    auto screen = std::make_shared<SampleScreen>();
    nav->pushViewController(screen, false);
    test::settle();
    // tap() reports whether the control could be tapped, which the hidden button below relies on
    // to get false.
    EXPECT_TRUE(test::tap(screen->navBarRightBtn));
    EXPECT_EQ(screen->rightPresses, 1);
    // Checked before the back tap, so that the later return to the root can only come from the
    // left button.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(test::tap(screen->navBarLeftBtn));
    test::settle();
    EXPECT_EQ(nav->topViewController(), root);

    // Hidden back button (tab roots) cannot be tapped; images by name replace the arrow.
    root->setNavigationBarLeftButtonHidden();
    EXPECT_FALSE(test::tap(root->navBarLeftBtn));
    root->setNavigationBarRightButtonImage("common_white_add");
    EXPECT_EQ(root->navBarRightBtn->imageForState(ControlStateNormal), render::Image::named("common_white_add"));
    root->setNavigationBarLeftButtonTitle("返回");
    // Text given for the left button does not become its title here; the expected title stays
    // empty.
    EXPECT_EQ(root->navBarLeftBtn->currentTitle(), "");
}

TEST_F(BaseScreen, PageViewsPairUnderTheClassNameAndLeavingClearsHuds) {
    // Taken after SetUp has shown the root and before the push, so the first entry read back is
    // the root's end and not its beginning.
    size_t start = services::LinuxAnalytics::instance().pageViews().size();
    auto screen = std::make_shared<SampleScreen>();
    nav->pushViewController(screen, true);
    test::settle();
    // The test never hides this spinner itself, so only leaving the screen can detach it. Holding
    // the pointer lets its superview be asked for after the screen has been popped.
    auto spinner = HdMsgBox::sharedInstance()->showHUDLoading(screen->view());
    nav->popViewController(true);
    test::settle();
    // An extra second of virtual time, so that a HUD still fading out is gone before the check.
    test::advance(1);
    EXPECT_EQ(spinner->superview(), nullptr);

    auto views = pageViewsFrom(start);
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& v : views) seen.emplace_back(v.pageName, v.begin);
    // The page being left ends before the next one begins. The push gives root end, sample begin;
    // the pop gives sample end, root begin. Comparing the whole list also catches doubled entries
    // and a wrong order.
    const std::vector<std::pair<std::string, bool>> expected{
        {"QHPlainViewController", false},
        {"QHSampleViewController", true},
        {"QHSampleViewController", false},
        {"QHPlainViewController", true},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(BaseScreen, FailureMessageReplacesTheSpinnerForTwoSeconds) {
    auto view = root->view();
    auto spinner = HdMsgBox::sharedInstance()->showHUDLoadingWithText("加载中", view);
    // The second round passes no message at all: a text HUD must still appear, with its details
    // text unset and not replaced by a default.
    for (std::optional<std::string> message : {std::optional<std::string>("网络连接失败"), std::optional<std::string>()}) {
        root->showHttpRequestFailMessage(message);
        // Just past one fade, so the spinner has been detached and the message is the only HUD
        // left to count.
        test::advance(ProgressHUD::kAnimationDuration + 0.01);
        EXPECT_EQ(spinner->superview(), nullptr);
        auto huds = ProgressHUD::allForView(view);
        ASSERT_EQ(huds.size(), 1u);
        EXPECT_EQ(huds[0]->mode(), HUDMode::Text);
        EXPECT_EQ(huds[0]->detailsLabelText(), message);
        // After this step the message has been up for 1.51 seconds plus one fade and must still be
        // there. The next step adds 0.3 seconds and another fade, by which time it must be gone.
        test::advance(1.5);
        EXPECT_EQ(ProgressHUD::allForView(view).size(), 1u);
        test::advance(0.3 + ProgressHUD::kAnimationDuration);
        EXPECT_TRUE(ProgressHUD::allForView(view).empty());
    }
}

TEST_F(BaseScreen, EmptyStateViewByMessageType) {
    struct Case { int32_t type; std::string text; bool button; };
    // Types 1 to 4 have a text of their own and only type 1 adds a button. 0 and 7 stand for
    // values outside that range: the view still appears, with an empty label.
    const Case cases[] = {
        {1, "尚未有客户对您进行1对1咨询\n赶快分享增加自己的曝光度吧", true},
        {2, "您尚未回复客户咨询\n开单展业要主动出击哦", false},
        {3, "快来说说公司优势是什么吧", false},
        {4, "还没有添加客户,赶紧去添加客户吧", false},
        {0, "", false},
        {7, "", false},
    };
    auto view = root->view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        root->loadNoDataViewWithMessageType(c.type, true);
        auto holder = view->viewWithTag(QHBaseViewController::kNoDataViewTag);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->superview(), view);
        // The last subview is drawn on top, so the empty state covers whatever the screen already
        // shows.
        EXPECT_EQ(view->subviews().back(), holder);
        // The holder leaves 64 points free at the top for the bar and 64 at the bottom: 667 - 128
        // = 539 high.
        EXPECT_EQ(holder->frame(), (Rect{0, 64, 375, 667 - 128}));
        auto image = std::dynamic_pointer_cast<ImageView>(holder->subviews().at(0));
        ASSERT_NE(image, nullptr);
        // Centred in the holder: x = (375 - 130) / 2 = 122.5 and y = (539 - 130) / 2 = 204.5. The
        // label then starts at 204.5 + 130 = 334.5.
        EXPECT_EQ(image->frame(), (Rect{(375 - 130) / 2.0, (667 - 128 - 130) / 2.0, 130, 130}));
        EXPECT_EQ(image->image(), render::Image::named("common_empty_data_default"));
        auto label = std::dynamic_pointer_cast<Label>(holder->subviews().at(1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->frame().y, image->frame().maxY());
        EXPECT_EQ(label->frame().width, 375);
        EXPECT_EQ(label->numberOfLines(), 0);
        // For an empty text the value is compared with itself, so the spacing of 5 is required
        // only where there is text.
        EXPECT_EQ(label->lineSpacing(), c.text.empty() ? label->lineSpacing() : 5);
        EXPECT_EQ(label->font(), Font::named("FZLanTingHeiS-R-GB", 15));
        if (c.text.find('\n') != std::string::npos) {
            // Two lines of the 15-point font need more than 30 points, so a label measured for a
            // single line fails here.
            EXPECT_GT(label->frame().height, 30);
        }
        // The order of the children is fixed as image, label, then the optional button; the at()
        // calls depend on it, and index 2 exists only for type 1.
        EXPECT_EQ(holder->subviews().size(), c.button ? 3u : 2u);
        if (c.button) {
            auto button = std::dynamic_pointer_cast<Button>(holder->subviews().at(2));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->currentTitle(), "分享微阅读");
            EXPECT_EQ(button->currentTitleColor(), Color::rgb(0x1c89cc));
            // x = (375 - 100) / 2 = 137.5 centres the button, 20 points below wherever the label
            // ends, so it moves with the height of the text.
            EXPECT_EQ(button->frame(), (Rect{137.5, label->frame().maxY() + 20, 100, 40}));
        }
        // Shown again after another empty load: still one, and one removal takes it away.
        root->loadNoDataViewWithMessageType(c.type, true);
        // If the second show had stacked another holder, this one removal would leave a view with
        // the tag and the lookup below would find it.
        root->loadNoDataViewWithMessageType(c.type, false);
        EXPECT_EQ(view->viewWithTag(QHBaseViewController::kNoDataViewTag), nullptr);
    }
    root->loadNoDataViewWithMessageType(3, false);  // nothing shown: nothing happens
}

TEST_F(BaseScreen, ShareButtonOfTheEmptyStateSwitchesToTheReadingTab) {
    auto tabs = std::make_shared<TabBarController>();
    auto first = std::make_shared<NavigationController>(std::make_shared<PlainScreen>());
    auto reading = std::make_shared<NavigationController>(std::make_shared<PlainScreen>());
    tabs->setViewControllers({first, reading});
    // Replaces the fixture's window, because the jump needs a tab bar controller at the root and
    // the fixture only has a navigation stack.
    window = test::showInWindow(tabs);
    auto screen = std::static_pointer_cast<PlainScreen>(first->topViewController());
    // Type 1 is the one with the share button, so no other type would give tapText something to
    // hit.
    screen->loadNoDataViewWithMessageType(1, true);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(test::tapText("分享微阅读"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(BaseScreen, FindsTheCellHoldingATappedControl) {
    // A cell as a table shows it.
    auto screen = std::make_shared<SampleScreen>();
    nav->pushViewController(screen, false);
    test::settle();
    // The table must have been laid out for a row to have a cell, hence the settle() before this.
    auto cell = screen->table->cellForRow(IndexPath{0, 0});
    ASSERT_NE(cell, nullptr);
    auto button = std::make_shared<Button>(Rect{0, 0, 40, 40});
    // Puts the button several levels down: button, wrapper, content view, cell. A search that
    // looked only at the direct parent would miss the cell.
    auto wrapper = make<View>(Rect{0, 0, 100, 44});
    wrapper->addSubview(button);
    cell->contentView()->addSubview(wrapper);
    EXPECT_EQ(QHBaseViewController::findTableViewCell(button), cell);
    EXPECT_EQ(QHBaseViewController::findTableViewCell(wrapper), cell);
    EXPECT_EQ(QHBaseViewController::findTableViewCell(cell), nullptr);  // the walk starts at the parent
    // A bar button has no cell above it, so the walk runs out of parents and gives null.
    EXPECT_EQ(QHBaseViewController::findTableViewCell(screen->navBarLeftBtn), nullptr);
    EXPECT_EQ(QHBaseViewController::findTableViewCell(nullptr), nullptr);
}

TEST_F(BaseScreen, LoginGatePresentsTheRegisteredLoginScreenInItsOwnStack) {
    // The registry is shared by all tests, so the name is cleared first; with no login screen
    // registered, goToLogin must present nothing.
    ScreenRegistry::shared().remove("QHLoginViewController");
    root->goToLogin();
    EXPECT_EQ(root->presentedViewController(), nullptr);

    ScreenRegistry::shared().add("QHLoginViewController", [] { return std::make_shared<PlainScreen>(); });
    root->goToLogin();
    test::settle();
    auto presented = std::dynamic_pointer_cast<NavigationController>(root->presentedViewController());
    ASSERT_NE(presented, nullptr);
    // The login screen comes wrapped in a new stack of which it is the only member, separate from
    // the stack of the screen that asked for it.
    ASSERT_EQ(presented->viewControllers().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<PlainScreen>(presented->topViewController()), nullptr);
    // The registration would outlive this test, so it is taken out again.
    ScreenRegistry::shared().remove("QHLoginViewController");
}

// What a screen hands out through guarded(), observe() and schedule() runs while the screen
// lives and never once it is gone, whoever still holds the handler.
TEST(BaseScreenLifetime, HandlersRunOnlyWhileTheScreenLives) {
    // These tests do not use the fixture, so they set the virtual clock themselves; the timer case
    // advances it.
    core::RunLoop::main().useVirtualClock();
    struct Case {
        const char* what;
        // Hands a handler out from `screen` that adds to `calls`; returns what fires it later.
        std::function<std::function<void()>(PlainScreen& screen, int& calls)> handOut;
    };
    const std::vector<Case> cases = {
        {"a request block",
         [](PlainScreen& screen, int& calls) -> std::function<void()> {
             // The returned function holds its own copy of the guarded block, so the block
             // outlives the screen and the second call really goes through it. It then has to do
             // nothing instead of adding 1 again.
             std::function<void(int)> block = screen.guarded([&calls](int step) { calls += step; });
             return [block] { block(1); };
         }},
        {"an observer",
         [](PlainScreen& screen, int& calls) -> std::function<void()> {
             screen.observe("ScreenLifetimeNote", [&calls](const core::Notification&) { ++calls; });
             return [] { core::NotificationCenter::defaultCenter().post("ScreenLifetimeNote"); };
         }},
        {"a repeating timer",
         [](PlainScreen& screen, int& calls) -> std::function<void()> {
             // With an interval of 1, each advance(1) gives one tick. A timer that survived the
             // screen would bring the count to 2 on the second advance.
             screen.schedule(1, true, [&calls](core::Timer&) { ++calls; });
             return [] { core::RunLoop::main().advance(1); };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Handlers add to this by reference, so it is declared before the screen and stays alive
        // through both calls.
        int calls = 0;
        auto screen = std::make_shared<PlainScreen>();
        auto fire = c.handOut(*screen, calls);
        // Shows that the handler works while the screen is there; without this, the unchanged
        // count after the reset would prove nothing.
        fire();
        EXPECT_EQ(calls, 1);
        // Drops the only reference the test holds. handOut got a plain reference, so if the screen
        // stays alive after this, something in the handler is keeping it.
        screen.reset();
        fire();
        EXPECT_EQ(calls, 1);
    }
}

// A load the screen tracks is cancelled when the screen ends: its block never runs. One it let
// go runs to its end.
TEST(BaseScreenLifetime, TrackedLoadsEndWithTheScreen) {
    int calls = 0;
    // The failure is supplied locally, so no server is needed. The block must run later and not
    // inside this call, since the test ends the screen in between.
    auto request = [&calls] {
        return net::RequestHandle(net::HttpClient::shared().deliverLocally(
            core::fail("nothing sent"), [&calls](const core::Result<net::Response>&) { ++calls; }));
    };
    auto screen = std::make_shared<PlainScreen>();
    screen->track(request());
    // Made between the two tracked loads and kept by the test, so cancelling has to pick out loads
    // by ownership and not simply stop everything waiting.
    net::RequestHandle letGo = request();
    screen->track(request());
    screen.reset();
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return letGo.isFinished(); }, tallyo::test::kPageWait));
    // Three loads were started: 3 would mean none was cancelled, 0 that the one let go was stopped
    // as well.
    EXPECT_EQ(calls, 1);
}

TEST(BaseScreenHelpers, DateTextInTheDevicesZone) {
    // Sets the zone for the whole process, replacing any existing value, and it stays set for
    // tests that run later in it.
    setenv("TZ", "Asia/Shanghai", 1);
    EXPECT_EQ(QHBaseViewController::getDateString(1462060800), "2016-05-01");  // 2016-05-01 08:00 there
    // Shanghai is 8 hours (28800 seconds) ahead of UTC, so its midnight is 1462060800 - 28800 =
    // 1462032000. One second less still belongs to April.
    EXPECT_EQ(QHBaseViewController::getDateString(1462031999), "2016-04-30");  // 23:59:59 the day before
}

TEST(BaseScreenHelpers, NamesSortByCapitalisedPinyinInitial) {
    auto record = [](const Json& name) { return Json{{"name", name}}; };
    std::vector<Json> people{record("张三"), record("李四"), record("Amy"), record("王五")};
    std::sort(people.begin(), people.end(),
              [](const Json& a, const Json& b) { return pinyinInitialNameCompare(a, b, nullptr) < 0; });
    std::vector<std::string> order;
    for (const auto& p : people) order.push_back(p["name"].get<std::string>());
    // The initials are A, L, W and Z. All four differ, so the result is fixed even though
    // std::sort does not keep the order of equal items.
    EXPECT_EQ(order, (std::vector<std::string>{"Amy", "李四", "王五", "张三"}));

    struct Case { Json first, second; int expected; };
    // Only initials count, so different names can compare as 0. A missing name, an empty one and a
    // value that is not an object are all treated as having no name.
    const Case cases[] = {
        {record("amy"), record("Alice"), 0},        // a and A are one initial
        {record("安娜"), record("Amy"), 0},          // pinyin "an"
        {record("bob"), record("Amy"), 1},
        {record("7号"), record("Amy"), -1},          // digits before letters
        {Json::object(), record("Amy"), -1},         // no name sorts first
        {record(""), Json::object(), 0},
        {record(42), record("Amy"), -1},            // a number reads as its text, "42"
        {Json(nullptr), Json::array(), 0},
        {record("😀"), record("Amy"), -1},           // past the BMP: no initial, "#"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.dump() + " vs " + c.second.dump());
        EXPECT_EQ(pinyinInitialNameCompare(c.first, c.second, nullptr), c.expected);
        // Swapping the arguments must flip the sign, and 0 must stay 0; sorting with a comparison
        // that broke this would be undefined.
        EXPECT_EQ(pinyinInitialNameCompare(c.second, c.first, nullptr), -c.expected);
    }
}

TEST_F(BaseScreen, SampleScreenDrawsAsTheStoredPicture) {
    auto screen = std::make_shared<SampleScreen>();
    nav->pushViewController(screen, false);
    test::settle();
    window->layoutIfNeeded();
    // Drawn at scale 2, so a 375-point width becomes 750 pixels; the stored picture depends on
    // that scale.
    auto outcome = tallyo::test::compareWithReference(render::snapshot(*window, 2), "foundation/reference/base_screen.png");
    // Where the picture was only just stored there was nothing to compare with, so the test counts
    // as skipped and not as passed.
    if (outcome == tallyo::test::ReferenceOutcome::Stored) GTEST_SKIP() << "reference stored";
    test::screenshotIfFailed(outcome == tallyo::test::ReferenceOutcome::Differs, "base_screen", window);
}

TEST_F(BaseScreen, PickedPhotoIsReducedSavedAndHandedOver) {
    // A picture wider than the upload limit in the library; no camera.
    std::filesystem::create_directories(photoLibraryFolder());
    auto wide = render::Image::named("login_man");
    ASSERT_NE(wide, nullptr);
    ASSERT_TRUE(core::writeFileAtomically(photoLibraryFolder() / "wide.png", wide->encodePNG()).ok());

    // The model decides how long the picker waits after the sheet is answered: 0.3 seconds on an
    // iPad, none on an iPhone. The iPad comes last and stays set for the checks after the loop.
    for (const char* model : {"iPhone8,1", "iPad4,1"}) {
        SCOPED_TRACE(model);
        core::Settings::shared().set("device.model", model);
        const double delay = std::string(model).starts_with("iPad") ? 0.3 : 0;
        root->openImagePicker();
        auto sheet = test::topSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), "拍照");
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), "从相册中选择");
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
        EXPECT_TRUE(test::answerSheet("从相册中选择"));
        if (delay > 0) {
            // Halfway, at 0.15 seconds, nothing may be presented yet. The advance below brings the
            // total to 0.46, past the delay.
            test::advance(delay / 2);
            EXPECT_EQ(root->presentedViewController(), nullptr);
        }
        test::advance(delay + 0.01);
        auto picker = std::dynamic_pointer_cast<ImagePickerController>(root->presentedViewController());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->sourceType, ImagePickerSourceType::PhotoLibrary);
        EXPECT_TRUE(picker->allowsEditing);
        // Picks pile up over both rounds, so the wait is for the list to grow and not for it to be
        // non-empty.
        const size_t pickedBefore = root->picked.size();
        ASSERT_TRUE(picker->pick(0));
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return root->picked.size() > pickedBefore; }));
        test::settle();
        test::advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        const auto& last = root->picked.back();
        EXPECT_EQ(last.name, "tempSelectedImage.png");
        EXPECT_EQ(last.path, (core::AppHome::tmp() / "tempSelectedImage.png").string());
        // Read back from disk, so the limit of 640 is checked on the file that was saved and not
        // on the image in memory.
        auto saved = render::Image::fromFile(last.path);
        ASSERT_NE(saved, nullptr);
        EXPECT_LE(saved->size().width, 640);
        EXPECT_EQ(saved->size().width, saved->size().height);  // the edited square
    }
    // One pick for each model, so neither was delivered twice.
    EXPECT_EQ(root->picked.size(), 2u);

    // The camera is not there: nothing opens. Cancelling the sheet does nothing either.
    root->openImagePicker();
    EXPECT_TRUE(test::answerSheet("拍照"));
    // Longer than the iPad's 0.3 seconds, so a picker that was merely delayed would have shown up
    // by now.
    test::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    root->openImagePicker();
    EXPECT_TRUE(test::answerSheet("取消"));
    test::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Cancelling the picker only closes it.
    root->showImagePicker(0);
    auto picker = std::dynamic_pointer_cast<ImagePickerController>(root->presentedViewController());
    ASSERT_NE(picker, nullptr);
    picker->cancel();
    test::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The count is still that of the two real picks, so cancelling did not call imagePickDone.
    EXPECT_EQ(root->picked.size(), 2u);
}
