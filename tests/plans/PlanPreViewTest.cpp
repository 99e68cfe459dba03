// The plan preview page in real WebKit: its bar by destination, the answer sent to a client and
// where it returns, the link filter, the page's share request, the share panel, the keyboard
// after a pushed page, the share kind given back when the page leaves, and a finished share
// kept from the page (and from the car quote page, which shares the send bar).
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "foundation/HdMsgBox.h"
#include "foundation/QHShareContent.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "plans/QHCarInsurancePreViewViewController.h"
#include "plans/QHPlanPersonInfoViewController.h"
#include "plans/QHPlanPreViewViewController.h"
#include "support/TestHome.h"
#include "web/QHCommonWebViewController.h"
#include "web/WebPageSupport.h"
#include "support/Waits.h"

using namespace plans_test;
using Preview = QHPlanPreViewViewController;

namespace {

constexpr double kWait = tallyo::test::kPageWait;

// The middle (in points from the top of `view`) of the rows its dark text is drawn in; -1 when
// nothing dark is drawn.
double inkMiddle(const ui::View& view) {
    // Two pixels are drawn for each point, which lets the result fall on half and quarter points.
    const double scale = 2;
    auto image = render::snapshot(view, scale);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const auto pixel = image->pixel(x, y);
            // A pixel counts as ink when it is mostly opaque and all three colours are dark, which
            // leaves out lighter pixels such as a white background.
            if (pixel.a > 128 && pixel.r < 90 && pixel.g < 90 && pixel.b < 90) {
                if (top < 0) top = y;
                bottom = y;
                // One dark pixel is enough for a row, so the rest of it is skipped.
                break;
            }
        }
    // The 1 added takes in the full height of the last row. With ink in rows 20 to 39 this gives
    // (20 + 39 + 1) / 2 = 30 pixels, or 15 points at scale 2.
    return top < 0 ? -1 : (top + bottom + 1) / 2.0 / scale;
}

class PlanPreview : public PlansFixture {
protected:
    bool usesVirtualClock() const override { return true; }

    void SetUp() override {
        setenv("GTK_A11Y", "none", 0);
        PlansFixture::SetUp();
        // With user 77 logged in, {userid} is filled in and the address ends in site/kvt77/, the
        // one the link filter test treats as the user's own site.
        core::Settings::shared().set("microsite.siteAddress", server.baseUrl() + "site/kvt{userid}/");
        std::string page = tallyo::test::readFixture("pages/plan-proposal.html");
        // The stored page links to a fixed address. It is replaced by the test server's own, so
        // that the page's links lead to pages served here.
        const std::string fixed = "http://127.0.0.1:8765/";
        for (size_t at = page.find(fixed); at != std::string::npos; at = page.find(fixed))
            page.replace(at, fixed.size(), server.baseUrl());
        server.on("/pages/plan-proposal.html", Reply::text(page, "text/html; charset=utf-8"));
        server.on("/pages/plan-feedback.html", Reply::text(tallyo::test::readFixture("pages/plan-feedback.html"),
                                                           "text/html; charset=utf-8"));
        logIn();
    }

    // The plan preview, or another page with the same send bar.
    template <class Page = Preview>
    std::shared_ptr<Page> makePreview(int32_t sendType) {
        // The destination is kept on the user and not on the page, so it has to be set before the
        // page is made.
        user()->planSendType = sendType;
        auto made = std::make_shared<Page>();
        made->url = server.url("pages/plan-proposal.html");
        // The planid is a text here, but goes out as a number when the answer is posted.
        made->dict = {{"planid", "580231"}, {"url", made->url}};
        return made;
    }
    // Shows the preview on top of `below` and waits for its page.
    template <class Page = Preview>
    std::shared_ptr<Page> open(int32_t sendType, std::vector<ui::ViewControllerPtr> below = {}) {
        auto made = makePreview<Page>(sendType);
        // Kept as the base type that both pages share, so that the helpers work with either; the
        // caller gets back the exact type.
        preview = made;
        // Without other screens the preview is the root. Otherwise the first of them becomes the
        // root and the preview ends up on top.
        if (below.empty()) {
            show(preview);
        } else {
            show(below.front());
            for (size_t i = 1; i < below.size(); ++i) push(below[i]);
            push(preview);
        }
        // Loading is also false before it has begun, so the address is compared too.
        EXPECT_TRUE(waitFor([&] { return !preview->web->isLoading() && preview->web->url() == preview->url; }, kWait));
        return made;
    }
    // A failed script is recorded as a test failure and gives null, so the calling test goes on.
    Json run(const std::string& script) {
        auto result = preview->web->evaluateScriptAndWait(script, kWait);
        EXPECT_TRUE(result.ok()) << script;
        return result.ok() ? result.value() : Json();
    }

