// The article reader on real WebKit: its own address and link rule, the reading info against the
// bar, the card option, a published comment handed to the page, the favourite mirror across
// toggles and logins, which shares are reported, a share waiting a while for its thumbnail, and
// the share kind given back on leaving. Also the elite list page's link rule.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "foundation/QHShareContent.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Window.h"
#include "reading/QHEliteViewController.h"
#include "reading/QHReadWebViewController.h"
#include "web/QHCommonWebViewController.h"
#include "web/WebPageFixture.h"

namespace {

using tallyo::test::Reply;
using tallyo::test::WebPageFixture;

// The fixture serves one stored article page for every address under the article path, so a reader
// can load whichever id and user a test needs. A test usually logs in, opens a reader, drives it
// through its bar buttons, handlers or page scripts, and then reads the server's log, the stored
// mirror or the share bridge. Page scripts and network answers arrive later than the calls that
// cause them, so results are waited for, and where nothing should happen a short settling time
// precedes the check. Login has to come before opening, because the loaded address carries the
// user id.
class ReaderTest : public WebPageFixture {
protected:
    void SetUp() override {
        WebPageFixture::SetUp();
        // Favourite mirrors live in the user defaults, so these are reset for each test; ids left
        // by an earlier one would change the arrays compared here.
        core::UserDefaults::resetStandard();
        const std::string page = tallyo::test::readFixture("pages/weiyuedu_info.html");
        // This answers the paths no test has registered. The page text is captured by value
        // because the handler runs long after SetUp has returned. A path counts as an article when
        // the prefix is found at position 0; anything else gets a refusal.
        server.otherwise([page](const tallyo::test::ReceivedRequest& request) {
            if (request.path.rfind("/weiyuedu_info/", 0) == 0) return Reply::text(page, "text/html; charset=utf-8");
            return Reply::envelope(404, "none", nullptr);
        });
    }

    // A reader of article `id` shown at the root of a stack, its page loaded.
    std::shared_ptr<QHReadWebViewController> open(int64_t id = 1001, const Json& record = Json::object()) {
        // Address, id and record are set before the reader is shown, since showing it starts the
        // load.
        auto reader = std::make_shared<QHReadWebViewController>();
        reader->url = server.url("weiyuedu_info/" + std::to_string(id) + ".html");
        reader->id_ = id;
        reader->dict = record;
        navigation = show(reader);
        // Both conditions are needed: links are accepted for new readers after the first load, and
        // the web view must have come to rest. EXPECT is used because ASSERT returns without a
        // value, which a function returning a reader cannot do.
        EXPECT_TRUE(waitFor([&] { return reader->isCanOpenNew() && !reader->webView()->isLoading(); }));
        return reader;
    }
    // The standard login answer is reused with another user id, so switching users in mid-test is
    // just a second call.
    void login(const std::string& userid = "77") {
        Json data = loginAnswer()["data"];
        data["userid"] = userid;
        GlobalModel::parseGlobalModelWithLoginDictionary(data);
    }
    // A button's state is read from its picture, by comparing it with the named image.
    static bool shows(const std::shared_ptr<ui::Button>& button, const char* image) {
        return button->imageForState(ui::ControlStateNormal) == render::Image::named(image);
    }

