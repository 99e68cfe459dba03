// The red-packet chooser: the sum of the chosen packets in whole cents, a packet taken back,
// an earlier choice shown again, packets that cannot be spent, entries that are no packets, and
// short expiry dates.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "rewards/QHRedGoodsSelectController.h"
#include "rewards/RewardsFixture.h"

using tallyo::test::RewardsFixture;

namespace {

// Entries 0 to 3 can be spent, 4 is used up and 5 has expired; the four after them are no records
// at all. The amounts are texts, and 0.1 and 0.2 are there because their binary sum is not exact.
const Json kPackets = Json::parse(R"([
  {"r_id": "7", "money": "10", "expire_date": "2027-01-31 23:59:59", "from_type": "新手任务", "use_type": "认证可用"},
  {"r_id": "9", "money": "20.5", "expire_date": "2027-02-28", "from_type": "邀请好友", "use_type": "认证可用"},
  {"r_id": "11", "money": "0.1", "expire_date": "2027-03", "from_type": "签到", "use_type": "通用"},
  {"r_id": "12", "money": "0.2", "expire_date": "", "from_type": "签到", "use_type": "通用"},
  {"r_id": "13", "money": "50", "expire_date": "2026-01-01", "is_consumed": 1, "from_type": "活动", "use_type": "通用"},
  {"r_id": "14", "money": "50", "expire_date": "2026-01-01", "is_expired": 1, "from_type": "活动", "use_type": "通用"},
  null, 7, "10", ["money", "10"]
])");
// The offered entries that are records; the rest are no packets.
constexpr int64_t kRecords = 6;

// Stands in for the page that opened the chooser and keeps what it is told. The sum starts at -1
// and the choice at null, so an answer of nothing chosen, with sum 0 and an empty list, can be
// told from no answer.
class Opener : public QHRedGoodsSelectControllerDelegate {
public:
    void selectRedArray(const Json& reds, double money) override {
        chosen = reds;
        sum = money;
        ++answers;
    }
    Json chosen;
    double sum = -1;
    int answers = 0;
};

class RedPacketChooser : public RewardsFixture {
protected:
    // The packets, the amount due, the earlier choice and the delegate are all handed over before
    // the push, so they are in place when the view loads.
    void open(const Json& chosenBefore = Json::array()) {
        show(std::make_shared<ui::ViewController>());
        chooser = std::make_shared<QHRedGoodsSelectController>();
        chooser->setScreenValue("redArray", kPackets);
        chooser->setScreenValue("totleMoney", 100.0);
        chooser->setScreenValue("selectReds", chosenBefore);
        chooser->setRedGoodsSelectDelegate(opener);
        nav->pushViewController(chooser, false);
        ui::test::settle();
    }

    // Scrolls first, as only rows in sight have a cell. The table may reuse the cell once another
    // row is scrolled to, so use the reference before asking for the next row.
    QHRedGoodsSelectCell& row(int64_t index) {
        chooser->tableview->scrollToRow(ui::IndexPath::forRow(index, 0), ui::TableViewScrollPosition::Top, false);
        auto cell = std::dynamic_pointer_cast<QHRedGoodsSelectCell>(chooser->tableview->cellForRow(ui::IndexPath::forRow(index, 0)));
        EXPECT_TRUE(cell);
        return *cell;
    }
    // Calls the handler with the row's button instead of tapping it. This also reaches a disabled
    // button, which shows that the handler itself refuses a packet that cannot be spent.
    void toggle(int64_t index) { chooser->selectButtonClick(*row(index).selectButton); }

    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<QHRedGoodsSelectController> chooser;
};

}  // namespace

TEST_F(RedPacketChooser, SumsInWholeCentsAndAnswersTheOpener) {
    open();
    EXPECT_EQ(chooser->redMoneyLabel->text(), "合计金额:0.0元    应付:100.00元");
    toggle(0);
    toggle(1);
    EXPECT_EQ(chooser->redMoneyLabel->text(), "合计金额:30.5元    应付:100.00元");
    // The second click on the same packet takes it back, so 20.5 leaves the sum again.
    toggle(1);
    toggle(2);
    toggle(3);
    // 10 + 0.1 + 0.2 counted in cents, never 10.299999….
    EXPECT_DOUBLE_EQ(chooser->selectMoney(), 10.3);
    chooser->settlementClick();
    ui::test::settle();
    EXPECT_EQ(opener->answers, 1);
    EXPECT_DOUBLE_EQ(opener->sum, 10.3);
    // The packets come back as the full records, in the order of the offered list.
    EXPECT_EQ(opener->chosen, (Json{kPackets[0], kPackets[2], kPackets[3]}));
    EXPECT_EQ(topName(), "UIViewController");
}

// The sum of 30.5 is there without any click, so it is worked out from the earlier choice when the
// page opens. Going back gives no answer at all, and the opener keeps what it had.
TEST_F(RedPacketChooser, AnEarlierChoiceShowsAgainAndTheBackButtonKeepsIt) {
    open(Json{kPackets[0], kPackets[1]});
    EXPECT_TRUE(row(0).selectButton->isSelected());
    EXPECT_TRUE(row(1).selectButton->isSelected());
    EXPECT_FALSE(row(2).selectButton->isSelected());
    EXPECT_EQ(chooser->redMoneyLabel->text(), "合计金额:30.5元    应付:100.00元");
    chooser->navigationBarLeftButtonPressed(nullptr);
    ui::test::settle();
    EXPECT_EQ(opener->answers, 0);
}

TEST_F(RedPacketChooser, SpentOrExpiredPacketsCannotBeChosen) {
    // Handed in as chosen before, they are dropped too, and so is what is no record.
    open(Json{kPackets[4], kPackets[kRecords], kPackets[kRecords + 1]});
    EXPECT_DOUBLE_EQ(chooser->selectMoney(), 0);
    EXPECT_EQ(chooser->tableview->numberOfRows(0), kRecords) << "entries that are no records are not offered";
    struct Case {
        int64_t index;
        const char* time;
    } cases[] = {{4, "有效期至 2026-01-01 (已使用)"}, {5, "有效期至 2026-01-01 (已过期)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto& cell = row(c.index);
        EXPECT_EQ(cell.timeLabel->text(), c.time);
        EXPECT_FALSE(cell.selectButton->isEnabled());
        // The click goes past the disabled button, and the packet must still stay unselected.
        toggle(c.index);
        EXPECT_FALSE(cell.selectButton->isSelected());
    }
    chooser->settlementClick();
    // Settling with nothing chosen is allowed and does answer: the list is empty rather than null,
    // and the sum is 0, no longer -1.
    EXPECT_EQ(opener->chosen, Json::array());
    EXPECT_DOUBLE_EQ(opener->sum, 0);
}

// At most the first ten characters are shown, which cuts the time off a full date and leaves
// shorter texts as they are. They are counted as characters, not bytes: the Chinese date keeps ten
// signs, though each takes three bytes in UTF-8.
TEST_F(RedPacketChooser, ExpiryDatesShowTheirDatePart) {
    struct Case {
        Json record;
        const char* shown;
    } cases[] = {
        {{{"expire_date", "2027-01-31 23:59:59"}}, "2027-01-31"},
        {{{"expire_date", "2027-03"}}, "2027-03"},
        {{{"expire_date", ""}}, ""},
        {Json::object(), ""},
        {{{"expire_date", "二〇二七年一月三十一日止"}}, "二〇二七年一月三十一"},
    };
    for (const auto& c : cases) EXPECT_EQ(QHRedGoodsSelectCell::expireDateText(c.record), c.shown) << c.record.dump();
}
