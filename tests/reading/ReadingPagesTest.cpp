// The search page (with its two-column keyword panel), the favourite articles, the comment lists, the elite course list and the
// reading tab's unread badge and its pages' appearance against a loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "foundation/OTagEntity.h"
#include "platform/core/AppHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Plist.h"
#include "platform/render/Snapshot.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Screen.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Lists.h"
#include "reading/QHCommentCell.h"
#include "reading/QHCommentViewController.h"
#include "reading/QHEliteViewController.h"
#include "reading/QHMicroReadViewController.h"
#include "reading/QHReadSearchViewController.h"
#include "reading/QHReadV6ViewController.h"
#include "reading/QHReadWebViewController.h"
#include "reading/ReadingFixture.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/QHCommonWebViewController.h"
#include "support/Waits.h"

namespace {

using tallyo::test::article;
using tallyo::test::articles;
using tallyo::test::OtherScreen;
using tallyo::test::ReadingFixture;
using tallyo::test::Reply;

// Adds the search helpers on top of the shared fixture. gtest builds a fresh fixture for each
// test, so the server's routes and request log start empty, and request counts in a test begin at
// zero.
class ReadingPagesTest : public ReadingFixture {
protected:
    // The count sits beside "data", not inside it, and is independent of how many records are
    // sent. Ten records with a count of 25 are the first page of a longer result, while three
    // records with a count of 0 mean nothing matched and the records are recommendations.
    Reply counted(const Json& records, int64_t count) {
        return Reply::json({{"code", 0}, {"message", ""}, {"data", records}, {"count", count}});
    }
    // Set the keyword route before calling this, as the page asks for its keywords without further
    // prompting. It returns before they arrive, so callers wait on tagView() or hotTagArray().
    // show() also replaces `navigation` and `window`, so later text lookups see this page and not
    // one opened earlier.
    std::shared_ptr<QHReadSearchViewController> openSearch() {
        auto search = std::make_shared<QHReadSearchViewController>();
        show(search);
        return search;
    }
    // Takes the path of a typed search without touching the keyboard. It returns without waiting
    // for an answer, so callers wait for rows or for a request count.
    void search(QHReadSearchViewController& page, const std::string& text) {
        page.searchTextField()->setText(text);
        page.searchAction();
    }
};

// ---- Search

OTagEntity tag(const std::string& name) {
    OTagEntity entity;
    entity.tagName = name;
    entity.font = UIFont::regular(13);
    return entity;
}

// Drives the layout as a caller must: one call places one row, taking its words out of `working`
// and appending them to `placed`, and the caller moves y on. The row sizes are read from how much
// `placed` grew.
TEST_F(ReadingPagesTest, KeywordRowsKeepTheirOrderAndFillAtMostFivePerRow) {
    // The expected row sizes hold for this width and the font size set in tag(). Changing either
    // can move a word to another row.
    const double width = 375;
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::vector<size_t> rowSizes;
    } cases[] = {
        {"six short words", {"寿险", "年金", "理赔", "医疗", "养老", "意外"}, {5, 1}},
        {"a word wider than the screen sits alone", {"保", std::string(60, 'W'), "险"}, {1, 1, 1}},
        {"three long words", {"重大疾病保险条款解读", "终身寿险怎么配置", "少儿教育金规划"}, {2, 1}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The layout consumes this list, so it is a copy and c.words stays whole for the order
        // check at the end. The loop ends only if each call takes at least one word, which is why
        // a word wider than the row must still be placed, alone.
        std::vector<OTagEntity> working;
        for (const auto& word : c.words) working.push_back(tag(word));
        std::vector<OTagEntity> placed;
        std::vector<size_t> rows;
        double y = 10;
        while (!working.empty()) {
            // Marks where the coming row starts in `placed`. With six short words the first call
            // grows it from 0 to 5 and the second from 5 to 6, giving {5, 1}.
            const size_t before = placed.size();
            QHReadSearchViewController::caculteLayout(working, y, width, width, placed);
            rows.push_back(placed.size() - before);
            for (size_t i = before; i < placed.size(); ++i) {
                EXPECT_DOUBLE_EQ(placed[i].y, y);
                if (i == before) {
                    EXPECT_DOUBLE_EQ(placed[i].x, 15);
                } else {
                    // Checks order and rough spacing, not an exact gap: a word may start up to 20
                    // before the previous one's best width would end. After a word at 15 with a
                    // best width of 60, the next must start beyond 55.
                    EXPECT_GT(placed[i].x, placed[i - 1].x + placed[i - 1].bestWidth() - 20);
                }
            }
            // The layout does not advance y itself. Rows land at 10, 55, 100 and so on.
            y += 45;
        }
        EXPECT_EQ(rows, c.rowSizes);
        // Stops here on a lost or doubled word, because the loop below indexes c.words by the size
        // of `placed`.
        ASSERT_EQ(placed.size(), c.words.size());
        for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].tagName, c.words[i]);
    }
}