    // Set by open(), or by the test itself when it builds its own reader. Tests that count the
    // pages on the stack read it from here.
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST(ReaderAddressTest, OwnAddressAndCardAddress) {
    // The user id goes in as a suffix before .html: 9.html for user 5 becomes 9_5.html. A query is
    // dropped, a missing .html is added, and an empty user still leaves the underscore, as in
    // 9_.html. An address that holds an underscore anywhere is taken as it is, even when the
    // number after it is another user's.
    struct Case {
        const char* url;
        const char* userid;
        const char* own;
    } own[] = {
        {"http://h/a/9.html", "5", "http://h/a/9_5.html"},
        {"http://h/a/9.html?x=1", "5", "http://h/a/9_5.html"},
        {"http://h/a/9.html", "", "http://h/a/9_.html"},
        {"http://h/a/9_3.html", "5", "http://h/a/9_3.html"},
        {"http://h/weiyuedu_info/9/5", "5", "http://h/weiyuedu_info/9/5"},
        {"http://h/a/9", "5", "http://h/a/9_5.html"},
    };
    for (const auto& c : own) EXPECT_EQ(QHReadWebViewController::ownAddress(c.url, c.userid), c.own) << c.url;

    // The card rule is stricter about what counts as a suffix: just the user's own id directly
    // before .html. So a_17.html for user 7 becomes a_17_7.html, where the rule above would have
    // left it alone. Here a query is kept and the suffix follows it, and an empty user changes
    // nothing.
    struct Card {
        const char* address;
        const char* userid;
        const char* shared;
    } cards[] = {
        {"http://h/a.html", "7", "http://h/a_7.html"},
        {"http://h/a_7.html", "7", "http://h/a_7.html"},
        {"http://h/17/a.html", "7", "http://h/17/a_7.html"},  // a 7 elsewhere is not the user's suffix
        {"http://h/a_17.html", "7", "http://h/a_17_7.html"},
        {"http://h/s?id=7", "7", "http://h/s?id=7_7.html"},
        {"http://h/a.html", "", "http://h/a.html"},
    };
    for (const auto& c : cards) EXPECT_EQ(QHReadWebViewController::cardAddress(c.address, c.userid), c.shared) << c.address;
}

TEST_F(ReaderTest, ArticleLinksOpenANewReaderOnlyOnceThePageHasLoaded) {
    login("12");
    auto reader = std::make_shared<QHReadWebViewController>();
    reader->url = server.url("weiyuedu_info/1001.html");
    reader->id_ = 1001;
    navigation = show(reader);
    ASSERT_FALSE(reader->isCanOpenNew());
    const std::string other = server.url("weiyuedu_info/77_12.html");
    // The same address is refused further down. What differs is the time: until the first load
    // ends, even another article's address must be allowed, or the reader's own loading could be
    // turned into a new page.
    EXPECT_TRUE(reader->webViewShouldStartLoad(*reader->webView(), {other, ui::WebNavigationType::Other, false}))
        << "before the first load ends everything loads in place";
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return reader->isCanOpenNew(); }));
    // The reader was given 1001.html and has loaded 1001_12.html, with the user's suffix added.
    EXPECT_EQ(reader->webView()->url(), server.url("weiyuedu_info/1001_12.html"));

    // Addresses that are no article load in place, and so does the address the reader was given.
    // The suffixed address of the same article counts as a different one and opens a new reader,
    // as does article 77.
    struct Case {
        std::string address;
        bool inPlace;
    } cases[] = {
        {server.url("pages/web-second.html"), true},
        // The opener's address holds "_" (in "weiyuedu_info"), so it is the reader's own address as
        // it is, without the user's suffix.
        {server.url("weiyuedu_info/1001.html"), true},
        {server.url("weiyuedu_info/1001_12.html"), false},
        {other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(reader->webViewShouldStartLoad(*reader->webView(), {c.address, ui::WebNavigationType::LinkClicked, true}),
                  c.inPlace);
    }
    // The two refused links each push a reader, which makes three with the first. The pushes are
    // waited for because the link decision returns before they have to be finished. The last case
    // is on top.
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 3; }));
    auto second = std::dynamic_pointer_cast<QHReadWebViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->url, other);
    // The id is read from the address: 77_12.html gives 77, without the user's suffix. The record
    // made for the new reader holds it as text, with kind 0.
    EXPECT_EQ(second->id_, 77);
    EXPECT_EQ(second->dict, (Json{{"type_id", 0}, {"a_id", "77"}}));
}

