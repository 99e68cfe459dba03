// Every screen the app can open by name is let go once it is popped: nothing it started (a
// request block, an observer, a timer, a page) keeps it alive afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/screens/AppScreens.h"
#include "customers/CustomerWebPages.h"
#include "customers/QHCustomerHomeViewController.h"
#include "customers/QHCustomerViewController.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/AppHome.h"
#include "platform/desktop/Window.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Popup.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/test/Driver.h"
#include "platform/ui/ViewController.h"
#include "shell/AppDelegate.h"
#include "support/InParts.h"
#include "support/LabelInk.h"
#include "support/ScreenFixture.h"
#include "support/StandIn.h"
#include "support/TestHome.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

using tallyo::test::Reply;

class ScreenLifetime : public tallyo::test::ScreenFixture {
protected:
    void SetUp() override {
        setenv("GTK_A11Y", "none", 0);
        core::RunLoop::main().useVirtualClock();
        pointBasesAtServer();
        // Every request gets an empty success, so each screen gets as far as its first answer.
        server.otherwise([](const tallyo::test::ReceivedRequest&) {
            return Reply::envelope(0, "ok", Json::array());
        });
        registerAppScreens();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        GlobalModel::parseGlobalModelWithLoginDictionary(Json{{"userid", "77"}, {"password", "pw"}, {"realname", "张三"}});
    }

    // Lets the screen's first loads answer: transfers end and what they posted runs.
    void letLoadsArrive() {
        auto& http = net::HttpClient::shared();
        for (int round = 0; round < 3; ++round) {
            waitFor([&] { return http.activeCount() == 0; }, 5);
            ui::test::advance(1);
        }
    }

    // Pushes the screen registered under `name` over `root`'s stack and lets its first loads
    // answer; what they raised over it (an alert, a sheet, a presented screen) is taken away.
    ui::ViewControllerPtr pushSettled(const std::string& name, const ui::ViewControllerPtr& root) {
        // A screen that enters the app (a login, the launch) puts the main interface in the
        // window; the next screen is pushed where the walk can see it again.
        if (window->rootViewController() != nav) window->setRootViewController(nav);
        auto screen = ui::ScreenRegistry::shared().make(name);
        if (!screen) return nullptr;
        nav->pushViewController(screen, false);
        letLoadsArrive();
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        if (root->presentedViewController()) root->dismissViewController(false);
        ui::test::settle();
        return screen;
    }

    // The control the window's hit at `point` reaches, or holds it.
    ui::Control* controlAt(ui::Point point) {
        ui::ViewPtr hit = window->hitTest(point);
        auto* control = dynamic_cast<ui::Control*>(hit.get());
        for (ui::View* v = hit.get(); v && !control; v = v->superview().get()) control = dynamic_cast<ui::Control*>(v);
        return control;
    }
};

// How a screen lies in the window: each visible control (a part of it shows) that reaches out of
// the window, but for what a scroll view around it scrolls away, described; and the bars drawn
// across it (the bar's blue, the window's width, 64 points high), one for each place they show.
struct Layout {
    std::vector<std::string> outside;
    size_t bars = 0;
};
Layout layoutIn(ui::View& root, ui::Window& window) {
    Layout layout;
    std::set<long> barRows;
    const ui::Rect inside = window.bounds();
    auto within = [&](const ui::Rect& r) {
        return r.x >= inside.x - 0.5 && r.y >= inside.y - 0.5 && r.maxX() <= inside.maxX() + 0.5 &&
               r.maxY() <= inside.maxY() + 0.5;
    };
    std::function<void(ui::View&, ui::Rect, ui::Rect)> visit = [&](ui::View& v, ui::Rect clip, ui::Rect scrolled) {
        if (v.isHidden() || v.alpha() < 0.01) return;
        const ui::Rect at = v.convertRectTo(v.bounds(), &window);
        const ui::Rect shown = at.intersection(clip);
        const bool shows = shown.width >= 1 && shown.height >= 1;
        if (shows && dynamic_cast<ui::Control*>(&v) && !within(at.intersection(scrolled))) {
            std::string text = ui::test::textOf(v);
            if (text.empty()) text = v.accessibilityIdentifier();
            layout.outside.push_back(std::string(v.className()) + " \"" + text + "\" at (" + std::to_string(int(at.x)) +
                                     ", " + std::to_string(int(at.y)) + ", " + std::to_string(int(at.width)) + ", " +
                                     std::to_string(int(at.height)) + ")");
        }
        if (shows && v.backgroundColor() == UIColor::brandBlue() && std::abs(at.width - inside.width) < 0.5 &&
            std::abs(at.height - 64) < 0.5)
            barRows.insert(std::lround(at.y));
        if (v.clipsToBounds()) {
            clip = clip.intersection(at);
            if (dynamic_cast<ui::ScrollView*>(&v)) scrolled = scrolled.intersection(at);
        }
        for (const auto& sub : std::vector<ui::ViewPtr>(v.subviews())) visit(*sub, clip, scrolled);
    };
    const ui::Rect everywhere{-1e6, -1e6, 2e6, 2e6};
    visit(root, inside, everywhere);
    layout.bars = barRows.size();
    return layout;
}

