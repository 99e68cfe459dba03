// The photo row and the talk row: their heights from the record against the rows as laid out,
// the fold control and what taps report.
#include "CustomersTestSupport.h"
#include "customers/CustomerRecords.h"
#include "customers/QHConnectListCell.h"
#include "customers/QHNineImgCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using namespace customers_test;

namespace {

// Gives the JSON text a record would hold. A count of 0 gives "[]" and not an empty string, so
// tests that want no photos field pass "" themselves.
std::string photos(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back({{"url", "http://127.0.0.1:1/p" + std::to_string(i) + ".png"}});
    return list.dump();
}

// Stands in for the screen that owns the rows and keeps what it is told, in order. One
// didChangeItemWithState serves both kinds of row, since both delegates declare the same call.
class Owner : public QHNineImgCellDelegate, public QHConnectListCellDelegate {
public:
    void didChangeItemWithState(const Json& record) override { changed.push_back(record); }
    void didSelectedImageAtIndex(int64_t index, const Json& images) override { selected.emplace_back(index, images); }
    void deleteImageAtIndex(int64_t index, const Json& images) override { deleted.emplace_back(index, images); }
    std::vector<Json> changed;
    std::vector<std::pair<int64_t, Json>> selected, deleted;
};

// The fold text is in a label inside the button, not in the button's title, which holds the glyph.
// The const is cast away only to look the label up. Without a label the result is empty and
// matches neither text.
std::string foldText(const ui::Button& button) {
    auto label = std::dynamic_pointer_cast<ui::Label>(const_cast<ui::Button&>(button).viewWithTag(999));
    return label ? label->text() : "";
}

}  // namespace

TEST(PhotoRow, HeightsMatchTheLaidOutRow) {
    // The frames checked at the end of the loop are fixed numbers for this width, so any other
    // screen size must stop the test here.
    ASSERT_EQ(ui::Screen::size().width, 375);
    const double s = ((ui::Screen::size().width - 30) * 2 / 3 - 20) / 3;
    struct Case {
        const char* what;
        Json isOff;
        std::string photos;
        double height;
        bool grid;
    } cases[] = {
        {"folded", true, photos(4), 40, false},
        {"folded by the number 1", 1, photos(2), 40, false},
        {"folded by a text reading 1", "1", photos(2), 40, false},
        {"a text reading true is not folded", "true", photos(1), s + 40, true},
        {"unfolded, one photo", false, photos(1), s + 40, true},
        {"three photos, one line", 0, photos(3), s + 40, true},
        {"four photos, two lines", 0, photos(4), 2 * s + 50, true},
        {"seven photos", nullptr, photos(7), 3 * s + 60, true},
        {"nine photos", 0, photos(9), 3 * s + 60, true},
        {"an empty list", 0, "[]", 40, false},
        {"not JSON", 0, "[{\"url\":", 40, false},
        {"no photos", 0, "", 40, false},
    };
    auto cell = QHNineImgCell::make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json record = {{"photos", c.photos}};
        // A null state stands for a record without the key, which must count as unfolded.
        if (!c.isOff.is_null()) record["isOff"] = c.isOff;
        // The height is worked out from the record alone, before any cell is filled. The checks
        // below then compare it with what the cell really lays out.
        EXPECT_NEAR(QHNineImgCell::cellForHeight(record), c.height, 1e-9);
        cell->dict = record;
        cell->updateDataWithCanDelete(false);
        // The grid is hidden when the row is folded and also when there is nothing to show,
        // including photos text that cannot be parsed.
        EXPECT_EQ(!cell->gridImgView->isHidden(), c.grid);
        EXPECT_NEAR(cell->moreBtn->frame().maxY() + 10, c.height, 1e-9) << "the button ends the row";
        const bool folded = QHNineImgCell::isOff(record);
        // Selected means unfolded. This depends on the fold state only, so an unfolded row without
        // photos is selected too.
        EXPECT_EQ(cell->moreBtn->isSelected(), !folded);
        EXPECT_EQ(foldText(*cell->moreBtn), folded ? "查看更多" : "点击收起");
        EXPECT_EQ(cell->moreBtn->currentTitle(), customers::glyph(folded ? 0xE64A : 0xE64B));
        // The label stands at the button's centre as the row sees it (25 + 345 / 2) less 40, in
        // the button's own frame, right of the glyph: 157.5 on the 375-point screen.
        const auto label = cell->moreBtn->viewWithTag(999);
        ASSERT_TRUE(label);
        const ui::Rect frame = label->frame();
        EXPECT_EQ(frame, (ui::Rect{157.5, 0, 60, 20}))
            << frame.x << ", " << frame.y << ", " << frame.width << " x " << frame.height;
        EXPECT_EQ(cell->moreBtn->frame().x, 25);
        EXPECT_EQ(cell->moreBtn->frame().width, 345);
    }
}