TEST_F(ReaderTest, ReadingInfoSetsTheBarAndTheCard) {
    login();
    auto reader = open(1001, {{"a_title", "开头的标题"}, {"a_image", ""}});
    // The fixture page reported its info on loading.
    EXPECT_EQ(reader->shareContent->url, server.url("weiyuedu_info/1001.html"));
    EXPECT_EQ(reader->shareContent->title, "开头的标题") << "the record's title stays before the document's";

    // The cases run on one reader and build on each other. The first switches everything on, so
    // the next two show what a report with missing keys or unreadable text takes back: favourite,
    // praise and address are cleared, but the title of the reply button stays.
    struct Case {
        const char* what;
        Json info;
        bool favourite;
        bool praised;
        const char* replyTitle;
        int64_t typeId;
        const char* address;
    } cases[] = {
        {"everything set",
         {{"basemsg", {{"imgurl", ""}, {"shortLink", "http://h/s.html"}, {"typeId", 1}}},
          {"comment", {{"isComment", 1}, {"isCanComment", 1}}},
          {"collect", {{"isCollected", 1}}},
          {"dianzan", {{"isDianzan", 1}}}},
         true, true, "    我已评论", 1, "http://h/s.html"},
        {"missing keys", {{"basemsg", {{"typeId", "2"}}}}, false, false, "    我已评论", 2, ""},
        {"not JSON", "{not json", false, false, "    我已评论", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Regular reports are turned into text, while the broken one already is a plain string and
        // goes out unchanged.
        const std::string text = c.info.is_string() ? c.info.get<std::string>() : c.info.dump();
        // Dumping the text once more wraps it in quotes and escapes it, which makes it a valid
        // string literal inside the script. The closing 1 gives the script a plain value to
        // return.
        run(*reader->webView(), "CustomJS.setWebReadingInfo(" + Json(text).dump() + "); 1");
        // The report travels from the page to the reader, so it is waited for. The kind changes
        // with each case, 1, then 2, then 0, which proves that this report has arrived even where
        // the address stays empty.
        ASSERT_TRUE(waitFor([&] { return reader->typeId() == c.typeId && reader->shareContent->url == c.address; }));
        EXPECT_EQ(shows(reader->favItem(), "read_favorite_selected"), c.favourite);
        EXPECT_EQ(reader->commentItem()->isSelected(), c.praised);
        EXPECT_EQ(reader->replyItem()->titleForState(ui::ControlStateNormal), c.replyTitle);
        EXPECT_EQ(reader->shareContent->thumbImageUrl, "");
    }
    EXPECT_EQ(reader->commentState(), 0) << "an unreadable report clears the comment state";

    // The comment state from the page marks the praise button.
    run(*reader->webView(), "CustomJS.isComment(1); 1");
    // The unreadable report has just set the state to 0, so the 1 seen here must come from this
    // script call.
    ASSERT_TRUE(waitFor([&] { return reader->commentState() == 1; }));
    EXPECT_TRUE(shows(reader->commentItem(), "read_praise_selected"));
}

TEST_F(ReaderTest, APublishedCommentIsHandedToThePage) {
    login();
    auto reader = open();
    // 我来说两句 opens the box, and its text area takes the typing at once.
    reader->barButtonItemClick(1);
    auto box = reader->replyView();
    ASSERT_EQ(ui::Popup::current(*reader), box);
    // The text is sent to the window and not to the text area, so it arrives there just if opening
    // the box has given the area the focus.
    EXPECT_TRUE(reader->view()->window()->sendText("写得好"));
    EXPECT_EQ(box->editView()->text(), "写得好");
    ui::Popup::dismiss(*reader, ui::PopupAnimation::Fade);
    settle(0.5);
    // A comment reaches the page when the answer has a record whose co_status is 0. The published
    // case is last, since the page and the reader keep its comment, and the cases before it expect
    // none.
    struct Case {
        const char* what;
        Json data;
        bool published;
    } cases[] = {
        {"held for review", Json::array({{{"co_status", 1}, {"newId", 5000}}}), false},
        {"no record", Json::array(), false},
        {"published", Json::array({{{"co_status", 0}, {"newId", 5001}}}), true},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/api/comment/add", Reply::envelope(0, "ok", c.data));
        // The box's closing handler is called directly with the text, which skips typing for each
        // case.
        reader->didFinishReadReplyAction(true, "写得好");
        ASSERT_TRUE(waitFor([&] { return server.requestsTo("/api/comment/add").size() == sent + 1; }));
        ++sent;
        // The request has been seen, but its answer and the script it may trigger are still on the
        // way. Without this pause the two unpublished cases would pass before a wrongly added
        // comment could appear.
        settle(0.5);
        const Json comments = run(*reader->webView(), "document.querySelectorAll('.comment').length");
        EXPECT_EQ(comments, c.published ? 1 : 0);
        EXPECT_EQ(reader->commentState(), c.published ? 1 : 0);
    }
    auto request = server.lastRequestTo("/api/comment/add");
    EXPECT_EQ(request.param("infoId"), "1001");
    EXPECT_EQ(request.param("content"), "写得好");
    // The id from the answer's newId has to end up on the element in the page, next to the text
    // that was typed.
    EXPECT_EQ(run(*reader->webView(), "document.querySelector('.comment').getAttribute('data-id')"), "5001");
    EXPECT_EQ(run(*reader->webView(), "document.querySelector('.comment').textContent"), "写得好");
    EXPECT_EQ(reader->replyItem()->titleForState(ui::ControlStateNormal), "    我已评论");

    // A cancelled box sends nothing.
    reader->didFinishReadReplyAction(false, "");
    settle(0.5);
    EXPECT_EQ(server.requestsTo("/api/comment/add").size(), sent);
}

TEST_F(ReaderTest, TheFavouriteMirrorFollowsTogglesAndBelongsToItsUser) {
    login("77");
    auto& defaults = core::UserDefaults::standard();
    // Two users have mirrors from the start, with different ids, so that reading or writing the
    // wrong one is visible at once.
    defaults.setObject("MicroReadCollect_77", Json::array({5}));
    defaults.setObject("MicroReadCollect_88", Json::array({1}));
    auto reader = open(9);
    EXPECT_EQ(reader->collectMirror().ids(), Json::array({5}));

    // The server's answer decides the new state, and it comes as text. With 1 the article is
    // appended, [5] becoming [5, 9]; with 0 it is taken out again and the older entry stays.
    server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", "1"}}));
    reader->barButtonItemClick(3);
    ASSERT_TRUE(waitFor([&] { return defaults.objectForKey("MicroReadCollect_77") == Json::array({5, 9}); }));
    EXPECT_TRUE(shows(reader->favItem(), "read_favorite_selected"));
    EXPECT_EQ(server.lastRequestTo("/MrFavq").param("aid"), "9");
    server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", "0"}}));
    reader->barButtonItemClick(3);
    ASSERT_TRUE(waitFor([&] { return defaults.objectForKey("MicroReadCollect_77") == Json::array({5}); }));
    EXPECT_TRUE(shows(reader->favItem(), "read_favorite"));

    // Another user logs in: the reader reloads for them and keeps their mirror, not the first one's.
    login("88");
    // The login alone must cause the reload; the test does not touch the reader. The new address
    // with suffix 88 is waited for before the mirror's owner is checked.
    ASSERT_TRUE(waitFor([&] { return reader->webView()->url() == server.url("weiyuedu_info/9_88.html"); }));
    EXPECT_EQ(reader->collectMirror().owner(), "88");
    server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", "1"}}));
    reader->barButtonItemClick(3);
    ASSERT_TRUE(waitFor([&] { return defaults.objectForKey("MicroReadCollect_88") == Json::array({1, 9}); }));
    // The first user's array must be the same as before the switch, although the same reader has
    // just stored a favourite.
    EXPECT_EQ(defaults.objectForKey("MicroReadCollect_77"), Json::array({5}));

    // A refused toggle changes nothing.
    server.on("/MrFavq", Reply::envelope(1, "收藏失败", nullptr));
    reader->barButtonItemClick(3);
    // The message shows that the refusal has been handled. Checking the mirror earlier would prove
    // nothing, since it would still be untouched either way.
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("收藏失败", window) != nullptr; }));
    EXPECT_EQ(defaults.objectForKey("MicroReadCollect_88"), Json::array({1, 9}));
}

