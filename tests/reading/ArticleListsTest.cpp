// The news home, the article rows with their read marks, and the column and hot-video list
// against a loopback server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/Unity.h"
#include "platform/core/Plist.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"
#include "reading/QHImgVideoCell.h"
#include "reading/QHReadInfoViewController.h"
#include "reading/QHReadMoreInfoViewController.h"
#include "reading/QHReadWebViewController.h"
#include "reading/ReadingFixture.h"
#include "support/AnswerOrder.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

using tallyo::test::article;
using tallyo::test::articles;
using tallyo::test::ReadingFixture;
using tallyo::test::Reply;

class ArticleListsTest : public ReadingFixture {};

// Whether a row filled with `record` shows its title grey.
bool rowIsGrey(const Json& record) {
    // Each call fills a new cell, so no colour can be left from an earlier record and the answer
    // depends on the read marks alone.
    QHImgVideoCell cell(ui::TableViewCellStyle::Default, "Cell", 0);
    cell.updateData(record);
    return cell.titleLbl->currentTextColor() == UIColor::black95();
}

// Both ends are included, so numbers(1, 499) gives 499 ids, oldest first as the mark file lists
// them.
Json numbers(int64_t from, int64_t to) {
    Json ids = Json::array();
    for (int64_t i = from; i <= to; ++i) ids.push_back(i);
    return ids;
}

TEST_F(ArticleListsTest, RowsGreyTheTitlesOfOpenedArticlesAsTheMarksChange) {
    EXPECT_FALSE(rowIsGrey(article(5))) << "no mark file";
    Unity::markArticleReaded(5);
    EXPECT_TRUE(rowIsGrey(article(5)));
    // Marks are stored as numbers, yet a record whose id is the text "5" must match mark 5 as
    // well.
    EXPECT_TRUE(rowIsGrey(article(5, "", {{"a_id", "5"}}))) << "an id given as text";
    EXPECT_FALSE(rowIsGrey(article(6)));

    // 499 marks written by someone else: the rows see the new file, not what they read before.
    ASSERT_TRUE(core::writePlistAtomically(Unity::findReadedArtsFilePath(), numbers(1, 499)).ok());
    EXPECT_TRUE(rowIsGrey(article(1)));
    // This fills the list to exactly 500, which is still allowed: nothing is dropped, and article
    // 1 stays grey.
    Unity::markArticleReaded(1000);  // 500 marks
    EXPECT_TRUE(rowIsGrey(article(1)));
    EXPECT_TRUE(rowIsGrey(article(1000)));
    Unity::markArticleReaded(1001);  // the oldest 20 go
    // The new mark would make 501, so the 20 oldest, ids 1 to 20, are removed: 501 - 20 = 481.
    // Article 21 is now the oldest one kept.
    EXPECT_FALSE(rowIsGrey(article(1)));
    EXPECT_FALSE(rowIsGrey(article(20)));
    EXPECT_TRUE(rowIsGrey(article(21)));
    EXPECT_TRUE(rowIsGrey(article(1001)));
    EXPECT_EQ(core::readPlist(Unity::findReadedArtsFilePath()).value().size(), 481u);
}

TEST_F(ArticleListsTest, RowPartsFollowTheRecord) {
    struct Case {
        const char* what;
        // Laid over the record that article() builds. The first three cases give no a_tag and so
        // expect the one article() fills in, while a null overrides a default.
        Json extra;
        bool playMark;
        std::optional<std::string> tag;  // nullopt: badge hidden
    } cases[] = {
        {"video", {{"type_id", 1}}, true, "保险相关"},
        {"picture article", {{"type_id", 0}}, false, "保险相关"},
        {"no kind", {{"type_id", nullptr}}, false, "保险相关"},
        {"several tags", {{"a_tag", "理财,年金"}}, false, "理财"},
        {"tag of spaces", {{"a_tag", "  "}}, false, std::nullopt},
        {"no tag", {{"a_tag", nullptr}}, false, std::nullopt},
    };
    // One row reused for every record, as a list does.
    QHImgVideoCell cell(ui::TableViewCellStyle::Default, "Cell", 0);
    // Because the row is reused, updateData() has to undo as well as set: the play mark of the
    // first case must go in the second, and the last two must hide a badge that earlier cases
    // showed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cell.updateData(article(1, "标题", c.extra));
        EXPECT_EQ(!cell.videoImgv->isHidden(), c.playMark);
        EXPECT_EQ(!cell.tagLbl->isHidden(), c.tag.has_value());
        if (c.tag) {
            EXPECT_EQ(cell.tagLbl->text(), *c.tag);
            EXPECT_DOUBLE_EQ(cell.tagLbl->frame().height, 15);
            // The badge is fitted to its text with 5 points added, so it has to be measured again
            // for each tag.
            EXPECT_DOUBLE_EQ(cell.tagLbl->frame().width, cell.tagLbl->sizeThatFits({0, 0}).width + 5);
        }
        EXPECT_EQ(cell.scanLabel->text(), "10");
    }
    EXPECT_DOUBLE_EQ(QHImgVideoCell::cellForHeight(), 91.5);
}