// Builds the panel from the server's keywords, checks its geometry and its drawn pixels, then taps
// the third keyword to follow it into a search request.
TEST_F(ReadingPagesTest, TheTwoColumnKeywordPanelDrawsEachKeywordAndSearchesATappedOne) {
    // The 60 taken off is 10 at the left, 20 between the columns and 30 at the right. On a screen
    // 375 wide a column is 157.5, and the second one runs from 187.5 to 345.
    const double column = (ui::Screen::size().width - 60) / 2;
    struct Case {
        const char* what;
        std::vector<std::string> words;
        // For three keywords the first row starts at 40.5 + 10 = 50.5, the second 45 lower at
        // 95.5, and its height of 35 plus 10 below gives 140.5. Without keywords the panel has no
        // height at all, not even its top part.
        double height;  // of the panel
    } cases[] = {
        {"three keywords in two rows", {"重疾险", "年金", "少儿教育金规划"}, 40.5 + 10 + 45 + 35 + 10},
        {"none", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/getcommonkeywords", Reply::envelope(0, "", Json(c.words)));
        server.on("/v6_read_search", counted(articles(1, 3), 3));
        auto page = openSearch();
        ASSERT_TRUE(waitFor([&] { return page->tagView() != nullptr; }));
        // The panel is fetched after this call, so the checks below look at what the call left and
        // not at a view it may have replaced.
        page->inittagView();
        auto panel = page->tagView();
        EXPECT_DOUBLE_EQ(panel->frame().height, c.height);
        // With no keywords there is nothing to draw or tap, so the search request below belongs to
        // the first case alone.
        if (c.words.empty()) continue;

        // Each keyword is a label in its column, under a button of the same frame.
        const auto picture = render::snapshot(*panel, 1);
        ASSERT_TRUE(picture);
        for (size_t i = 0; i < c.words.size(); ++i) {
            SCOPED_TRACE(c.words[i]);
            auto label = std::dynamic_pointer_cast<ui::Label>(ui::test::findByText(c.words[i], panel));
            ASSERT_TRUE(label);
            // Even indexes go left and odd ones right. The row is i / 2 in whole numbers, so the
            // division must come before the cast: index 2 gives row 1, at x 10 and y 95.5.
            const ui::Rect expected{i % 2 == 0 ? 10 : 10 + column + 20, 40.5 + 10 + double(i / 2) * 45, column, 35};
            const ui::Rect shown = label->frame();
            // Compared as one vector so that a failure prints the four numbers side by side.
            EXPECT_EQ((std::vector<double>{shown.x, shown.y, shown.width, shown.height}),
                      (std::vector<double>{expected.x, expected.y, expected.width, expected.height}));
            // The label's text is drawn: some pixel of its frame is dark.
            bool inked = false;
            // The snapshot is at scale 1, so a point in the panel is a pixel in the picture. Both
            // loops test `inked`, because a break would leave just the inner one.
            for (int y = int(expected.y); y < int(expected.maxY()) && !inked; ++y)
                for (int x = int(expected.x); x < int(expected.maxX()) && !inked; ++x)
                    inked = picture->pixel(x, y).r < 128;
            EXPECT_TRUE(inked);
        }
        // The point (15, 100.5) lies 5 inside the third keyword's frame, whose corner is (10,
        // 95.5). hitTest finds whatever lies on top there, so the tap reaches the button above the
        // label as a finger would.
        auto third = panel->hitTest(ui::Point{10 + 5, 40.5 + 10 + 45 + 5});
        ASSERT_TRUE(third);
        ASSERT_TRUE(ui::test::tap(third));
        ASSERT_TRUE(waitForRequests("/v6_read_search", 1));
        EXPECT_EQ(server.requestsTo("/v6_read_search").back().param("keyword"), "少儿教育金规划");
        EXPECT_TRUE(panel->isHidden());
    }
}

// Follows one page through a blank text, a success, a repeat, a failure and a retry. The request
// counts build up over these steps, so adding or moving a search changes the numbers further down.
TEST_F(ReadingPagesTest, TheSameKeywordIsNotSentTwiceUnlessItsSearchFailed) {
    server.on("/getcommonkeywords", Reply::envelope(0, "", Json::array({"重疾险", "年金"})));
    server.on("/v6_read_search", counted(articles(1, 3), 3));
    auto page = openSearch();
    // The keywords must have arrived before tagClick(0) at the end can name the first one.
    ASSERT_TRUE(waitFor([&] { return page->hotTagArray().size() == 2; }));
    EXPECT_TRUE(page->tableView()->isHidden());

    // An empty text asks for one.
    search(*page, "   ");
    // Three spaces count as empty: the page shows its hint and sends nothing.
    EXPECT_TRUE(showsText("请输入关键字"));
    EXPECT_TRUE(server.requestsTo("/v6_read_search").empty());

    search(*page, "年金");
    // The repeat below must come after this answer, since it is a successful search that blocks
    // the same text.
    ASSERT_TRUE(waitFor([&] { return page->dataArray().size() == 3; }));
    EXPECT_TRUE(page->tagView()->isHidden());
    EXPECT_FALSE(page->tableView()->isHidden());
    search(*page, "年金");
    // Gives a request sent by mistake time to reach the server before the count is read.
    ui::test::settle();
    EXPECT_EQ(server.requestsTo("/v6_read_search").size(), 1u);

    // A failed search leaves the rows and lets the same text go again.
    server.on("/v6_read_search", Reply::withStatus(500));
    // A new text, so it is sent although the last search succeeded. It is the second request.
    search(*page, "年金险");
    ASSERT_TRUE(waitForRequests("/v6_read_search", 2));
    ui::test::settle();
    // These are still the three rows found for "年金".
    EXPECT_EQ(page->dataArray().size(), 3u);
    // Two records instead of three, so a change in row count shows that the retry's answer
    // replaced the old rows.
    server.on("/v6_read_search", counted(articles(4, 2), 2));
    search(*page, "年金险");
    ASSERT_TRUE(waitFor([&] { return page->dataArray().size() == 2; }));
    EXPECT_EQ(server.lastRequestTo("/v6_read_search").param("keyword"), "年金险");

    // A keyword tap searches from page 1 even after a load-more.
    page->tagClick(0);
    // The fourth request: "年金" once, "年金险" twice, and now the tapped keyword.
    ASSERT_TRUE(waitForRequests("/v6_read_search", 4));
    EXPECT_EQ(server.lastRequestTo("/v6_read_search").param("page"), "1");
    // A tap also writes its keyword into the field, so the text shown matches the rows that
    // follow.
    EXPECT_EQ(page->searchTextField()->text(), "重疾险");
}

// The count in the answer, not the number of records, decides which of two looks the page takes.
// Both searches run on the same page, so the second also proves that the paging controls come
// back.
TEST_F(ReadingPagesTest, AnAnswerWithoutMatchesShowsRecommendationsWithoutPaging) {
    server.on("/getcommonkeywords", Reply::envelope(0, "", Json::array()));
    // A route with a query answers requests that carry that parameter, so the two keywords get
    // different results from one path.
    server.on("/v6_read_search?keyword=无此词", counted(articles(1, 3), 0));
    server.on("/v6_read_search?keyword=重疾", counted(articles(10, 10), 25));
    auto page = openSearch();
    ASSERT_TRUE(waitFor([&] { return page->tagView() != nullptr; }));
    EXPECT_DOUBLE_EQ(page->tagView()->frame().height, 0) << "no keywords, no panel";

    search(*page, "无此词");
    ASSERT_TRUE(waitFor([&] { return page->dataArray().size() == 3; }));
    EXPECT_EQ(page->readCount(), 0);
    // Recommendations are not pages of a result, so pulling down and loading more are both taken
    // away.
    EXPECT_FALSE(page->tableView()->refreshHeader());
    EXPECT_FALSE(page->tableView()->refreshFooter());
    EXPECT_TRUE(showsText("没有找到您想要的内容,为您精心挑选了以下内容"));
    EXPECT_TRUE(showsText("为您推荐"));

    search(*page, "重疾");
    ASSERT_TRUE(waitFor([&] { return page->dataArray().size() == 10; }));
    // These stop the test if a control is missing, as the footer is dereferenced next.
    ASSERT_TRUE(page->tableView()->refreshHeader());
    ASSERT_TRUE(page->tableView()->refreshFooter());
    EXPECT_FALSE(page->tableView()->refreshFooter()->isHidden()) << "10 rows of 25";
    EXPECT_TRUE(showsText("共有25条相关资讯"));

    // The rows open the reader at the article address, not the record's "url".
    ASSERT_TRUE(ui::test::tapRow(*page->tableView(), {0, 0}));
    auto reader = std::dynamic_pointer_cast<QHReadWebViewController>(top());
    ASSERT_TRUE(reader);
    // The address is put together from the server base, which ends in a slash, and the id 10. The
    // record's own "url" points at port 1, so using it would fail here.
    EXPECT_EQ(reader->url, server.baseUrl() + "weiyuedu_info/10/0");
    EXPECT_EQ(reader->id_, 10);
}

// Covers a refusal in two settings: a page opened with its keyword already set, and an article
// search that had matches before. In both the page ends with no rows and shows the server's
// message.
TEST_F(ReadingPagesTest, ARefusedSearchTakesItsSpinnerDownAndShowsItsKeywordEmptyWithTheServersWord) {
    auto page = std::make_shared<QHReadSearchViewController>();
    // The type and keyword must be set before show(), which loads the page and starts this search
    // without a call to searchAction(). Type 1 sends it to the favourite articles.
    page->searchType = 1;
    page->searchKeyWord = "养老";
    // The half second keeps the answer back long enough for the spinner to be seen.
    server.on("/MyMrfavq", Reply::envelope(3, "拒绝", nullptr).delayed(0.5));
    show(page);
    EXPECT_EQ(page->searchTextField()->text(), "养老");
    ASSERT_TRUE(waitForRequests("/MyMrfavq", 1));
    EXPECT_EQ(server.lastRequestTo("/MyMrfavq").param("keyword"), "养老");
    EXPECT_TRUE(ui::test::findByClass("MBProgressHUD", page->view())) << "the spinner while the search is out";
    ASSERT_TRUE(waitFor([&] { return ui::test::findByText("拒绝", window) != nullptr; })) << "the server's word";
    EXPECT_TRUE(page->dataArray().empty());

    // A refused keyword after one with matches: the last keyword's rows and count go.
    server.on("/getcommonkeywords", Reply::envelope(0, "", Json::array()));
    server.on("/v6_read_search?keyword=重疾", counted(articles(10, 10), 25));
    server.on("/v6_read_search?keyword=违禁词", Reply::envelope(3, "关键词不合规", nullptr));
    auto articlesPage = openSearch();
    search(*articlesPage, "重疾");
    ASSERT_TRUE(waitFor([&] { return articlesPage->dataArray().size() == 10; }));
    EXPECT_TRUE(showsText("共有25条相关资讯"));
    search(*articlesPage, "违禁词");
    // Ten rows were there before, so an empty list means the refusal was handled and not that the
    // answer is still due.
    ASSERT_TRUE(waitFor([&] { return articlesPage->dataArray().empty(); }));
    ui::test::settle();
    // Looked up directly because showsText() would wait out its whole time for a text that should
    // be absent.
    EXPECT_FALSE(ui::test::findByText("共有25条相关资讯", window));
    EXPECT_FALSE(ui::test::findByText("为您推荐", window)) << "a refusal recommends nothing";
    EXPECT_TRUE(ui::test::findByText("关键词不合规", window));
    EXPECT_EQ(articlesPage->tableView()->numberOfRows(0), 0);
    // The same keyword may go again.
    search(*articlesPage, "违禁词");
    // The third request: "重疾" once and "违禁词" twice. A refusal is treated like a failure, so the
    // repeat is not held back.
    ASSERT_TRUE(waitForRequests("/v6_read_search", 3));
}

// ---- Favourite articles

TEST_F(ReadingPagesTest, FavouritesKeepTheMirrorAndTakeArticlesOutAfterALongPress) {
    // Must come before the page is shown, since both the requests and the mirror's key,
    // MicroReadCollect_77, use the user's id.
    logIn();
    // 99 is not in the server's list, so it tells adding to the mirror from replacing it.
    core::UserDefaults::standard().setObject("MicroReadCollect_77", Json::array({99}));
    // The third article's id is written as text with a leading zero: requests name it as written.
    Json listed = articles(1, 5);
    // The mirror is expected to hold this id as the number 3, while the request must carry "0003".
    // The two forms must not be mixed up.
    listed[2]["a_id"] = "0003";
    server.on("/MyMrfavq", counted(listed, 5));
    auto page = std::make_shared<QHMicroReadViewController>();
    show(page);
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 5; }));
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("MicroReadCollect_77"), Json::array({99, 1, 2, 3, 4, 5}))
        << "a list load only adds";

    // Below the rows and on nothing: no question.
    page->longPressAt({10, page->table->contentSize().height + 50});
    EXPECT_FALSE(ui::test::topAlert());

    // "0" says the article is no longer a favourite, which is what makes the row and its mirror
    // entry go.
    server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", "0"}}));
    // The third row, whose id was written as "0003".
    auto row = page->table->cellForRow({0, 2});
    ASSERT_TRUE(row);
    ASSERT_TRUE(ui::test::longPress(row, 1.2));
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "您确定取消收藏吗?");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 4; }));
    EXPECT_TRUE(showsText("取消收藏成功"));
    // Just the pressed article leaves. 99 stays although the page never listed it.
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("MicroReadCollect_77"), Json::array({99, 1, 2, 4, 5}));

    // Each request carries the user's parameters and its own keys only.
    auto unfavourite = server.lastRequestTo("/MrFavq");
    EXPECT_EQ(unfavourite.param("aid"), "0003");
    EXPECT_FALSE(unfavourite.param("page"));
    // The list route still answers with the five original records, so this reload brings "0003"
    // back and the next part starts from a full list.
    page->loadNewTableData();
    ASSERT_TRUE(waitForRequests("/MyMrfavq", 2));
    EXPECT_FALSE(server.lastRequestTo("/MyMrfavq").param("aid"));
    EXPECT_EQ(server.lastRequestTo("/MyMrfavq").param("userid"), "77");

    // No spinner covers the page while an unfavourite is awaited, so another can be confirmed
    // meanwhile: it goes out too, and each answer takes out its own article.
    ASSERT_TRUE(waitFor([&] { return page->rows() == listed && !page->list().isLoading(); }));
    ui::test::advance(1.5);  // the confirmation text goes
    // Holds the answers back until release(), so two unfavourites can be out together.
    server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", "0"}}).heldUntilReleased("unfavourite"));
    // Rows do not move while answers are held, so row 0 is article 1 and row 1 is article 2. One
    // request was made earlier, so the first of these is the second request and the next is the
    // third.
    for (int row : {0, 1}) {
        ASSERT_TRUE(ui::test::longPress(page->table->cellForRow({0, row}), 1.2));
        ASSERT_TRUE(ui::test::answerAlert("确定"));
        ASSERT_TRUE(waitForRequests("/MrFavq", size_t(2 + row)));
        EXPECT_EQ(server.lastRequestTo("/MrFavq").param("aid"), std::to_string(row + 1));
        EXPECT_EQ(page->rows().size(), 5u) << "each row stays until its answer";
    }
    server.release("unfavourite");
    ASSERT_TRUE(waitFor([&] { return !page->isDeleting(); }));
    // Articles 1 and 2 are gone, leaving "0003", 4 and 5 in their order.
    EXPECT_EQ(page->rows(), Json(listed.begin() + 2, listed.end()));
    ui::test::advance(1.5);
}

