// The collection search: keywords sent once answered, headers by the counts, and the article
// address built only from a numeric id.
#include "foundation/JsonData.h"
#include "platform/ui/test/Lists.h"
#include "profile/QHMyCollectSearchController.h"
#include "ProfileFixture.h"

using namespace profiletest;

namespace {

// Builds the two-part answer, articles first and consultations second. "count" is the full number,
// while the records stop at three: answer(5, 0) says 5 but carries the ids 100 to 102. Article ids
// are text and consultation ids are numbers, so both forms get read.
Json answer(int64_t reads, int64_t consults) {
    Json articles = Json::array(), questions = Json::array();
    for (int64_t i = 0; i < std::min<int64_t>(reads, 3); ++i) articles.push_back({{"a_id", std::to_string(100 + i)}, {"a_title", "重疾险"}});
    for (int64_t i = 0; i < std::min<int64_t>(consults, 3); ++i) questions.push_back({{"q_id", 200 + i}, {"q_title", "重疾险理赔"}});
    return Json::array({{{"count", reads}, {"mymrfavq", articles}}, {{"count", consults}, {"myfavq", questions}}});
}

class CollectionSearch : public ProfileFixture {
protected:
    std::shared_ptr<QHMyCollectSearchController> open() {
        auto page = std::make_shared<QHMyCollectSearchController>();
        show(page);
        return page;
    }
    size_t searches() const { return server.requestsTo("/search").size(); }
    // Takes the same path as a user: the keyword goes into the text field and searchAction() reads
    // it from there.
    void search(QHMyCollectSearchController& page, const std::string& keyword) {
        page.searchTextField->setText(keyword);
        page.searchAction();
    }
};

}  // namespace

// The same keyword is searched three times. The first try fails with status 500 and must not be
// remembered, so the second one is sent. That one is answered, so the third sends nothing and the
// total stays at 2.
TEST_F(CollectionSearch, AKeywordCountsAsSearchedOnlyOnceAnswered) {
    server.on("/search", Reply::withStatus(500));
    auto page = open();
    search(*page, "   ");
    EXPECT_EQ(hudText(page->view()), "请输入关键字");
    EXPECT_EQ(searches(), 0u);

    search(*page, "重疾");
    ASSERT_TRUE(server.waitForRequests(1));
    // The message marks the end of the failed search; the retry must not start while the first is
    // still under way.
    ASSERT_TRUE(waitFor([&] { return hudText(page->view()) != ""; }));
    ui::test::advance(3);
    server.on("/search", Reply::envelope(0, "ok", answer(5, 0)));
    search(*page, "重疾");
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(waitFor([&] { return page->readCount == 5; }));
    // One request asks for both lists.
    EXPECT_EQ(server.lastRequestTo("/search").param("types"), "mymrfavq,myfavq");
    search(*page, "重疾");
    ui::test::settle();
    EXPECT_EQ(searches(), 2u);
}

// A height of 0.01 means that nothing is visible there. A footer of 45 appears once a count
// exceeds three: 5 and 4 have one, 3 has none. The article header is 45, but 90 when there are
// articles and no consultations; the consultation header needs at least one consultation.
TEST_F(CollectionSearch, HeadersAndFootersFollowTheCounts) {
    struct Case {
        int64_t reads, consults;
        double readHeader, consultHeader, readFooter, consultFooter;
    } cases[] = {
        {0, 0, 45, 0.01, 0.01, 0.01},
        {5, 0, 90, 0.01, 45, 0.01},
        {0, 3, 45, 45, 0.01, 0.01},
        {3, 4, 45, 45, 0.01, 45},
    };
    auto page = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reads) + "/" + std::to_string(c.consults));
        // The heights are worked out from these two counts alone, so no search has to run first.
        page->readCount = c.reads;
        page->consultCount = c.consults;
        EXPECT_DOUBLE_EQ(page->heightForHeader(*page->tableView, 0), c.readHeader);
        EXPECT_DOUBLE_EQ(page->heightForHeader(*page->tableView, 1), c.consultHeader);
        EXPECT_DOUBLE_EQ(page->heightForFooter(*page->tableView, 0), c.readFooter);
        EXPECT_DOUBLE_EQ(page->heightForFooter(*page->tableView, 1), c.consultFooter);
    }
}

TEST_F(CollectionSearch, ArticlesOpenOnlyWithANumericId) {
    // The address is made of the article's id, 31, and then the user's id, 77.
    EXPECT_EQ(QHMyCollectSearchController::articleAddress(Json{{"a_id", 31}}), server.baseUrl() + "weiyuedu_info/31/77");
    // Text that would add a path step or a query, an empty id and null all give no address at all.
    for (const Json& id : {Json("31/../x"), Json("31?u=1"), Json(""), Json(nullptr)})
        EXPECT_FALSE(QHMyCollectSearchController::articleAddress(Json{{"a_id", id}})) << id.dump();

    server.on("/search", Reply::envelope(0, "ok", answer(4, 1)));
    auto page = open();
    search(*page, "年金");
    ASSERT_TRUE(waitFor([&] { return page->consultArray.size() == 1; }));
    ui::test::tapRow(*page->tableView, {1, 0});
    ASSERT_TRUE(topOther());
    EXPECT_EQ(topOther()->values["qid"], 200);
    // Going back to the root first makes sure that the next topOther() is the screen opened by
    // moreClick().
    navigation->popToRootViewController(false);
    ui::test::settle();
    page->moreClick(0);
    ASSERT_TRUE(topOther());
    // The argument 0, the articles, is passed on as searchType 1, together with the keyword last
    // searched.
    EXPECT_EQ(topOther()->values["searchType"], 1);
    EXPECT_EQ(topOther()->values["searchKeyWord"], "年金");
}
