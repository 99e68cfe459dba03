// The own pieces: the two pages under their swipe pager, the empty list, and deleting a failed
// piece by its id when the list changed before the answer.
#include <gtest/gtest.h>

#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "media/QHManagePieceViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RefreshControl.h"
#include "media/MediaTestSupport.h"

using tallyo::test::Reply;

namespace {

// Swipes between the two pages of a user's own pieces and deletes failed pieces while their list
// changes underneath. Both pages ask the same address, and the failed ones are told apart by
// `type=1`, so each gets its own reply. The delete test holds answers on the server and releases
// them by key, which fixes the order: refresh first, delete answers second. The pieces belong to a
// user, so SetUp logs in before each test.
class ManagePieces : public ::testing::Test, public media_test::Fixture {
protected:
    void SetUp() override { logIn(); }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "manage-pieces"); }
    Json pieces(const std::vector<std::string>& ids) {
        Json list = Json::array();
        for (const auto& id : ids) list.push_back({{"jok_id", id}, {"jok_content", "段子" + id}, {"jok_liker", "2"}});
        return list;
    }
    // `index` is not checked and must be 0 or 1. A page of another class gives null.
    std::shared_ptr<QHPieceListViewController> list(const std::shared_ptr<QHManagePieceViewController>& pager, int index) {
        return std::dynamic_pointer_cast<QHPieceListViewController>(pager->pager->pages()[static_cast<size_t>(index)]);
    }
};

TEST_F(ManagePieces, SwipesMoveBetweenTheTwoPages) {
    server.on("/api/jokes/person", Reply::envelope(0, "", pieces({"1", "2"})));
    server.on("/api/jokes/person?type=1", Reply::envelope(0, "", Json::array()));
    auto screen = push(std::make_shared<QHManagePieceViewController>());
    ASSERT_TRUE(waitUntil([&] { return list(screen, 0)->firstLoadAnswered(); }));
    EXPECT_EQ(server.requestsTo("/api/jokes/person").size(), 1u) << "the second page loads when first shown";

    struct Step {
        uint32_t direction;
        int64_t page;
    };
    // From page 0, a swipe right has nowhere to go and stays at 0, left leads to 1, left again
    // stays at 1, and right returns to 0. Both ends are tried as well as both moves.
    const Step steps[] = {{ui::SwipeRight, 0}, {ui::SwipeLeft, 1}, {ui::SwipeLeft, 1}, {ui::SwipeRight, 0}};
    for (const auto& step : steps) {
        screen->pager->swipe(static_cast<ui::SwipeDirection>(step.direction));
        ui::test::settle();
        EXPECT_EQ(screen->currentPage(), step.page);
        EXPECT_EQ(screen->colorView->frame().x, QHManagePieceViewController::markX(step.page));
        EXPECT_TRUE(screen->titleBtns[static_cast<size_t>(step.page)]->isSelected());
        // With two titles, `1 - page` is the other one: 1 for page 0 and 0 for page 1.
        EXPECT_FALSE(screen->titleBtns[static_cast<size_t>(1 - step.page)]->isSelected());
    }
    auto failed = list(screen, 1);
    ASSERT_TRUE(waitUntil([&] { return failed->firstLoadAnswered(); }));
    // The last swipe went back to page 0, yet the last request is still the one with type 1:
    // showing a loaded page again sends nothing.
    EXPECT_EQ(server.lastRequestTo("/api/jokes/person").param("type"), "1");
    // An empty answer still makes one row, which holds the placeholder cell instead of a piece.
    ASSERT_EQ(failed->table->numberOfRows(0), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QHNoDataCell>(failed->table->cellForRow({0, 0}))) << "the empty row";
    EXPECT_TRUE(failed->table->refreshFooter()->isHidden());
}

// The delete answer removes the piece whose id was sent, not the row's index at answer time; no
// spinner shows while it is awaited, so another piece's delete goes out meanwhile, but a second
// tap on the awaited piece sends nothing.
TEST_F(ManagePieces, DeleteByIdAfterARefresh) {
    auto failed = std::make_shared<QHPieceFailedViewController>();
    server.on("/api/jokes/person?type=1", Reply::envelope(0, "", pieces({"a", "b", "c"})));
    push(failed);
    ASSERT_TRUE(waitUntil([&] { return failed->rows().size() == 3; }));

    // Answers are kept back under the key "del", so the deletes of "b" and "c" are both still open
    // when the list is refreshed.
    server.on("/api/jokes/del", Reply::envelope(0, "删除成功", nullptr).heldUntilReleased("del"));
    auto row = std::dynamic_pointer_cast<QHPieceManageCell>(failed->table->cellForRow({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->deleteBtn->isHidden());
    failed->deleteBtnClick(*row->deleteBtn);
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/api/jokes/del").empty(); }));
    EXPECT_EQ(server.lastRequestTo("/api/jokes/del").param("jok_id"), "b");
    EXPECT_FALSE(ui::test::findByClass("MBProgressHUD", failed->view()));
    // A second tap on the awaited piece sends nothing; another piece's goes out at once.
    failed->deleteBtnClick(*row->deleteBtn);
    auto other = std::dynamic_pointer_cast<QHPieceManageCell>(failed->table->cellForRow({0, 2}));
    ASSERT_TRUE(other);
    failed->deleteBtnClick(*other->deleteBtn);
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/jokes/del").size() == 2; }));
    EXPECT_EQ(server.lastRequestTo("/api/jokes/del").param("jok_id"), "c");
    EXPECT_EQ(failed->rows().size(), 3u) << "each row stays until its answer";

    // "b" moves from row 1 to 0 and "c" from 2 to 1. Going by the old indices would hit "c" and
    // "a" instead, so the order sent here tells the two ways apart.
    server.on("/api/jokes/person?type=1", Reply::envelope(0, "", pieces({"b", "c", "a", "d", "e"})));
    failed->loadNewReadData();
    ASSERT_TRUE(waitUntil([&] { return failed->rows().size() == 5; }));
    // One release answers both held deletes, and `isDeleting` turns false when neither is awaited
    // any more.
    server.release("del");
    ASSERT_TRUE(waitUntil([&] { return !failed->isDeleting(); }));
    std::vector<std::string> left;
    for (const auto& record : failed->rows()) left.push_back(strValue(record, "jok_id", ""));
    EXPECT_EQ(left, (std::vector<std::string>{"a", "d", "e"}));
    EXPECT_EQ(server.requestsTo("/api/jokes/del").size(), 2u) << "the awaited piece was not sent twice";

    server.on("/api/jokes/del", Reply::envelope(1, "删除失败", nullptr));
    // The cell is fetched anew because the rows have changed since the first one was taken; row 0
    // is now "a".
    row = std::dynamic_pointer_cast<QHPieceManageCell>(failed->table->cellForRow({0, 0}));
    failed->deleteBtnClick(*row->deleteBtn);
    ASSERT_TRUE(waitUntil([&] { return ui::test::findByText("删除失败") != nullptr; }));
    EXPECT_EQ(failed->rows().size(), 3u) << "a refused delete keeps the row";
    // Two deletes from before plus this refused one, which was sent although the server then said
    // no.
    EXPECT_EQ(server.requestsTo("/api/jokes/del").size(), 3u);
}

}  // namespace