// The answer says what the article now is: still a favourite, "收藏成功" for a second and the row
// stays, its id in the mirror; no longer one, "取消收藏成功" and the row goes, its id with it.
TEST_F(ReadingPagesTest, AnUnfavouriteAnswerSaysWhatTheArticleNowIs) {
    logIn();
    struct Case {
        const char* what;
        // Held as Json because the server may write the flag as text or as a number, and both must
        // read the same.
        Json isCollected;
        std::string word;
        size_t rows;
        Json mirror;
    } cases[] = {
        {"still a favourite", "1", "收藏成功", 5, Json::array({1, 2, 3, 4, 5})},
        {"still a favourite, as a number", 1, "收藏成功", 5, Json::array({1, 2, 3, 4, 5})},
        {"no longer a favourite", "0", "取消收藏成功", 4, Json::array({1, 2, 4, 5})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left. The page's first load then fills in 1 to 5, so the
        // mirror checked below comes from this case alone.
        core::UserDefaults::standard().setObject("MicroReadCollect_77", Json::array());
        server.on("/MyMrfavq", counted(articles(1, 5), 5));
        auto page = std::make_shared<QHMicroReadViewController>();
        show(page);
        // Rows can be there while the load is still ending, and a real press needs the loading HUD
        // gone from over the table.
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 5 && !page->list().isLoading(); }));
        ui::test::settle();
        server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", c.isCollected}}));
        ASSERT_TRUE(ui::test::longPress(page->table->cellForRow({0, 2}), 1.2));
        ASSERT_TRUE(ui::test::answerAlert("确定"));
        ASSERT_TRUE(waitFor([&] { return !page->isDeleting(); }));
        // A fresh lookup at each call, used first to wait for the word and then to see that it
        // stays and goes.
        const auto shown = [&] { return ui::test::findByText(c.word, window) != nullptr; };
        ASSERT_TRUE(waitFor(shown, tallyo::test::kPageWait));
        EXPECT_EQ(page->rows().size(), c.rows);
        EXPECT_EQ(core::UserDefaults::standard().objectForKey("MicroReadCollect_77"), c.mirror);
        // 0.9 and then 0.2 more put the two looks on either side of one second. The fixture's
        // virtual clock makes steps this small dependable.
        ui::test::advance(0.9);
        EXPECT_TRUE(shown()) << "the word went before a second";
        ui::test::advance(0.2);
        EXPECT_FALSE(shown()) << "the word stayed past a second";
    }
}

