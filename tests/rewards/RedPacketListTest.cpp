// "我的红包": the cards' states, paging with the usable count written only once the last page
// is in, the empty list, a failed load-more, a refresh, and the help page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/QHNoDataCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/test/Lists.h"
#include "rewards/QHRedGoodsViewController.h"
#include "rewards/RewardsFixture.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/QHCommonWebViewController.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// Drives the red packet page against scripted replies of /myredpacket and checks what reaches the
// table, the stored count and the NSNotification_Mine_redGoods notice. The record builders feed
// answerPage, which must script a page before open or loadMore asks for it, and both loaders wait
// until the answer has been handled. Notices are collected in announced from SetUp onwards, so a
// test can tell one announcement from none or two. Ten records count as a full page and keep the
// footer, while a shorter page ends the paging and releases the count.
Json packet(int id, int consumed = 0, int expired = 0) {
    return {{"r_id", std::to_string(id)},     {"money", "10.00"},      {"expire_date", "2027-01-31 23:59:59"},
            {"is_consumed", consumed},        {"is_expired", expired}, {"from_type", "新人注册奖励"},
            {"use_type", "认证升级可用"}};
}

// `count` packets from id `first`; every third one spent.
Json packets(int first, int count) {
    Json list = Json::array();
    // The remainder is taken from the id, not the position, so packets(11, 3) spends id 12 and
    // leaves 11 and 13 usable.
    for (int i = 0; i < count; ++i) list.push_back(packet(first + i, (first + i) % 3 == 0 ? 1 : 0));
    return list;
}

class RedPacketList : public RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        // Subscribed before a page is opened, so the notice of the very first load is caught too.
        observer_ = core::NotificationCenter::defaultCenter().addObserver(
            "NSNotification_Mine_redGoods", [this](const core::Notification& note) { announced.push_back(note.object); });
    }

    // Scripting a page again replaces its earlier reply; the retry and refresh tests rely on this
    // to change an answer midway.
    void answerPage(int64_t page, const Json& records) {
        server.on("/myredpacket?page=" + std::to_string(page), Reply::envelope(0, "获取成功", records));
    }

    // Reaches the page through the helper the app uses and returns once page 1 is handled. The
    // result is null when another screen is on top, so callers assert it before use.
    std::shared_ptr<QHRedGoodsViewController> open() {
        show(std::make_shared<ui::ViewController>());
        QHHelper::pushRedGoodsVCWithNavigation(nav);
        ui::test::settle();
        auto list = std::dynamic_pointer_cast<QHRedGoodsViewController>(nav->topViewController());
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(list);
        if (list) {
            EXPECT_TRUE(waitFor([&] { return !list->table->refreshHeader()->isRefreshing() && answered(1); }));
        }
        return list;
    }

    // The request count alone is not enough: the server has seen a request before the page has
    // dealt with the reply, so the loading HUD must be gone as well.
    bool answered(size_t requests) { return server.requestsTo("/myredpacket").size() >= requests && idle(); }
    // A visible HUD in another mode, such as one showing a failure text, does not count as busy;
    // otherwise the wait after a refused page would hang on its message.
    bool idle() {
        auto list = std::dynamic_pointer_cast<QHRedGoodsViewController>(nav->topViewController());
        if (!list) return false;
        for (const auto& hud : ui::ProgressHUD::allForView(list->view()))
            if (!hud->isHidden() && hud->mode() == ui::HUDMode::Indeterminate) return false;
        return true;
    }
    // Loads the next page as the footer does and waits for its answer.
    void loadMore(QHRedGoodsViewController& list) {
        // Counted before the call, so the wait is for one new request however many pages were
        // asked for earlier.
        const size_t before = server.requestsTo("/myredpacket").size();
        list.loadMoreTableData();
        ASSERT_TRUE(waitFor([&] { return answered(before + 1); }));
        settle();
    }
    bool footerShown(QHRedGoodsViewController& list) { return !list.table->refreshFooter()->isHidden(); }

    std::vector<Json> announced;

private:
    // Declared after announced and so destroyed before it; the callback writes to that vector.
    core::Observer observer_;
};

}  // namespace