TEST_F(ScreenLifetime, EveryRegisteredScreenIsFreedAfterItsPop) {
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    for (const auto& name : ui::ScreenRegistry::shared().names()) {
        SCOPED_TRACE(name);
        size_t before = ui::ViewController::liveControllerCount();
        {
            auto screen = ui::ScreenRegistry::shared().make(name);
            ASSERT_TRUE(screen);
            nav->pushViewController(screen, false);
        }
        letLoadsArrive();
        if (auto presented = root->presentedViewController()) root->dismissViewController(false);
        nav->popToRootViewController(false);
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        letLoadsArrive();
        EXPECT_EQ(ui::ViewController::liveControllerCount(), before)
            << "alive: " << testing::PrintToString(ui::ViewController::liveControllerNames());
    }
}

// A person leaves every screen opened by name as they came: a back control shows where the bar
// has one, and the window's back (Alt+Left, the pointer's back button) pops the screen. Screens
// are opened by name two ways: pushed on a stack, and by the nearby-customers page, which a page
// of the customer tab asks to open a screen.
TEST_F(ScreenLifetime, EveryScreenPushedByNameShowsABackControlAndTheWindowsBackPopsIt) {
    // Screens whose back control is not at the bar's left, in the system's own words; the
    // window's back still leaves them. A screen made to lie under another's bar (a tab's root, a
    // pager's page) shows a bar of its own with its back once pushed by itself.
    const std::map<std::string, std::string> noBackControl = {
        {"QHCompanyBoxViewController", "the back button hidden; the right button titled \"关闭\""},
    };
    if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    auto customerTab = ui::ScreenRegistry::shared().make("QHCustomerViewController");
    ASSERT_TRUE(customerTab);
    show(customerTab);
    desktop::Window shown(window);
    letLoadsArrive();
    // The nearby page asks only while it shows: its title is the tab's third.
    auto tab = std::static_pointer_cast<QHCustomerViewController>(customerTab);
    ASSERT_EQ(tab->buttonArray.size(), 3u);
    ASSERT_TRUE(ui::test::tap(tab->buttonArray[2]));
    letLoadsArrive();
    ASSERT_EQ(tab->currentPage(), 2);
    auto nearby = std::dynamic_pointer_cast<QHNearCustomersViewController>(tab->pageContent[2]);
    ASSERT_TRUE(nearby && nearby->navigationController() == nav);
    // Where the bar's back button lies: the left of the 44-point bar under the status bar.
    const ui::Point backSpot{22, 42};
    struct Opener {
        const char* how;
        std::function<ui::ViewControllerPtr(const std::string&)> open;
    } openers[] = {
        {"pushed by name", [&](const std::string& name) { return pushSettled(name, customerTab); }},
        {"opened by the nearby page",
         [&](const std::string& name) -> ui::ViewControllerPtr {
             if (window->rootViewController() != nav) window->setRootViewController(nav);
             nearby->showActivityWithArguments(Json::array({name, R"({"id":"7"})"}));
             letLoadsArrive();
             ui::AlertView::removeAll();
             ui::ActionSheet::removeAll();
             if (customerTab->presentedViewController()) customerTab->dismissViewController(false);
             ui::test::settle();
             return nav->viewControllers().size() > 1 ? nav->topViewController() : nullptr;
         }},
    };
    for (const auto& opener : openers)
    for (const auto& name : ui::ScreenRegistry::shared().names()) {
        SCOPED_TRACE(std::string(opener.how) + ": " + name);
        auto screen = opener.open(name);
        ASSERT_TRUE(screen);
        EXPECT_EQ(std::string(screen->className()), name);
        EXPECT_EQ(nav->topViewController(), screen) << "the screen stays once it has loaded";
        auto* control = controlAt(backSpot);
        // The screen's own bar, or the navigation bar above it. A load's HUD leaves it free.
        const bool hasBack = control && control->isEnabled() && control->accessibilityIdentifier() == "back" &&
                             control->isDescendantOf(nav->view().get());
        EXPECT_EQ(hasBack, !noBackControl.count(name)) << "a back control at the bar's left";
        // The back leaves the screen whole: what shows of it lies in the window, under one bar
        // (where its page draws the bar, none of ours unless the page failed).
        const auto layout = layoutIn(*screen->view(), *window);
        EXPECT_EQ(layout.outside, std::vector<std::string>{}) << "controls reaching out of the window";
        const auto* base = dynamic_cast<const QHBaseViewController*>(screen.get());
        if (base && base->drawsItsOwnBar()) EXPECT_LE(layout.bars, 1u) << "bars across the top";
        else EXPECT_EQ(layout.bars, 1u) << "bars across the top";
        EXPECT_TRUE(shown.goBack());
        ui::test::settle();
        // Popped; or, for a screen that enters the app on its back, the app's main interface.
        if (window->rootViewController() == nav) {
            EXPECT_EQ(nav->viewControllers().size(), 1u) << "the window's back pops it";
        }
        nav->popToRootViewController(false);
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        letLoadsArrive();
    }
}