// The order of events is the point: a load goes out, a row is pressed, the load lands and changes
// the rows, and then the question is answered. The request must name the article under the press,
// not whatever now sits at that row.
TEST_F(ReadingPagesTest, AnUnfavouriteNamesTheArticlePressedWhateverLandsMeanwhile) {
    logIn();
    // One page serves both cases, so the second round first pulls the plain list of five back in.
    auto page = std::make_shared<QHMicroReadViewController>();
    // Gives the ids 10, 11, 1, 2, 3, 4, 5, so article 3 moves from row 2 to row 4 and article 1
    // takes its old place.
    Json shifted = articles(10, 2);
    for (const auto& record : articles(1, 5)) shifted.push_back(record);
    struct Case {
        const char* what;
        // What a pull begun before the press lists while the question is up.
        Json relisted;
        // The "aid" sent on "确定", or nothing when the pressed article is no longer listed.
        std::optional<std::string> sent;
    } cases[] = {
        {"the pressed row moved down", shifted, "3"},
        {"the pressed article is no longer listed", articles(6, 5), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/MyMrfavq", counted(articles(1, 5), 5));
        if (!page->isViewLoaded()) show(page);
        else page->loadNewTableData();
        ASSERT_TRUE(waitFor([&] { return page->rows() == articles(1, 5) && !page->list().isLoading(); }));
        ui::test::settle();

        // The server keeps its log across both cases, so the waits count from here and not from
        // zero.
        const size_t loads = server.requestsTo("/MyMrfavq").size();
        server.on("/MyMrfavq", counted(c.relisted, int64_t(c.relisted.size())).heldUntilReleased("page"));
        page->loadNewTableData();
        ASSERT_TRUE(waitForRequests("/MyMrfavq", loads + 1));
        // The press that began as the load went out (the loading HUD covers the page by now).
        const auto row = page->table->rectForRow({0, 2});
        page->longPressAt({row.x + 10, row.y + row.height / 2});
        ASSERT_TRUE(ui::test::topAlert());
        server.release("page");
        // Compares the records and not their number: articles 6 to 10 are five rows, just as
        // before the load.
        ASSERT_TRUE(waitFor([&] { return page->rows() == c.relisted && !page->list().isLoading(); }));

        const size_t unfavourites = server.requestsTo("/MrFavq").size();
        server.on("/MrFavq", Reply::envelope(0, "", {{"isCollected", "0"}}).heldUntilReleased("unfavourite"));
        ASSERT_TRUE(ui::test::answerAlert("确定"));
        // The pressed article has left the list, so confirming must send nothing and change
        // nothing.
        if (!c.sent) {
            ui::test::settle();
            EXPECT_FALSE(page->isDeleting());
            EXPECT_EQ(server.requestsTo("/MrFavq").size(), unfavourites) << "nothing names another article";
            EXPECT_EQ(page->rows(), c.relisted);
            continue;
        }
        ASSERT_TRUE(waitForRequests("/MrFavq", unfavourites + 1));
        EXPECT_EQ(server.lastRequestTo("/MrFavq").param("aid"), *c.sent);
        EXPECT_FALSE(ui::test::findByClass("MBProgressHUD", page->view())) << "no spinner while it is awaited";
        server.release("unfavourite");
        ASSERT_TRUE(waitFor([&] { return !page->isDeleting(); }));
        // The ids here are numbers, so dump() gives "3" without quotes and can be compared with
        // the id sent. What should remain is 10, 11, 1, 2, 4, 5.
        Json remaining = Json::array();
        for (const auto& record : c.relisted)
            if (record["a_id"].dump() != *c.sent) remaining.push_back(record);
        EXPECT_EQ(page->rows(), remaining);
        ui::test::advance(1.5);  // the confirmation text goes
    }
}

// ---- Comments

TEST_F(ReadingPagesTest, ADeleteIsShownAtOnceAndARefusedOneComesBack) {
    // Uses one comment list through three deletes: refused, accepted, and refused after a refresh.
    // The list route keeps answering with both comments throughout, which the last part relies on.
    logIn();
    const Json comments = Json::parse(R"([
      {"co_id": 1, "co_info_id": 1001, "co_info_title": "标题一", "co_content": "评论一", "co_liker": 3, "info_url": "http://127.0.0.1:1/weiyuedu_info/1001.html"},
      {"co_id": "0012", "co_info_id": 1002, "co_info_title": "标题二", "co_content": "评论二", "co_liker": 0, "info_url": "http://127.0.0.1:1/weiyuedu_info/1002.html"}])");
    server.on("/api/comment/lists", Reply::envelope(0, "", comments));
    // The delay leaves time to see the row gone before the refusal puts it back.
    server.on("/api/comment/del", Reply::envelope(1, "删除失败", nullptr).delayed(0.3));
    auto pager = std::make_shared<QHCommentViewController>();
    show(pager);
    // Page 0 asks for comments with status 0, and page 1, used at the end, for those with status
    // -1.
    auto list = std::dynamic_pointer_cast<QHMyCommentViewController>(pager->pager->pages()[0]);
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 2; }));
    EXPECT_EQ(server.lastRequestTo("/api/comment/lists").param("status"), "0");

    auto cell = std::dynamic_pointer_cast<QHCommentCell>(list->table->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::test::tap(cell->deleteBtn));
    // Read straight after the tap with no wait between, so the row can only have gone without the
    // server's answer.
    EXPECT_EQ(list->rows().size(), 1u) << "gone before the server answers";
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 2; }));
    EXPECT_EQ(list->rows()[1]["co_id"], "0012") << "back in its place";
    EXPECT_EQ(server.lastRequestTo("/api/comment/del").param("id"), "0012") << "named as the server wrote it";
    EXPECT_TRUE(showsText("删除失败"));

    server.on("/api/comment/del", Reply::envelope(0, "", nullptr));
    ui::test::advance(2.5);  // the failure text goes
    cell = std::dynamic_pointer_cast<QHCommentCell>(list->table->cellForRow({0, 0}));
    ASSERT_TRUE(ui::test::tap(cell->deleteBtn));
    // The refused delete was the first request, so this accepted one is the second.
    ASSERT_TRUE(waitForRequests("/api/comment/del", 2));
    // The row left at once; the next delete waits for this one's answer.
    ASSERT_TRUE(waitFor([&] { return !list->isDeleting(); }));
    ui::test::settle();
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0]["co_id"], "0012");

    // A refusal that comes after a refresh listed the comment again leaves it there once.
    std::atomic<bool> listedAgain = false;
    // The handler must not run on the test's thread, which goes on to set the flag, so the flag is
    // atomic. The loop gives up after 1000 waits of 10 ms, about ten seconds, so a failed test
    // cannot hold the server for good.
    server.on("/api/comment/del", [&](const tallyo::test::ReceivedRequest&) {
        for (int i = 0; i < 1000 && !listedAgain; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Reply::envelope(1, "删除失败", nullptr);
    });
    cell = std::dynamic_pointer_cast<QHCommentCell>(list->table->cellForRow({0, 0}));
    ASSERT_TRUE(ui::test::tap(cell->deleteBtn));
    ASSERT_TRUE(list->rows().empty());
    // The server still lists both comments, so the row just removed returns by this load while its
    // delete is unanswered.
    list->loadNewTableData();
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 2; }));
    // Set after the refresh has landed, so that the refusal is sure to come second.
    listedAgain = true;
    ASSERT_TRUE(waitFor([&] { return showsText("删除失败"); }));
    // Putting the refused comment back without looking for its id would give three rows.
    EXPECT_EQ(list->rows().size(), 2u) << "listed again, not put back beside itself";

    // The other page lists the comments that failed review, with the review note.
    pager->pager->selectByTap(1);
    ui::test::settle();
    auto failed = std::dynamic_pointer_cast<QHCommentFailViewController>(pager->pager->pages()[1]);
    // Two rows again because the route answers the same for either status. The request's status,
    // checked next, is what tells the pages apart.
    ASSERT_TRUE(waitFor([&] { return failed->rows().size() == 2; }));
    EXPECT_EQ(server.lastRequestTo("/api/comment/lists").param("status"), "-1");
    EXPECT_TRUE(showsText("审核失败,不予显示"));
}