TEST_F(ReaderTest, OnlyASharedArticleIsReported) {
    auto& settings = core::Settings::shared();
    // WeChat is present while QQ and text messages are not, so some targets can complete and
    // others cannot, on one and the same reader.
    settings.set("services.wechat.clientInstalled", true);
    settings.set("services.qq.clientInstalled", false);
    settings.set("services.sms.canSendText", false);
    login();
    currentUser()->suggest = "保障要趁早";
    server.on("/sharefeedback", Reply::envelope(0, "", nullptr));
    auto reader = open();
    // Targets 0, 1 and 4 lead to a report; 2, 3 and 5 must not. They are mixed so that a report
    // arriving late from one target would upset the count of a following one.
    struct Case {
        int target;
        bool reported;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, true}, {5, false}};
    // The server's log grows over the cases, so the running total is compared and not a count per
    // case.
    size_t reports = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        reader->selectShareButtonWithCard(c.target, true);
        if (c.reported) {
            ++reports;
            ASSERT_TRUE(waitFor([&] { return server.requestsTo("/sharefeedback").size() == reports; }));
        } else {
            // A missing report cannot be waited for, so time is allowed to pass before the total
            // is compared. Alerts left by the refused share are closed to keep them away from the
            // next case.
            settle(0.5);
            EXPECT_EQ(server.requestsTo("/sharefeedback").size(), reports);
            while (ui::test::topAlert()) ui::test::topAlert()->dismissWithClickedButtonIndex(0, false);
        }
    }
    auto report = server.lastRequestTo("/sharefeedback");
    EXPECT_EQ(report.param("type"), "0");
    EXPECT_EQ(report.param("userid"), "77");
    EXPECT_EQ(report.param("textid"), "1001");
    EXPECT_EQ(report.param("point"), "保障要趁早");
    // The page reported the address without a user; sharing as a card has added the suffix,
    // turning 1001.html into 1001_77.html.
    EXPECT_EQ(reader->shareContent->url, server.url("weiyuedu_info/1001_77.html")) << "the card names the user";
}

