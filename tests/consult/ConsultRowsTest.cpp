// The consultation and peer rows on their own: every row's height equals the row it lays out,
// the tag chips and keyword colouring, the quote strip, the badge strip, the author lines and
// the peers-online location and tag colours.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "consult/QHAgentoneCell.h"
#include "consult/QHClientConsultCell.h"
#include "consult/QHClientOne2OneCell.h"
#include "consult/QHConsultAnswerCell.h"
#include "consult/QHConsultViewCell.h"
#include "consult/QHGoRenZhengView.h"
#include "consult/QHMineIconView.h"
#include "consult/QHPeersAnswerCell.h"
#include "consult/QHPeersOnlineCell.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Driver.h"
#include "foundation/JsonData.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

// titleText marks a hit with a run whose foreground colour compares equal to this. The keyword
// cases collect runs by that equality, so the value must match the cell's own red exactly.
const ui::Color kRed{1, 0, 0, 1};

// The tests build cells directly, with no window or navigation stack, fill them from JSON records
// and read the resulting frames and texts. What they share is process-wide: the main run loop and
// the screen size.
class ConsultRows : public ::testing::Test {
protected:
    void SetUp() override { core::RunLoop::main().useVirtualClock(); }
    // The size is set through a static call, so a width left behind by one test would reach the
    // next. Other tests compute with 375, for example 375 - 15 for a right edge. gtest also runs
    // TearDown after a failed ASSERT.
    void TearDown() override { ui::Screen::setSize({375, 667}); }
};

// Long enough to fill the two lines a list row allows at width 375: doubling it must not raise
// such a row, while it must raise an answer row. It has to stay above kTexts, which copies it
// during start-up in order of definition.
const std::string kLong =
    "我想给父母买一份重疾险，他们都已经六十岁了，有高血压，不知道还能不能投保，保费大概多少，"
    "保额应该怎么选，还有哪些需要注意的地方，麻烦各位专业的代理人帮忙分析一下，谢谢大家。";

// The text a row measures, under the key each row reads.
struct Text {
    const char* what;
    // nullopt leaves the key out of the record, whereas "" stores the key with an empty text. Rows
    // have to cope with both.
    std::optional<std::string> text;
};
const Text kTexts[] = {
    {"missing", std::nullopt}, {"empty", ""}, {"spaces", "   "},
    {"one line", "重疾险怎么选"}, {"long", kLong},
};

// Builds a record with the fields the rows share and puts the measured text under the key the row
// under test reads. With no text the key stays absent instead of becoming null.
Json with(const char* key, const std::optional<std::string>& text) {
    Json record = {{"name", "张三"}, {"city", "上海"}, {"company", "平安"}, {"user_icon", 2}, {"answer_count", 3}};
    if (text) record[key] = *text;
    return record;
}