// The table asks for a row's height before a cell exists, so the static measure and the laid-out
// cell must agree. An empty record gives the base height of 86.
TEST_F(ReadingPagesTest, CommentRowsMeasureTheirTexts) {
    EXPECT_DOUBLE_EQ(QHCommentCell::cellForHeight(Json::object()), 86);
    const Json shortOne = {{"co_info_title", "标题"}, {"co_content", "短"}};
    // The title is the same as in the short record, so the difference in height comes from the
    // content alone.
    const Json longOne = {{"co_info_title", "标题"}, {"co_content", std::string(40, 'x') + "很长的评论内容" + std::string(200, 'y')}};
    EXPECT_GT(QHCommentCell::cellForHeight(longOne), QHCommentCell::cellForHeight(shortOne) + 20);
    QHCommentCell cell(ui::TableViewCellStyle::Default, "QHCommentCell");
    // The record must be set before updateData(), which lays the cell out from it.
    cell.dict = longOne;
    cell.updateData(QHCommentCell::kPublished);
    // The background is 12 lower than the row, so a row of 86 would have a background of 74.
    // Changing one without the other makes texts and strip overflow or leave a gap.
    EXPECT_DOUBLE_EQ(cell.bgView->frame().height, QHCommentCell::cellForHeight(longOne) - 12);
    EXPECT_DOUBLE_EQ(cell.deleteBtn->frame().maxY(), cell.bgView->frame().height) << "the strip stays at the foot";
    // This record holds just a title and a content, and the label is left empty, not filled with a
    // zero.
    EXPECT_EQ(cell.countLabel->text(), "");
}

