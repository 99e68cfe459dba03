// The delete flow of the micro-site's managed lists (activities, strengths, recruiting posts,
// photo showcase, must-read notices) against a loopback server, as one table: each list with a delete the
// server accepts or refuses, a second delete while one awaits its answer (sent at once where rows
// leave at once, refused where the list waits under its HUD; from the top down or the bottom up,
// answered in either order), a record without an id, and an answer that comes after a reload
// listed the record again. What each list shows after the
// answer, and for how long, is the list's own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHActivityManageViewController.h"
#include "microsite/QHCompanyStrengthViewController.h"
#include "microsite/QHInsuredmustseeViewController.h"
#include "microsite/QHPersonFengcaiViewController.h"
#include "microsite/QHRecruitManageViewController.h"
#include "platform/ui/test/Lists.h"
#include "support/AnswerOrder.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

const std::string kShowcase = "/rest.php?r=rhelper/Certificate";

// What one list sends, shows and keeps.
struct Family {
    const char* name;
    std::function<std::shared_ptr<MicrositeListScreen>()> make;
    // The path both its loads and its deletes go to, and their actions.
    std::string path;
    std::string route;
    std::string listAction;
    std::string deleteAction;
    // Three records; the last has no id.
    Json records;
    const char* identityKey;
    // The delete's field and what it carries for rows 0 and 1.
    const char* idField;
    std::string sentIds[2];
    // The row leaves before the server answered (and comes back when it refuses).
    bool leavesAtOnce;
    Reply accepted;
    // Shown after the answer, for that long (nothing shown: null).
    const char* acceptedText;
    double acceptedSeconds;
    Reply refused;
    const char* refusedText;
    double refusedSeconds;
    // The list is read again after every answer.
    bool reloadsAfterAnswer;
};

std::vector<Family> families() {
    Json activities = Json::array();
    for (const Json& id : {Json(801), Json("803"), Json()}) {
        Json record = {{"h_title", "答谢会"}, {"h_start_date", "2026-12-20"}, {"h_end_date", "2026-12-20"}, {"forever", 0}};
        if (!id.is_null()) record["h_id"] = id;
        activities.push_back(record);
    }
    Json strengths = Json::array({{{"c_odds_id", 31}, {"value", "世界500强"}, {"is_me", 0}},
                                  {{"c_odds_id", "102"}, {"value", "十年经验"}, {"is_me", 1}},
                                  {{"c_odds_id", ""}, {"value", "没有编号"}, {"is_me", 1}}});
    Json posts = Json::array({{{"zp_id", "501"}, {"zp_title", "保险代理人"}},
                              {{"zp_id", 502}, {"zp_title", "组训讲师"}},
                              {{"zp_title", "没有编号"}}});
    Json showcase = Json::array({{{"id", "100"}, {"title", "证书0"}, {"date", "2016-05-10"}, {"limgurl", ""}},
                                 {{"id", "101"}, {"title", "证书1"}, {"date", "2016-05-11"}, {"limgurl", ""}},
                                 {{"title", "证书2"}, {"date", "2016-05-12"}, {"limgurl", ""}}});
    Json notices = Json::array();
    for (const Json& id : {Json(1), Json(2), Json()}) {
        Json record = {{"a_title", "须知"}, {"a_image", ""}, {"a_view_count", 10}, {"a_tag", "投保须知"}};
        if (!id.is_null()) record["a_id"] = id;
        notices.push_back(record);
    }
    return {
        {"activities", [] { return std::make_shared<QHActivityManageViewController>(); }, "/get_activity",
         "/get_activity?action=", "list", "delete", activities, "h_id", "h_ids", {"[801]", R"(["803"])"}, true,
         Reply::envelope(0, "删除成功", nullptr), nullptr, 0, Reply::envelope(1, "活动进行中,不能删除", nullptr),
         "活动进行中,不能删除", 2, false},
        {"strengths", [] { return std::make_shared<QHCompanyStrengthViewController>(); }, "/companyodds",
         "/companyodds?action=", "mylist", "delmylist", strengths, "c_odds_id", "c_odds_ids", {"31", "102"}, false,
         Reply::json({{"code", 0}, {"tips", "删除成功"}}), "删除成功", 1.5,
         Reply::json({{"code", 1}, {"tips", "该优势不能删除"}}), "该优势不能删除", 1.5, true},
        {"recruiting posts", [] { return std::make_shared<QHRecruitManageViewController>(); }, "/recruitmentManage",
         "/recruitmentManage?action=", "list", "delete", posts, "zp_id", "ids", {R"(["501"])", R"(["502"])"}, false,
         Reply::envelope(0, "ok", nullptr), nullptr, 0, Reply::envelope(1, "不能删除", nullptr), "操作失败", 2, false},
        {"showcase", [] { return std::make_shared<QHPersonFengcaiViewController>(); }, "/rest.php",
         kShowcase + "&action=", "list", "delete", showcase, "id", "id", {"100", "101"}, false,
         Reply::json({{"code", 0}, {"tips", "删除成功"}}), "删除成功", 1.5,
         Reply::json({{"code", 1}, {"tips", "删除失败,请稍后重试"}}), "删除失败,请稍后重试", 1.5, false},
        {"notices", [] { return std::make_shared<QHInsuredmustseeViewController>(); }, "/user_article",
         "/user_article?action=", "list", "delete", notices, "a_id", "a_id", {"1", "2"}, true, Reply::envelope(0, "ok", nullptr),
         nullptr, 0, Reply::envelope(1, "不能删除", nullptr), "不能删除", 2, false},
    };
}

