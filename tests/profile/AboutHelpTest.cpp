// The about page's rows, the help page's feedback links in real WebKit and the insurance
// suggestion editor.
#include "platform/core/Bundle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"
#include "platform/webview/WebView.h"
#include "profile/QHAboutTallyoViewController.h"
#include "profile/QHInsureIdeaViewController.h"
#include "profile/QHTLHelpWebViewController.h"
#include "shell/QHGuideViewController.h"
#include "support/TestHome.h"
#include "ProfileFixture.h"
#include "support/Waits.h"

using namespace profiletest;

namespace {
constexpr double kWait = tallyo::test::kPageWait;
}

TEST_F(ProfileFixture, AboutPageShowsTheVersionAndLeadsToGuideAndContact) {
    auto about = std::make_shared<QHAboutTallyoViewController>();
    show(about);
    EXPECT_TRUE(ui::test::findByText("Tallyo " + core::Bundle::shortVersion(), about->view()));
    // Index paths are section first, then row: this is the first row of the second section. Its
    // alert has to be answered before the guide row is tapped.
    ui::test::tapRow(*about->table, {1, 0});
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().find("联系电话：400-000-0000"), std::string::npos);
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    ui::test::tapRow(*about->table, {0, 0});
    auto guide = std::dynamic_pointer_cast<QHGuideViewController>(top());
    ASSERT_TRUE(guide);
    // The about page hands over from = 1, by which the guide can tell where it was opened.
    EXPECT_EQ(guide->from, 1);
}

// The click has to be caught before the web view follows it. Three things show that: the native
// feedback page is on top, the help page keeps its address, and the server sees no request for the
// link's path.
TEST_F(ProfileFixture, HelpPageTurnsFeedbackLinksIntoTheFeedbackPage) {
    server.on("/about/app_new_content.html",
              Reply::text(tallyo::test::readFixture("pages/about.html"), "text/html; charset=utf-8"));
    auto help = std::make_shared<QHTLHelpWebViewController>();
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(help, false);
    // The web view may not exist yet right after the push, and a new one is not loading either.
    // The address must therefore be non-empty too before the page counts as loaded.
    ASSERT_TRUE(waitFor([&] { return help->web && !help->web->isLoading() && !help->web->url().empty(); }, kWait));
    const std::string loaded = help->web->url();
    auto clicked = help->web->evaluateScriptAndWait("document.getElementById('feedback').click(); true", kWait);
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(waitFor([&] { return std::string(top()->className()) == "QHFeedbackViewController"; }, kWait));
    EXPECT_EQ(help->web->url(), loaded);
    EXPECT_TRUE(server.requestsTo("/wenapp/feedback").empty());
}

// The hint text left in the field counts as empty, just like blanks. The limit is inclusive: 50
// characters are sent, 51 are refused.
TEST_F(ProfileFixture, SuggestionChecksItsLengthAndStoresWhatWasAccepted) {
    server.on("/suggest", Reply::envelope(0, "ok", nullptr));
    auto page = std::make_shared<QHInsureIdeaViewController>();
    show(std::make_shared<ui::ViewController>());
    navigation->pushViewController(page, false);
    ui::test::settle();
    struct Case {
        std::string text;
        std::string alert;  // empty: sent
    } cases[] = {
        {QHInsureIdeaViewController::kHint, "投保建议不能为空"},
        {"   ", "投保建议不能为空"},
        {std::string(51, 'a'), "投保建议不要超过50个字符"},
        {std::string(50, 'a'), ""},
    };
    // The accepted text has to stay the last case, because every refused one checks that nothing
    // has been sent so far.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        page->txtView->setText(c.text);
        page->buttonClick();
        if (!c.alert.empty()) {
            ASSERT_TRUE(ui::test::topAlert());
            EXPECT_EQ(ui::test::topAlert()->message(), c.alert);
            // Answering the alert clears it, so the next case cannot pass on the alert of the one
            // before.
            ASSERT_TRUE(ui::test::answerAlert("确定"));
            EXPECT_TRUE(server.requestsTo("/suggest").empty());
        }
    }
    // The suggestion is stored on the user after the answer arrives, hence the wait.
    ASSERT_TRUE(waitFor([&] { return user()->suggest == std::string(50, 'a'); }));
    EXPECT_EQ(server.lastRequestTo("/suggest").param("content"), std::string(50, 'a'));
    // The text belongs to this one request and must not stay behind among the user's
    // mustParameters().
    EXPECT_FALSE(user()->mustParameters().contains("content"));
}
