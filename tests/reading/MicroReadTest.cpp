// The micro-reading page on real WebKit: its "helper://" share data, one bar however many loads
// finish, favourites and the mirror, the reload after a login; and the vote panel.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/QHShareContent.h"
#include "platform/core/Crypto.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "reading/QHMicroReadWebViewController.h"
#include "web/WebPageFixture.h"

namespace {

using tallyo::test::Reply;
using tallyo::test::WebPageFixture;

class MicroReadTest : public WebPageFixture {
protected:
    void SetUp() override {
        WebPageFixture::SetUp();
        // Favourites are mirrored in the user defaults, so entries left by another test could show
        // an article as already collected.
        core::UserDefaults::resetStandard();
        servePage("/pages/web-article.html", "web-article.html");
    }
    std::shared_ptr<QHMicroReadWebViewController> open(int64_t id = 12) {
        auto page = std::make_shared<QHMicroReadWebViewController>();
        // Needs `this->`, since the local variable `page` hides the fixture's page() function.
        page->url = this->page("web-article.html");
        page->id_ = id;
        page->dict = {{"a_id", id}, {"a_title", "开头的标题"}, {"a_image", ""}};
        show(page);
        // The bar is there only once a load has finished, and callers use it at once. EXPECT is
        // used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(waitFor([&] { return page->barView() != nullptr; }));
        return page;
    }
    void login(const std::string& userid) {
        // Works on a copy of the standard login answer, so only the user id differs from one login
        // to the next.
        Json data = loginAnswer()["data"];
        data["userid"] = userid;
        GlobalModel::parseGlobalModelWithLoginDictionary(data);
    }
    static size_t bars(QHMicroReadWebViewController& page) {
        size_t count = 0;
        for (const auto& view : page.view()->subviews())
            if (view == page.barView()) ++count;
        return count;
    }
};

// Each hand-over replaces the shared address as a whole. Data that cannot be decoded clears it to
// "", so the address of an earlier hand-over is not kept.
TEST_F(MicroReadTest, HandOversFillTheShareCardAndNeverLoad) {
    auto page = open();
    EXPECT_EQ(page->shareContent->url, this->page("web-article.html"));
    EXPECT_EQ(page->shareContent->title, "开头的标题");
    struct Case {
        const char* what;
        std::string script;
        std::string address;
    } cases[] = {
        {"valid", R"(handOver({imgurl: "", shortLink: "http://e.com/one"}); 1)", "http://e.com/one"},
        {"a second one replaces it", R"(handOver({imgurl: "", shortLink: "http://e.com/two"}); 1)", "http://e.com/two"},
        {"not Base64", "handOverRaw('%%%'); 1", ""},
        {"not JSON", "handOverRaw(btoa('params')); 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker that no case expects. The bad cases end in an empty address, so the wait
        // watches for any change from the marker instead of for a filled value.
        page->shareContent->url = "before";
        run(*page->webView(), c.script);
        ASSERT_TRUE(waitFor([&] { return page->shareContent->url != "before"; }));
        EXPECT_EQ(page->shareContent->url, c.address);
    }
    settle();
    EXPECT_EQ(page->webView()->url(), this->page("web-article.html"));
}

TEST_F(MicroReadTest, OneBarAfterSeveralFinishedLoadsFollowingTheMirror) {
    login("77");
    // The key ends in the user's id, and 12 is the article that open() uses by default. With this
    // entry in place the button is selected before any favourite request is answered.
    core::UserDefaults::standard().setObject("MicroReadCollect_77", Json::array({12}));
    auto page = open();
    EXPECT_TRUE(page->favBtn()->isSelected());
    // Together with the load in open() this makes three finished loads, each of which could have
    // added a bar.
    for (int i = 0; i < 2; ++i) {
        page->webView()->loadURL(this->page("web-article.html"));
        ASSERT_TRUE(waitForPage(*page->webView(), this->page("web-article.html")));
        settle();
    }
    EXPECT_EQ(bars(*page), 1u);

    // The answer, not the press, decides the state: "0" clears the button and removes 12 from the
    // mirror, and "1" below brings both back.
    server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", "0"}}));
    page->favBtnClick();
    ASSERT_TRUE(waitFor([&] { return !page->favBtn()->isSelected(); }));
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("MicroReadCollect_77"), Json::array());
    server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", "1"}}));
    page->favBtnClick();
    ASSERT_TRUE(waitFor([&] { return page->favBtn()->isSelected(); }));
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("MicroReadCollect_77"), Json::array({12}));
}

TEST_F(MicroReadTest, ALoginReloadsTheArticleForTheNewUserAndKeepsTheSharedAddress) {
    auto page = open();
    page->favBtnClick();
    // No user is logged in here, so the press opens another screen instead of changing a
    // favourite.
    ASSERT_TRUE(page->presentedViewController()) << "favourites need a user";
    page->dismissViewController(false);
    settle();
    // The reloaded address is built from the article's id and then the user's id, here 12 and 88.
    const std::string article = server.baseUrl() + "weiyuedu_info/12/88";
    server.on("/weiyuedu_info/12/88", Reply::text(tallyo::test::readFixture("pages/web-article.html"), "text/html"));
    login("88");
    ASSERT_TRUE(waitFor([&] { return page->webView()->url() == article; }));
    // The web view now shows an address with the user's id in it, while the share card keeps the
    // first one, so that id is not passed on when the article is shared.
    EXPECT_EQ(page->shareContent->url, this->page("web-article.html"));
    EXPECT_EQ(page->collectMirror().owner(), "88");
}

class VoteListener : public QHReadCommentViewDelegate {
public:
    std::vector<int64_t> told;
    void clickButtonAtIndex(int64_t index) override { told.push_back(index); }
};

TEST(VotePanelTest, AGridOfEightWithOneChoiceAtATime) {
    auto panel = QHReadCommentView::make({0, 0, 300, 200});
    auto listener = std::make_shared<VoteListener>();
    panel->delegate = listener;
    ASSERT_EQ(panel->buttonArray.size(), 8u);
    // Four buttons of 50 leave 100 of the 300 points for five gaps, 20 each. Two rows leave 100 of
    // the 200 for three gaps, about 33.3 each. Button 5 is thus in column 1 of row 1, at x = 20 +
    // 70 = 90 and y of about 116.7.
    const double g = (300 - 200) / 5.0;
    const double h = (200 - 100) / 3.0;
    for (size_t i = 0; i < 8; ++i) {
        const auto frame = panel->buttonArray[i]->frame();
        EXPECT_DOUBLE_EQ(frame.x, g + (g + 50) * double(i % 4)) << i;
        EXPECT_DOUBLE_EQ(frame.y, h + (h + 50) * double(i / 4)) << i;
        // Tags start at 1 while positions in the array start at 0. The clicks below use the
        // position.
        EXPECT_EQ(panel->buttonArray[i]->tag(), int64_t(i) + 1);
    }
    // The listener hears of every choice in order, but each one clears the choice before it, so
    // only button 7 ends up selected.
    for (int64_t index : {3, 5, 7}) panel->buttonClick(index);
    EXPECT_EQ(listener->told, (std::vector<int64_t>{3, 5, 7}));
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(panel->buttonArray[i]->isSelected(), i == 7) << i;
    EXPECT_FALSE(QHReadCommentView::getActionButtonNormalImageAtIndex(7));
    EXPECT_TRUE(QHReadCommentView::getActionButtonSelectImageAtIndex(6));
}

}  // namespace
