// Skins: what a record shows in the grid row and the preview's button, the store re-marked by
// the applied-skin broadcast, and applying from My skins (accepted, refused, screen gone).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHMySkinViewController.h"
#include "microsite/QHMyVemoKvtViewController.h"
#include "microsite/QHSkinPreViewViewController.h"
#include "microsite/QHSkinStoreCell.h"
#include "microsite/QHSkinStoreViewController.h"
#include "microsite/SkinApply.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

// The two grade flags default to 1, so a record carries no grade tag unless a test passes 0 for
// one of them. The price is Json rather than a string because records may hold it as text ("30.5")
// or as a number (45). The name follows from the id, which is why later checks can expect "皮肤3"
// for skin 3.
Json skin(int64_t id, const Json& price, int64_t themetype, int64_t isdefault, int64_t grade3 = 1, int64_t grade4 = 1) {
    return {{"theme_id", id},         {"name", "皮肤" + std::to_string(id)}, {"price", price},
            {"themetype", themetype}, {"isdefault", isdefault},              {"validity", "有效期1年"},
            {"grade3_isfree", grade3}, {"grade4_isfree", grade4}};
}

// Reads the marks as the grid would for a user of level 1, in list order, so one vector comparison
// covers the whole store. The grade tag is dropped here; StatusAndGradeTag covers it.
std::vector<std::string> statuses(const Json& list) {
    std::vector<std::string> texts;
    for (const auto& record : list) texts.push_back(QHSkinStoreCell::marksFor(record, 1).status);
    return texts;
}

}  // namespace

