// The collections pager: lists that load when first shown, a silent refusal, and the removal of
// a favourite consultation.
#include <algorithm>

#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/test/Lists.h"
#include "profile/QHMyCollectViewController.h"
#include "ProfileFixture.h"

using namespace profiletest;

namespace {

// The id is a number here but arrives at the server as text, so the tests compare q_id with 2 and
// qid with "2".
Json consultation(int64_t id, const std::string& title) {
    return {{"q_id", id}, {"q_title", title}, {"u_nick", "客户"}, {"q_answer_count", 1}, {"city", "杭州"}};
}

// The tests build the pager themselves. consults() reads its first page, so pager has to be set
// before it is called.
class Collections : public ProfileFixture {
protected:
    std::shared_ptr<QHUserConsultViewController> consults() {
        return std::dynamic_pointer_cast<QHUserConsultViewController>(pager->viewControllers()[0]);
    }
    // Counts a HUD only if it is visible and in the indeterminate mode. A text message uses the
    // same class and must not pass for a spinner, and a hidden HUD may still be attached to the
    // view.
    static bool spinner(const ui::ViewPtr& view) {
        for (const auto& hud : ui::ProgressHUD::allForView(view))
            if (!hud->isHidden() && hud->mode() == ui::HUDMode::Indeterminate) return true;
        return false;
    }
    std::shared_ptr<QHMyCollectViewController> pager;
};

}  // namespace

// Showing the pager loads the consultations alone; the voices are asked for when page 2 is
// selected. The refusal of the first list has to end both its spinner and its loading state,
// though there is no data to show.
TEST_F(Collections, EachListLoadsWhenFirstShownAndASilentRefusalEndsTheSpinner) {
    server.on("/rest.php", Reply::envelope(7, "silent", nullptr));
    server.on("/api/collect/my", Reply::envelope(0, "ok", Json::array({Json{{"ld_id", 5}, {"ld_title", "课"}, {"ld_addtime", "2026-12-01 08:00:00"}}})));
    pager = std::make_shared<QHMyCollectViewController>();
    show(pager);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().front().param("r"), "rww/myfavq");
    ASSERT_TRUE(waitFor([&] { return !spinner(consults()->view()); }));
    EXPECT_FALSE(consults()->list().isLoading());
    EXPECT_TRUE(server.requestsTo("/api/collect/my").empty());

    pager->selectPage(2);
    ASSERT_TRUE(server.waitForRequests(2));
    auto voices = std::dynamic_pointer_cast<QHFavVoiceViewController>(pager->viewControllers()[2]);
    ASSERT_TRUE(waitFor([&] { return voices->items().size() == 1; }));
    EXPECT_EQ(server.lastRequestTo("/api/collect/my").param("uc_type"), "4");
    pager->selectPage(0);
    pager->selectPage(2);
    ui::test::settle();
    // Going back and forth sends nothing more. That holds for the first list as well, although its
    // only load was refused.
    EXPECT_EQ(server.requests().size(), 2u);
    ui::test::tapRow(*voices->table, {0, 0});
    ASSERT_TRUE(topOther());
    EXPECT_EQ(topOther()->values["id_"], 5);
}