    std::shared_ptr<QHSendPageController> preview;
};

}  // namespace

TEST_F(PlanPreview, BarByDestination) {
    const double width = ui::Screen::size().width;
    const double height = ui::Screen::size().height;
    // The destination decides the bar: 0 has an answer box above the buttons, 2 has no bar, and 3
    // has no way back to editing. The value 7 shows that an unlisted destination gets the same bar
    // as 1.
    struct Case {
        int32_t sendType;
        double barHeight;  // 0: no bar
        bool answerBox, back;
    } cases[] = {{0, 100, true, true}, {1, 60, false, true}, {2, 0, false, false}, {3, 60, false, false}, {7, 60, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sendType);
        auto page = makePreview(c.sendType);
        show(page);
        EXPECT_EQ(page->titleString(), "预览计划书");
        // The web view ends where the bar begins, and reaches the bottom of the screen when there
        // is none.
        EXPECT_DOUBLE_EQ(page->web->frame().maxY(), height - c.barHeight);
        EXPECT_EQ(page->botView != nullptr, c.barHeight > 0);
        EXPECT_EQ(page->contentTF != nullptr, c.answerBox);
        if (page->contentTF) {
            // Measured on the drawn pixels, as the frame of the box says nothing about where its
            // text sits. The tolerance is 1.5 points.
            EXPECT_NEAR(inkMiddle(*page->contentTF), page->contentTF->bounds().height / 2, 1.5)
                << "the prompt sits in the middle of its box";
        }
        EXPECT_EQ(ui::test::findByText("返回编辑", page->view()) != nullptr, c.back);
        auto send = ui::test::findByText("发送计划书", page->view());
        EXPECT_EQ(send != nullptr, c.barHeight > 0);
        if (!send) continue;
        EXPECT_DOUBLE_EQ(page->botView->frame().height, c.barHeight);
        // The send button starts 50 points above the bar's lower edge: at 50 in the bar of 100,
        // and at 10 in the bar of 60.
        EXPECT_DOUBLE_EQ(send->frame().y, c.barHeight - 50);
        // With the back button beside it, the send button gets half the width less 20; alone it
        // gets the full width less 20.
        EXPECT_DOUBLE_EQ(send->frame().width, c.back ? width / 2 - 20 : width - 20);
    }
}

TEST_F(PlanPreview, AnswerModeRefusesThePlaceholderAndReturnsToTheOpener) {
    Json posted;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        kClientSendPlanNotification, [&](const core::Notification& note) { posted = note.object; });
    auto opener = std::make_shared<ui::ViewController>();
    auto person = std::make_shared<QHPlanPersonInfoViewController>();
    // The stack has six screens: a root, the opener, the person form, two more and the preview.
    // Sending must go back past the whole plan chain to the opener and not to the root.
    open(0, {std::make_shared<ui::ViewController>(), opener, person, std::make_shared<ui::ViewController>(),
             std::make_shared<ui::ViewController>()});
    ASSERT_TRUE(ui::test::tapText("发送计划书"));
    // The box shows its prompt as text, and that prompt must not be sent as the answer.
    EXPECT_TRUE(shows("回答内容不能为空"));
    // The refusal comes before the notification, so the observer has seen nothing yet.
    EXPECT_TRUE(posted.is_null());
    ui::test::advance(2);

    ASSERT_TRUE(ui::test::type(preview->contentTF, "您好,这是为您定制的方案"));
    ASSERT_TRUE(ui::test::tapText("发送计划书"));
    // The planid has become a number, and the page's address goes along with the typed answer.
    EXPECT_EQ(posted, (Json{{"planid", 580231}, {"url", preview->url}, {"content", "您好,这是为您定制的方案"}}));
    EXPECT_EQ(top(), opener);
}

