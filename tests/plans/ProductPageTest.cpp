// The product page in real WebKit: the login gate on its three buttons and the reload with the
// user's id, the page's reading info, likes and comments, the card link, the correction link;
// and the correction page closing itself by its page command.
#include <gtest/gtest.h>

#include <utility>

#include "PlansFixture.h"
#include "foundation/QHReadReplyView.h"
#include "foundation/QHShareContent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"
#include "plans/QHGetProductInfoWebViewController.h"
#include "plans/QHProductWebPages.h"
#include "support/TestHome.h"
#include "support/Waits.h"

using namespace plans_test;
using Page = QHGetProductInfoWebViewController;

namespace {

constexpr double kWait = tallyo::test::kPageWait;

// Every test here works on a page opened from the test server. The signed-out and the signed-in
// address are answered with the same product fixture, so a test can tell the two loads apart by
// the web view's address but not by the content.
class ProductPage : public PlansFixture {
protected:
    void SetUp() override {
        // The last argument 0 keeps a GTK_A11Y value that the environment already has. It comes
        // before the base set-up so that whatever starts there already sees it.
        setenv("GTK_A11Y", "none", 0);
        PlansFixture::SetUp();
        // One page for the product, opened signed out and with the user's id.
        const std::pair<const char*, const char*> pages[] = {{"product-3101_.html", "product-3101.html"},
                                                              {"product-3101_77.html", "product-3101.html"},
                                                              {"correctProduct-3101.html", "correctProduct-3101.html"}};
        // The address that open() passes on, product-3101.html, gets no answer in this loop. The
        // page has to add "_" and the user's id, which is empty when signed out, to reach one of
        // these entries.
        for (const auto& [path, fixture] : pages)
            server.on(std::string("/pages/") + path, Reply::text(tallyo::test::readFixture(std::string("pages/") + fixture),
                                                                 "text/html; charset=utf-8"));
        server.on("/pages/home/product-1.jpg", Reply::text(tallyo::test::readFixture("pages/home/product-1.jpg"), "image/jpeg"));
    }
    // Leaves the loaded page in the member instead of returning it, because ASSERT_TRUE needs a
    // function that returns void. Whether the page starts signed in depends on logIn() having been
    // called before.
    void open() {
        page = std::make_shared<Page>();
        page->setScreenValue("url", server.url("pages/product-3101.html"));
        // The id as text with a leading zero: the like and the comment name it as written.
        page->setScreenValue("dict", Json{{"p_id", "03101"}, {"p_name", "平安福终身寿险"}, {"p_img", ""}});
        // An empty controller goes underneath, so the page is pushed onto a stack and is not its
        // root.
        show(std::make_shared<ui::ViewController>());
        push(page);
        ASSERT_TRUE(waitFor([&] { return !page->web->isLoading(); }, kWait));
    }
    std::shared_ptr<Page> page;
};

}  // namespace