TEST_F(ReaderTest, AShareWaitsForItsThumbnailAWhile) {
    core::Settings::shared().set("services.wechat.clientInstalled", true);
    login();
    server.on("/sharefeedback", Reply::envelope(0, "", nullptr));
    auto& wechat = services::LinuxWeChatBridge::instance();
    // A real encoded picture is needed, because the thumbnail has to be made from what the server
    // delivers.
    const std::string picture = render::Image::filled({40, 40}, 1, ui::Color::rgb(0x0088fb))->encodePNG();
    struct Case {
        const char* what;
        bool arrives;  // the picture comes while the share waits, or only long after
    } cases[] = {{"the picture comes", true}, {"the picture is late", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The page reports its picture on loading; the server holds it until the gate opens.
        auto gate = std::make_shared<std::atomic<bool>>(false);
        // Gate and picture are captured by value, so the handler can outlast this round of the
        // loop. The gate is atomic because it is set by the test while the handler polls it. The
        // wait ends after 1000 * 10 ms, about ten seconds, so a failed check cannot hold the
        // server for good.
        server.on("/pages/reading/pic-1.jpg", [gate, picture](const tallyo::test::ReceivedRequest&) {
            for (int i = 0; i < 1000 && !*gate; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return Reply::text(picture, "image/png");
        });
        // Requests for the picture add up over both cases, so the second reader's own request is
        // recognised by the count going beyond this one.
        const size_t asked = server.requestsTo("/pages/reading/pic-1.jpg").size();
        wechat.clearRequests();
        auto reader = open();
        // The share is started when the picture has been asked for but cannot have arrived, which
        // is the situation under test.
        ASSERT_TRUE(waitFor([&] { return server.requestsTo("/pages/reading/pic-1.jpg").size() > asked; }));
        reader->selectShareButtonWithCard(0, false);
        EXPECT_TRUE(wechat.sentMessages().empty()) << "not before the picture";
        if (c.arrives) *gate = true;
        // Twice the reader's own waiting time is allowed. With the gate still closed the share
        // must go out by itself once that time is over; with the gate open it goes as soon as the
        // picture is in.
        ASSERT_TRUE(waitFor([&] { return !wechat.sentMessages().empty(); }, 2 * QHReadWebViewController::kThumbnailWait));
        *gate = true;
        const auto sent = wechat.sentMessages();
        ASSERT_EQ(sent.size(), 1u);
        // The late case still sends exactly one message, without thumbnail data. The picture
        // arriving afterwards must not be needed for it.
        EXPECT_EQ(sent[0].message.thumbData.empty(), !c.arrives);
    }
}

TEST_F(ReaderTest, TheShareKindIsGivenBackWhenTheReaderLeaves) {
    login();
    currentUser()->shareModel = 3;
    // A plain page lies at the bottom of the stack, because the reader must be popped to leave and
    // needs something to return to.
    auto root = std::make_shared<tallyo::test::StandInScreen>("Root");
    navigation = show(root);
    auto reader = std::make_shared<QHReadWebViewController>();
    reader->url = server.url("weiyuedu_info/1001.html");
    navigation->pushViewController(reader, false);
    settle();
    // While shown, the reader sets the share kind to 1. The user's 3 differs from it, so the check
    // after the pop cannot pass by accident.
    EXPECT_EQ(currentUser()->shareModel, 1);
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(currentUser()->shareModel, 3);
}

TEST_F(ReaderTest, LoggedOutBarButtonsAskForALogin) {
    auto reader = open();
    // The four bar buttons are tried in turn. The login page is dismissed after each one, so that
    // the next button has to present it anew.
    for (int64_t tag = 1; tag <= 4; ++tag) {
        SCOPED_TRACE(tag);
        reader->barButtonItemClick(tag);
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(reader->presentedViewController());
        ASSERT_TRUE(presented);
        EXPECT_STREQ(presented->topViewController()->className(), "QHLoginViewController");
        reader->dismissViewController(false);
        settle();
    }
    // Asking for a login must replace the action: neither the favourite nor the praise request may
    // have gone out along the way.
    EXPECT_TRUE(server.requestsTo("/MrFavq").empty());
    EXPECT_TRUE(server.requestsTo("/api/liker/add").empty());
}

TEST_F(ReaderTest, TheEliteListPageOpensTappedWebLinksInTheGenericPage) {
    login("77");
    auto list = std::make_shared<QHEliteListWebViewController>();
    navigation = show(list);
    // A navigation that no person tapped loads in place, even for an address that opens a separate
    // page when tapped, as the last link in this test does.
    EXPECT_TRUE(list->webViewShouldStartLoad(*list->webView(), {server.url("texunlist?ac_id=1"), ui::WebNavigationType::Other, false}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // A tapped link no page can show (a mail or dial link) opens no page and does not load: the
    // mail goes to the desktop (none here: the person is told), the number is asked about.
    for (const char* address : {"mailto:course@example.com", "tel:10086"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(list->webViewShouldStartLoad(*list->webView(), {address, ui::WebNavigationType::LinkClicked, true}));
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        auto alert = ui::test::topAlert();
        ASSERT_TRUE(alert);
        const bool dial = std::string(address).starts_with("tel:");
        EXPECT_EQ(alert->title(), dial ? "10086" : "无法发送邮件");
        // The alert is answered before the next address is tried, so that the top alert belongs to
        // the current link. The dial question is cancelled, so no call is placed.
        ASSERT_TRUE(ui::test::answerAlert(dial ? "取消" : "确定"));
    }
    EXPECT_FALSE(
        list->webViewShouldStartLoad(*list->webView(), {server.url("texunlist?ac_id=2"), ui::WebNavigationType::LinkClicked, true}));
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2; }));
    auto page = std::dynamic_pointer_cast<QHCommonWebViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, server.url("texunlist?ac_id=2"));
    // The list's own address carries the id of the logged-in user as a query value, unlike the
    // suffix used for articles.
    EXPECT_EQ(QHEliteListWebViewController::pageAddress(), server.baseUrl() + "texun?uid=77");
}

}  // namespace