// ---- The news home

const Json kTop = Json::parse(R"([
  {"ad_image": "", "ad_title": "头条", "data": {"a_id": 9, "url": "http://127.0.0.1:1/weiyuedu_info/9.html", "a_tag": "甲,乙", "a_view_count": 3}},
  {"ad_image": "", "ad_title": "次条", "data": {"a_id": 10, "url": "http://127.0.0.1:1/weiyuedu_info/10.html"}}])");

// The two entries differ on purpose. The first has its id as text and three articles, the second
// has a numeric id and no "data" key, which must count as no rows and not as an error.
Json categories() {
    return Json::array({{{"ca_id", "12"}, {"ca_name", "展业技巧"}, {"data", articles(1, 3)}},
                        {{"ca_id", 13}, {"ca_name", "空栏目"}}});
}

TEST_F(ArticleListsTest, NewsHomeShowsItsCacheAndTakesAnswersInEitherOrder) {
    // The last successful answers, shown before (and, when both requests fail, instead of) any answer.
    ASSERT_TRUE(Unity::writeFileWithObject(kTop, "infoTop"));
    ASSERT_TRUE(Unity::writeFileWithObject(categories(), "infoList"));
    // Registered without an action, so the carousel request and the list request are both refused
    // and only the cached answers can fill the page.
    server.on("/v6_read_info", Reply::envelope(1, "网络不给力", nullptr));
    auto home = std::make_shared<QHReadInfoViewController>();
    show(home);
    EXPECT_EQ(home->autoView->viewsArray().size(), 2u);
    EXPECT_EQ(home->table->numberOfSections(), 2);
    EXPECT_EQ(home->table->numberOfRows(1), 0) << "a category without data has no rows";
    ASSERT_TRUE(waitForRequests("/v6_read_info", 2));
    EXPECT_TRUE(showsText("网络不给力"));
    // A refusal leaves the shown data alone. Only a successful answer may replace what came from
    // the cache.
    EXPECT_EQ(home->categoryDataArray, categories());
    EXPECT_EQ(home->dateLbl->text(), QHReadInfoViewController::currentDateString());

    // Each round makes a different one of the two answers arrive last, to show that neither wipes
    // out or waits for the other.
    for (const char* slow : {"listtop", "list"}) {
        SCOPED_TRACE(slow);
        server.reset();
        // One entry each instead of the two in the first cache, so the single section checked at
        // the end can come only from these answers.
        const Json top = Json::array({kTop[1]});
        const Json list = Json::array({categories()[0]});
        server.on("/v6_read_info?action=listtop", Reply::envelope(0, "", top));
        server.on("/v6_read_info?action=list", Reply::envelope(0, "", list));
        // Registered after the quick replies, so it replaces the one for the slow action and holds
        // it back by 0.3 seconds.
        server.on(std::string("/v6_read_info?action=") + slow,
                  Reply::envelope(0, "", std::string(slow) == "list" ? list : top).delayed(0.3));
        // Both rounds expect the same data. Without emptying the arrays, the second round's wait
        // would be met by the results of the first.
        home->topDataArray = Json::array();
        home->categoryDataArray = Json::array();
        home->loadReadData();
        ASSERT_TRUE(waitForRequests("/v6_read_info", 2));
        ASSERT_TRUE(waitFor([&] { return home->topDataArray == top && home->categoryDataArray == list; }));
        // Each successful answer also replaces its own cache file, whichever of the two came
        // first.
        EXPECT_EQ(Unity::cacheObjectForKey("infoTop"), top);
        EXPECT_EQ(Unity::cacheObjectForKey("infoList"), list);
        EXPECT_EQ(home->table->numberOfSections(), 1);
    }
}