// cardLink() puts "_" and the id before ".html", drops a query, adds a missing ".html" and leaves
// a link that already ends in the user's mark as it is. The mark is "_88" and not the bare id: p17
// with user 7 still becomes p17_7, although the name ends in 7.
TEST(ProductCardLink, TheUserIdGoesBeforeHtml) {
    struct Case {
        const char* link;
        const char* userid;
        const char* shared;
    } cases[] = {
        {"http://h/p123.html", "88", "http://h/p123_88.html"},
        {"http://h/p17.html", "7", "http://h/p17_7.html"},  // "7" in the name is not the user's mark
        {"http://h/p123_88.html", "88", "http://h/p123_88.html"},
        {"http://h/p123.html?from=app", "88", "http://h/p123_88.html"},
        {"http://h/p123", "88", "http://h/p123_88.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(Page::cardLink(c.link, c.userid), c.shared) << c.link;
}

// Signed out, the id part of the address is empty, which gives product-3101_.html. After logIn()
// the test asks for no reload: the page must notice the login itself and move to
// product-3101_77.html.
TEST_F(ProductPage, LoginGateThenTheReloadWithTheId) {
    open();
    EXPECT_EQ(page->web->url(), server.url("pages/product-3101_.html"));
    EXPECT_EQ(page->titleString(), "平安福终身寿险");
    EXPECT_EQ(user()->shareModel, 1);
    // The presented screen is dismissed in each pass, so the next button has to present one of its
    // own for the check to hold.
    for (int64_t tag : {1, 2, 3}) {
        SCOPED_TRACE(tag);
        page->barButtonItemClick(tag);
        ui::test::settle();
        ASSERT_NE(page->presentedViewController(), nullptr);
        page->dismissViewController(false);
        ui::test::settle();
    }
    // Tag 2 is the like button, so its tap above would have sent this request had the gate let it
    // through.
    EXPECT_EQ(server.requestsTo("/api/liker/add").size(), 0u);
    logIn();
    // Both conditions are needed. Right after logIn() the old page is still shown and has long
    // finished loading, so isLoading() alone could end the wait before the reload has begun.
    ASSERT_TRUE(waitFor([&] { return page->web->url() == server.url("pages/product-3101_77.html") && !page->web->isLoading(); }, kWait));
    // The page reports its reading info once loaded.
    ASSERT_TRUE(waitFor([&] { return page->typeId == 3; }, kWait));
    // The shared link stays the plain one handed to the page, without the "_77" that the web
    // view's own address now carries.
    EXPECT_EQ(page->shareContent->url, server.url("pages/product-3101.html"));
    EXPECT_FALSE(page->commentItem->isSelected());
}

// Logging in before open() loads the page with the id at once and lets the buttons act instead of
// presenting the login.
TEST_F(ProductPage, ReadingInfoLikesAndComments) {
    logIn();
    open();
    // The info is handed straight to the method. It says typeId 5 where the fixture page reports
    // 3, so the 5 checked below comes from this call.
    page->setWebReadingInfo(R"({"basemsg": {"imgurl": "", "shortLink": "http://h/s.html", "typeId": 5},
                                "comment": {"isComment": 1}, "dianzan": {"isDianzan": 1}})");
    EXPECT_EQ(page->typeId, 5);
    EXPECT_EQ(page->isComment, 1);
    // Despite its name, commentItem shows the like: it follows "isDianzan" and flips with tag 2.
    // The state of the comment is shown by replyItem's title.
    EXPECT_TRUE(page->commentItem->isSelected());
    EXPECT_EQ(page->replyItem->currentTitle(), "    我已评论");
    page->setWebReadingInfo("{not json");
    EXPECT_EQ(page->typeId, 5);  // unreadable info changes nothing

    // A refused like flips the button back; a second tap while one is under way sends nothing.
    server.on("/api/liker/add", Reply::envelope(1, "点赞失败", nullptr).delayed(0.3));
    page->barButtonItemClick(2);
    // "isDianzan" 1 had selected the button, so this tap takes the like back. The button changes
    // at once, ahead of the answer, which is why a refusal has to restore it.
    EXPECT_FALSE(page->commentItem->isSelected());
    // The answer is delayed by 0.3 seconds, so this tap falls while the first request is still
    // open.
    page->barButtonItemClick(2);
    ASSERT_TRUE(waitFor([&] { return !page->isLiking(); }));
    EXPECT_EQ(server.requestsTo("/api/liker/add").size(), 1u);
    EXPECT_TRUE(page->commentItem->isSelected());
    // infoType is the typeId from the last readable info, still 5 after the broken JSON above.
    EXPECT_EQ(server.lastRequestTo("/api/liker/add").param("infoType"), "5");
    EXPECT_EQ(server.lastRequestTo("/api/liker/add").param("infoId"), "03101");

    // Comments: only "co_status" 0 counts.
    page->isComment = 0;
    // The info above marked the page as commented, and a commented page opens no box. The flag and
    // the title are therefore both put back before tag 1 is tapped.
    page->replyItem->setTitle("    我来说两句");
    // The box opens, and its text area takes the typing at once.
    page->barButtonItemClick(1);
    ASSERT_EQ(ui::Popup::current(*page), page->replyView);
    // The text is sent to the window and not to the text area, so it arrives there only if the
    // opened box has taken the focus.
    EXPECT_TRUE(page->view()->window()->sendText("保障很全面"));
    EXPECT_EQ(page->replyView->editView()->text(), "保障很全面");
    ui::Popup::dismiss(*page, ui::PopupAnimation::Fade);
    ui::test::advance(3);
    // The envelope's code is 0, so the request itself succeeds. The "co_status" 2 inside it is
    // what keeps isComment at 0.
    server.on("/api/comment/add", Reply::envelope(0, "ok", Json::parse(R"([{"co_status": 2, "newId": "1"}])")));
    page->didFinishReadReplyAction(true, "审核中的评论");
    ASSERT_TRUE(waitForRequestsTo("/api/comment/add", 1));
    EXPECT_EQ(page->isComment, 0);
    server.on("/api/comment/add", Reply::envelope(0, "ok", Json::parse(R"([{"co_status": 0, "newId": "88031"}])")));
    page->didFinishReadReplyAction(true, "保障很全面");
    ASSERT_TRUE(waitForRequestsTo("/api/comment/add", 2));
    EXPECT_EQ(server.lastRequestTo("/api/comment/add").param("content"), "保障很全面");
    EXPECT_EQ(server.lastRequestTo("/api/comment/add").param("infoId"), "03101");
    EXPECT_EQ(page->isComment, 1);
    EXPECT_EQ(page->replyItem->currentTitle(), "    我已评论");
    // The "newId" of the accepted comment, 88031, must turn up as an element in the web page
    // itself. The document is polled because the native answer and the page's script do not finish
    // together.
    ASSERT_TRUE(waitFor([&] {
        auto text = page->web->evaluateScriptAndWait("document.getElementById('comment-88031') ? 1 : 0", kWait);
        return text.ok() && text.value() == 1;
    }, kWait));
    page->barButtonItemClick(1);
    EXPECT_EQ(ui::Popup::current(*page), nullptr);  // commented: nothing opens
}

// With card sharing the link passes through the user's mark and p123.html becomes p123_77.html;
// without it the link goes out unchanged.
TEST_F(ProductPage, CardShareAndTheCorrectionLink) {
    logIn();
    core::Settings::shared().set("services.wechat.clientInstalled", true);
    open();
    page->shareContent->url = "http://h/p123.html";
    page->selectShareButtonWithCard(0, true);
    EXPECT_EQ(user()->shareUrl, "http://h/p123_77.html");
    // The link is set again so that the second call starts from the unmarked address, whatever the
    // first one left in it.
    page->shareContent->url = "http://h/p123.html";
    page->selectShareButtonWithCard(0, false);
    EXPECT_EQ(user()->shareUrl, "http://h/p123.html");

    // The closing "true" gives the evaluation a plain result, since click() itself returns
    // nothing.
    auto result = page->web->evaluateScriptAndWait("document.getElementById('correct').click(); true", kWait);
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(waitFor([&] { return std::string(nav->topViewController()->className()) == "QHCorrectProdectWebViewController"; }, kWait));
    auto correction = std::dynamic_pointer_cast<StandIn>(nav->topViewController());
    EXPECT_EQ(correction->values["url"], server.url("pages/correctProduct-3101.html"));
    nav->popViewController(false);
    ui::test::settle();
    // Back on the product page, shareModel has the same value that opening the page gives it.
    EXPECT_EQ(user()->shareModel, 1);
}

// webViewShouldStartLoad() answers true to let the web view go on and false once the page has
// handled the address itself. The test calls it directly first, then goes through the page's own
// button.
TEST_F(ProductPage, CorrectionPageClosesByItsCommand) {
    auto correction = std::make_shared<QHCorrectProdectWebViewController>();
    correction->setScreenValue("url", server.url("pages/correctProduct-3101.html"));
    show(std::make_shared<ui::ViewController>());
    push(correction);
    ASSERT_TRUE(waitFor([&] { return !correction->web->isLoading() && correction->titleString() == "产品纠错"; }, kWait));
    // An unknown command is not swallowed and does not close the page either.
    EXPECT_TRUE(correction->webViewShouldStartLoad(*correction->web, {"kvthelper:unknownCommand", ui::WebNavigationType::Other, false}));
    EXPECT_EQ(nav->topViewController(), correction);
    // The command is recognised with a further part behind its second colon. The false keeps the
    // web view from loading the command as an address.
    EXPECT_FALSE(correction->webViewShouldStartLoad(*correction->web, {"kvthelper:closeCurrentPage:ignored", ui::WebNavigationType::Other, false}));
    ui::test::settle();
    // The one controller left is the empty root that show() put there.
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // The page's own button, through the injected script.
    auto again = std::make_shared<QHCorrectProdectWebViewController>();
    again->setScreenValue("url", server.url("pages/correctProduct-3101.html"));
    push(again);
    ASSERT_TRUE(waitFor([&] { return !again->web->isLoading() && again->titleString() == "产品纠错"; }, kWait));
    // The condition is never true, so this simply runs the main loop for 0.3 seconds before the
    // click.
    core::RunLoop::main().runUntil([] { return false; }, 0.3);
    auto clicked = again->web->evaluateScriptAndWait("document.getElementById('send').click(); true", kWait);
    ASSERT_TRUE(clicked.ok());
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 1; }, kWait));

    EXPECT_EQ(QHProductFeedbackViewController::pageAddress("77"), server.baseUrl() + "noProductFeedBack?uid=77");
    // The id is percent-encoded, so "&" and "=" inside it stay part of uid and do not start a
    // parameter of their own.
    EXPECT_EQ(QHProductFeedbackViewController::pageAddress("7&x=1"), server.baseUrl() + "noProductFeedBack?uid=7%26x%3D1");
}
