// Every web screen's page never holds the person, through the real window: a page that, from a
// person's click, shows alert after alert without end is left by the first press of the
// window's back, Alt+Left or the bar's back control, the alert in front gone with it and none
// after; its second alert offers to stop its dialogs, and once stopped they show no more.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/AppScreens.h"
#include "desktop/DesktopWindowTest.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Settings.h"
#include "platform/desktop/Window.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/test/Driver.h"
#include "platform/webview/WebView.h"
#include "shell/AppDelegate.h"
#include "support/InParts.h"
#include "support/ScreenFixture.h"
#include "support/WebScreenWalk.h"
#include "support/WindowSight.h"
#include "support/XInput.h"
#include "web/WebPageSupport.h"

namespace {

using tallyo::test::Reply;

constexpr const char* kStopTitle = "禁止此页面继续弹窗";

// Every page is a button over the whole page: a click on it shows `count` alerts (0: without
// end); `shown` keeps how many it showed.
std::string pageText(int count) {
    return "<!DOCTYPE html><meta charset='utf-8'><body style='margin:0'>"
           "<button style='position:fixed;left:0;top:0;width:100%;height:100%' onclick=\""
           "var count = " + (count ? std::to_string(count) : std::string("Infinity")) + "; window.shown = 0; "
           "while (window.shown < count) alert('第' + ++window.shown + '个');\">go</button></body>";
}

class WebScreenDialogs : public tallyo::test::ScreenFixture {
protected:
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        setenv("GTK_A11Y", "none", 0);
        pointBasesAtServer();
        core::Settings::shared().set("microsite.siteAddress", server.baseUrl() + "site/kvt{userid}/");
        server.otherwise([count = pageAlerts](const tallyo::test::ReceivedRequest& request) {
            if (request.header("Accept").find("text/html") == std::string::npos)
                return Reply::envelope(0, "ok", Json::array());
            return Reply::text(pageText(count->load()), "text/html; charset=utf-8");
        });
        registerAppScreens();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        GlobalModel::parseGlobalModelWithLoginDictionary(Json{{"userid", "77"}, {"password", "pw"}, {"realname", "张三"}});
        show(std::make_shared<ui::ViewController>());
        tallyo::test::presentWithInput(window, shown, input);
    }
    void TearDown() override {
        ui::AlertView::removeAll();
        input.reset();
        shown.reset();
        ScreenFixture::TearDown();
    }

    // How many alerts the pages served from now on show (0: without end).
    std::shared_ptr<std::atomic<int>> pageAlerts = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<desktop::Window> shown;
    std::unique_ptr<tallyo::test::XInput> input;
};

class WebScreenDialogParts : public tallyo::test::InParts<WebScreenDialogs, 12> {};

// The centre of `view` in the window.
ui::Point centreOf(const ui::View& view) { return view.convertPointTo(view.bounds().center(), nullptr); }

// The control marked as the back that a click reaches on `screen`, if one shows.
ui::Control* backControl(ui::Window& window, const ui::ViewPtr& root) {
    for (const auto& found : ui::test::findAll([](const ui::View& v) { return v.accessibilityIdentifier() == "back"; }, root)) {
        auto* control = dynamic_cast<ui::Control*>(found.get());
        if (!control || !control->isEnabled() || !ui::test::isVisible(*control)) continue;
        ui::ViewPtr hit = window.hitTest(centreOf(*control));
        if (hit && (hit.get() == control || hit->isDescendantOf(control))) return control;
    }
    return nullptr;
}