// The pressed record is 2, in row 1. The reload during the alert moves it to row 0 and puts record
// 1 in its place, so a removal that remembered the row would take the wrong one.
TEST_F(Collections, ARemovalTakesThePressedRecordEvenAfterAReload) {
    Json page = Json::array({consultation(1, "重疾险怎么选"), consultation(2, "理赔要多久"), consultation(3, "年金险")});
    // The handler holds page by reference, so assigning to page later changes what the next reload
    // gets. Removals are held until release("favq"), which leaves time to look at the list between
    // the request and its answer.
    server.on("/rest.php", [&](const tallyo::test::ReceivedRequest& request) {
        if (request.param("r") == "rww/favq") return Reply::envelope(0, "ok", nullptr).heldUntilReleased("favq");
        return Reply::envelope(0, "ok", page);
    });
    pager = std::make_shared<QHMyCollectViewController>();
    show(pager);
    auto list = consults();
    ASSERT_TRUE(waitFor([&] { return list->items().size() == 3; }));

    // A press below the last row is no record.
    list->longPressAt({10, list->table->contentSize().height + 50});
    EXPECT_FALSE(ui::test::topAlert());

    const auto row = list->table->rectForRow({0, 1});
    // Half the row's height puts the press well inside row 1 and away from its borders.
    list->longPressAt({row.x + 10, row.y + row.height / 2});
    ASSERT_TRUE(ui::test::topAlert());
    // The list is reloaded while the alert is up, with the pressed record moved.
    page = Json::array({consultation(2, "理赔要多久"), consultation(1, "重疾险怎么选"), consultation(3, "年金险")});
    list->refreshTable();
    ASSERT_TRUE(waitFor([&] { return list->items()[0]["q_id"] == 2; }));
    // Counted after the reload has arrived, so the one further request waited for below is the
    // removal.
    const size_t sent = server.requests().size();
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    ASSERT_TRUE(server.waitForRequests(sent + 1));
    EXPECT_FALSE(spinner(list->view())) << "a removal shows no spinner";
    server.release("favq");
    ASSERT_TRUE(waitFor([&] { return list->items().size() == 2; }));
    // Records 1 and 3 stay, in their reloaded order: the row was found by its id when the answer
    // came.
    EXPECT_EQ(list->items()[0]["q_id"], 1);
    EXPECT_EQ(list->items()[1]["q_id"], 3);
    tallyo::test::ReceivedRequest removal;
    for (const auto& request : server.requests())
        if (request.param("r") == "rww/favq") removal = request;
    EXPECT_EQ(removal.param("qid"), "2");

    // The removal's id stays out of the next list request.
    list->refreshTable();
    ASSERT_TRUE(server.waitForRequests(server.requests().size()));
    ASSERT_TRUE(waitFor([&] { return !list->list().isLoading(); }));
    EXPECT_FALSE(server.requests().back().param("qid"));

    // No spinner covers the list while a removal is awaited, so a second one confirmed meanwhile
    // goes out too; each answer takes out its own consultation.
    ASSERT_EQ(list->items().size(), 3u);
    ui::test::advance(1.5);  // the confirmation text goes
    // Collects the ids of all removals so far, including the finished first one. The two confirmed
    // below therefore bring the number to 3.
    auto removals = [&] {
        std::vector<std::string> qids;
        for (const auto& request : server.requests())
            if (request.param("r") == "rww/favq") qids.push_back(request.param("qid").value_or(""));
        return qids;
    };
    // The server's page was never changed, so the reload brought record 2 back and the rows are 2,
    // 1, 3 again. Row 2 is record 3 and row 0 is record 2.
    for (int row : {2, 0}) {
        const auto rect = list->table->rectForRow({0, row});
        list->longPressAt({rect.x + 10, rect.y + rect.height / 2});
        ASSERT_TRUE(ui::test::answerAlert("确定"));
    }
    ASSERT_TRUE(waitFor([&] { return removals().size() == 3; }));
    // The two go out at once, on two connections: the server may take either first.
    auto sent2 = removals();
    // The first entry is the earlier removal and has a fixed place; sorting the rest makes the
    // comparison independent of which request arrived first.
    std::sort(sent2.begin() + 1, sent2.end());
    EXPECT_EQ(sent2, (std::vector<std::string>{"2", "2", "3"}));
    EXPECT_EQ(list->items().size(), 3u) << "each row stays until its answer";
    server.release("favq");
    // isDeleting() turns false once no removal is awaited any more, so the size is checked after
    // both answers.
    ASSERT_TRUE(waitFor([&] { return !list->isDeleting(); }));
    ASSERT_EQ(list->items().size(), 1u);
    // Record 1 was never pressed. It would be gone if the second answer had taken out a row by its
    // old position.
    EXPECT_EQ(list->items()[0]["q_id"], 1);
}

TEST_F(Collections, ATappedConsultationOpensItsDetailWithThePageAsDelegate) {
    server.on("/rest.php", Reply::envelope(0, "ok", Json::array({consultation(9, "保额怎么定")})));
    pager = std::make_shared<QHMyCollectViewController>();
    show(pager);
    auto list = consults();
    ASSERT_TRUE(waitFor([&] { return list->items().size() == 1; }));
    ui::test::tapRow(*list->table, {0, 0});
    ASSERT_TRUE(topOther());
    EXPECT_EQ(topOther()->values["qid"], 9);
}
