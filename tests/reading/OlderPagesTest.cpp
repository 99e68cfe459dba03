// Pages of the older reading branch: the category strip's offsets, the category page and its
// lists, discovery, and the editor page with its backdrop and copied account.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/services/Pasteboard.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"
#include "reading/QHEditorViewController.h"
#include "reading/QHReadFindViewController.h"
#include "reading/QHReadTypeViewController.h"
#include "reading/ReadingFixture.h"
#include "support/AnswerOrder.h"

namespace {

using tallyo::test::ReadingFixture;
using tallyo::test::Reply;

// These tests show one page at a time on the fixture's navigation stack, wait for its rows, and
// then check both what was sent to the local server and what the page displays. Replies are
// registered per path and can be replaced between steps, so a later load sees different articles
// from an earlier one. Opened pages are found as the top of the stack, and a test pops them before
// it continues with the page below. The offset test for the category strip is the exception: it
// calls a static function and needs neither server nor window.
class OlderPagesTest : public ReadingFixture {};

// The ids and titles count up from the given start. Pages built with different starts can thus be
// told apart, and a second page starting at 11 continues one of ten that started at 1.
Json olderArticles(int64_t from, int64_t count) {
    Json list = Json::array();
    for (int64_t i = 0; i < count; ++i)
        list.push_back({{"a_id", from + i}, {"type_id", 0}, {"a_title", "文章" + std::to_string(from + i)}, {"a_image", ""}});
    return list;
}

TEST(CategoryStripTest, TheStripKeepsTheChosenTabInView) {
    struct Case {
        // For a strip 320 wide with 8 tabs, the numbers at index 2 and 3 fit tabs 75 wide with the
        // chosen one centred: 2 * 75 + 37.5 - 160 = 27.5, and 102.5 for index 3. Index 0 and 1
        // would give negative offsets and stay at 0. The end stops at 8 * 75 - 320 = 280, so no
        // blank space follows the last tab. Index 4 and 5 do not follow the centring sum and are
        // pinned by value.
        int64_t index;
        double offset;
    } cases[] = {{0, 0}, {1, 0}, {2, 27.5}, {3, 102.5}, {4, 160}, {5, 280}, {7, 280}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(QHReadTypeViewController::changeTitleFrame(c.index, 320, 8), c.offset) << c.index;
}

TEST_F(OlderPagesTest, CategoryTabsTurnTheirListsAndAnEmptyAnswerLeavesAll) {
    // The category id arrives as text, while the list made for it must hold the number 4.
    server.on("/weiyuedu_category", Reply::envelope(0, "", Json::array({{{"ac_id", "4"}, {"ac_name", "展业技巧"}}})));
    server.on("/weiyuedu_list", Reply::envelope(0, "", olderArticles(1, 3)));
    auto page = std::make_shared<QHReadTypeViewController>();
    page->type_id = 1;
    show(page);
    // There is no pager until the categories have been answered, since its tabs depend on them.
    // Touching the pager or the lists earlier would mean following a null pointer.
    ASSERT_TRUE(waitFor([&] { return page->pager() != nullptr; }));
    EXPECT_EQ(page->titleString(), "视频");
    EXPECT_EQ(server.lastRequestTo("/weiyuedu_category").param("type_id"), "1");
    auto lists = page->pageContent();
    // One category gives two lists, because a tab for everything with id 0 is put in front of it.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->ac_id, 0);
    EXPECT_EQ(lists[1]->ac_id, 4);
    ASSERT_TRUE(waitFor([&] { return lists[0]->rows().size() == 3; }));
    auto first = server.lastRequestTo("/weiyuedu_list");
    EXPECT_EQ(first.param("ac_id"), "0");
    EXPECT_EQ(first.param("type_id"), "1");
    EXPECT_EQ(first.param("a_less"), "0");
    // The count is the real check: with two lists present, a single request shows that the second
    // one has not asked yet. It asks after the swipe below.
    EXPECT_TRUE(server.requestsTo("/weiyuedu_list").size() == 1) << "a list loads when first shown";

    page->pager()->swipe(ui::SwipeLeft);
    ui::test::settle();
    EXPECT_EQ(page->pager()->currentPage(), 1);
    // The second list starts loading when the swipe brings it on screen, and its request must
    // carry its own category instead of the first tab's.
    ASSERT_TRUE(waitFor([&] { return lists[1]->rows().size() == 3; }));
    EXPECT_EQ(server.lastRequestTo("/weiyuedu_list").param("ac_id"), "4");
    page->pager()->swipe(ui::SwipeLeft);
    ui::test::settle();
    EXPECT_EQ(page->pager()->currentPage(), 1) << "the last tab stays";

    // A category answer without categories: only "全部".
    server.on("/weiyuedu_category", Reply::envelope(0, "", Json::array()));
    auto empty = std::make_shared<QHReadTypeViewController>();
    // The second page is pushed over the first and gets no kind of its own. With an empty category
    // answer the pager must still appear, holding the one built-in tab.
    navigation->pushViewController(empty, false);
    ASSERT_TRUE(waitFor([&] { return empty->pager() != nullptr; }));
    EXPECT_EQ(empty->titleArray(), Json::parse(R"([{"ac_id": "0", "ac_name": "全部"}])"));
}

TEST_F(OlderPagesTest, DiscoveryOpensTypesAndEditors) {
    // The second editor has neither a picture nor an account. That one is opened below, so the
    // record has to be handed over as it is, with its missing keys still missing.
    const Json editors = Json::parse(R"([{"name": "保险小当家", "img": "", "weixin": "bx"}, {"name": "理赔课堂"}])");
    server.on("/weiyuedu_authorlist", Reply::envelope(0, "", editors));
    server.on("/weiyuedu_category", Reply::envelope(0, "", Json::array()));
    // The editor and category pages opened in this test ask for articles as well. An empty list
    // answers them without adding rows that matter here.
    server.on("/weiyuedu_list", Reply::envelope(0, "", Json::array()));
    auto find = std::make_shared<QHReadFindViewController>();
    show(find);
    ASSERT_TRUE(waitFor([&] { return find->dataArray().size() == 2; }));
    EXPECT_EQ(server.lastRequestTo("/weiyuedu_authorlist").param("page"), "1");
    EXPECT_TRUE(ui::test::findByText("推荐小编", window));

    ASSERT_TRUE(ui::test::tapItem(*find->collection(), {0, 1}));
    auto editor = std::dynamic_pointer_cast<QHEditorViewController>(top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->receiveDict, editors[1]);
    // The tag is searched for in the whole window, so discovery has to be back on top and settled
    // before its type button is looked up.
    navigation->popViewController(false);
    ui::test::settle();

    ASSERT_TRUE(ui::test::tap(ui::test::findByTag(1000, window)));
    auto type = std::dynamic_pointer_cast<QHReadTypeViewController>(top());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->type_id, 1);
}

TEST_F(OlderPagesTest, TheEditorPageListsTheEditorsArticlesAndCopiesTheAccount) {
    // The stored mode is written before the page is created and must come out as a_less 1 in its
    // request.
    core::UserDefaults::standard().setInteger("readV5_readModel", 1);
    server.on("/weiyuedu_list", Reply::envelope(0, "", olderArticles(1, 10)));
    auto editor = std::make_shared<QHEditorViewController>();
    editor->receiveDict = {{"name", "保险小当家"}, {"img", ""}, {"weixin", "baoxian_xdj"}};
    show(editor);
    ASSERT_TRUE(waitFor([&] { return editor->rows().size() == 10; }));
    auto request = server.lastRequestTo("/weiyuedu_list");
    // The editor's articles are selected by name, not by an id. The next test depends on this:
    // without a name there is nothing to ask for.
    EXPECT_EQ(request.param("a_author"), "保险小当家");
    EXPECT_EQ(request.param("a_less"), "1");
    EXPECT_FALSE(editor->table->refreshFooter()->isHidden());

    // The blue backdrop follows a pull down and stays when the list scrolls up.
    const double resting = QHEditorViewController::backdropRestingY();
    // A pull of 100 gives the offset -100 and moves the backdrop down by 100. A positive offset
    // such as 300 must leave it at its resting place, so only the negative part of the offset
    // counts.
    editor->table->setContentOffset({0, -100});
    EXPECT_DOUBLE_EQ(editor->topHeaderView()->frame().y, resting + 100);
    editor->table->setContentOffset({0, 300});
    EXPECT_DOUBLE_EQ(editor->topHeaderView()->frame().y, resting);
    editor->table->setContentOffset({0, 0});

    // The pasteboard is emptied first, so the account found afterwards can only come from the
    // button.
    services::Pasteboard::general().clear();
    editor->rightBtnClick();
    EXPECT_EQ(services::Pasteboard::general().string(), "baoxian_xdj");
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "小编微信号已复制到剪贴板");
}

