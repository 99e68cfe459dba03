// The industry-data article on real WebKit: the "helper://" hand-over of its share data, the
// favourite button against the server's answers, and the login gate with the reload after it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Crypto.h"
#include "foundation/QHShareContent.h"
#include "platform/ui/Button.h"
#include "web/QHIndustryDataWebViewController.h"
#include "web/WebPageFixture.h"

namespace {

using tallyo::test::Reply;
using tallyo::test::WebPageFixture;

class QHIndustryDataWebViewControllerTest : public WebPageFixture {
protected:
    std::shared_ptr<QHIndustryDataWebViewController> open() {
        auto article = std::make_shared<QHIndustryDataWebViewController>();
        article->url = page("web-article.html");
        navigation = show(article);
        EXPECT_TRUE(waitForPage(*article->webView(), article->url));
        // The title and the favourite button are waited for as well as the page, because tests use
        // favBtn straight after open() and would otherwise meet a null pointer.
        EXPECT_TRUE(waitFor([&] { return article->titleString() == "行业数据文章" && article->favBtn; }));
        return article;
    }
    // Takes only the "data" part of the answer. The user it sets has the id 77, which the requests
    // below carry as userid.
    void login() { GlobalModel::parseGlobalModelWithLoginDictionary(loginAnswer()["data"]); }