TEST(SkinRow, StatusAndGradeTag) {
    // A level of nullopt means that no tag may show. At level 1 or below, a 0 in grade3_isfree
    // alone gives "钻石" and a 0 in grade4_isfree alone gives "高钻". With both 0, a level 2 user sees
    // no tag, and neither does level 3. The status puts use before price and ownership: a priced
    // skin with isdefault 1 reads "正在使用" even with themetype 0.
    struct Case {
        const char* what;
        Json record;
        int64_t userlevel;
        std::string status;
        std::optional<std::string> level;
    } cases[] = {
        {"free", skin(1, "0", 0, 0, 0, 0), 0, "免费", std::nullopt},
        {"free in use", skin(1, 0, 2, 1, 0, 0), 0, "正在使用", std::nullopt},
        {"no price at all", Json{{"name", "x"}, {"grade3_isfree", 0}}, 0, "免费", std::nullopt},
        {"priced, server text kept", skin(2, "30.5", 0, 0), 1, "¥ 30.5元", std::nullopt},
        {"priced as a number", skin(2, 45, 0, 0), 1, "¥ 45元", std::nullopt},
        {"owned", skin(2, "30.00", 2, 0, 0), 1, "已购买", "钻石"},
        {"priced in use", skin(2, "30.00", 0, 1, 0), 0, "正在使用", "钻石"},
        {"diamond free for level 2", skin(2, "30.00", 0, 0, 0, 0), 2, "¥ 30.00元", std::nullopt},
        {"high diamond for level 2", skin(2, "30.00", 0, 0, 1, 0), 2, "¥ 30.00元", "高钻"},
        {"high diamond for level 1", skin(2, "30.00", 0, 0, 1, 0), 1, "¥ 30.00元", "高钻"},
        {"level 3 never tagged", skin(2, "30.00", 0, 0, 0, 0), 3, "¥ 30.00元", std::nullopt},
        {"both flags set", skin(2, "30.00", 0, 0, 1, 1), 0, "¥ 30.00元", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule is static and takes the record and level directly, so no cell, table or server
        // is needed to check it.
        const auto marks = QHSkinStoreCell::marksFor(c.record, c.userlevel);
        EXPECT_EQ(marks.status, c.status);
        EXPECT_EQ(marks.level, c.level);
    }
}

TEST(SkinPreview, ButtonRule) {
    using Action = QHSkinPreViewViewController::Action;
    // Only themetype 2 can reach InUse. A free skin with themetype 0 stays at Use even with
    // isdefault 1, and themetype 1 gives no action and an empty title. The price "-1" buys just as
    // "30.00" does, so only a zero price counts as free here.
    struct Case {
        const char* what;
        Json record;
        Action action;
        const char* title;
    } cases[] = {
        {"priced, not owned", skin(2, "30.00", 0, 0), Action::Buy, "立即购买"},
        {"negative price still buys", skin(2, "-1", 0, 0), Action::Buy, "立即购买"},
        {"free, not owned", skin(4, "0", 0, 0), Action::Use, "立即使用"},
        {"free and applied keeps asking", skin(4, "0", 0, 1), Action::Use, "立即使用"},
        {"owned, in use", skin(3, "45", 2, 1), Action::InUse, "正在使用"},
        {"owned, not in use", skin(3, "45", 2, 0), Action::Use, "立即使用"},
        {"another state", skin(5, "19.9", 1, 0), Action::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto action = QHSkinPreViewViewController::actionFor(c.record);
        EXPECT_EQ(action, c.action);
        // The title is looked up from the action just computed, not from the expected one, so a
        // wrong action normally shows up in both checks.
        EXPECT_EQ(QHSkinPreViewViewController::titleFor(action), c.title);
    }
}

// Serves the same four skins to the store and the two owned ones to My skins, so a test can
// compare how both screens mark one record.
class SkinScreens : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
        standIn("QHMyVemoKvtViewController");
        // By index: 0 is free, owned and in use; 1 is priced and not owned; 2 is priced and owned
        // but not in use; 3 is free and not owned. Tests pick records by these positions, so
        // changing the order changes what they check.
        list = Json::array({skin(1, "0", 2, 1), skin(2, "30.00", 0, 0, 0), skin(3, "45", 2, 0), skin(4, "0", 0, 0)});
        server.on("/getthemelist?from=theme", Reply::envelope(0, "ok", list));
        server.on("/getthemelist?from=mytheme", Reply::envelope(0, "ok", Json::array({list[0], list[2]})));
    }
    template <class Screen>
    std::shared_ptr<Screen> open() {
        // Returns with the first page loaded and the layout settled, so cells can be read at once.
        // The wait uses EXPECT because ASSERT cannot be used in a function that returns a value;
        // on a timeout the screen is still returned, with an empty list.
        auto screen = std::make_shared<Screen>();
        show(screen);
        EXPECT_TRUE(waitFor([&] { return screen->dataArray().size() > 0; }));
        ui::test::settle();
        return screen;
    }
    Json list;
};

TEST_F(SkinScreens, StoreGridAndItsMarksAfterABroadcast) {
    auto store = open<QHSkinStoreViewController>();
    EXPECT_EQ(server.lastRequest().param("from"), "theme");
    EXPECT_EQ(server.lastRequest().param("page"), "1");
    // A row holds three skins, so four skins need two rows and the second row starts with list
    // index 3.
    ASSERT_EQ(store->table->numberOfRows(0), 2);
    auto second = std::dynamic_pointer_cast<QHSkinStoreCell>(store->table->cellForRow({0, 1}));
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->columns[0].view->isHidden());
    EXPECT_TRUE(second->columns[1].view->isHidden()) << "4 skins: the second row has one";
    EXPECT_TRUE(store->table->refreshFooter()->isHidden()) << "fewer than 6";
    EXPECT_EQ(statuses(store->dataArray()), (std::vector<std::string>{"正在使用", "¥ 30.00元", "已购买", "免费"}));

    // A copy of skin 3 is marked as applied and posted inside an array, the shape the broadcast
    // carries. The store matches it by id, moves the mark there and takes it off skin 1. Skin 1
    // then reads "免费" and not "已购买", although its themetype is 2: a zero price wins over
    // ownership.
    Json applied = list[2];
    applied["isdefault"] = 1;
    core::NotificationCenter::defaultCenter().post(kSkinChangedNotification, Json::array({applied}));
    EXPECT_EQ(statuses(store->dataArray()), (std::vector<std::string>{"免费", "¥ 30.00元", "正在使用", "免费"}));

    // A skin the store has not loaded clears every mark.
    applied = skin(9, "0", 2, 1);
    core::NotificationCenter::defaultCenter().post(kSkinChangedNotification, Json::array({applied}));
    for (const auto& record : store->dataArray()) EXPECT_EQ(record["isdefault"], 0);

    // A tap on a column opens that skin's preview.
    ASSERT_TRUE(ui::test::tap(second->columns[0].view));
    ui::test::settle();
    auto preview = std::dynamic_pointer_cast<QHSkinPreViewViewController>(nav->topViewController());
    ASSERT_TRUE(preview);
    // Row 1, column 0 is index 1 * 3 + 0 = 3, which is skin 4.
    EXPECT_EQ(preview->dict["theme_id"], 4);
}

