// Appearance order and ownership across push, pop, present, dismiss, tab switch and root swap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// One log for all screens, in the order their methods ran, so a test can compare the calls of
// several screens against each other. It outlives each test and has to be cleared before the next.
std::vector<std::string> events;

// Writes its name and the method to the shared log at each step of its life, for example
// "A.willAppear". The tests read the order of these entries.
class Screen : public ViewController {
public:
    explicit Screen(std::string name) : name_(std::move(name)) {}
    void viewDidLoad() override { events.push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { events.push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { events.push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { events.push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { events.push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
};

std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name); }

using Events = std::vector<std::string>;

class ControllerLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        window = make<Window>();
        events.clear();
    }
    // Puts the root on screen and then drops its load and appear entries, so the log holds only
    // what the test does afterwards.
    void show(const ViewControllerPtr& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        events.clear();
    }
    std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(ControllerLifecycle, RootShowsWhenTheWindowBecomesVisible) {
    auto a = screen("A");
    window->setRootViewController(a);
    // Setting the root loads its view at once, but the appear calls wait until the window is
    // visible.
    EXPECT_EQ(events, (Events{"A.load"}));
    window->makeKeyAndVisible();
    EXPECT_EQ(events, (Events{"A.load", "A.willAppear", "A.didAppear"}));
    EXPECT_EQ(Application::shared().keyWindow(), window);
    EXPECT_EQ(a->view()->superview(), window);
    EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 375, 667}));
}