TEST_P(WebScreenDialogParts, EveryWebScreensPageDialogsNeverHoldThePerson) {
    if (IsSkipped() || HasFatalFailure()) return;
    // What the person does at the page's second alert, and whether they leave the screen by it.
    struct Way {
        const char* what;
        std::function<void(ui::Point back)> act;
        bool leaves;
        bool clicksBack = false;
    } ways[] = {
        {"the pointer's back button", [&](ui::Point) { input->click({180, 400}, 8); }, true},
        {"Alt+Left", [&](ui::Point) { input->altLeft(); }, true},
        {"a click on the bar's back control under the alert's dimming", [&](ui::Point back) { input->click(back); }, true,
         true},
        {"a click on the alert's 禁止此页面继续弹窗",
         [&](ui::Point) {
             auto alert = ui::test::topAlert();
             auto label = alert ? ui::test::findByText(kStopTitle, alert) : nullptr;
             ASSERT_TRUE(label) << "no " << kStopTitle;
             input->click(centreOf(*label));
         },
         false},
    };
    constexpr int kShownWhenStopping = 100;
    std::vector<std::string> tested;
    // The parts share the web screens out evenly (the registry's order bunches them).
    std::vector<std::string> names;
    for (const auto& name : ui::ScreenRegistry::shared().names())
        if (std::dynamic_pointer_cast<WebPageDelegate>(ui::ScreenRegistry::shared().make(name))) names.push_back(name);
    for (size_t n = 0; n < names.size(); ++n) {
        if (!inPart(n)) continue;
        const std::string& name = names[n];
        SCOPED_TRACE(name);
        bool showsPage = true;
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            auto screen = ui::ScreenRegistry::shared().make(name);
            pageAlerts->store(way.leaves ? 0 : kShownWhenStopping);
            auto web = tallyo::test::pushOnPage(*nav, screen, server.url("page/" + name), server.baseUrl());
            if (!web) {
                showsPage = false;
                nav->popToRootViewController(false);
                ui::AlertView::removeAll();
                break;
            }
            // A spot where the page itself takes the click, and the back the person sees.
            tallyo::test::showNextFrame(*shown);
            std::optional<ui::Point> onPage;
            const ui::Rect page = web->convertRectTo(web->bounds(), nullptr).intersection(window->bounds());
            for (double y = page.y + 10; y < page.maxY() && !onPage; y += 20)
                for (double x = page.x + 10; x < page.maxX() && !onPage; x += 20)
                    if (window->hitTest({x, y}).get() == web.get()) onPage = ui::Point{x, y};
            ASSERT_TRUE(onPage) << "no spot of the page to click";
            // A screen whose page draws its own bar and way out has no back control of the app's.
            auto base = std::dynamic_pointer_cast<QHBaseViewController>(screen);
            ui::Control* back = backControl(*window, screen->view());
            if (way.clicksBack && base && base->drawsItsOwnBar()) {
                nav->popToRootViewController(false);
                continue;
            }
            ASSERT_TRUE(back || !way.clicksBack) << "no back control shows";
            const ui::Point backSpot = back ? centreOf(*back) : ui::Point{};

            // The person's click starts the alerts; Escape answers the first.
            input->click(*onPage);
            ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }, kPageWait)) << "no alert came";
            auto first = ui::test::topAlert();
            EXPECT_EQ(first->message(), "第1个");
            EXPECT_EQ(first->numberOfButtons(), 1) << "the first alert offers no stop";
            input->key(XK_Escape);
            ASSERT_TRUE(waitFor([&] {
                auto top = ui::test::topAlert();
                return top && top != first;
            }, kPageWait)) << "no second alert came";
            auto second = ui::test::topAlert();
            EXPECT_EQ(second->message(), "第2个");
            ASSERT_EQ(second->numberOfButtons(), 2);
            EXPECT_EQ(second->buttonTitleAtIndex(1), kStopTitle);

            way.act(backSpot);
            if (HasFatalFailure()) return;
            input->sync();
            // Answered in the input's own turn: the alert in front is gone.
            EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "an alert stays up";
            if (way.leaves) {
                EXPECT_TRUE(waitFor([&] { return nav->topViewController() != screen && !ui::touchesHeld(); }))
                    << "the screen stayed";
                // The page, still running while its screen goes, shows nothing more.
                settle();
                EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "the leaving page showed an alert";
            } else {
                // The page's later alerts are answered unshown, and it goes on past them all.
                auto ran = web->evaluateScriptAndWait("window.shown", kPageWait);
                ASSERT_TRUE(ran.ok()) << ran.error();
                EXPECT_EQ(ran.value(), Json(kShownWhenStopping));
                EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "a stopped page showed an alert";
                EXPECT_EQ(nav->topViewController(), screen);
            }
            ui::AlertView::removeAll();
            nav->popToRootViewController(false);
            waitFor([] { return !ui::touchesHeld(); });
        }
        if (showsPage) tested.push_back(name);
    }
    // Some 40 screens show a page, about as many in each part.
    EXPECT_GE(tested.size(), 16u / kParts) << testing::PrintToString(tested);
}

INSTANTIATE_TEST_SUITE_P(Parts, WebScreenDialogParts, ::testing::Range(0, WebScreenDialogParts::kParts),
                         tallyo::test::partName);

}  // namespace