TEST_F(SkinScreens, MySkinsAppliesOneAndTellsTheStore) {
    // The store stays loaded beneath My skins in the navigation stack, so it can receive the
    // broadcast while it is not on top.
    auto store = std::make_shared<QHSkinStoreViewController>();
    show(store);
    ASSERT_TRUE(waitFor([&] { return store->dataArray().size() == 4; }));
    auto mine = std::make_shared<QHMySkinViewController>();
    nav->pushViewController(mine, false);
    ASSERT_TRUE(waitFor([&] { return mine->dataArray().size() == 2; }));
    ui::test::settle();
    EXPECT_EQ(server.lastRequest().param("from"), "mytheme");
    auto row = std::dynamic_pointer_cast<QHMySkinCell>(mine->table->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    // Column 0 is skin 1, the one in use: its button is selected and its flag shows. Column 1 is
    // skin 3, and column 2 is hidden because only two skins are owned.
    EXPECT_TRUE(row->actionBtns[0]->isSelected());
    EXPECT_FALSE(row->flagImgs[0]->isHidden());
    EXPECT_EQ(row->columns[1].status->text(), "有效期1年");
    EXPECT_TRUE(row->columns[1].levelLabel->isHidden());
    EXPECT_TRUE(row->columns[2].view->isHidden());

    // The skin in use: nothing is sent.
    ASSERT_TRUE(ui::test::tap(row->actionBtns[0]));
    settle();
    EXPECT_TRUE(server.requestsTo("/setmytheme").empty());

    // Refused: the message, and the list shows what is really in use again.
    server.on("/setmytheme", Reply::envelope(1, "设置失败", nullptr));
    ASSERT_TRUE(ui::test::tap(row->actionBtns[1]));
    ASSERT_TRUE(waitForRequests("/setmytheme", 1));
    settle(0.3);
    EXPECT_TRUE(ui::test::findByText("设置失败"));
    // The row is fetched from the table again so that the checks read the cell it shows now, not
    // one held from before the refusal.
    row = std::dynamic_pointer_cast<QHMySkinCell>(mine->table->cellForRow({0, 0}));
    EXPECT_FALSE(row->actionBtns[1]->isSelected());
    EXPECT_TRUE(row->actionBtns[0]->isSelected());
    EXPECT_EQ(topName(), "QHMySkinViewController");

    // Accepted: re-marked, the name stored, the store told, the site opened on top.
    ui::test::advance(2.5);
    server.on("/setmytheme", Reply::envelope(0, "ok", nullptr));
    ASSERT_TRUE(ui::test::tap(row->actionBtns[1]));
    // The site page opens last as far as this test can see: the marks, the stored name and the
    // store's list are all checked right after it appears, with no further wait.
    ASSERT_TRUE(waitFor([&] { return topName() == "QHMyVemoKvtViewController"; }));
    EXPECT_EQ(server.lastRequestTo("/setmytheme").param("theme_id"), "3");
    EXPECT_EQ(mine->dataArray()[0]["isdefault"], 0);
    EXPECT_EQ(mine->dataArray()[1]["isdefault"], 1);
    EXPECT_EQ(user()->skin_name, "皮肤3");
    // The server still answers the store's list with skin 1 in use, so these marks can only come
    // from the broadcast, not from a reload.
    EXPECT_EQ(statuses(store->dataArray()), (std::vector<std::string>{"免费", "¥ 30.00元", "正在使用", "免费"}));
}

TEST_F(SkinScreens, AnApplyAnsweredAfterThePreviewWentStillCounts) {
    int notices = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        kSkinChangedNotification, [&](const core::Notification& note) {
            ++notices;
            EXPECT_EQ(note.object[0]["theme_id"], 4);
            EXPECT_EQ(note.object[0]["isdefault"], 1);
        });
    // A plain screen lies at the bottom so that the preview can be popped and the stack still has
    // one screen to count.
    show(std::make_shared<ui::ViewController>());
    auto preview = std::make_shared<QHSkinPreViewViewController>();
    preview->dict = list[3];
    nav->pushViewController(preview, false);
    ui::test::settle();
    // The 0.3 s delay leaves room to pop the preview after the request has arrived but before its
    // answer. Without it the answer could come while the preview is still on screen.
    server.on("/setmytheme", Reply::envelope(0, "ok", nullptr).delayed(0.3));
    ASSERT_TRUE(ui::test::tapText("立即使用"));
    ASSERT_TRUE(waitForRequests("/setmytheme", 1));
    nav->popViewController(false);
    // Drops the test's own reference, which would otherwise keep the popped preview alive and hide
    // the case being tested.
    preview.reset();
    ASSERT_TRUE(waitFor([&] { return notices == 1; }));
    EXPECT_EQ(user()->skin_name, "皮肤4");
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "no site page without the preview";
}