    std::shared_ptr<ui::NavigationController> navigation;
};

TEST(HelperHandOverTest, ReadsBase64OfAsciiJsonOnly) {
    struct Case {
        const char* name;
        std::string url;
        Json expected;
    };
    const std::string valid = core::base64Encode(R"({"params":{"id":12,"shortLink":"http://e.com/?a=1"}})");
    const Case cases[] = {
        {"valid", "helper://" + valid, Json::parse(R"({"params":{"id":12,"shortLink":"http://e.com/?a=1"}})")},
        {"after the first ://", "helper://" + core::base64Encode(R"({"u":"http://x"})"), Json{{"u", "http://x"}}},
        {"unicode escapes", "helper://" + core::base64Encode(R"({"t":"\u4fdd"})"), Json{{"t", "保"}}},
        {"not Base64", "helper://%%%", nullptr},
        {"percent-escaped Base64 is not decoded", "helper://" + valid.substr(0, 4) + "%2B", nullptr},
        {"raw UTF-8 inside", "helper://" + core::base64Encode(R"({"t":"保"})"), nullptr},
        {"not JSON", "helper://" + core::base64Encode("params"), nullptr},
        {"nested too deep", "helper://" + core::base64Encode(std::string(100, '[') + std::string(100, ']')), nullptr},
        {"no separator", "helper:" + valid, nullptr},
        {"empty", "helper://", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeHelperHandOver(c.url), c.expected) << c.name;
}

TEST_F(QHIndustryDataWebViewControllerTest, HandOverKeepsTheShareDataAndNeverNavigates) {
    auto article = open();
    // The load has finished and the bar is built: the star follows each later hand-over.
    EXPECT_FALSE(article->favBtn->isSelected());
    run(*article->webView(), R"(handOver({id: "12", imgurl: "", shortLink: "http://e.com/s", isCollected: 1}); 1)");
    // The hand-over travels as a page navigation, so it arrives some time after the script has
    // returned.
    ASSERT_TRUE(waitFor([&] { return !article->dictionary.is_null(); }));
    EXPECT_EQ(article->dictionary,
              (Json{{"id", "12"}, {"imgurl", ""}, {"shortLink", "http://e.com/s"}, {"isCollected", 1}}));
    EXPECT_TRUE(article->favBtn->isSelected());

    // Both texts must wipe the data of the earlier good hand-over and clear the star: the first is
    // not clean Base64, the second is sound JSON but has no "params".
    for (const char* broken : {"handOverRaw('QUJD!!'); 1", "handOverRaw(btoa('{\"other\":1}')); 1"}) {
        run(*article->webView(), broken);
        ASSERT_TRUE(waitFor([&] { return article->dictionary.is_null(); })) << broken;
        EXPECT_FALSE(article->favBtn->isSelected()) << broken;
    }
    settle();
    EXPECT_EQ(article->webView()->url(), page("web-article.html"));
    // The two counts are equal only if every request so far was for the article itself, so no
    // hand-over reached the server as a load.
    EXPECT_EQ(server.requestCount(), server.requestsTo("/pages/web-article.html").size());
}

TEST_F(QHIndustryDataWebViewControllerTest, FavouriteFollowsTheServersAnswer) {
    // Login comes before open(): on an open article it would replace the web view in the middle of
    // the test.
    login();
    auto article = open();
    EXPECT_FALSE(article->favBtn->isSelected());

    // Before any hand-over the request carries aid 0.
    server.on("/MrFavq", Reply::envelope(0, "ok", {{"isCollected", 1}}));
    ui::test::tap(article->favBtn);
    ASSERT_TRUE(waitFor([&] { return article->favBtn->isSelected(); }));
    EXPECT_EQ(server.lastRequestTo("/MrFavq").param("aid"), "0");
    EXPECT_EQ(server.lastRequestTo("/MrFavq").param("userid"), "77");
    EXPECT_TRUE(ui::test::findByText("收藏成功", window));

    run(*article->webView(), R"(handOver({id: 12, isCollected: 1}); 1)");
    ASSERT_TRUE(waitFor([&] { return !article->dictionary.is_null(); }));
    // The star is selected by now, and the answer's isCollected of 0 clears it. The state comes
    // from the answer, not from flipping the button on a tap.
    server.on("/MrFavq", Reply::envelope(0, "ok", {{"isCollected", 0}}));
    article->favBtnClick();
    ASSERT_TRUE(waitFor([&] { return !article->favBtn->isSelected(); }));
    // The id was handed over as the number 12 and goes out as text; a later test hands over the
    // string "12" with the same outcome.
    EXPECT_EQ(server.lastRequestTo("/MrFavq").param("aid"), "12");
    EXPECT_TRUE(waitFor([&] { return ui::test::findByText("取消收藏成功", window) != nullptr; }));

    // A non-zero code is a refusal: its message is shown and the star keeps the state it had.
    server.on("/MrFavq", Reply::envelope(1, "收藏失败了", nullptr));
    article->favBtnClick();
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("收藏失败了", window) != nullptr; }));
    EXPECT_FALSE(article->favBtn->isSelected());
}

TEST_F(QHIndustryDataWebViewControllerTest, LoggedOutActionsAskForLoginAndTheLoginReloadsTheArticle) {
    auto article = open();
    article->favBtnClick();
    // The login screen is presented within the click itself, so there is nothing to wait for.
    ASSERT_TRUE(article->presentedViewController());
    auto loginScreen = std::dynamic_pointer_cast<ui::NavigationController>(article->presentedViewController());
    ASSERT_TRUE(loginScreen);
    EXPECT_STREQ(loginScreen->topViewController()->className(), "QHLoginViewController");
    EXPECT_TRUE(server.requestsTo("/MrFavq").empty());
    // The login screen is taken away again so that the rest runs on the article alone.
    article->dismissViewController(false);
    settle();

    run(*article->webView(), R"(handOver({id: 5}); 1)");
    ASSERT_TRUE(waitFor([&] { return !article->dictionary.is_null(); }));
    // The old web view is kept for comparison, since a login puts a new one in its place instead
    // of reloading it.
    auto before = article->webView();
    size_t loads = server.requestsTo("/pages/web-article.html").size();
    login();
    // Checked without waiting: the exchange happens inside the login call, and only the page load
    // that follows takes time.
    ASSERT_NE(article->webView(), before);
    EXPECT_FALSE(before->superview());
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/pages/web-article.html").size() == loads + 1; }));
    EXPECT_EQ(article->dictionary, (Json{{"id", 5}})) << "share data handed over before is kept";
    EXPECT_EQ(currentUser()->shareModel, 1);
}

}  // namespace

namespace {

TEST_F(QHIndustryDataWebViewControllerTest, ShareSendsTheHandedOverLinkAndReportsTheShare) {
    core::Settings::shared().set("services.wechat.clientInstalled", true);
    login();
    currentUser()->suggest = "保障要趁早";
    auto article = open();
    server.on("/sharefeedback", Reply::envelope(0, "ok", nullptr));
    run(*article->webView(), R"(handOver({id: "12", imgurl: "", shortLink: "http://e.com/s"}); 1)");
    ASSERT_TRUE(waitFor([&] { return !article->dictionary.is_null(); }));

    // The two leading blanks are part of the button's title and belong in the search text.
    auto shareButton = ui::test::findByText("  分享", window);
    ASSERT_TRUE(shareButton);
    ASSERT_TRUE(ui::test::tap(shareButton));
    // Target 0 is reported below as type "0".
    ASSERT_TRUE(tapTarget(*article, 0));
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/sharefeedback").empty(); }));
    auto report = server.lastRequestTo("/sharefeedback");
    EXPECT_EQ(report.param("type"), "0");
    EXPECT_EQ(report.param("userid"), "77");
    // textid is the id from the hand-over, and point is the user's suggest text set above.
    EXPECT_EQ(report.param("textid"), "12");
    EXPECT_EQ(report.param("point"), "保障要趁早");
    ASSERT_TRUE(article->shareContent);
    // The shared link is the handed-over shortLink, not the article's own address, while the title
    // is the loaded page's.
    EXPECT_EQ(article->shareContent->url, "http://e.com/s");
    EXPECT_EQ(article->shareContent->title, "行业数据文章");
}

}  // namespace

namespace {

TEST_F(QHIndustryDataWebViewControllerTest, ASharePanelChoiceNoClientTookIsNotReported) {
    // With these two settings off, targets 2, 3 and 5 find no client, so none of them may lead to
    // a report.
    core::Settings::shared().set("services.qq.clientInstalled", false);
    core::Settings::shared().set("services.sms.canSendText", false);
    login();
    auto article = open();
    server.on("/sharefeedback", Reply::envelope(0, "ok", nullptr));
    for (int target : {2, 3, 5}) {
        // Alerts left by a choice are closed until none is on top, so the next choice starts
        // without one.
        article->selectShareButton(target);
        while (ui::test::topAlert()) ui::test::topAlert()->dismissWithClickedButtonIndex(0, false);
    }
    // That nothing is sent cannot be waited for, so a late report gets half a second to show up.
    settle(0.5);
    EXPECT_TRUE(server.requestsTo("/sharefeedback").empty());
    article->selectShareButton(4);  // Weibo takes every share (its web page stands in for the app)
    // A count of exactly one also proves that the three earlier choices sent nothing late.
    EXPECT_TRUE(waitFor([&] { return server.requestsTo("/sharefeedback").size() == 1; }));
}

}  // namespace