TEST_F(OlderPagesTest, AnEditorWithoutNameOrAccountAsksAndCopiesNothing) {
    auto editor = std::make_shared<QHEditorViewController>();
    // Both keys the page works with are missing: the name used to ask for articles and the account
    // used for copying.
    editor->receiveDict = {{"img", ""}};
    show(editor);
    // Nothing is expected to happen, so there is no condition to wait for. The page is given time
    // to send a request before the server's log is checked for none.
    ui::test::settle();
    EXPECT_TRUE(server.requestsTo("/weiyuedu_list").empty());
    EXPECT_TRUE(editor->rows().empty());
    // A known text is placed first. If the button copied an empty account, it would replace this
    // text, which an empty pasteboard could not reveal.
    services::Pasteboard::general().setString("earlier");
    editor->rightBtnClick();
    EXPECT_EQ(services::Pasteboard::general().string(), "earlier");
    EXPECT_FALSE(ui::test::topAlert());
}

}  // namespace

#include "platform/ui/Controls.h"
#include "reading/QHReadBaseCell.h"
#include "reading/QHReadSettingViewController.h"
#include "reading/QHReadV5ViewController.h"

namespace {

TEST_F(OlderPagesTest, TheFeedReloadsPageOneWithTheNewReadingMode) {
    Json page = olderArticles(1, 10);
    // Rows 0 to 8 stay kind 0 and the last becomes kind 1. This ends the run at row 8, which is
    // where the strip has to appear further down.
    page[9]["type_id"] = 1;
    // The first page is held: the mode changes while it still loads.
    server.on("/weiyuedu_list", Reply::envelope(0, "", olderArticles(50, 3)).heldUntilReleased("first"));
    auto feed = std::make_shared<QHReadV5ViewController>();
    show(feed);
    // The first request has to reach the server before the reply is replaced below; otherwise it
    // could pick up the answer meant for the reload.
    ASSERT_TRUE(waitForRequests("/weiyuedu_list", 1));
    EXPECT_EQ(server.lastRequestTo("/weiyuedu_list").param("a_less"), "0") << "never set";
    server.on("/weiyuedu_list", Reply::envelope(0, "", page).heldUntilReleased("again"));

    feed->settingButtonClick();
    auto settings = std::dynamic_pointer_cast<QHReadSettingViewController>(top());
    ASSERT_TRUE(settings);
    // The switch sits in a row of the settings table, so the table is laid out at once and the
    // switch is checked before it is used.
    settings->table()->layoutIfNeeded();
    ASSERT_TRUE(settings->readSwitch());
    settings->readSwitch()->setOn(true);
    settings->readSwitch()->sendActions(ui::ValueChanged);
    // The reload goes out while the settings page is still on top: the feed reacts to the switch
    // itself and does not wait to be shown again.
    ASSERT_TRUE(waitForRequests("/weiyuedu_list", 2));
    auto request = server.lastRequestTo("/weiyuedu_list");
    EXPECT_EQ(request.param("a_less"), "1");
    EXPECT_EQ(request.param("page"), "1");
    navigation->popViewController(false);
    ui::test::settle();
    // The page the reload superseded answers first and is dropped.
    ASSERT_TRUE(tallyo::test::releaseInOrder(server, "first", "again"));
    // The whole array is compared, so the reload must replace the rows. Appending the page, or
    // letting the older answer in, would make the two differ.
    ASSERT_TRUE(waitFor([&] { return feed->rows() == page; }));

    // The strip under the run of text-and-picture rows opens that kind's category page.
    auto cell = std::dynamic_pointer_cast<QHReadBaseCell>(feed->table->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->moreBtn->isHidden());
    // The row is scrolled into view before its cell is asked for, and the cell held so far is
    // replaced by the one now at row 8.
    ASSERT_TRUE(ui::test::scrollToRow(*feed->table, {0, 8}));
    cell = std::dynamic_pointer_cast<QHReadBaseCell>(feed->table->cellForRow({0, 8}));
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->moreBtn->isHidden());
    // The handler receives nothing but the button, so it has to work out from it which row, and
    // through that which kind, was meant.
    feed->showMoreItem(cell->moreBtn);
    auto type = std::dynamic_pointer_cast<QHReadTypeViewController>(top());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->type_id, 0);
}

}  // namespace

