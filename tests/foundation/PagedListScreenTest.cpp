// The list screen's deletes: which confirmed deletes go while others are awaited (one at a time
// only under the deleting HUD), and rows taken out before the answer coming back in their order
// whatever the order of the deletes and of their answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <nlohmann/json.hpp>

#include "foundation/PagedListScreen.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableViewCell.h"

namespace {

// A list of records {"id": n} whose deletes are kept for the test to answer.
class SampleList : public PagedListScreen {
public:
    explicit SampleList(Options options) : options_(std::move(options)) {}
    const char* className() const override { return "QHSampleListViewController"; }
    void viewDidLoad() override {
        QHBaseViewController::viewDidLoad();
        buildTable({0, 64, 375, 603}, options_);
    }
    void load(const Json& records) {
        list().refresh();
        pageArrived(list().generation(), records);
    }
    // Asks to delete the listed record `id`; true when it was sent.
    bool remove(int id, DeleteOrder order) {
        return deleteItem(Json{{"id", id}}, order, [this](const Json& record, DeleteReply reply) {
            sent.push_back(record["id"].get<int>());
            replies.push_back(std::move(reply));
        });
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const auto& record : items()) out.push_back(record["id"].get<int>());
        return out;
    }

    std::vector<int> sent;
    std::vector<DeleteReply> replies;

protected:
    void requestPage(int64_t) override {}
    ui::TableViewCellPtr recordCell(ui::TableView&, const Json& record) override {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText(record.dump());
        return cell;
    }
    double recordHeight(const Json&) override { return 44; }

private:
    Options options_;
};

std::shared_ptr<SampleList> makeList(bool deletingHUD, const std::vector<int>& ids) {
    PagedListScreen::Options options;
    options.loadingHUD = false;
    options.emptyRow = false;
    options.deletingHUD = deletingHUD;
    auto screen = std::make_shared<SampleList>(options);
    (void)screen->view();
    Json records = Json::array();
    for (int id : ids) records.push_back({{"id", id}});
    screen->load(records);
    return screen;
}

bool spinner(const ui::ViewPtr& view) {
    for (const auto& hud : ui::ProgressHUD::allForView(view))
        if (!hud->isHidden()) return true;
    return false;
}

}  // namespace

TEST(PagedListScreenTest, ASecondDeleteGoesUnlessAHUDCoversThePage) {
    using Order = PagedListScreen::DeleteOrder;
    struct Case {
        const char* what;
        Order order;
        bool deletingHUD;
        // The second delete names the record already awaited.
        bool sameRecord;
        bool secondSent;
    } cases[] = {
        {"waits under the HUD", Order::AfterAnswer, true, false, false},
        {"waits without a HUD", Order::AfterAnswer, false, false, true},
        {"waits without a HUD, the same record again", Order::AfterAnswer, false, true, false},
        {"leaves at once", Order::BeforeAnswer, true, false, true},
        {"leaves at once, without a HUD", Order::BeforeAnswer, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = makeList(c.deletingHUD, {1, 2, 3});
        ASSERT_TRUE(screen->remove(2, c.order));
        EXPECT_EQ(spinner(screen->view()), c.order == Order::AfterAnswer && c.deletingHUD);
        EXPECT_EQ(screen->remove(c.sameRecord ? 2 : 3, c.order), c.secondSent);
        EXPECT_EQ(screen->sent, c.secondSent ? std::vector<int>({2, 3}) : std::vector<int>({2}));
        EXPECT_TRUE(screen->isDeleting());

        // Each answer takes out its own record, in any order.
        for (auto reply = screen->replies.rbegin(); reply != screen->replies.rend(); ++reply) (*reply)(true);
        EXPECT_FALSE(screen->isDeleting());
        EXPECT_FALSE(spinner(screen->view()));
        EXPECT_EQ(screen->ids(), c.secondSent ? std::vector<int>({1}) : std::vector<int>({1, 3}));
        EXPECT_EQ(screen->table->numberOfRows(0), int64_t(screen->ids().size()));
        // A second answer to the same delete changes nothing.
        screen->replies.front()(false);
        EXPECT_EQ(screen->ids(), c.secondSent ? std::vector<int>({1}) : std::vector<int>({1, 3}));
    }
}

// Every order of deleting one to four of four rows taken out at once, every order of the
// answers, each accepted or refused: what stays is in its first order.
TEST(PagedListScreenTest, RefusedRowsComeBackInTheirOrderWhateverTheOrderOfDeletesAndAnswers) {
    const std::vector<int> all = {1, 2, 3, 4};
    size_t cases = 0;
    for (unsigned chosen = 1; chosen < 16; ++chosen) {
        std::vector<int> deleted;
        for (int id : all)
            if (chosen & (1u << (id - 1))) deleted.push_back(id);
        const size_t count = deleted.size();
        do {
            std::vector<size_t> answers(count);
            std::iota(answers.begin(), answers.end(), 0);
            do {
                for (unsigned accepted = 0; accepted < (1u << count); ++accepted) {
                    ++cases;
                    auto screen = makeList(false, all);
                    for (int id : deleted) ASSERT_TRUE(screen->remove(id, PagedListScreen::DeleteOrder::BeforeAnswer));
                    std::vector<int> expected;
                    for (int id : all) {
                        const auto at = std::find(deleted.begin(), deleted.end(), id);
                        if (at == deleted.end() || !(accepted & (1u << (at - deleted.begin())))) expected.push_back(id);
                    }
                    for (size_t answer : answers) screen->replies[answer](accepted & (1u << answer));
                    if (screen->ids() != expected) {
                        std::string what = "deleted";
                        for (int id : deleted) what += " " + std::to_string(id);
                        what += ", answered";
                        for (size_t answer : answers)
                            what += " " + std::to_string(deleted[answer]) + ((accepted & (1u << answer)) ? "+" : "-");
                        ADD_FAILURE() << what;
                        ASSERT_EQ(screen->ids(), expected);
                    }
                    EXPECT_EQ(screen->table->numberOfRows(0), int64_t(expected.size()));
                }
            } while (std::next_permutation(answers.begin(), answers.end()));
        } while (std::next_permutation(deleted.begin(), deleted.end()));
    }
    EXPECT_GT(cases, 9000u);
}

// A refusal that finds the list reloaded meanwhile: back after the nearest record that stood
// before it and is still listed, before the nearest one after it, or where it stood.
TEST(PagedListScreenTest, ARefusedRowFindsItsNeighboursInAReloadedList) {
    struct Case {
        const char* what;
        std::vector<int> reloaded;
        std::vector<int> after;
    } cases[] = {
        {"its neighbours listed among new records", {0, 2, 4, 9}, {0, 2, 3, 4, 9}},
        {"the one before it gone", {1, 4, 5}, {1, 3, 4, 5}},
        {"nothing before it listed", {4, 9}, {3, 4, 9}},
        {"nothing it stood beside listed", {7, 8}, {7, 8, 3}},
        {"listed again", {3, 4}, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = makeList(false, {1, 2, 3, 4, 5});
        ASSERT_TRUE(screen->remove(3, PagedListScreen::DeleteOrder::BeforeAnswer));
        Json records = Json::array();
        for (int id : c.reloaded) records.push_back({{"id", id}});
        screen->load(records);
        screen->replies[0](false);
        EXPECT_EQ(screen->ids(), c.after);
    }
}