// Each case starts with new screens, A at the root and B on top of it; C is made but not pushed.
// When the top changes, both will-calls come before both did-calls, the leaving screen first each
// time. The animated cases expect the same order as the plain ones. The last two cases are
// refused: no entries, and the stack stays at two.
TEST_F(ControllerLifecycle, NavigationOrderTable) {
    struct Case {
        const char* name;
        bool animated;
        std::function<void(NavigationController&, std::vector<std::shared_ptr<Screen>>&)> action;
        Events expected;
        size_t stackAfter;
    } cases[] = {
        {"push", false, [](auto& nav, auto& s) { nav.pushViewController(s[2], false); },
         {"C.load", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"}, 3},
        {"push animated", true, [](auto& nav, auto& s) { nav.pushViewController(s[2], true); },
         {"C.load", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"}, 3},
        {"pop", false, [](auto& nav, auto&) { nav.popViewController(false); },
         {"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}, 1},
        {"pop animated", true, [](auto& nav, auto&) { nav.popViewController(true); },
         {"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}, 1},
        {"pop to root", false, [](auto& nav, auto&) { nav.popToRootViewController(false); },
         {"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}, 1},
        {"pop to a screen not in the stack", false,
         [](auto& nav, auto& s) { nav.popToViewController(s[2], false); }, {}, 2},
        {"push a screen already in the stack", false, [](auto& nav, auto& s) { nav.pushViewController(s[0], false); },
         {}, 2},
    };
    for (auto& c : cases) {
        std::vector<std::shared_ptr<Screen>> s{screen("A"), screen("B"), screen("C")};
        auto nav = std::make_shared<NavigationController>(s[0]);
        show(nav);
        nav->pushViewController(s[1], false);
        // Drops the entries from pushing B, which only prepares the case.
        events.clear();
        c.action(*nav, s);
        // The two did-calls end every list, so at most three of five entries, or two of four, may
        // exist before the clock moves. The check must stay within the animated cases: the sizes
        // are unsigned, and the empty lists of the refused cases would wrap around when 2 is taken
        // off.
        if (c.animated) {
            // Until the clock passes the transition only the will-calls ran.
            EXPECT_LE(events.size(), c.expected.size() - 2) << c.name;
            core::RunLoop::main().advance(kNavigationTransitionDuration + 0.01);
        }
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_EQ(nav->viewControllers().size(), c.stackAfter) << c.name;
        // Only the top screen's view is in the navigation view.
        auto top = nav->topViewController();
        EXPECT_EQ(top->view()->superview(), nav->view()) << c.name;
        EXPECT_EQ(top->navigationController(), nav) << c.name;
    }
}

TEST_F(ControllerLifecycle, PoppedScreensAreReleased) {
    auto a = screen("A");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    // Weak pointers, and the block below ends the local ownership, so from then on only the
    // controllers can keep B and C alive.
    std::weak_ptr<ViewController> b, c;
    {
        auto sb = screen("B"), sc = screen("C");
        b = sb;
        c = sc;
        nav->pushViewController(sb, false);
        nav->pushViewController(sc, true);
    }
    // Lets the animated push of C finish, so that the pop starts from a settled stack.
    core::RunLoop::main().advance(1);
    nav->popToRootViewController(true);
    EXPECT_FALSE(b.expired());  // held while the animation runs
    core::RunLoop::main().advance(1);
    EXPECT_TRUE(b.expired());
    EXPECT_TRUE(c.expired());
    // The root stays in the stack and still knows its navigation controller.
    EXPECT_EQ(a->navigationController(), nav);
}

TEST_F(ControllerLifecycle, PresentAndDismissOrderAndRelease) {
    auto a = screen("A");
    auto nav = std::make_shared<NavigationController>(a);
    show(nav);
    // The block below holds the only strong pointer the test has to B. Once it ends, an expired
    // pointer proves that the dismissal let go of B too.
    std::weak_ptr<ViewController> weakB;
    bool presented = false, dismissed = false;
    {
        auto b = screen("B");
        weakB = b;
        a->presentViewController(b, true, [&] { presented = true; });
        EXPECT_EQ(events, (Events{"B.load", "A.willDisappear", "B.willAppear"}));
        EXPECT_FALSE(presented);
        // Passes the end of the transition, which is when the did-calls and the completion run.
        // The dismissal further down is not animated, so its completion has already run when the
        // call returns.
        core::RunLoop::main().advance(kModalTransitionDuration + 0.01);
        EXPECT_TRUE(presented);
        EXPECT_EQ(events, (Events{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
        // The screen presents through its container; both see the presented screen.
        EXPECT_EQ(nav->presentedViewController(), b);
        EXPECT_EQ(a->presentedViewController(), b);
        // A asked for the presentation, but the navigation controller around it is the one
        // recorded as presenting.
        EXPECT_EQ(b->presentingViewController(), nav);
        EXPECT_EQ(b->view()->superview(), window);
        EXPECT_EQ(nav->view()->superview(), nullptr);  // covered views leave the window
        events.clear();
        // The presented screen dismisses itself; the call takes effect on the controller that
        // presented it.
        b->dismissViewController(false, [&] { dismissed = true; });
    }
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(events, (Events{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_TRUE(weakB.expired());
    EXPECT_EQ(nav->view()->superview(), window);
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

TEST_F(ControllerLifecycle, DismissingFromTheBottomRemovesTheWholeChain) {
    auto a = screen("A");
    show(a);
    auto b = screen("B"), c = screen("C");
    a->presentViewController(b, false);
    // Presenting again from the bottom goes over the end of the chain.
    a->presentViewController(c, false);
    EXPECT_EQ(c->presentingViewController(), b);
    events.clear();
    a->dismissViewController(false);
    // B was covered by C and not showing, so it gets no calls: the order runs straight from C to
    // A, although both presented screens are removed.
    EXPECT_EQ(events, (Events{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(c->view()->superview(), nullptr);
    // A's view must be the only one left in the window, with nothing remaining of either presented
    // screen.
    EXPECT_EQ(window->subviews(), (std::vector<ViewPtr>{a->view()}));
}

// The presenter stays visible under this style, so A gets no disappear calls when P comes up and
// no appear calls when P goes. Its view also stays in the window, where a full-screen presentation
// would take it out.
TEST_F(ControllerLifecycle, OverFullScreenKeepsThePresenterShowing) {
    auto a = screen("A");
    show(a);
    auto popup = screen("P");
    popup->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    a->presentViewController(popup, false);
    EXPECT_EQ(events, (Events{"P.load", "P.willAppear", "P.didAppear"}));
    EXPECT_EQ(a->view()->superview(), window);
    events.clear();
    popup->dismissViewController(false);
    EXPECT_EQ(events, (Events{"P.willDisappear", "P.didDisappear"}));
}

TEST_F(ControllerLifecycle, TabSwitchOrderAndDelegate) {
    auto a = screen("A"), b = screen("B");
    auto navB = std::make_shared<NavigationController>(b);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({a, navB});
    show(tabs);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    tabs->setSelectedIndex(1);
    // B sits inside a navigation controller, which passes the tab's appear calls on to it. It is
    // loaded only now, when its tab is first selected.
    EXPECT_EQ(events, (Events{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(b->tabBarController(), tabs);
    events.clear();
    tabs->setSelectedIndex(7);  // out of range: nothing
    EXPECT_TRUE(events.empty());

    // Answers each question with the current value of allow and logs the calls, so the test sees
    // both whether it was asked and whether a change was reported.
    struct Refusing : TabBarControllerDelegate {
        std::vector<std::string> log;
        bool allow = false;
        bool shouldSelectViewController(TabBarController&, const ViewControllerPtr& vc) override {
            log.push_back("should");
            return allow;
        }
        void didSelectViewController(TabBarController&, const ViewControllerPtr&) override { log.push_back("did"); }
    };
    auto d = std::make_shared<Refusing>();
    tabs->delegate = d;
    // A choice made as a user asks the delegate first. While it refuses, the index stays at 1 and
    // no "did" follows, so the log ends up with two questions and one report.
    tabs->userSelectedIndex(0);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    d->allow = true;
    tabs->userSelectedIndex(0);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(d->log, (std::vector<std::string>{"should", "should", "did"}));
}

TEST_F(ControllerLifecycle, TabBarHidesForScreensThatAskWhenPushed) {
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<NavigationController>(a);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav});
    show(tabs);
    EXPECT_FALSE(tabs->tabBar().isHidden());
    // The flag is set before the push, since the bar is hidden as part of it; popping back to A,
    // which does not ask for this, brings the bar back.
    b->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(b, false);
    EXPECT_TRUE(tabs->tabBar().isHidden());
    nav->popViewController(false);
    EXPECT_FALSE(tabs->tabBar().isHidden());
}

TEST_F(ControllerLifecycle, RootSwapShowsTheNewRootAndDropsWhatTheOldPresented) {
    auto a = screen("A"), b = screen("B"), p = screen("P");
    show(a);
    a->presentViewController(p, false);
    events.clear();
    // Replacing the root also ends the presentation on top of the old one: P leaves the window and
    // A no longer refers to it.
    window->setRootViewController(b);
    // A is covered by P already, so only P disappears.
    EXPECT_EQ(events, (Events{"B.load", "P.willDisappear", "B.willAppear", "P.didDisappear", "B.didAppear"}));
    EXPECT_EQ(window->subviews(), (std::vector<ViewPtr>{b->view()}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(window->frontController(), b);
}

TEST(ScreenRegistry, MakesRegisteredScreensOnly) {
    auto& registry = ScreenRegistry::shared();
    registry.add("QHSampleViewController", [] { return std::make_shared<ViewController>(); });
    EXPECT_TRUE(registry.has("QHSampleViewController"));
    EXPECT_NE(registry.make("QHSampleViewController"), nullptr);
    // Each call runs the registered maker again, so two calls give two separate controllers.
    // Unknown and empty names give null instead of a default screen.
    EXPECT_NE(registry.make("QHSampleViewController"), registry.make("QHSampleViewController"));
    EXPECT_FALSE(registry.has("QHUnknown"));
    EXPECT_EQ(registry.make("QHUnknown"), nullptr);
    EXPECT_EQ(registry.make(""), nullptr);
}

// Works through the texts and buttons on screen rather than the controllers' methods, so the taps
// have to reach the tab bar and the navigation bar.
TEST_F(ControllerLifecycle, BarsShowTitlesAndActLikeTheirButtons) {
    auto home = screen("Home"), mine = screen("Mine");
    home->setTitle("首页");
    auto navHome = std::make_shared<NavigationController>(home);
    auto navMine = std::make_shared<NavigationController>(mine);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({navHome, navMine});
    mine->setTitle("我的");  // a title set later reaches the tab
    show(tabs);
    ASSERT_TRUE(test::tapText("我的"));
    EXPECT_EQ(tabs->selectedIndex(), 1);

    auto detail = screen("Detail");
    detail->setTitle("详情");
    bool saved = false;
    // The item is shared, so the title and action filled in through the same pointer below belong
    // to the item the bar will show.
    detail->navigationItem().rightBarButtonItem = std::make_shared<BarButtonItem>();
    detail->navigationItem().rightBarButtonItem->title = "保存";
    detail->navigationItem().rightBarButtonItem->action = [&] { saved = true; };
    navMine->pushViewController(detail, false);
    ASSERT_TRUE(test::tapText("保存"));
    EXPECT_TRUE(saved);
    EXPECT_NE(test::findByText("详情"), nullptr);
    // The back button pops.
    auto back = test::findAll([](const View& v) { return v.accessibilityIdentifier() == "back"; });
    // Exactly one back button may be found: the first tab's navigation controller shows only its
    // root, so it must not add another.
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(test::tap(back.front()));
    test::settle();
    EXPECT_EQ(navMine->topViewController(), mine);
    // A hidden bar shows nothing and takes no taps.
    navMine->setNavigationBarHidden(true);
    // Searches the navigation view only, because the tab bar still shows the same title.
    EXPECT_EQ(test::findByText("我的", navMine->view()), nullptr);
}

TEST_F(ControllerLifecycle, PagesTurnInCodeAndBySwipe) {
    // Holds three pages and names the neighbours of each, and counts the turns that are reported
    // to the delegate.
    struct Pages : PageViewControllerDataSource, PageViewControllerDelegate {
        std::vector<std::shared_ptr<Screen>> list{screen("P0"), screen("P1"), screen("P2")};
        int finished = 0;
        // Finds the page by pointer and steps from it. The result is null past either end and for
        // a controller that is not in the list.
        ViewControllerPtr at(const ViewControllerPtr& vc, int step) {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i] == vc) {
                    // The index is signed here, so stepping back from the first page gives -1,
                    // which the range check catches; an unsigned index would wrap around.
                    int j = int(i) + step;
                    return j >= 0 && j < int(list.size()) ? list[size_t(j)] : nullptr;
                }
            return nullptr;
        }
        ViewControllerPtr viewControllerBefore(PageViewController&, const ViewControllerPtr& vc) override {
            return at(vc, -1);
        }
        ViewControllerPtr viewControllerAfter(PageViewController&, const ViewControllerPtr& vc) override {
            return at(vc, 1);
        }
        void didFinishAnimating(PageViewController&, bool, const std::vector<ViewControllerPtr>&, bool) override {
            ++finished;
        }
    };
    auto data = std::make_shared<Pages>();
    auto pages = std::make_shared<PageViewController>();
    pages->dataSource = data;
    pages->delegate = data;
    pages->setViewControllers({data->list[0]}, PageDirection::Forward, false);
    show(pages);
    // The first page's load and appear entries were dropped by show.
    EXPECT_EQ(events, Events{});
    bool done = false;
    // Jumps from P0 to P2 directly. P1 is neither loaded nor shown, so the log below has no entry
    // for it.
    pages->setViewControllers({data->list[2]}, PageDirection::Forward, true, [&](bool) { done = true; });
    EXPECT_FALSE(done);
    core::RunLoop::main().advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(events, (Events{"P2.load", "P0.willDisappear", "P2.willAppear", "P0.didDisappear", "P2.didAppear"}));
    EXPECT_EQ(data->finished, 0);  // turns in code are not reported
    EXPECT_FALSE(pages->userTurn(PageDirection::Forward));  // no page after the last
    // A swipe to the right turns back, so from P2 the data source is asked for the page before and
    // gives P1. This turn counts as the user's and is reported once.
    ASSERT_TRUE(test::swipe(pages->view(), SwipeRight));
    test::settle();
    EXPECT_EQ(pages->viewControllers().front(), data->list[1]);
    EXPECT_EQ(data->finished, 1);
    // The page that was left is no longer a child of the page controller, even though the data
    // source still holds it.
    EXPECT_EQ(data->list[2]->parentViewController(), nullptr);
}

TEST_F(ControllerLifecycle, BarShowsItemsAScreenSetsWhileAppearing) {
    // Sets its bar button only in viewWillAppear, when the push is already under way, so a bar
    // that read the items once at the start of the push would miss it.
    struct Late : Screen {
        Late() : Screen("Late") {}
        void viewWillAppear(bool animated) override {
            // Keeps the entry in the shared log, which this override would otherwise leave out.
            Screen::viewWillAppear(animated);
            auto item = std::make_shared<BarButtonItem>();
            item->title = "编辑";
            navigationItem().rightBarButtonItem = item;
        }
    };
    auto nav = std::make_shared<NavigationController>(screen("A"));
    show(nav);
    // The push is animated, so the item is added while the transition is still running and is
    // looked for after it has settled.
    nav->pushViewController(std::make_shared<Late>(), true);
    test::settle();
    EXPECT_NE(test::findByText("编辑"), nullptr);
}