class ManagedListDeletes : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
    }

    size_t sent(const Family& family, const std::string& action) const {
        size_t count = 0;
        for (const auto& request : server.requestsTo(family.path))
            if (request.param("action") == action) ++count;
        return count;
    }
    // A message that shows now, still shows just before `seconds` and is gone after them.
    void expectShownFor(const char* text, double seconds) {
        ASSERT_TRUE(ui::test::findByText(text)) << text;
        ui::test::advance(seconds - 0.1);
        EXPECT_TRUE(ui::test::findByText(text)) << text << " still shows";
        ui::test::advance(0.5);
        EXPECT_FALSE(ui::test::findByText(text)) << text << " is gone";
    }
};

}  // namespace

TEST_F(ManagedListDeletes, EveryListDeletesByTheRecordsIdentity) {
    struct Case {
        const char* what;
        int row;
        bool accept;
        // The row (as first listed) swiped away while the answer is awaited, if any.
        int secondRow = -1;
        // The second delete is answered before the first.
        bool answersReversed = false;
        // The list is read again (listing the record once more) before the answer comes.
        bool reloadFirst = false;
    } cases[] = {
        {"accepted", 0, true},
        {"refused", 1, false},
        {"second delete while one awaits", 0, true, 1},
        {"second delete while one awaits, both refused", 0, false, 1},
        {"second delete while one awaits, both refused, the second answered first", 0, false, 1, true},
        {"the lower row first, both accepted", 1, true, 0},
        {"the lower row first, both refused", 1, false, 0},
        {"the lower row first, both refused, the second answered first", 1, false, 0, true},
        {"accepted after a reload", 1, true, -1, false, true},
        {"refused after a reload", 1, false, -1, false, true},
        {"record without an id", 2, true},
    };
    for (const auto& family : families()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(family.name) + ": " + c.what);
            const bool idless = c.row == 2;
            // Rows that leave at once let the second delete go out too.
            const bool both = c.secondRow >= 0 && family.leavesAtOnce;
            Json remaining = family.records;
            remaining.erase(size_t(c.row));
            if (both) remaining.erase(size_t(0));
            server.reset();
            server.on(family.route + family.listAction, Reply::envelope(0, "ok", family.records));
            auto screen = family.make();
            show(screen);
            ASSERT_TRUE(waitFor([&] { return screen->items().size() == 3 && !screen->list().isLoading(); }));
            ui::test::settle();
            const size_t loads = sent(family, family.listAction);

            // Every answer waits for the test: the list is seen as it is before it.
            Reply answer = c.accept ? family.accepted : family.refused;
            answer.heldUntilReleased("delete");
            server.on(family.route + family.deleteAction, answer);
            ASSERT_TRUE(ui::test::swipeToDelete(*screen->table, {0, c.row}));
            EXPECT_EQ(ui::test::deleteButtonTitle(*screen->table), "删除");
            ASSERT_TRUE(ui::test::confirmDelete(*screen->table));
            EXPECT_EQ(screen->items().size(), idless || !family.leavesAtOnce ? 3u : 2u);
            EXPECT_EQ(ui::test::findByText("正在删除...") != nullptr, !idless && !family.leavesAtOnce)
                << "a list that waits says so";
            if (idless) {
                settle(0.3);
                EXPECT_EQ(sent(family, family.deleteAction), 0u) << "nothing can name it to the server";
                EXPECT_EQ(screen->items(), family.records);
                EXPECT_FALSE(screen->isDeleting());
                continue;
            }
            ASSERT_TRUE(waitFor([&] { return sent(family, family.deleteAction) == 1; }));
            const auto deletes = server.requestsTo(family.path);
            ASSERT_FALSE(deletes.empty());
            EXPECT_EQ(deletes.back().param(family.idField), family.sentIds[c.row]);
            EXPECT_FALSE(deletes.back().param("page")) << "a delete carries no page";
            EXPECT_EQ(screen->items().size(), family.leavesAtOnce ? 2u : 3u);
            if (c.secondRow >= 0) {
                // Another record with an id, one row higher where the awaited one above it left.
                const int shown = c.secondRow - (family.leavesAtOnce && c.row < c.secondRow ? 1 : 0);
                server.on(family.route + family.deleteAction, Reply(answer).heldUntilReleased("second"));
                // A list that waits covers itself with its notice: the finger cannot reach a row.
                ASSERT_EQ(ui::test::swipeToDelete(*screen->table, {0, shown}), both);
                if (both) {
                    ASSERT_TRUE(ui::test::confirmDelete(*screen->table));
                    ASSERT_TRUE(waitFor([&] { return sent(family, family.deleteAction) == 2; }));
                    EXPECT_EQ(server.requestsTo(family.path).back().param(family.idField), family.sentIds[c.secondRow]);
                    EXPECT_EQ(screen->items().size(), 1u) << "each confirmed row leaves at once";
                } else {
                    settle(0.3);
                    EXPECT_EQ(sent(family, family.deleteAction), 1u) << "no second delete while one awaits";
                    EXPECT_EQ(screen->items().size(), 3u) << "the other row stays";
                }
            }
            if (c.reloadFirst) {
                screen->loadNewTableData();
                ASSERT_TRUE(waitFor([&] { return sent(family, family.listAction) == loads + 1 && !screen->list().isLoading(); }));
                EXPECT_EQ(screen->items(), family.records) << "the server still lists the record";
            }
            // The server's list once it answered; a list that reads it again waits for it here.
            if (c.accept) server.on(family.route + family.listAction, Reply::envelope(0, "ok", remaining));
            if (family.reloadsAfterAnswer)
                server.on(family.route + family.listAction,
                          Reply::envelope(0, "ok", c.accept ? remaining : family.records).heldUntilReleased("reload"));
            const size_t loadsBeforeAnswer = sent(family, family.listAction);
            if (!both) server.release("delete");
            else if (c.answersReversed) ASSERT_TRUE(tallyo::test::releaseInOrder(server, "second", "delete"));
            else ASSERT_TRUE(tallyo::test::releaseInOrder(server, "delete", "second"));
            ASSERT_TRUE(waitFor([&] { return !screen->isDeleting(); }));
            settle(0.2);

            // Where the record is now: gone wherever it stood, or back where it stood once.
            EXPECT_EQ(screen->items(), c.accept ? remaining : family.records);
            EXPECT_EQ(screen->table->numberOfRows(0), c.accept ? int64_t(remaining.size()) : 3);
            const char* text = c.accept ? family.acceptedText : family.refusedText;
            if (text) expectShownFor(text, c.accept ? family.acceptedSeconds : family.refusedSeconds);
            if (family.reloadsAfterAnswer) {
                ASSERT_TRUE(waitFor([&] { return sent(family, family.listAction) == loadsBeforeAnswer + 1; }))
                    << "the server's list decides what stays";
                server.release("reload");
                ASSERT_TRUE(waitFor([&] { return !screen->list().isLoading(); }));
                EXPECT_EQ(screen->items(), c.accept ? remaining : family.records);
            } else {
                settle(0.2);
                EXPECT_EQ(sent(family, family.listAction), loadsBeforeAnswer) << "no reload after a delete";
            }
            EXPECT_EQ(sent(family, family.deleteAction), both ? 2u : 1u);
        }
    }
}