// ---- Elite course list

TEST_F(ReadingPagesTest, EliteCoursesPageAndAFailedPageIsAskedForAgain) {
    const Json course = {{"coverPic", ""}, {"name", "新人成长七日营"}, {"desc", "七天"}, {"link", "http://127.0.0.1:1/c.html"}};
    Json ten = Json::array();
    for (int i = 0; i < 10; ++i) ten.push_back(course);
    // The page number travels in the form, and the route's query matches it there, so page 1 can
    // succeed while page 2 fails.
    server.on("/api/elite/lists?page=1", Reply::envelope(0, "", ten));
    server.on("/api/elite/lists?page=2", Reply::withStatus(500));
    auto list = std::make_shared<QHEliteViewController>();
    show(list);
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 10; }));
    // Compares the whole form, so an extra parameter would fail too.
    EXPECT_EQ(server.lastRequestTo("/api/elite/lists").form, (tallyo::test::Pairs{{"page", "1"}}));
    ASSERT_TRUE(ui::test::triggerLoadMore(*list->table));
    ASSERT_TRUE(waitForRequests("/api/elite/lists", 2));
    // The footer must have finished with the failed load before it can be triggered again.
    ASSERT_TRUE(waitFor([&] { return !list->table->refreshFooter()->isRefreshing(); }));
    ui::test::advance(2.5);  // the failure text goes
    server.on("/api/elite/lists?page=2", Reply::envelope(0, "", Json::array({course})));
    ASSERT_TRUE(ui::test::triggerLoadMore(*list->table));
    // Ten from page 1 and one from the retried page 2. A page number that moved on after the
    // failure would ask for page 3 instead.
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 11; }));
    EXPECT_EQ(server.lastRequestTo("/api/elite/lists").param("page"), "2") << "the failed page is asked for again";
}