TEST_F(RedPacketList, CardsShowSpentBeforeExpiredAndOnlyUsablePacketsAreRed) {
    const ui::Color red = UIColor::colorWithRedi(222, 104, 94), grey = UIColor::colorWithRedi(154, 154, 154);
    // The validity text keeps the first ten characters of the date, so "2027-01-31 23:59:59" loses
    // its time and "2027" stays whole. Flags may come as numbers or texts, and a null or absent
    // flag reads as not set.
    struct Case {
        const char* what;
        Json record;
        std::string validity;
        ui::Color amount;
    } cases[] = {
        {"usable", packet(1), "有效期至 2027-01-31", red},
        {"spent", packet(2, 1), "有效期至 2027-01-31 (已使用)", grey},
        {"expired", packet(3, 0, 1), "有效期至 2027-01-31 (已过期)", grey},
        {"spent and expired", packet(4, 1, 1), "有效期至 2027-01-31 (已使用)", grey},
        {"flags as texts", {{"money", "3"}, {"expire_date", "2027-01-31"}, {"is_expired", "1"}}, "有效期至 2027-01-31 (已过期)", grey},
        {"short date", {{"money", "3"}, {"expire_date", "2027"}}, "有效期至 2027", red},
        {"nothing at all", Json::object(), "有效期至 ", red},
        {"wrong kinds", {{"money", Json::array()}, {"expire_date", 20270131}, {"is_consumed", nullptr}}, "有效期至 20270131", red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cell for each record, so no colour or text carries over from the case before.
        QHRedGoodsCell cell;
        cell.dict = c.record;
        cell.updateData();
        EXPECT_EQ(cell.timeLabel->text(), c.validity);
        EXPECT_EQ(cell.priceLabel->textColor(), c.amount);
        EXPECT_EQ(cell.yuanLabel->textColor(), red) << "元 keeps its colour";
        // The unit sits 10 points right of the amount's right edge, so it has to move when the
        // amount's width changes, as between "10.00" and "3".
        EXPECT_DOUBLE_EQ(cell.yuanLabel->frame().x, cell.priceLabel->frame().x + cell.priceLabel->frame().width + 10);
    }
    QHRedGoodsCell cell;
    cell.dict = packet(5);
    cell.updateData();
    EXPECT_EQ(cell.priceLabel->text(), "10.00");
    EXPECT_EQ(cell.fromLabel->text(), "新人注册奖励");
    EXPECT_EQ(cell.typeLabel->text(), "认证升级可用");
}

TEST_F(RedPacketList, ALastPageCountsTheUsablePacketsAndAnnouncesThem) {
    // Five records are less than a full page, so the count is due at once. Ids 1 and 5 are neither
    // spent nor expired, which gives 2; id 4 carries both flags and must not be subtracted twice.
    answerPage(1, Json::array({packet(1), packet(2, 1), packet(3, 0, 1), packet(4, 1, 1), packet(5)}));
    auto list = open();
    ASSERT_TRUE(list);
    const auto request = server.requestsTo("/myredpacket").front();
    EXPECT_EQ(request.param("page"), "1");
    EXPECT_EQ(request.param("type"), "");
    EXPECT_EQ(request.param("userid"), "77");
    EXPECT_EQ(list->table->numberOfRows(0), 5);
    EXPECT_FALSE(footerShown(*list));
    EXPECT_EQ(user()->red, 2);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], (Json{{"red", 2}}));
    EXPECT_TRUE(ui::test::findByText("有效期至 2027-01-31 (已使用)", list->view()));
}

TEST_F(RedPacketList, NoPacketsShowOneEmptyRowAndCountNone) {
    // A stale count of 4 is stored first, so the 0 expected below proves that an empty list is
    // written too and not skipped.
    GlobalModel::setValue("4", "red");
    answerPage(1, Json::array());
    auto list = open();
    ASSERT_TRUE(list);
    // The table reports one row although there are no packets: the placeholder takes it, and it is
    // as tall as the table.
    ASSERT_EQ(list->table->numberOfRows(0), 1);
    auto row = std::dynamic_pointer_cast<QHNoDataCell>(list->table->cellForRow(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row);
    // The line that leads to the feedback page, and its button, show with the apology.
    EXPECT_FALSE(row->txtLabel2->isHidden());
    EXPECT_FALSE(row->yijianBtn->isHidden());
    EXPECT_DOUBLE_EQ(list->heightForRow(*list->table, ui::IndexPath::forRow(0, 0)), list->table->frame().height);
    EXPECT_FALSE(footerShown(*list));
    EXPECT_EQ(user()->red, 0);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], (Json{{"red", 0}}));
}