// What a person sees, a click reaches: where each visible, enabled control and each row shows,
// the window's hit at the centre of what shows of it lands on it (or on what lies inside it; a
// control that lies in a row may hand the click to that row). A view drawn over it that the
// person sees (painted, or of a kind that draws) hides it there; one that shows nothing, the space
// outside a parent's bounds and a parent that takes no touch are misses. While a dialog, sheet or
// popup is up, only it is walked: what it covers takes no click by design. The misses, described.
std::vector<std::string> unreachable(ui::Window& window) {
    std::vector<std::string> misses;
    auto describe = [](const ui::View* v) {
        if (!v) return std::string("nothing");
        std::string text = ui::test::textOf(*v);
        if (text.empty() && !v->accessibilityIdentifier().empty()) text = "#" + v->accessibilityIdentifier();
        return std::string(v->className()) + (text.empty() ? "" : " \"" + text + "\"");
    };
    auto seen = [](const ui::View& cover) {
        if (!ui::test::isVisible(cover)) return false;
        const auto& colour = cover.backgroundColor();
        return (colour && colour->a >= 0.01) || std::string(cover.className()) != "UIView";
    };
    ui::View* scope = window.frontDialog();
    if (!scope) scope = &window;
    std::function<void(ui::View&, ui::Rect, bool, ui::View*)> visit = [&](ui::View& v, ui::Rect clip, bool interactive,
                                                                           ui::View* row) {
        if (v.isHidden() || v.alpha() < 0.01) return;
        const ui::Rect shown = v.convertRectTo(v.bounds(), &window).intersection(clip);
        interactive = interactive && v.isUserInteractionEnabled();
        const bool isRow = dynamic_cast<ui::TableViewCell*>(&v) || dynamic_cast<ui::CollectionViewCell*>(&v);
        auto* control = dynamic_cast<ui::Control*>(&v);
        // A control that takes no touch of its own (a picture drawn on a button) is no control.
        const bool touchable = isRow ? interactive : control && control->isEnabled() && v.isUserInteractionEnabled();
        if (touchable && shown.width >= 1 && shown.height >= 1) {
            const ui::Point centre = shown.center();
            ui::ViewPtr hit = window.hitTest(centre);
            auto lands = [&](const ui::View* on) { return on && hit && (hit.get() == on || hit->isDescendantOf(on)); };
            // A disabled control in a row (a field shown for reading) hands the click to the row;
            // were the window to hit it, it would keep the click and do nothing.
            auto disabledBetween = [&](const ui::View* on) {
                for (ui::View* w = hit.get(); w && w != on; w = w->superview().get())
                    if (auto* c = dynamic_cast<ui::Control*>(w); c && !c->isEnabled()) return true;
                return false;
            };
            const bool rowTaken = isRow && lands(&v) && disabledBetween(&v);
            const bool hidden = hit && !v.isDescendantOf(hit.get()) && !hit->isDescendantOf(&v) && seen(*hit);
            if (rowTaken) {
                misses.push_back(describe(&v) + " at (" + std::to_string(int(centre.x)) + ", " +
                                 std::to_string(int(centre.y)) + ") is taken by " + describe(hit.get()) + " in it");
            } else
            if (!lands(&v) && !(control && lands(row)) && !hidden) {
                misses.push_back(describe(&v) + " at (" + std::to_string(int(centre.x)) + ", " +
                                 std::to_string(int(centre.y)) + ") hits " + describe(hit.get()) +
                                 (hit && hit->superview() ? " in " + describe(hit->superview().get()) : ""));
            }
        }
        if (isRow) row = &v;
        if (v.clipsToBounds()) clip = shown;
        for (const auto& sub : std::vector<ui::ViewPtr>(v.subviews())) visit(*sub, clip, interactive, row);
    };
    bool interactive = true;
    for (ui::View* v = scope->superview().get(); v; v = v->superview().get())
        interactive = interactive && v->isUserInteractionEnabled();
    visit(*scope, window.bounds(), interactive, nullptr);
    return misses;
}