// The static cellForHeight sees nothing but the record, while updateData lays out real views. The
// two must agree, or the table would cut off cards or leave gaps. The constant added to the card's
// bottom edge is the space below it: 10, 5 or none, depending on the row.
TEST_F(ConsultRows, EveryRowIsAsHighAsTheCardItLaysOut) {
    for (double width : {320.0, 375.0, 414.0}) {
        // Set before the cells are built and measured, since the static height method is given no
        // width and the text wraps differently at 320 and 414.
        ui::Screen::setSize({width, 667});
        for (const auto& t : kTexts) {
            SCOPED_TRACE(std::string(t.what) + " at " + std::to_string(int(width)));
            {
                QHConsultViewCell cell(ui::TableViewCellStyle::Default, "c");
                const Json record = with("q_title", t.text);
                cell.updateData(record);
                EXPECT_DOUBLE_EQ(QHConsultViewCell::cellForHeight(record), cell.bgView->frame().maxY() + 10);
            }
            {
                QHAgentoneCell cell(ui::TableViewCellStyle::Default, "a");
                const Json record = with("ri_content", t.text);
                cell.updateData(record);
                EXPECT_DOUBLE_EQ(QHAgentoneCell::cellForHeight(record), cell.bgView->frame().maxY() + 10);
            }
            {
                QHConsultAnswerCell cell(ui::TableViewCellStyle::Default, "q");
                const Json record = with("qa_content", t.text);
                cell.updateData(record);
                EXPECT_DOUBLE_EQ(QHConsultAnswerCell::cellForHeight(record), cell.bgView->frame().maxY() + 5);
            }
            {
                QHPeersAnswerCell cell(ui::TableViewCellStyle::Default, "p");
                const Json record = with("answer_content", t.text);
                cell.updateData(record);
                EXPECT_DOUBLE_EQ(QHPeersAnswerCell::cellForHeight(record), cell.bgView->frame().maxY() + 5);
            }
            {
                QHPeersOnlineCell cell(ui::TableViewCellStyle::Default, "o");
                cell.dict = with("ri_content", t.text);
                cell.updateData();
                // The card has no member of its own here, so it is reached as the parent of the
                // content label.
                EXPECT_DOUBLE_EQ(QHPeersOnlineCell::cellForHeight(cell.dict), cell.contentLabel->superview()->frame().maxY() + 5);
            }
            // The first variant adds nothing, so the row has neither chips nor quotes. The second
            // has an empty tag between two commas and six real ones, which is more than the five a
            // chip row holds, so the height must include a further chip row.
            for (const Json& extra : {Json::object(), Json{{"keyLabel", "重疾,寿险,,医疗,意外,少儿,养老"}, {"count", 3}, {"verPrice", "1200"}}}) {
                Json record = with("q_title", t.text);
                record.update(extra);
                QHClientConsultCell row(ui::TableViewCellStyle::Default, "r");
                row.dictionary = record;
                row.updateData();
                EXPECT_DOUBLE_EQ(QHClientConsultCell::cellForHeight(record), row.bgView->frame().maxY() + 5);
                QHClientConsultSearchCell card(ui::TableViewCellStyle::Default, "s");
                card.dictionary = record;
                card.updateData();
                // The search card ends exactly at its background's bottom edge, with no gap added.
                EXPECT_DOUBLE_EQ(QHClientConsultSearchCell::cellForHeight(record), card.bgView->frame().maxY());
            }
        }
    }
}

TEST_F(ConsultRows, TextRowsKeepTheirFixedParts) {
    // Two lines at most on the list rows; a blank text gives the short row.
    EXPECT_EQ(QHConsultViewCell::cellForHeight({{"q_title", "  "}}), 102);
    EXPECT_EQ(QHAgentoneCell::cellForHeight(Json::object()), 102);
    const double twoLines = QHAgentoneCell::cellForHeight({{"ri_content", kLong}});
    // Doubling the text leaves the height unchanged, which shows the cap at two lines. The next
    // check makes sure two lines are still higher than one, so a constant height would not pass.
    EXPECT_EQ(QHAgentoneCell::cellForHeight({{"ri_content", kLong + kLong}}), twoLines);
    EXPECT_GT(twoLines, QHAgentoneCell::cellForHeight({{"ri_content", "一行"}}));
    // Answers and peers-online posts grow with their whole text.
    EXPECT_EQ(QHPeersAnswerCell::cellForHeight(Json::object()), 75);
    EXPECT_EQ(QHPeersOnlineCell::cellForHeight(Json::object()), 125);
    // Twice the text must give a higher row, because answers have no line cap.
    EXPECT_GT(QHConsultAnswerCell::cellForHeight({{"qa_content", kLong + kLong}}),
              QHConsultAnswerCell::cellForHeight({{"qa_content", kLong}}));
    // Takes no record: the height is the same whatever the row shows.
    EXPECT_EQ(QHClientOne2OneCell::cellForHeight(), 70);
}

