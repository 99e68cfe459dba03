// The compact article row: its badge colours by tag and the keyword marked in the title.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"
#include "reading/QHReadCommonCell.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

// A missing, empty or blank tag shows 精华 in the default ff735e, whereas a record really tagged 精华
// gets f8655b, so the colour has to be chosen from the original tag and not from the text shown.
// An unknown tag such as 其他 keeps its own text and takes the default colour.
TEST(ArticleRowsTest, BadgeTextAndColourFollowTheTag) {
    struct Case {
        Json tag;
        const char* text;
        const char* colour;
    } cases[] = {
        {nullptr, "精华", "ff735e"},        {"", "精华", "ff735e"},
        {"  ", "精华", "ff735e"},           {"精华", "精华", "f8655b"},
        {"本周精华", "本周精华", "f8655b"}, {"今日必转", "今日必转", "fd3636"},
        {"生活百科", "生活百科", "efb23d"}, {"情感天地", "情感天地", "ff5591"},
        {"展业攻略", "展业攻略", "18afe8"}, {"保险相关", "保险相关", "03bc91"},
        {"少儿频道", "少儿频道", "9c72e2"}, {"其他", "其他", "ff735e"},
    };
    QHReadCommonCell cell(ui::TableViewCellStyle::Default, "Cell");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.dump());
        // The whole record is replaced while the cell stays the same, so a colour left from the
        // previous tag would show up. The view count is left out to check that it reads "0".
        cell.dict = {{"a_title", "标题"}, {"a_tag", c.tag}};
        cell.updateData();
        EXPECT_EQ(cell.timeLabel()->text(), c.text);
        EXPECT_EQ(cell.timeLabel()->backgroundColor(), UIColor::colorWithHexString(c.colour));
        EXPECT_EQ(cell.countLabel()->text(), "0") << "a missing view count";
    }
}

// Ranges are start and length: in the first title the second 重疾 begins after four characters,
// hence {4, 2}. Matches do not overlap: in "aaa" the search goes on behind the first "aa", and the
// single letter left over is not a match.
TEST(ArticleRowsTest, EveryOccurrenceOfTheKeywordIsRedAndNothingElse) {
    struct Case {
        const char* title;
        const char* keyword;
        std::vector<ui::TextRange> red;  // UTF-16 ranges
    } cases[] = {
        {"重疾险和重疾险的区别", "重疾", {{0, 2}, {4, 2}}},
        {"aaa", "aa", {{0, 2}}},
        {"没有关键字", "年金", {}},
    };
    QHReadCommonCell cell(ui::TableViewCellStyle::Default, "Cell");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        cell.dict = {{"a_title", c.title}};
        cell.keyword = c.keyword;
        cell.updateData();
        const auto& text = cell.titleLabel()->attributedText();
        // A title without a match must still carry attributed text as long as a keyword is set. It
        // simply has no red run.
        ASSERT_TRUE(text);
        std::vector<ui::TextRange> red;
        for (const auto& run : text->runs())
            if (run.attributes.foregroundColor == ui::Color::red()) red.push_back(run.range);
        EXPECT_EQ(red, c.red);
    }
    // Reused without a keyword: plain text again.
    cell.keyword.clear();
    cell.updateData();
    EXPECT_FALSE(cell.titleLabel()->attributedText());
}

TEST(ArticleRowsTest, TheCardVariantSitsFurtherIn) {
    QHReadCommonCell plain(ui::TableViewCellStyle::Default, "Cell");
    QHReadSearchCommonCell card(ui::TableViewCellStyle::Default, "Cell");
    for (QHReadCommonCell* cell : {static_cast<QHReadCommonCell*>(&plain), static_cast<QHReadCommonCell*>(&card)}) {
        cell->dict = {{"a_title", "标题"}, {"a_view_count", 1234}};
        cell->updateData();
    }
    // The card's icon and view count sit 20 points further left than in the plain row. The title
    // gives up the same 20 points of width, which keeps it clear of the icon.
    EXPECT_DOUBLE_EQ(plain.iconImgView()->frame().x - card.iconImgView()->frame().x, 20);
    EXPECT_DOUBLE_EQ(plain.countLabel()->frame().x - card.countLabel()->frame().x, 20);
    EXPECT_DOUBLE_EQ(plain.titleLabel()->frame().width - card.titleLabel()->frame().width, 20);
    // The eye ends exactly where the count begins, so the two have to move together.
    EXPECT_DOUBLE_EQ(card.eyeImg()->frame().maxX(), card.countLabel()->frame().x);
    EXPECT_DOUBLE_EQ(QHReadSearchCommonCell::cellForHeight(), 90);
}

}  // namespace