#include "reading/QHReadSearchV6ViewController.h"
#include "reading/QHTheNewArticlesViewController.h"
#include "reading/QHMicroReadWebViewController.h"

namespace {

TEST_F(OlderPagesTest, NewestListsSendTheirOwnTypeAndLeaveTheSharedParametersAlone) {
    logIn();
    // A copy of the shared parameters is taken before any list runs, to be compared at the end. A
    // list that wrote its type or page into the shared set would change every later request built
    // from it.
    const Json shared = currentUser()->mustParameters();
    server.on("/getNewMicroReading", Reply::envelope(0, "", olderArticles(1, 3)));
    auto newest = std::make_shared<QHTheNewArticlesViewController>();
    show(newest);
    ASSERT_TRUE(waitFor([&] { return newest->rows().size() == 3; }));
    EXPECT_EQ(server.lastRequestTo("/getNewMicroReading").param("type"), "0");
    EXPECT_FALSE(newest->table->refreshFooter()->isHidden()) << "the footer stays";

    struct Case {
        int32_t type;
        std::optional<std::string> sent;
    } cases[] = {{2, "2"}, {1, "1"}, {0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto list = std::make_shared<QHReadCommonViewController>();
        list->type = c.type;
        navigation->pushViewController(list, false);
        ASSERT_TRUE(waitFor([&] { return list->rows().size() == 3; }));
        auto request = server.lastRequestTo("/getNewMicroReading");
        EXPECT_EQ(request.param("type"), c.sent);
        EXPECT_EQ(request.param("page"), "1");
        navigation->popViewController(false);
    }
    EXPECT_EQ(currentUser()->mustParameters(), shared);

    // The picture row is the first article; a row opens the micro-reading page.
    ASSERT_TRUE(ui::test::tapRow(*newest->table, {0, 1}));
    auto page = std::dynamic_pointer_cast<QHMicroReadWebViewController>(top());
    ASSERT_TRUE(page);
    // The articles start at id 1, so the row at index 1 is article 2; the user id 77 closes the
    // address.
    EXPECT_EQ(page->url, server.baseUrl() + "weiyuedu_info/2/77");
    EXPECT_EQ(page->id_, 2);
}

TEST_F(OlderPagesTest, ANewestListWhoseFirstPageFailedSaysSoAndStartsAgainAtPage1) {
    logIn();
    struct Case {
        const char* name;
        Reply reply;
        // A refusal shows the server's own message, whereas a failed status has none and gets a
        // text that contains its code.
        const char* said;
    };
    const Case cases[] = {
        {"a refusal", Reply::envelope(1, "文章暂时无法获取", nullptr), "文章暂时无法获取"},
        {"a server error", Reply::withStatus(500), "请求失败（500）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replies and logged requests from the previous case are dropped, so that the count of
        // exactly one request holds in both rounds.
        server.reset();
        server.on("/getNewMicroReading", c.reply);
        auto newest = std::make_shared<QHTheNewArticlesViewController>();
        show(newest);
        // A failed load leaves the rows empty, just as they were before it, so the rows cannot
        // show that the answer came. The list's own flag is waited for instead.
        ASSERT_TRUE(waitFor([&] { return newest->firstLoadAnswered(); }));
        EXPECT_TRUE(showsText(c.said));
        EXPECT_TRUE(newest->rows().empty());
        // No page came, so there is none to load after it: no footer to pull up.
        const auto& footer = newest->table->refreshFooter();
        EXPECT_TRUE(footer->isHidden());
        // The attempt to load more has to be turned down, and the request count after it confirms
        // that no page 2 was asked for without a page 1.
        EXPECT_FALSE(ui::test::triggerLoadMore(*newest->table));
        EXPECT_EQ(server.requestsTo("/getNewMicroReading").size(), 1u);

        server.on("/getNewMicroReading", Reply::envelope(0, "", olderArticles(1, 10)));
        // The refresh must ask for page 1: the failed load may not have moved the page number on.
        // Once ten rows are in, the footer returns and the next load asks for page 2.
        ASSERT_TRUE(ui::test::pullToRefresh(*newest->table));
        ASSERT_TRUE(waitFor([&] { return newest->rows().size() == 10; }));
        EXPECT_EQ(server.lastRequestTo("/getNewMicroReading").param("page"), "1");
        EXPECT_FALSE(footer->isHidden());
        server.on("/getNewMicroReading", Reply::envelope(0, "", olderArticles(11, 3)));
        ASSERT_TRUE(ui::test::triggerLoadMore(*newest->table));
        // The second page is appended to the first, 10 + 3 = 13 rows, where a refresh would have
        // replaced them.
        ASSERT_TRUE(waitFor([&] { return newest->rows().size() == 13; }));
        EXPECT_EQ(server.lastRequestTo("/getNewMicroReading").param("page"), "2");
    }
}

TEST_F(OlderPagesTest, TheEarlierSearchLaysOutItsKeywords) {
    server.on("/getcommonkeywords", Reply::envelope(0, "", Json::array({"寿险", "年金", "理赔", "医疗", "养老", "意外"})));
    auto search = std::make_shared<QHReadSearchV6ViewController>();
    show(search);
    ASSERT_TRUE(waitFor([&] { return search->searchArray().size() == 6; }));
    // Each of the six keywords becomes one subview and nothing else is added, so index 5 is the
    // last keyword. Its y of 55 places it in the lower half of the 100 high view.
    EXPECT_DOUBLE_EQ(search->tipsView()->frame().height, 100);
    EXPECT_EQ(search->tipsView()->subviews().size(), 6u);
    EXPECT_DOUBLE_EQ(search->tipsView()->subviews()[5]->frame().y, 55);
}

}  // namespace