// Checks how city and company are joined when either is missing. A missing city leaves the
// separator at the front, as in "  平安", and a missing or blank company becomes "未设置保险公司". The
// consultation and post rows differ in the width of the separator.
TEST_F(ConsultRows, AuthorLinesAndLevelPictures) {
    struct Case {
        Json record;
        std::string consultLine;  // two spaces between
        std::string postLine;     // three spaces between
        // Whether a level picture is expected. The number 2 and the text "4" both give one, while
        // 0 and 5 give none.
        bool level;
    } cases[] = {
        {{{"city", "上海"}, {"company", "平安"}, {"user_icon", 2}}, "上海  平安", "上海   平安", true},
        {{{"company", "平安"}, {"user_icon", "4"}}, "  平安", "   平安", true},
        {{{"city", "北京"}, {"company", " "}, {"user_icon", 0}}, "北京  未设置保险公司", "北京   未设置保险公司", false},
        {{{"user_icon", 5}}, "  未设置保险公司", "   未设置保险公司", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        QHConsultAnswerCell answer(ui::TableViewCellStyle::Default, "q");
        // Fills the cell with another, longer name first, so the checks below see a reused cell.
        // Anything the second update failed to replace, such as the old picture or its position,
        // would show.
        answer.updateData({{"name", "上一位很长的名字"}, {"user_icon", 1}, {"city", "x"}});
        Json record = c.record;
        record["name"] = "李四";
        record["qa_update_date"] = "2026-12-01 10:00:00";
        answer.updateData(record);
        EXPECT_EQ(answer.cityCompanyLabel->text(), c.consultLine);
        EXPECT_EQ(answer.timeLabel->text(), "2026-12-01 10:00:00");
        EXPECT_EQ(static_cast<bool>(answer.levalIcon->image()), c.level);
        // The picture starts 5 after the name's right edge, so it has to be placed again once the
        // shorter name has been sized.
        EXPECT_DOUBLE_EQ(answer.levalIcon->frame().x, answer.nameLabel->frame().maxX() + 5);
        EXPECT_TRUE(answer.imageIV->isHidden());

        QHAgentoneCell post(ui::TableViewCellStyle::Default, "a");
        post.updateData(record);
        EXPECT_EQ(post.cityCompanyLabel->text(), c.postLine);
        EXPECT_EQ(static_cast<bool>(post.levalIcon->image()), c.level);
    }
}

TEST_F(ConsultRows, PostRowTagAndAnswerGroup) {
    QHAgentoneCell cell(ui::TableViewCellStyle::Default, "a");
    // The answer count arrives here as text and further down as a number; the row accepts both.
    cell.updateData({{"ri_content", "有人一起做团险吗"}, {"ri_tags", "共同展业"}, {"answer_count", "12"}});
    EXPECT_FALSE(cell.markLabel->isHidden());
    EXPECT_EQ(cell.markLabel->frame().x, 12);
    EXPECT_DOUBLE_EQ(cell.markLabel->frame().midY(), cell.commentLabel->frame().midY());
    EXPECT_EQ(cell.commentLabel->text(), "12");
    // The answer group is placed from right to left: the count sits 60 left of the sayIV picture,
    // and the comment picture 17 left of the count. Moving one shifts those placed from it.
    EXPECT_DOUBLE_EQ(cell.commentLabel->frame().x, cell.sayIV->frame().x - 60);
    EXPECT_DOUBLE_EQ(cell.commentIV->frame().x, cell.commentLabel->frame().x - 17);
    EXPECT_DOUBLE_EQ(cell.sayLabel->frame().maxX(), 375 - 15);
    // The same cell reused for a post without tag or text.
    cell.updateData({{"answer_count", 0}});
    EXPECT_TRUE(cell.markLabel->isHidden());
    EXPECT_EQ(cell.contentLabel->text(), "");

    QHConsultViewCell consult(ui::TableViewCellStyle::Default, "c");
    consult.updateData({{"u_nick", "客户咨询"}, {"q_title", "问"}});
    // The nickname "客户咨询" is replaced by a generic user name, while another nickname, such as the
    // one below, is shown as it is.
    EXPECT_EQ(consult.namelabel->text(), "Pellago用户");
    consult.updateData({{"u_nick", "王女士"}, {"q_title", "问"}, {"city", "杭州"}});
    EXPECT_EQ(consult.namelabel->text(), "王女士");
    // With a city and no company this row shows the city alone, without the company placeholder of
    // the agent rows.
    EXPECT_EQ(consult.cityCompanyLabel->text(), "杭州");
    EXPECT_EQ(consult.commentIV->frame().x, 15);
}

// Chips fill a row from the left, and a new row starts after five chips or when the next one
// doesn't fit. Rows are 40 apart, so six short tags give y 0 five times, then 40, and a height of
// 80. With no chips the view still takes one row of 40.
TEST_F(ConsultRows, TagChipsPackIntoRowsOfFive) {
    const double w = 375;
    struct Case {
        const char* what;
        std::vector<std::string> tags;
        // Has one entry per chip drawn, not per tag: {"重疾", "", "寿险"} expects two entries, because
        // empty texts get no chip.
        std::vector<double> rowOfChip;  // y of each chip drawn
        double height;
    } cases[] = {
        {"six short tags", {"a", "b", "c", "d", "e", "f"}, {0, 0, 0, 0, 0, 40}, 80},
        {"none", {}, {}, 40},
        {"only empty texts", {"", ""}, {}, 40},
        {"empty text in between", {"重疾", "", "寿险"}, {0, 0}, 40},
        {"a wide tag ends its row", {"一二三四五六七八九十", "一二三四五六七八九十一二", "短", "b"}, {0, 40, 40, 40}, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QHTagLayoutView view({0, 0, w, 0});
        view.updateDataByArray(c.tags);
        const auto chips = view.subviews();
        // Stops the test on a wrong count, since the loop below indexes rowOfChip by chip.
        ASSERT_EQ(chips.size(), c.rowOfChip.size());
        for (size_t i = 0; i < chips.size(); ++i) EXPECT_EQ(chips[i]->frame().y, c.rowOfChip[i]);
        EXPECT_EQ(view.frame().height, c.height);
        // The static height must match the laid-out view, because row heights are worked out
        // before a view exists.
        EXPECT_EQ(QHTagLayoutView::viewForHeight(c.tags, w), c.height);
    }
    // Green, orange, blue in turn among the chips drawn; 10 apart from x 10.
    QHTagLayoutView view({0, 0, w, 0});
    view.updateDataByArray({"a", "", "b", "c", "d"});
    const auto chips = view.subviews();
    ASSERT_EQ(chips.size(), 4u);
    // The colour follows the position among drawn chips, not among tags. The empty second tag uses
    // up no colour, so "b" is orange, and the fourth chip starts again with green.
    const char* colours[] = {"24C321", "EB8610", "209AC1", "24C321"};
    for (size_t i = 0; i < chips.size(); ++i) {
        auto label = std::static_pointer_cast<ui::Label>(chips[i]);
        EXPECT_EQ(label->textColor(), UIColor::colorWithHexString(colours[i])) << i;
    }
    EXPECT_EQ(chips[0]->frame().x, 10);
    EXPECT_DOUBLE_EQ(chips[1]->frame().x, chips[0]->frame().maxX() + 10);
}

TEST_F(ConsultRows, ConsultationRowChipsQuotesAndKeyword) {
    struct Case {
        const char* what;
        Json extra;
        bool chips, quotes;
    } cases[] = {
        {"no keyLabel", Json::object(), false, false},
        {"empty keyLabel", {{"keyLabel", ""}}, false, false},
        {"commas only", {{"keyLabel", ",,"}}, false, false},
        {"tags and quotes", {{"keyLabel", "重疾,寿险"}, {"count", "3"}, {"verPrice", "1200"}}, true, true},
        {"zero quotes", {{"count", 0}}, false, false},
    };
    // One cell goes through all the cases. The last one follows the case with tags and quotes, so
    // it also proves that both strips are hidden again on reuse.
    QHClientConsultCell cell(ui::TableViewCellStyle::Default, "r");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json record = {{"q_title", "重疾险"}, {"u_nick", "小王"}, {"q_answer_count", 4}};
        record.update(c.extra);
        cell.dictionary = record;
        cell.updateData();
        EXPECT_EQ(!cell.tagView->isHidden(), c.chips);
        EXPECT_EQ(!cell.priceView->isHidden(), c.quotes);
        EXPECT_EQ(cell.replyBtn->currentTitle(), "4回复");
        EXPECT_DOUBLE_EQ(cell.replyBtn->frame().maxX(), 375 - 10);
        const double title = cell.contentLabel->frame().height;
        // The row is the title's height plus 100 of fixed parts, plus the chip view's own height
        // when it shows, plus 30 for the quote strip. A hidden strip must not add its height.
        EXPECT_DOUBLE_EQ(QHClientConsultCell::cellForHeight(record),
                         title + 100 + (c.chips ? cell.tagView->frame().height : 0) + (c.quotes ? 30 : 0));
    }
    EXPECT_EQ(QHOfferAveragePriceView::priceText("3", "1200").string(), "已获得报价 3次,均价 1200元");

    struct Keyword {
        std::string title, keyword;
        // Ranges are start and length in UTF-16 units, so an emoji counts as two: in "😀保险😀保险" the
        // hits start at 2 and 6. The search goes on after the end of a hit, so "aaa" holds "aa"
        // once. Hits that touch, at 0 and 2, stay separate runs.
        std::vector<ui::TextRange> red;
    } keywords[] = {
        {"车险车险和车险", "车险", {{0, 2}, {2, 2}, {5, 2}}},
        {"重疾险", "寿险", {}},
        {"重疾险", "", {}},
        {"aaa", "aa", {{0, 2}}},
        {"😀保险😀保险", "保险", {{2, 2}, {6, 2}}},
    };
    for (const auto& k : keywords) {
        SCOPED_TRACE(k.title + " / " + k.keyword);
        const auto text = QHClientConsultCell::titleText(k.title, k.keyword);
        std::vector<ui::TextRange> red;
        for (const auto& run : text.runs())
            if (run.attributes.foregroundColor == kRed) red.push_back(run.range);
        EXPECT_EQ(red, k.red);
        // Colouring must leave the title's characters unchanged, also when the keyword is empty or
        // not found.
        EXPECT_EQ(text.string(), k.title);
    }
}

// The four image views are placed left to right with a running edge. A badge that is present moves
// in by 5 and then pushes the edge on by its picture's width; an absent one sits at the edge and
// adds nothing. For {4, 5} that gives 5, then 5 + gaozuan + 5, then that plus bao for both absent
// views.
TEST_F(ConsultRows, BadgeStripLinesUpPresentBadges) {
    // Widths are read from the pictures themselves, so the expected positions follow if a picture
    // is exchanged.
    const double gaozuan = render::Image::named("mine_icon_gaozuan")->size().width;
    const double bao = render::Image::named("mine_icon_bao")->size().width;
    struct Case {
        const char* what;
        Json numbers;
        std::vector<double> xs;  // of iv1..iv4
        // A view counts as shown when it has an image. Levels 2 and 4 share the first view, so the
        // two numbers together give a single badge.
        std::vector<bool> shown;
    } cases[] = {
        {"levels 2 and 4", {2, 4}, {5, 5 + gaozuan, 5 + gaozuan, 5 + gaozuan}, {true, false, false, false}},
        {"6 alone", {6}, {0, 0, 5, 5 + render::Image::named("mine_icon_shiming")->size().width}, {false, false, true, false}},
        {"level and 5", {4, 5}, {5, 10 + gaozuan, 10 + gaozuan + bao, 10 + gaozuan + bao}, {true, true, false, false}},
        {"texts match nothing", {"4", "5"}, {0, 0, 0, 0}, {false, false, false, false}},
        {"not a list", "4", {0, 0, 0, 0}, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto strip = QHMineIconView::make({0, 0, 200, 20});
        strip->setIconArray({1, 5, 6, 7});  // a reused strip showed every badge before
        strip->setIconArray(c.numbers);
        const ui::ImageViewPtr views[] = {strip->iv1, strip->iv2, strip->iv3, strip->iv4};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(views[i]->frame().x, c.xs[i]) << i;
            EXPECT_EQ(views[i]->image() != nullptr, c.shown[i]) << i;
        }
    }
}

TEST_F(ConsultRows, PeersOnlineLocationAndTagColours) {
    struct Case {
        Json post;
        std::string location;
        // nullopt stands for a blank tag, which has no colour at all. A tag the row doesn't know
        // still gets one, the same "EB8610" as "求购保单".
        std::optional<std::string> colour;
        bool marks;
    } cases[] = {
        {{{"prncode", 0}, {"ri_tags", "Tallyo官方发布"}, {"agent_mark", {2, 5}}}, "全国", "209AC1", true},
        {{{"prncode", "31"}, {"citycode", 3101}, {"ri_tags", "转让保单"}}, "上海市", "FF4081", false},
        {{{"prncode", 44}, {"citycode", "4403"}, {"ri_tags", "人才招聘"}, {"agent_mark", Json::array()}}, "深圳市", "FF4081", false},
        {{{"prncode", 44}, {"citycode", 9999}, {"ri_tags", "求购保单"}}, "", "EB8610", false},
        {{{"prncode", 99}, {"citycode", 0}, {"ri_tags", "别的分类"}}, "", "EB8610", false},
        {{{"prncode", 13}, {"citycode", 1302}, {"ri_tags", "  "}}, "唐山市", std::nullopt, false},
    };
    // Shared by all cases on purpose: the place changes from post to post and twice becomes empty,
    // so a label left over from the previous post would be found.
    QHPeersOnlineCell cell(ui::TableViewCellStyle::Default, "o");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.post.dump());
        cell.dict = c.post;
        cell.updateData();
        // Codes may come as numbers or texts, and longValue evens that out. Province 0 means the
        // whole country, while an unknown code such as city 9999 or province 99 gives an empty
        // text.
        EXPECT_EQ(QHPeersOnlineCell::locationText(longValue(c.post, "prncode"), longValue(c.post, "citycode")), c.location);
        EXPECT_EQ(QHPeersOnlineCell::tagColourHex(strValue(c.post, "ri_tags")), c.colour);
        // A reused row shows only this post's place.
        if (!c.location.empty()) {
            EXPECT_NE(ui::test::findByText(c.location, cell.contentView()), nullptr);
        }
        // For a post without a known place none of the four names may appear, since nothing is
        // skipped then.
        for (const char* other : {"全国", "上海市", "深圳市", "唐山市"}) {
            if (other == c.location) continue;
            EXPECT_EQ(ui::test::findByText(other, cell.contentView()), nullptr) << other;
        }
    }
}

TEST_F(ConsultRows, CertificationPromptTellsItsDelegateWhichButton) {
    struct Listener : QHGoRenZhengViewDelegate {
        std::vector<bool> heard;
        void didSelectedGoRenZhengViewBtn(bool isClose) override { heard.push_back(isClose); }
    };
    auto listener = std::make_shared<Listener>();
    auto prompt = QHGoRenZhengView::make({0, 0, 335, 150});
    prompt->delegate = listener;
    // sendActions runs the button's touch handlers directly, so the prompt needs no window here.
    prompt->closeButton->sendActions(ui::TouchUpInside);
    prompt->goButton->sendActions(ui::TouchUpInside);
    // One call per button, in the order pressed: true for closing, false for going on to
    // certification.
    EXPECT_EQ(listener->heard, (std::vector<bool>{true, false}));
    // 330 is the prompt's width of 335 less a right margin of 5.
    EXPECT_DOUBLE_EQ(prompt->closeButton->frame().maxX(), 330);
}

}  // namespace