TEST_F(PlanPreview, AnswerModeOnAShortStackReturnsToTheRoot) {
    auto root = std::make_shared<ui::ViewController>();
    // Just three screens and no person form among them, so there is no opener to find and the root
    // is the place to return to.
    open(0, {root, std::make_shared<ui::ViewController>()});
    ASSERT_TRUE(ui::test::type(preview->contentTF, "好的"));
    ASSERT_TRUE(ui::test::tapText("发送计划书"));
    EXPECT_EQ(top(), root);
}

TEST_F(PlanPreview, LinkFilter) {
    open(1);
    const std::string own = server.baseUrl() + "site/kvt77/";
    // Only the exact address of the user's own site opens the site screen: another user's site and
    // a page below the own one load as usual. The share command is taken with or without text
    // after it, while kvthelper:closeCurrentPage is let through.
    struct Case {
        std::string address;
        bool loads;
        const char* opened;  // the screen pushed, or nullptr
        bool asks;           // the Moments question
    } cases[] = {
        {own, false, "QHMyVemoKvtViewController", false},
        {server.baseUrl() + "site/kvt78/", true, nullptr, false},
        {own + "about", true, nullptr, false},
        {server.url("pages/plan-feedback.html"), false, "QHCommonWebViewController", false},
        {"kvthelper:share", false, nullptr, true},
        {"kvthelper:share:%E5%88%86%E4%BA%AB", false, nullptr, true},
        {"kvthelper:closeCurrentPage", true, nullptr, false},
        {server.url("pages/other.html"), true, nullptr, false},
    };
    // The page's own navigation to the same address is answered alike but opens nothing; its
    // commands are taken whoever sent them.
    for (bool byPerson : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.address + (byPerson ? " by a person" : " by the page"));
            const auto type = byPerson ? ui::WebNavigationType::LinkClicked : ui::WebNavigationType::Other;
            // The filter is called directly, so each address can be tried with both navigation
            // types without a real load. The result says whether the web view may go on loading.
            EXPECT_EQ(preview->webViewShouldStartLoad(*preview->web, {c.address, type, byPerson}), c.loads);
            auto shown = top();
            if (c.opened && byPerson) {
                EXPECT_STREQ(shown->className(), c.opened);
                if (auto site = std::dynamic_pointer_cast<StandIn>(shown)) {
                    EXPECT_EQ(site->values["uid"], "77");
                }
                if (auto common = std::dynamic_pointer_cast<QHCommonWebViewController>(shown)) {
                    EXPECT_EQ(common->url, c.address);
                }
                // Back to the preview, so that the next address starts with it on top.
                nav->popToViewController(preview, false);
                ui::test::settle();
            } else {
                EXPECT_EQ(shown, preview);
            }
            EXPECT_EQ(ui::test::topAlert() != nullptr, c.asks);
            if (c.asks) {
                // The question is answered before the next case; left open, it would be counted
                // there as well.
                ASSERT_TRUE(ui::test::answerAlert("取消"));
            }
        }
    }
}

TEST_F(PlanPreview, ThePagesOwnLinksAndShareButton) {
    open(1);
    // Here the click runs through the real page and its navigation, not through a direct call of
    // the filter.
    run("document.getElementById('site').click(); true");
    ASSERT_TRUE(waitFor([&] { return std::string(nav->topViewController()->className()) == "QHMyVemoKvtViewController"; }, kWait));
    nav->popToViewController(preview, false);
    ui::test::settle();

    // The injected script turns the page's share call into the page command.
    core::Settings::shared().set("services.wechat.clientInstalled", true);
    run("document.getElementById('share').click(); true");
    ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }, kWait));
    auto alert = ui::test::topAlert();
    EXPECT_EQ(alert->message(), "分享到朋友圈");
    EXPECT_EQ(alert->title(), "");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    // The shared address is that of the proposal page itself.
    EXPECT_EQ(user()->shareDict["shareUrl"], preview->url);
}