TEST(PhotoRow, FoldAndThumbnailTapsGoToTheOwner) {
    auto owner = std::make_shared<Owner>();
    auto cell = QHNineImgCell::make();
    Json entries = Json::parse(photos(5));
    entries[3].erase("url");  // keeps its place without an address
    cell->dict = {{"photos", entries.dump()}, {"isOff", false}, {"id", 4}};
    cell->delegate = owner;
    cell->updateDataWithCanDelete(true);

    // The tap reports a copy with the state turned round and the other fields kept, so the owner
    // can find the policy by its id.
    cell->moreBtnClick();
    ASSERT_EQ(owner->changed.size(), 1u);
    EXPECT_EQ(owner->changed[0]["isOff"], true);
    EXPECT_EQ(owner->changed[0]["id"], 4);
    EXPECT_EQ(cell->dict["isOff"], false) << "the row leaves its record to the owner";
    // The control already shows the folded text although the cell's record still says unfolded.
    EXPECT_EQ(foldText(*cell->moreBtn), "查看更多");

    cell->gridImgView->imageTapped(2);
    cell->gridImgView->deleteTapped(4);
    ASSERT_EQ(owner->selected.size(), 1u);
    EXPECT_EQ(owner->selected[0].first, 2);
    ASSERT_EQ(owner->selected[0].second.size(), 5u);
    // The entry without an address is reported as an empty string. Dropping it would shift the
    // later photos, and index 4 would no longer point at the fifth one.
    EXPECT_EQ(owner->selected[0].second[3], "");
    ASSERT_EQ(owner->deleted.size(), 1u);
    EXPECT_EQ(owner->deleted[0].first, 4);

    // An owner is still set, so the empty photo list is the only reason for the silence.
    cell->dict = {{"photos", ""}};
    cell->didSelectedImageAtIndex(0);
    EXPECT_EQ(owner->selected.size(), 1u) << "no photos, nothing reported";
}