// ---- The reading tab's badge

TEST_F(ReadingPagesTest, TheTabCountsUnreadMessagesOfItsUser) {
    struct Case {
        const char* what;
        std::string userid;
        std::string folder;
        int unread;
        int read;
        std::optional<std::string> badge;
    } cases[] = {
        {"three of five", "77", "77", 3, 2, "3"},
        {"many", "77", "77", 150, 0, "99+"},
        {"all read", "77", "77", 0, 4, std::nullopt},
        {"an id not all digits reads folder 0", "7/../8", "0", 2, 0, "2"},
    };
    // The same tab is kept for all cases, so the badge must follow both a change of user and a
    // changed store, including from shown to hidden.
    auto tab = std::make_shared<QHReadV6ViewController>();
    show(tab);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logIn(c.userid);
        Json store = Json::array();
        // Unread messages alternate between 0 and null: with three of them, the first and third
        // hold 0 and the second null. Both must count as unread.
        for (int i = 0; i < c.unread; ++i) store.push_back({{"isRead", i % 2 == 0 ? Json(0) : Json()}});
        for (int i = 0; i < c.read; ++i) store.push_back({{"isRead", 1}});
        std::filesystem::create_directories(core::AppHome::documents() / c.folder);
        // The store must be on disk before the notification is posted, since that is when the tab
        // counts again.
        ASSERT_TRUE(core::writePlistAtomically(core::AppHome::documents() / c.folder / "message.plist", store).ok());
        // The badge is checked on the next line without a wait, so the count has to be done by the
        // time post() returns.
        core::NotificationCenter::defaultCenter().post("NSNotification_home_updatePushMessage");
        EXPECT_EQ(!tab->redPoint->isHidden(), c.badge.has_value());
        if (c.badge) {
            EXPECT_EQ(tab->redPoint->text(), *c.badge);
            // The height is fixed at 13 and the width may grow with the text, so "3" fits a circle
            // and "99+" a longer pill.
            EXPECT_DOUBLE_EQ(tab->redPoint->frame().height, 13);
            EXPECT_GE(tab->redPoint->frame().width, 13);
        }
    }
    // Used as a path as it stands, the id "7/../8" could have left a folder named 7. It reads
    // folder 0 instead.
    EXPECT_FALSE(std::filesystem::exists(core::AppHome::documents() / "7"));
}

