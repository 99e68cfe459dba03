// The piece rows and the feed: the fold rules of both rows, pictures from `jok_pic`, likes
// applied by piece id, and copying a text.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "media/MediaCommon.h"
#include "media/QHPieceCell.h"
#include "media/QHPieceManageCell.h"
#include "media/QHReadPieceViewController.h"
#include "platform/render/Image.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuBubble.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Lists.h"
#include "media/MediaTestSupport.h"

using tallyo::test::Reply;

namespace {

// Checks how piece rows fold, size and label themselves, and how the feed likes and copies a
// piece. Row tests need no server: a record goes into `dict`, `updateData` lays the row out, and
// the outcome is held against the static `cellForHeight`. Likes are tried first on plain Json and
// then in the feed, where the answer arrives after a refresh has changed the order. The copy test
// works through the menu controller and the pasteboard, which are shared by the whole process, so
// its steps build on one another.
const std::string kShort = "买保险,就是买一份安心。";
// Twelve repeats make a text taller than both fold limits; the fold test asserts this before it
// relies on it.
std::string longText() {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "今天去见了一位做外贸的老板,他说保险都是骗人的。";
    return text;
}

// Null for `pictures` or `unfolded` leaves the key out, so a row sees a missing field and not a
// null one.
Json piece(const std::string& text, const Json& pictures, const Json& unfolded = nullptr) {
    Json record = {{"jok_id", "1"}, {"jok_content", text}, {"jok_liker", "3"}};
    if (!pictures.is_null()) record["jok_pic"] = pictures;
    if (!unfolded.is_null()) record["isUnfolded"] = unfolded;
    return record;
}

// Both rows fold long texts (the feed at 62, the own pieces at 75) and add a band for pictures.
TEST(PieceRows, FoldRules) {
    const double width = ui::Screen::size().width;
    // Text heights depend on the screen width and the font, so they are measured here and not
    // written as numbers.
    const double shortH = media::pieceTextHeight(kShort, width - 30);
    const double longH = media::pieceTextHeight(longText(), width - 30);
    // The cases hold only if the short text fits under the smaller limit and the long one exceeds
    // the larger. A height between 62 and 75 would fold in the feed but not among the own pieces.
    ASSERT_LE(shortH, 62);
    ASSERT_GT(longH, 75);
    // The band is a gap of 8 plus three quarters of the picture's side: a side of 100 would give
    // 83. The two rows use different sides, hence two bands.
    const double feedBand = 8 + 0.75 * QHPieceCell::pictureSide();
    const double ownBand = 8 + 0.75 * QHPieceManageCell::pictureWidth();
    // The pictures come as Json text inside a string, not as a nested array, so the row has to
    // parse them first.
    const std::string two = R"([{"url":"http://127.0.0.1:9/a.jpg"},{"url":"http://127.0.0.1:9/b.jpg"}])";
    struct Case {
        const char* name;
        Json record;
        double feed;  // without the picture band
        double own;
        bool pictures;
        bool foldShown;
    };
    // Folded, the long text takes 62 + 23 + 85 = 170 in the feed and 75 + 23 + 85 = 183 among the
    // own pieces. The 23 stays when it is unfolded, as the fold button still shows. A short text
    // needs its own height plus 85, and no text leaves the 85. Pictures that are broken text, an
    // object, an empty list or a number count as none.
    const Case cases[] = {
        {"short, no pictures", piece(kShort, nullptr), shortH + 85, shortH + 85, false, false},
        {"short, two pictures", piece(kShort, two), shortH + 85, shortH + 85, true, false},
        {"long, folded", piece(longText(), nullptr), 62 + 23 + 85, 75 + 23 + 85, false, true},
        {"long, unfolded", piece(longText(), nullptr, true), longH + 23 + 85, longH + 23 + 85, false, true},
        {"long, unfolded as a number", piece(longText(), nullptr, 1), longH + 23 + 85, longH + 23 + 85, false, true},
        {"pictures that do not parse", piece(kShort, "[{\"url\":"), shortH + 85, shortH + 85, false, false},
        {"pictures as an object", piece(kShort, R"({"url":"x"})"), shortH + 85, shortH + 85, false, false},
        {"an empty picture list", piece(kShort, "[]"), shortH + 85, shortH + 85, false, false},
        {"pictures as a number", piece(kShort, 7), shortH + 85, shortH + 85, false, false},
        {"no text at all", Json{{"jok_id", "1"}}, 85, 85, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(QHPieceCell::cellForHeight(c.record), c.feed + (c.pictures ? feedBand : 0));
        EXPECT_DOUBLE_EQ(QHPieceManageCell::cellForHeight(c.record), c.own + (c.pictures ? ownBand : 0));

        auto feedRow = std::make_shared<QHPieceCell>();
        feedRow->dict = c.record;
        feedRow->updateData();
        EXPECT_EQ(feedRow->unflodBtn->isHidden(), !c.foldShown);
        // Two addresses fill the first two picture buttons, and the third must stay hidden even
        // then.
        EXPECT_EQ(!feedRow->imgBtns[0]->isHidden(), c.pictures);
        EXPECT_EQ(!feedRow->imgBtns[1]->isHidden(), c.pictures);
        EXPECT_TRUE(feedRow->imgBtns[2]->isHidden());

        auto ownRow = std::make_shared<QHPieceManageCell>(ui::TableViewCellStyle::Default, "Cell", 0);
        ownRow->dict = c.record;
        ownRow->updateData();
        EXPECT_EQ(ownRow->unflodBtn->isHidden(), !c.foldShown);
        EXPECT_EQ(!ownRow->imgs[1]->isHidden(), c.pictures);
        // The footer sits 40 points above the row's bottom, less the 6 below it.
        EXPECT_DOUBLE_EQ(ownRow->lbl->frame().maxY() + 6,
                         QHPieceManageCell::cellForHeight(c.record));
    }
}

// The own-piece row's footer by its type: my pieces show the flower and the like count, no delete;
// failed pieces the alert, "审核失败，不予显示" and the delete button 15 points from the right edge.
TEST(PieceRows, TheOwnRowsFooterByType) {
    const double width = ui::Screen::size().width;
    // The last argument of the cell's constructor picks the footer. A missing like count gives an
    // empty text, not "0", and the last case makes sure that a long text with pictures does not
    // disturb the footer.
    struct Case {
        const char* what;
        int64_t type;
        Json record;
        const char* icon;
        std::string text;
        bool deletable;
    } cases[] = {
        {"my piece", 0, piece(kShort, nullptr), "read_flower_red", "3", false},
        {"my piece without a like count", 0, Json{{"jok_id", "1"}, {"jok_content", kShort}}, "read_flower_red", "", false},
        {"a failed piece", 1, piece(kShort, nullptr), "read_alert", "审核失败，不予显示", true},
        {"a failed piece with pictures", 1, piece(longText(), R"([{"url":"http://127.0.0.1:9/a.jpg"}])"), "read_alert",
         "审核失败，不予显示", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = std::make_shared<QHPieceManageCell>(ui::TableViewCellStyle::Default, "Cell", c.type);
        row->dict = c.record;
        row->updateData();
        EXPECT_EQ(row->flagImgv->image(), render::Image::named(c.icon));
        EXPECT_EQ(row->lbl->text(), c.text);
        EXPECT_EQ(row->deleteBtn->isHidden(), !c.deletable);
        // Footer positions are measured from the bottom of the dividing line, so the same numbers
        // hold whatever height the text and pictures above it take.
        const double line = row->hLine->frame().maxY();
        // The icon is centred on the 40-point label beside it: 13 above, 14 for itself and 13
        // below.
        EXPECT_EQ(row->flagImgv->frame(), (ui::Rect{15, line + 13, 14, 14}));
        EXPECT_EQ(row->lbl->frame(), (ui::Rect{35, line, 120, 40}));
        // 51 is the button's own 36 plus the 15 left free at the right edge. The frame is checked
        // for hidden buttons too.
        EXPECT_EQ(row->deleteBtn->frame(), (ui::Rect{width - 51, line, 36, 36}));
        EXPECT_EQ(row->deleteBtn->currentImage(), render::Image::named("home_msg_delete"));
    }
}

// The row does not unfold itself: it hands its owner the index path and a changed copy of the
// record, and the owner decides what to redraw.
TEST(PieceRows, AFoldTapHandsACopyWithTheNewState) {
    struct Owner : QHPieceCellDelegate {
        void reloadRowAtIndexPath(const ui::IndexPath& path, const Json& record) override {
            row = path.row;
            last = record;
        }
        void clickPhotoAtIndex(int64_t, const std::vector<std::string>&) override {}
        // Stays at -1 if the row never calls, which no real row index could be mistaken for.
        int64_t row = -1;
        Json last;
    };
    auto owner = std::make_shared<Owner>();
    auto row = std::make_shared<QHPieceCell>();
    row->delegate = owner;
    row->dict = piece(longText(), nullptr);
    row->idxPath = {0, 4};
    row->updateData();
    row->unflodBtnClick();
    EXPECT_EQ(owner->row, 4);
    // The record had no `isUnfolded` at all, which counts as folded, so the first tap must turn it
    // to true.
    EXPECT_TRUE(media::flagValue(owner->last, "isUnfolded"));
    EXPECT_FALSE(row->dict.contains("isUnfolded")) << "the row's own record stays as it was";
}

// A like answer goes to the piece whose id was sent, wherever it is now.
TEST(PieceLikes, AppliedByIdNeverBelowZero) {
    struct Case {
        const char* name;
        Json liker;
        std::optional<std::string> message;
        std::string id;
        int64_t row;
        std::string count;
        int liked;
    };
    // The message decides the direction. "点赞成功" adds one and sets the mark, so "5" becomes "6"; a
    // cancelling message or none takes one away and clears it, so 5 becomes "4" and "2" becomes
    // "1". At "0" the count stays put. It may arrive as text or as a number.
    const Case cases[] = {
        {"liked", "5", "点赞成功", "b", 1, "6", 1},
        {"unliked", 5, "取消点赞", "b", 1, "4", 0},
        {"unliked at zero", "0", "取消成功", "b", 1, "0", 0},
        {"no message", "2", std::nullopt, "b", 1, "1", 0},
        {"the piece is gone", "5", "点赞成功", "z", -1, "5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The trailing string is no record, and the search has to get past it: looking for "z"
        // walks the whole list and ends with -1.
        Json pieces = Json::array({{{"jok_id", "a"}, {"jok_liker", "9"}}, {{"jok_id", "b"}, {"jok_liker", c.liker}}, "junk"});
        EXPECT_EQ(media::applyLike(pieces, c.id, c.message), c.row);
        EXPECT_EQ(strValue(pieces[1], "jok_liker", ""), c.count);
        EXPECT_EQ(intValue(pieces[1], "aleradyLike"), c.liked);
        // The neighbour's count must not move, whichever piece was asked for.
        EXPECT_EQ(pieces[0]["jok_liker"], "9");
    }
}

class PieceFeed : public ::testing::Test, public media_test::Fixture {
protected:
    // Each piece starts with one like and no mark from the user, so a single accepted like shows
    // as "2" and 1.
    Json page(const std::vector<std::string>& ids) {
        Json list = Json::array();
        for (const auto& id : ids)
            list.push_back({{"jok_id", id}, {"jok_content", "段子" + id}, {"jok_liker", "1"}, {"aleradyLike", 0},
                            {"ue_name", "作者" + id}});
        return list;
    }
    void TearDown() override { ui::test::screenshotIfFailed(HasFailure(), "piece-feed"); }
};

// A like answer that arrives after a refresh reordered the rows lands on the liked piece.
TEST_F(PieceFeed, LikeAnswerFindsItsPieceAfterARefresh) {
    logIn();
    server.on("/api/jokes/lists", Reply::envelope(0, "", page({"1", "2", "3"})));
    auto feed = push(std::make_shared<QHReadPieceViewController>());
    ASSERT_TRUE(waitUntil([&] { return feed->firstLoadAnswered() && feed->rows().size() == 3; }));
    EXPECT_TRUE(feed->table->refreshFooter()->isHidden()) << "three pieces are the last page";
    // The loaded pieces are also kept in the cache under the feed's key.
    EXPECT_EQ(Unity::cacheObjectForKey(QHReadPieceViewController::kCacheKey).size(), 3u);

    // The half second of delay lets the refreshed list come in before the like is answered.
    server.on("/api/liker/add", Reply::envelope(0, "点赞成功", nullptr).delayed(0.5));
    auto row = std::dynamic_pointer_cast<QHPieceCell>(feed->table->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    feed->flagBtnClick(*row->flagBtn);
    EXPECT_FALSE(row->flagBtn->isEnabled()) << "one like at a time";
    // One request loaded the list and the second is the like, so the like is known to have reached
    // the server before the reply for the list is changed.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.lastRequestTo("/api/liker/add").param("infoId"), "1");
    EXPECT_EQ(server.lastRequestTo("/api/liker/add").param("infoType"), "3");

    // The list comes back in another order before the like is answered.
    server.on("/api/jokes/lists", Reply::envelope(0, "", page({"3", "2", "1"})));
    feed->loadNewReadData();
    // The two waits keep the order visible: first the new list is in place with "3" on top, then
    // the like lands on row 2, where piece "1" is now. Applied by its old row, it would have
    // marked "3".
    ASSERT_TRUE(waitUntil([&] { return strValue(feed->rows()[0], "jok_id") == "3"; }));
    ASSERT_TRUE(waitUntil([&] { return intValue(feed->rows()[2], "aleradyLike") == 1; }));
    EXPECT_EQ(feed->rows()[2]["jok_liker"], "2");
    EXPECT_EQ(intValue(feed->rows()[0], "aleradyLike"), 0);
    // This is the cell taken before the refresh; its button was locked by the tap and is free
    // again once the answer is in.
    EXPECT_TRUE(row->flagBtn->isEnabled());
}

TEST_F(PieceFeed, LongPressCopiesTheText) {
    server.on("/api/jokes/lists", Reply::envelope(0, "", page({"1", "2"})));
    auto feed = push(std::make_shared<QHReadPieceViewController>());
    ASSERT_TRUE(waitUntil([&] { return feed->rows().size() == 2; }));
    auto first = std::dynamic_pointer_cast<QHPieceCell>(feed->table->cellForRow({0, 0}));
    auto second = std::dynamic_pointer_cast<QHPieceCell>(feed->table->cellForRow({0, 1}));
    ASSERT_TRUE(first && second);

    auto& menu = ui::MenuController::shared();
    ASSERT_TRUE(ui::test::longPress(first->contentLbl));
    EXPECT_TRUE(menu.isMenuVisible());
    // The feed remembers which label was pressed, so that a later press can clear that label's
    // highlight.
    EXPECT_EQ(feed->selectedLbl, first->contentLbl);
    EXPECT_NE(first->contentLbl->backgroundColor(), ui::Color::clear());
    // The bubble shows in the window, its arrow on the pressed text's edge.
    auto bubble = menu.menuView();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->window(), feed->view()->window());
    ui::Rect text = first->contentLbl->convertRectTo(first->contentLbl->bounds(), nullptr);
    ui::Point tip = bubble->convertPointTo(bubble->arrowTip(), nullptr);
    // The arrow points at the middle of the text, within half a point. Vertically it may touch the
    // upper or the lower edge, since the bubble can stand on either side.
    EXPECT_NEAR(tip.x, text.midX(), 0.5);
    EXPECT_TRUE(std::abs(tip.y - text.minY()) < 0.5 || std::abs(tip.y - text.maxY()) < 0.5) << tip.y;

    // A tap beside the menu closes it without copying; the text stays highlighted.
    ASSERT_TRUE(ui::test::tap(first->contentLbl));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(ui::test::findByText("复制"));
    EXPECT_NE(first->contentLbl->backgroundColor(), ui::Color::clear());
    EXPECT_FALSE(services::Pasteboard::general().string()) << "nothing copied";

    // The first text is still highlighted from before, which lets this press prove that the
    // highlight moves and does not add up.
    ASSERT_TRUE(ui::test::longPress(second->contentLbl));
    EXPECT_EQ(first->contentLbl->backgroundColor(), ui::Color::clear()) << "one highlighted text at a time";
    EXPECT_EQ(feed->selectedLbl, second->contentLbl);

    ASSERT_TRUE(ui::test::tapText("复制"));
    EXPECT_FALSE(menu.isMenuVisible());
    // "段子2" is the text of the piece pressed last, so the copy follows the current selection and
    // not the first one.
    EXPECT_EQ(services::Pasteboard::general().string(), "段子2");
    EXPECT_TRUE(ui::test::findByText("复制成功"));
    // Copying ends the highlight, whereas merely closing the menu left it in place.
    EXPECT_EQ(second->contentLbl->backgroundColor(), ui::Color::clear());
}

}  // namespace