TEST(TalkRow, HeightsFromTheRecordMatchTheRow) {
    const std::string oneLine = "电话回访，约下周面谈。";
    std::string long_;
    // Long enough that the folded row must cut it, which makes that row 130 high whatever the text
    // measures.
    for (int i = 0; i < 12; ++i) long_ += "客户对重疾险和养老金都很有兴趣，";
    // Smaller than in the photo row, because 55 is taken off the width instead of 30: (320 * 2 / 3
    // - 20) / 3, about 64.4.
    const double side = ((ui::Screen::size().width - 55) * 2 / 3 - 20) / 3;
    struct Case {
        const char* what;
        std::string content;
        int photoCount;
        int isOff;
        // The text's height depends on the font, so each case gives the row's height as a function
        // of it. Folded, one photo adds 40 for the control: L + 80 against L + 40.
        std::function<double(double)> height;  // from the text's height
        bool more;
        bool grid;
    } cases[] = {
        {"folded, one line", oneLine, 0, 1, [](double L) { return L + 40; }, false, false},
        {"folded, one line and a photo", oneLine, 1, 1, [](double L) { return L + 80; }, true, false},
        {"folded, long text", long_, 4, 1, [](double) { return 130.0; }, true, false},
        {"unfolded, long text", long_, 0, 0, [](double L) { return L + 25 + 10 + 40 + 10; }, true, false},
        {"unfolded, one line and a photo", oneLine, 1, 0, [&](double L) { return L + 25 + side + 10 + 40 + 10; }, true, true},
        {"unfolded, four photos in two lines", oneLine, 4, 0, [&](double L) { return L + 25 + 2 * side + 20 + 40 + 10; },
         true, true},
        {"unfolded, one line", oneLine, 0, 0, [](double L) { return L + 35 + 10; }, false, false},
    };
    auto cell = QHConnectListCell::make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json record = {{"content", c.content}, {"can_time", "2026-12-10"}, {"isOff", c.isOff},
                       {"photos", c.photoCount ? photos(c.photoCount) : ""}};
        const double text = QHConnectListCell::textHeight(record);
        const double height = QHConnectListCell::cellForHeight(record);
        EXPECT_NEAR(height, c.height(text), 1e-9);
        // Short text without photos gets no control in either state, as there is nothing to
        // unfold.
        EXPECT_EQ(QHConnectListCell::isShowMore(record), c.more);

        cell->dict = record;
        cell->updateData();
        // The label must get exactly the height used in the row's sum, since everything below the
        // text is placed from it.
        EXPECT_EQ(cell->messageLabel->frame().height, text);
        // The label draws the text in the height the row gave it.
        EXPECT_NEAR(cell->messageLabel->sizeThatFits({cell->messageLabel->frame().width, 10000}).height, text, 1);
        EXPECT_EQ(cell->moreBtn->isHidden(), !c.more);
        EXPECT_EQ(cell->gridImgView->isHidden(), !c.grid);
        if (c.grid) {
            EXPECT_NEAR(cell->gridImgView->frame().y, cell->messageLabel->frame().maxY() + 10, 1e-9);
            // One subview for each photo, so none is dropped and no empty place is added.
            EXPECT_EQ(cell->gridImgView->subviews().size(), size_t(c.photoCount));
        }
        if (c.more) {
            EXPECT_EQ(foldText(*cell->moreBtn), c.isOff == 1 ? "查看更多" : "点击收起");
            EXPECT_LE(cell->moreBtn->frame().maxY(), height) << "the control lies inside the row";
        }
        // The separator and the blue line are placed from the full row height, so they move with
        // it when the row folds or unfolds.
        EXPECT_EQ(cell->line->frame().y, height - 5);
        EXPECT_EQ(cell->blueLine->frame().height, height - 20);
    }
}

// If the control vanished once a row was unfolded, the user could not fold it again. The text
// grows by a sentence each pass, so the loop covers lengths on both sides of the point where the
// control first appears.
TEST(TalkRow, EveryRecordOfferingMoreFoldedOffersLessUnfolded) {
    auto owner = std::make_shared<Owner>();
    auto cell = QHConnectListCell::make();
    cell->delegate = owner;
    std::string text;
    for (int lines = 0; lines < 8; ++lines) {
        text += "第" + std::to_string(lines) + "行的沟通内容比较长，需要换行显示。";
        Json folded = {{"content", text}, {"isOff", 1}, {"photos", ""}};
        // The two records differ only in their fold state, so a different answer can only come
        // from that.
        Json open = folded;
        open["isOff"] = 0;
        if (QHConnectListCell::isShowMore(folded)) {
            EXPECT_TRUE(QHConnectListCell::isShowMore(open)) << lines;
        }
    }
    cell->dict = {{"content", text}, {"isOff", 1}, {"photos", photos(2)}, {"id", 9}};
    cell->updateData();
    cell->moreBtnClick();
    ASSERT_EQ(owner->changed.size(), 1u);
    EXPECT_EQ(owner->changed[0]["isOff"], 0);
    // The photo is tapped through the grid directly, as this record is folded. The owner must
    // still get both addresses.
    cell->gridImgView->imageTapped(1);
    ASSERT_EQ(owner->selected.size(), 1u);
    EXPECT_EQ(owner->selected[0].second.size(), 2u);
}