TEST_F(PlanPreview, SharePanelAndTextMessagesWithoutSms) {
    // With destination 3 the send button opens the share panel instead of posting an answer.
    open(3);
    ASSERT_TRUE(ui::test::tapText("发送计划书"));
    ASSERT_TRUE(waitFor([&] { return ui::Popup::current(*preview) != nullptr; }, tallyo::test::kPageWait));
    EXPECT_EQ(ui::Popup::current(*preview), preview->shareButtonsView);
    EXPECT_EQ(preview->shareContent->title, "Tallyo为您打造经典保险方案[Tallyo]");
    // The description names the logged-in user and the company.
    EXPECT_EQ(preview->shareContent->descrip, "这是平安人寿张晓明为您精心制作的保险计划书,Tallyo,因专业而贴心");
    EXPECT_NE(preview->shareContent->thumbImage, nullptr);
    preview->selectShareButton(5);
    ui::test::settle();
    ASSERT_NE(ui::test::topAlert(), nullptr);
    EXPECT_EQ(ui::test::topAlert()->message(), "设备不支持短信功能");
    // The panel closes even though no message can be sent.
    EXPECT_EQ(ui::Popup::current(*preview), nullptr);
}

TEST_F(PlanPreview, KeyboardMovesTheBarAfterAPushedPageAndTheShareKindComesBack) {
    // A value other than 0 lets the test follow the change. The preview sets 0 whenever it appears
    // and gives back 3 whenever it leaves, both when another screen covers it and when it is
    // popped.
    user()->shareModel = 3;
    open(0, {std::make_shared<ui::ViewController>()});
    EXPECT_EQ(user()->shareModel, 0);
    push(std::make_shared<ui::ViewController>());
    EXPECT_EQ(user()->shareModel, 3);
    nav->popViewController(false);
    ui::test::settle();
    EXPECT_EQ(user()->shareModel, 0);

    const double height = ui::Screen::size().height;
    // Typing starts only after the preview has been covered and shown again, so its reaction to
    // the keyboard must have survived that.
    ASSERT_TRUE(preview->contentTF->becomeFirstResponder());
    ui::test::settle();
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // The whole bar of 100 points sits directly on top of the keyboard.
    EXPECT_DOUBLE_EQ(preview->botView->frame().y, height - ui::Keyboard::kHeight - 100);
    EXPECT_EQ(preview->contentTF->text(), "");  // the prompt goes while typing
    // The Done key ends the answer and takes the bar back down.
    ASSERT_TRUE(ui::test::paste(preview->contentTF, "\n"));
    ui::test::settle();
    EXPECT_DOUBLE_EQ(preview->botView->frame().y, height - 100);

    nav->popViewController(false);
    ui::test::settle();
    EXPECT_EQ(user()->shareModel, 3);
}

TEST_F(PlanPreview, AFinishedShareIsNotReportedToTheProposalPage) {
    struct Case {
        const char* page;
        // Each case opens its page through a function, because the page's type is a template
        // argument and cannot be stored in the table.
        std::function<void()> open;
    } cases[] = {
        {"plan preview", [this] { open<Preview>(1); }},
        {"car quote", [this] { open<QHCarInsurancePreViewViewController>(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        c.open();
        // The page gets a working onShareComplete that records its calls; without one, a report
        // could go unnoticed. The final true is the script's plain result.
        run("window.received = []; window.onShareComplete = function (text) { received.push(text); }; true");
        core::NotificationCenter::defaultCenter().post(kWebViewShareCompleteNotification, Json{{"platform", "Wechat"}});
        // Scripts run in the order they were sent, so a call made by the post would be seen here.
        EXPECT_EQ(run("received.length"), 0);
    }
}