TEST_F(RedPacketList, AFullPageWaitsForTheNextBeforeCounting) {
    // The stored 4 differs from the 7 usable packets of page 1, so a count written too early would
    // show.
    GlobalModel::setValue("4", "red");
    answerPage(1, packets(1, 10));
    // With exactly ten packets the page cannot know that it has them all; the empty second page is
    // what tells it.
    answerPage(2, Json::array());
    auto list = open();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->items().size(), 10u);
    EXPECT_TRUE(footerShown(*list));
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(user()->red, 4) << "not rewritten before the last page";

    loadMore(*list);
    EXPECT_EQ(server.lastRequestTo("/myredpacket").param("page"), "2");
    // An empty later page ends the list but must not clear the cards or bring in the placeholder.
    EXPECT_EQ(list->items().size(), 10u);
    EXPECT_FALSE(footerShown(*list));
    // Ids 3, 6 and 9 are spent.
    EXPECT_EQ(user()->red, 7);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], (Json{{"red", 7}}));
}

TEST_F(RedPacketList, AFailedLoadMoreKeepsTheCardsAndAsksForTheSamePageAgain) {
    answerPage(1, packets(1, 10));
    // The envelope's non-zero code makes this a refusal that carries a message.
    server.on("/myredpacket?page=2", Reply::envelope(1, "红包获取失败", nullptr));
    auto list = open();
    ASSERT_TRUE(list);

    loadMore(*list);
    EXPECT_EQ(list->items().size(), 10u);
    EXPECT_FALSE(list->table->refreshFooter()->isRefreshing());
    EXPECT_FALSE(list->table->refreshHeader()->isRefreshing());
    bool told = false;
    for (const auto& hud : ui::ProgressHUD::allForView(list->view()))
        told = told || (!hud->isHidden() && hud->detailsLabelText() == "红包获取失败");
    EXPECT_TRUE(told);
    EXPECT_TRUE(announced.empty());

    // Three more records end the list: 13 cards, of which 3, 6, 9 and 12 are spent, leave 9
    // usable.
    answerPage(2, packets(11, 3));
    loadMore(*list);
    EXPECT_EQ(server.lastRequestTo("/myredpacket").param("page"), "2") << "the failed page, not the one after";
    EXPECT_EQ(list->items().size(), 13u);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], (Json{{"red", 9}}));
}

TEST_F(RedPacketList, PullingToRefreshReplacesTheList) {
    answerPage(1, packets(1, 10));
    answerPage(2, packets(11, 2));
    auto list = open();
    ASSERT_TRUE(list);
    // Page 2 is loaded first so that the refresh has a page number to reset and twelve cards to
    // drop.
    loadMore(*list);
    EXPECT_EQ(list->items().size(), 12u);

    answerPage(1, Json::array({packet(40)}));
    ASSERT_TRUE(ui::test::pullToRefresh(*list->table));
    // Waiting for exactly one card fails if the new page is appended, which would give 13.
    ASSERT_TRUE(waitFor([&] { return list->items().size() == 1u; }));
    EXPECT_EQ(server.lastRequestTo("/myredpacket").param("page"), "1");
    EXPECT_EQ(list->items()[0]["r_id"], "40");
    EXPECT_EQ(list->table->numberOfRows(0), 1);
    // The count is taken afresh from the new list; the two earlier pages had 8 usable packets.
    EXPECT_EQ(user()->red, 1);
}

TEST_F(RedPacketList, HelpOpensTheHelpPageWithoutASlashBeforeInfo) {
    answerPage(1, Json::array());
    auto list = open();
    ASSERT_TRUE(list);
    // The path is joined straight to the base address, and the page opened by the bar button must
    // receive the same text.
    EXPECT_EQ(QHRedGoodsViewController::helpAddress(), server.baseUrl() + "tlhelpinfo/73902");
    ASSERT_TRUE(ui::test::tap(list->navBarRightBtn));
    ui::test::settle();
    auto help = std::dynamic_pointer_cast<QHCommonWebViewController>(nav->topViewController());
    ASSERT_TRUE(help);
    EXPECT_EQ(help->url, server.baseUrl() + "tlhelpinfo/73902");
    EXPECT_TRUE(help->hidesBottomBarWhenPushed());
}