TEST_F(ArticleListsTest, AnEmptyCarouselAnswerIsHeldAndCachedAndItsOldViewsOpenNothing) {
    ASSERT_TRUE(Unity::writeFileWithObject(kTop, "infoTop"));
    // A success with an empty list is a real answer, unlike a refusal, so it replaces both the
    // shown data and the cached copy.
    server.on("/v6_read_info?action=listtop", Reply::envelope(0, "", Json::array()));
    server.on("/v6_read_info?action=list", Reply::envelope(0, "", categories()));
    auto home = std::make_shared<QHReadInfoViewController>();
    show(home);
    // The cache has put two items in topDataArray by now, so finding it empty proves that the
    // answer has been taken.
    ASSERT_TRUE(waitFor([&] { return home->topDataArray.empty() && home->categoryDataArray == categories(); }));
    EXPECT_EQ(Unity::cacheObjectForKey("infoTop"), Json::array());
    EXPECT_EQ(home->autoView->viewsArray().size(), 2u) << "the carousel keeps its views";
    // The view at index 0 still exists but its record does not. The click has to be checked
    // against topDataArray, because index 0 is already past the end of an empty array.
    home->didClickPage(*home->autoView, 0);
    EXPECT_EQ(top(), home) << "nothing opens";
}

TEST_F(ArticleListsTest, NewsHomeOpensArticlesAndColumns) {
    server.on("/v6_read_info?action=listtop", Reply::envelope(0, "", kTop));
    server.on("/v6_read_info?action=list", Reply::envelope(0, "", categories()));
    // The column page loads as soon as it opens. An empty list is enough, as only the values
    // handed to it are checked.
    server.on("/v6_read_columns", Reply::envelope(0, "", Json::array()));
    auto home = std::make_shared<QHReadInfoViewController>();
    show(home);
    ASSERT_TRUE(waitFor([&] { return home->categoryDataArray == categories() && home->topDataArray == kTop; }));

    // A carousel item opens its article and adds no mark.
    home->didClickPage(*home->autoView, 1);
    auto reader = std::dynamic_pointer_cast<QHReadWebViewController>(top());
    ASSERT_TRUE(reader);
    // Index 1 is the second entry of kTop, whose a_id is 10.
    EXPECT_EQ(reader->id_, 10);
    EXPECT_EQ(reader->url, "http://127.0.0.1:1/weiyuedu_info/10.html");
    EXPECT_FALSE(Unity::isArticleReaded(10));
    // Popped without animation, so the news home is on top again before the next row is tapped.
    navigation->popViewController(false);

    // A row opens its article, marks it and greys its title.
    ASSERT_TRUE(ui::test::tapRow(*home->table, {0, 1}));
    reader = std::dynamic_pointer_cast<QHReadWebViewController>(top());
    ASSERT_TRUE(reader);
    // Rows count from 0 and articles(1, 3) starts at id 1, so row 1 holds article 2.
    EXPECT_EQ(reader->id_, 2);
    EXPECT_EQ(reader->dict, categories()[0]["data"][1]);
    EXPECT_TRUE(Unity::isArticleReaded(2));
    navigation->popViewController(false);
    // Lets the table refresh its rows. The cell is then asked for again, since the one that was
    // tapped need not be the one now shown.
    ui::test::settle();
    auto row = std::dynamic_pointer_cast<QHImgVideoCell>(home->table->cellForRow({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLbl->currentTextColor(), UIColor::black95());

    // "查看更多" opens the column with its id as a number, also when the server sent text.
    home->viewMoreBtnClick(0);
    auto column = std::dynamic_pointer_cast<QHReadMoreInfoViewController>(top());
    ASSERT_TRUE(column);
    EXPECT_TRUE(column->isImgType);
    EXPECT_EQ(column->titleStr, "展业技巧");
    // The category's id came as the text "12". JSON text and numbers never compare equal, so this
    // fails if the id is passed on unconverted.
    EXPECT_EQ(column->receiveDict, (Json{{"ca_id", 12}}));
}

// ---- The column and hot-video list

TEST_F(ArticleListsTest, ColumnPagesAndSortsByTheSheet) {
    // A full page of 10 keeps the footer, as more may follow. The second page holds only 3, ids 11
    // to 13, which marks the end and hides the footer.
    server.on("/v6_read_columns?page=1", Reply::envelope(0, "", articles(1, 10)));
    server.on("/v6_read_columns?page=2", Reply::envelope(0, "", articles(11, 3)));
    auto column = std::make_shared<QHReadMoreInfoViewController>();
    // This flag selects the column endpoint with its ca_id. Left unset, as in the hot-video test,
    // the same controller reads the video list.
    column->isImgType = true;
    column->titleStr = "展业技巧";
    column->receiveDict = {{"ca_id", 12}};
    show(column);
    ASSERT_TRUE(waitFor([&] { return column->rows().size() == 10; }));
    auto first = server.lastRequestTo("/v6_read_columns");
    EXPECT_EQ(first.param("page"), "1");
    EXPECT_EQ(first.param("order"), "1");
    EXPECT_EQ(first.param("ca_id"), "12");
    EXPECT_EQ(column->titleString(), "展业技巧");
    EXPECT_FALSE(column->table->refreshFooter()->isHidden());

    column->loadMoreReadData();
    ASSERT_TRUE(waitFor([&] { return column->rows().size() == 13; }));
    EXPECT_TRUE(column->table->refreshFooter()->isHidden());

    column->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(ui::test::answerSheet("取消"));
    // Leaves time for an unwanted request to arrive before the count is compared.
    ui::test::settle();
    EXPECT_EQ(server.requestsTo("/v6_read_columns").size(), 2u) << "取消 sends nothing";

    column->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(ui::test::answerSheet("浏览量排序"));
    ASSERT_TRUE(waitForRequests("/v6_read_columns", 3));
    auto sorted = server.lastRequestTo("/v6_read_columns");
    EXPECT_EQ(sorted.param("order"), "2");
    EXPECT_EQ(sorted.param("page"), "1");
    // The list had grown to 13 rows, so a return to 10 shows that sorting starts over at page 1
    // and does not append.
    ASSERT_TRUE(waitFor([&] { return column->rows().size() == 10; })) << "page 1 replaces the list";

    // A sort chosen while a page still loads goes out at once; the page it superseded is dropped.
    server.on("/v6_read_columns?page=1", Reply::envelope(0, "", articles(1, 10)).heldUntilReleased("by time"));
    column->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(ui::test::answerSheet("时间排序"));
    // The fourth request has reached the server but its reply is held, so the page is still
    // loading when the next sort is chosen.
    ASSERT_TRUE(waitForRequests("/v6_read_columns", 4));
    // Applies to requests that arrive from now on. The one already held keeps its own reply, so
    // the two can be released separately by name.
    server.on("/v6_read_columns?page=1", Reply::envelope(0, "", articles(31, 4)).heldUntilReleased("by views"));
    column->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(ui::test::answerSheet("浏览量排序"));
    ASSERT_TRUE(waitForRequests("/v6_read_columns", 5));
    auto resorted = server.requestsTo("/v6_read_columns").back();
    EXPECT_EQ(resorted.param("order"), "2");
    EXPECT_EQ(resorted.param("page"), "1");
    // The superseded answer is let go first and the current one second. Ids 31 to 34 occur in no
    // earlier answer, so the wait below cannot be met by old rows.
    ASSERT_TRUE(tallyo::test::releaseInOrder(server, "by time", "by views"));
    ASSERT_TRUE(waitFor([&] { return column->rows() == articles(31, 4); }));
}

TEST_F(ArticleListsTest, HotVideosKeepTheirFirstPageForTheVideoPage) {
    server.on("/v6_video_info?page=1", Reply::envelope(0, "", articles(1, 10)));
    server.on("/v6_video_info?page=2", Reply::envelope(0, "", articles(11, 2)));
    auto videos = std::make_shared<QHReadMoreInfoViewController>();
    videos->titleStr = "热门视频";
    show(videos);
    ASSERT_TRUE(waitFor([&] { return videos->rows().size() == 10; }));
    // The parameter must be absent, not merely empty, because hot videos belong to no column.
    EXPECT_FALSE(server.lastRequestTo("/v6_video_info").param("ca_id"));
    // The first page is stored under "videoList" as it arrives. The second is added to the rows on
    // screen only, so the stored copy stays at 10 entries while the list grows to 12.
    EXPECT_EQ(Unity::cacheObjectForKey("videoList"), articles(1, 10));
    videos->loadMoreReadData();
    ASSERT_TRUE(waitFor([&] { return videos->rows().size() == 12; }));
    EXPECT_EQ(Unity::cacheObjectForKey("videoList"), articles(1, 10)) << "later pages are not kept";
}

}  // namespace