// The tab's two pages appear and disappear with the tab and as it turns between them: the page
// shown hears it, its page view is logged, and the HUDs over a page leaving go with it.
TEST_F(ReadingPagesTest, TheTabsPagesAppearWithItAndAsItTurns) {
    using A = ui::Appearance;
    // The recorder is shared by the whole process, so it is cleared before the tab is shown, and
    // the page views counted below are this tab's own.
    auto& analytics = services::LinuxAnalytics::instance();
    analytics.clearRecords();
    auto tab = std::make_shared<QHReadV6ViewController>();
    show(tab);
    ui::test::settle();
    const auto pages = tab->containers;
    ASSERT_EQ(pages.size(), 2u);
    // The news page's loads have answered (a refused one leaves its word over the page): no
    // answer clears or leaves a HUD during the steps.
    ASSERT_TRUE(waitFor([] { return ui::PendingContent::allDrawn(); }));
    // Takes down what the first loads left over the news page, so that the HUD each step adds is
    // the one being checked.
    ui::ProgressHUD::hideAllForView(pages[0]->view(), false);
    auto states = [&] { return std::vector<A>{pages[0]->appearance(), pages[1]->appearance()}; };
    // Lists one page's log in order, true for a view begun and false for one ended. {true, false,
    // true} means shown, left and shown again.
    auto views = [&](const std::string& name) {
        std::vector<bool> seen;
        for (const auto& view : analytics.pageViews())
            if (view.pageName == name) seen.push_back(view.begin);
        return seen;
    };
    EXPECT_EQ(states(), (std::vector<A>{A::Appeared, A::Disappeared}));
    EXPECT_EQ(views("QHReadInfoViewController"), (std::vector<bool>{true}));

    // Each step starts from where the one before left the tab, and newsViews grows from step to
    // step, so the rows cannot be reordered or run alone.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<A> states;
        std::vector<bool> newsViews;  // begins and ends of the news page's view so far
    } steps[] = {
        {"turned to 分享段子 by its title", [&] { ASSERT_TRUE(ui::test::tap(tab->titleBtns[1])); },
         {A::Disappeared, A::Appeared}, {true, false}},
        {"search pushed over the tab", [&] { tab->searchBtnClick(); }, {A::Disappeared, A::Disappeared}, {true, false}},
        {"back from search", [&] { navigation->popViewController(false); }, {A::Disappeared, A::Appeared}, {true, false}},
        {"swiped back to 保险资讯", [&] { tab->pager->swipe(ui::SwipeRight); }, {A::Appeared, A::Disappeared},
         {true, false, true}},
        {"search pushed from the news", [&] { tab->searchBtnClick(); }, {A::Disappeared, A::Disappeared},
         {true, false, true, false}},
        {"back to the news", [&] { navigation->popViewController(false); }, {A::Appeared, A::Disappeared},
         {true, false, true, false, true}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A HUD left over the news page goes when that page leaves.
        const auto news = pages[0]->view();
        // Must be read before the step runs, because the HUD check below compares the page's state
        // before and after it.
        const bool newsShown = pages[0]->isVisible();
        ui::ProgressHUD::showAddedTo(news, false);
        step.act();
        ui::test::settle();
        EXPECT_EQ(states(), step.states);
        EXPECT_EQ(views("QHReadInfoViewController"), step.newsViews);
        // The HUD must be gone exactly when the news page was visible before the step and is not
        // after it. That holds for the turn to the second title and for the search pushed from the
        // news; in the other four steps the HUD stays.
        EXPECT_EQ(ui::ProgressHUD::allForView(news).empty(), newsShown && !pages[0]->isVisible());
        // Removes a HUD that rightly stayed, so the next step starts with its own and no other.
        ui::ProgressHUD::hideAllForView(news, false);
    }
}

// Search opens for anyone, while the comment button first asks a user without a login to sign in.
// The same button is pressed again after logIn() to see it go through.
TEST_F(ReadingPagesTest, TabButtonsAskForALoginWhereTheyNeedOne) {
    auto tab = std::make_shared<QHReadV6ViewController>();
    show(tab);
    EXPECT_EQ(tab->containers.size(), 2u);
    tab->searchBtnClick();
    EXPECT_TRUE(std::dynamic_pointer_cast<QHReadSearchViewController>(top()));
    navigation->popToRootViewController(false);
    ui::test::settle();

    tab->commentBtnClick();
    // The login screen is presented over the tab in a navigation controller of its own, not
    // pushed, so it is looked for on the tab and not with top().
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tab->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_STREQ(presented->topViewController()->className(), "QHLoginViewController");
    // The login must be taken down first, or the screens pushed next would lie beneath it.
    tab->dismissViewController(false);
    ui::test::settle();

    logIn();
    tab->msgBtnClick();
    EXPECT_STREQ(top()->className(), "QHMessageCategoryViewController");
    navigation->popToRootViewController(false);
    tab->commentBtnClick();
    EXPECT_TRUE(std::dynamic_pointer_cast<QHCommentViewController>(top()));
}

}  // namespace

#include "consult/QHClientConsultCell.h"

namespace {

// Search type 2 covers consultations. It goes to the legacy address, uses another kind of row and
// opens another subsystem's screen, for which the fixture registers an OtherScreen.
TEST_F(ReadingPagesTest, FavouriteConsultationsShowAsConsultationRowsAndOpenTheDetail) {
    // One id is a number and the other text, and the second record has no nickname, so both forms
    // pass through the list.
    const Json records = Json::parse(R"([{"q_id": 31, "title": "重疾险怎么选", "nickname": "王女士"},
                                         {"q_id": "32", "title": "年金险值得买吗"}])");
    // The fixture's legacy base ends in "rest.php?r=", so the path is the same for its calls and
    // the parameter "r" carries the real route.
    server.on("/rest.php", Reply::json({{"code", 0}, {"message", ""}, {"data", records}, {"count", 2}}));
    auto page = std::make_shared<QHReadSearchViewController>();
    page->searchType = 2;
    page->searchKeyWord = "险";
    show(page);
    ASSERT_TRUE(waitFor([&] { return page->dataArray().size() == 2; }));
    EXPECT_EQ(page->titleString(), "客户咨询搜索");
    EXPECT_EQ(server.lastRequestTo("/rest.php").param("r"), "rww/myfavq");
    auto row = std::dynamic_pointer_cast<QHClientConsultCell>(page->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    // The row is given the search text along with its record.
    EXPECT_EQ(row->keyword, "险");
    // The table must take its height from the same measure the cell uses, on the same record.
    EXPECT_DOUBLE_EQ(page->tableView()->rectForRow({0, 0}).height, QHClientConsultCell::cellForHeight(records[0]));

    ASSERT_TRUE(ui::test::tapRow(*page->tableView(), {0, 1}));
    auto detail = std::dynamic_pointer_cast<OtherScreen>(top());
    ASSERT_TRUE(detail);
    EXPECT_STREQ(detail->className(), "QHClientConsultDetailViewController");
    // The record holds the text "32", but the detail screen is handed the number 32. Json does not
    // treat the two as equal, so this proves the conversion.
    EXPECT_EQ(detail->values["qid"], 32);
}

}  // namespace