// Every screen opened by name, as it first shows and with the panel of its bar's right button
// open (a drop-down menu, a share panel): each visible, enabled control and row is reached by a
// click at its centre, and each visible label's letters lie whole within the frame they are drawn in.
// Drawing every label alone makes this walk long: it goes in parts, each a slice of the screens.
class ScreenLifetimeParts : public tallyo::test::InParts<ScreenLifetime, 2> {};

TEST_P(ScreenLifetimeParts, EveryVisibleControlAndRowOfEveryScreenIsReachedByAClickAtItsCentre) {
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    // First with every answer empty, then with the stand-in server's answers, whose lists have
    // rows and whose pages have their content.
    std::unique_ptr<tallyo::test::StandIn> standIn;
    auto withStandIn = [&] {
        standIn = std::make_unique<tallyo::test::StandIn>(tallyo::test::fixturePath(""),
                                                          core::AppHome::tmp() / "stand-in-walk.log");
        ASSERT_FALSE(standIn->baseUrl().empty()) << "the stand-in did not start";
        auto& settings = core::Settings::shared();
        settings.set("api.mainBase", standIn->baseUrl());
        settings.set("api.legacyBase", standIn->baseUrl() + "rest.php?r=");
        settings.set("api.payBase", standIn->baseUrl() + "zhifu");
        // Signed in as the stand-in's agent, whose screens it has answers for.
        const Json login = Json::parse(tallyo::test::readFixture("login/login_answer.json"), nullptr, false);
        ASSERT_TRUE(login.contains("data"));
        GlobalModel::parseGlobalModelWithLoginDictionary(login["data"]);
    };
    for (const char* answers : {"with empty answers", "with the stand-in's answers"}) {
        SCOPED_TRACE(answers);
        if (std::string(answers) != "with empty answers") withStandIn();
        const auto names = ui::ScreenRegistry::shared().names();
        for (size_t i = 0; i < names.size(); ++i) {
            if (!inPart(i)) continue;
            const std::string& name = names[i];
            SCOPED_TRACE(name);
            auto screen = pushSettled(name, root);
            ASSERT_TRUE(screen);
            EXPECT_EQ(unreachable(*window), std::vector<std::string>{}) << "as it first shows";
            EXPECT_EQ(tallyo::test::inkOutsideFrames(*window), std::vector<std::string>{})
                << "letters drawn out of their labels' frames, as it first shows";
            // The bar's right button, where it opens something over this screen.
            const ui::Point rightSpot{window->bounds().width - 22, 42};
            auto* control = controlAt(rightSpot);
            if (control && window->rootViewController() == nav && nav->topViewController() == screen) {
                window->tap(rightSpot);
                letLoadsArrive();
                if (nav->topViewController() == screen && !root->presentedViewController() && !screen->presentedViewController()) {
                    EXPECT_EQ(unreachable(*window), std::vector<std::string>{}) << "with its bar's right button pressed";
                    EXPECT_EQ(tallyo::test::inkOutsideFrames(*window), std::vector<std::string>{})
                        << "letters drawn out of their labels' frames, with its bar's right button pressed";
                }
            }
            ui::AlertView::removeAll();
            ui::ActionSheet::removeAll();
            if (root->presentedViewController()) root->dismissViewController(false);
            ui::Popup::dismiss(*screen, ui::PopupAnimation::Fade);
            nav->popToRootViewController(false);
            letLoadsArrive();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ScreenLifetimeParts, ::testing::Range(0, ScreenLifetimeParts::kParts),
                         tallyo::test::partName);

// Escape closes the menu a screen dropped down over itself, as its customer tab's does; a grid
// presented with 关闭 as its only way back answers Escape and the window's back as that 关闭.
TEST_F(ScreenLifetime, EscapeClosesAScreensOwnMenuAndAPresentedGridAnswersEscapeAndTheWindowsBackAsItsClose) {
    if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    desktop::Window shown(window);
    std::shared_ptr<QHCustomerHomeViewController> home;
    auto customerMenu = [&] {
        auto screen = ui::ScreenRegistry::shared().make("QHCustomerHomeViewController");
        home = std::dynamic_pointer_cast<QHCustomerHomeViewController>(screen);
        setScreenValue(screen, "userDict", Json{{"id", 7}, {"name", "李娜"}});
        nav->pushViewController(screen, false);
        letLoadsArrive();
        window->tap({window->bounds().width - 22, 42});  // 添加
        ui::test::settle();
        EXPECT_TRUE(home->isOpenActionView);
        EXPECT_TRUE(ui::test::findByText("日程安排"));
    };
    auto companyGrid = [&] {
        root->presentViewController(ui::ScreenRegistry::shared().make("QHCompanyBoxViewController"), false);
        letLoadsArrive();
        EXPECT_TRUE(ui::test::findByText("关闭"));
        window->tap({window->bounds().width / 2, 42});  // a click on its title: keys go where the person is
    };
    auto escape = [&] { EXPECT_TRUE(shown.pressKey({ui::Key::Escape})); };
    auto back = [&] { EXPECT_TRUE(shown.goBack()); };
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<void()> act;
    } cases[] = {
        {"the customer home's menu: Escape closes it", customerMenu, escape},
        {"the company grid: Escape is its 关闭", companyGrid, escape},
        {"the company grid: the window's back is its 关闭", companyGrid, back},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        home.reset();
        c.open();
        c.act();
        ui::test::settle();
        EXPECT_EQ(root->presentedViewController(), nullptr) << "the grid has gone";
        if (home) {
            EXPECT_FALSE(home->isOpenActionView);
            EXPECT_EQ(nav->topViewController(), home) << "the screen stays";
        }
        if (root->presentedViewController()) root->dismissViewController(false);
        nav->popToRootViewController(false);
        letLoadsArrive();
    }
}

}  // namespace