TEST_F(SkinScreens, StorePagesBySixAndAFailedPageIsAskedAgain) {
    Json six = Json::array();
    for (int i = 1; i <= 6; ++i) six.push_back(skin(i, "0", 0, 0));
    // These routes also name the page, so page 1 and page 2 can be answered differently; the
    // set-up's route has no page.
    server.on("/getthemelist?from=theme&page=1", Reply::envelope(0, "ok", six));
    server.on("/getthemelist?from=theme&page=2", Reply::envelope(1, "加载失败", nullptr).delayed(0.3));
    auto store = open<QHSkinStoreViewController>();
    ASSERT_EQ(store->dataArray().size(), 6u);
    EXPECT_FALSE(store->table->refreshFooter()->isHidden()) << "a full page may have a next one";

    ASSERT_TRUE(ui::test::triggerLoadMore(*store->table));
    // The request is counted when it reaches the server, 0.3 s before its refusal is sent. Waiting
    // for isLoading to clear as well makes sure the failure has been handled before the list is
    // checked.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/getthemelist").size() == 2 && !store->list.isLoading(); }));
    EXPECT_EQ(server.requestsTo("/getthemelist").size(), 2u);
    EXPECT_EQ(store->dataArray().size(), 6u);

    server.on("/getthemelist?from=theme&page=2", Reply::envelope(0, "ok", Json::array({skin(7, "0", 0, 0)})));
    ui::test::advance(2.5);
    // The page number must not have moved on after the refusal, or this call would ask for page 3
    // and skin 7 would never load.
    store->loadMoreTableData();
    ASSERT_TRUE(waitFor([&] { return store->dataArray().size() == 7; }));
    EXPECT_EQ(server.lastRequestTo("/getthemelist").param("page"), "2") << "the failed page is asked for again";
    EXPECT_TRUE(store->table->refreshFooter()->isHidden());
    // Seven skins at three to a row: two full rows and one with a single skin.
    EXPECT_EQ(store->table->numberOfRows(0), 3);

    store->loadNewTableData();
    // The fourth request follows page 1, the refused page 2 and the repeated page 2. Page 1 then
    // replaces the seven records with six instead of adding to them.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/getthemelist").size() == 4 && !store->list.isLoading(); }));
    EXPECT_EQ(store->dataArray().size(), 6u) << "page 1 replaces";
}
