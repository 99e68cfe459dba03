// The older reading branch: the rows and their factory, the hot-share row's read mark, the
// reading lists by kind, and the settings switch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "platform/core/Plist.h"
#include "platform/render/Image.h"
#include "platform/services/WeChatBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Lists.h"
#include "reading/QHHotShareCell.h"
#include "reading/QHMicroReadCell.h"
#include "reading/QHReadBaseCell.h"
#include "reading/QHReadListViewController.h"
#include "reading/QHReadSettingViewController.h"
#include "reading/QHReadV5Factory.h"
#include "reading/QHReadWebViewController.h"
#include "reading/ReadingFixture.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {

using tallyo::test::ReadingFixture;
using tallyo::test::Reply;

// These tests build rows, lists and the settings page directly, feed them hand-made article
// records and read the resulting views. Row tests go through the factory: a record array, a row
// index and a flag give a cell, whose frames are then compared with the height computed for the
// same input. List and settings tests run against the fixture's local server, so a reply has to be
// registered before the screen that asks for it is shown. Stored state such as the reading mode,
// the favourite mirror and the file of read articles is written by the test first and read back
// afterwards.
class OlderBranchTest : public ReadingFixture {};

// The kind is taken as Json rather than a number so that a case can pass null as well as 0, 1 or
// 5. The picture address is left empty.
Json older(int64_t id, const Json& kind, const std::string& title = "标题", const std::string& text = "") {
    return {{"a_id", id}, {"type_id", kind}, {"a_title", title}, {"a_short_content", text}, {"a_image", ""}};
}

TEST_F(OlderBranchTest, TheFactoryPicksTheRowByKindAndMeasuresItAsLaidOut) {
    // Rows with a picture grow with the screen, so expected heights are derived from its width. On
    // a 375 wide screen this is (375 - 40) * 0.5 = 167.5, which makes the text-and-picture row
    // 247.5 high and the video row 237.5.
    const double picture = (ui::Screen::size().width - 40) * 0.5;
    ui::TableView table(ui::Rect{0, 0, 375, 667}, ui::TableViewStyle::Plain);
    struct Case {
        const char* what;
        Json record;
        const char* rowClass;
        std::optional<double> height;  // with the strip hidden; nullopt: just equal to the layout
    } cases[] = {
        {"picture set", older(1, 5), "QHReadCartoonCell", std::nullopt},
        {"no kind reads as text and picture", older(2, nullptr, "", ""), "QHReadTxtPicCell", picture + 80},
        {"video", older(3, 1, ""), "QHReadVideoCell", picture + 70},
        {"long text", older(4, 0, std::string(300, 'x'), std::string(300, 'y')), "QHReadTxtPicCell", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each record stands alone in its list, which makes it the last row too. With flag 0 it
        // would therefore carry the strip; the flag 1 passed to both factory calls keeps the strip
        // out of the layout and out of the height.
        const Json items = Json::array({c.record});
        auto cell = std::dynamic_pointer_cast<QHReadBaseCell>(QHReadV5Factory::tableView(table, items, 0, 1));
        ASSERT_TRUE(cell);
        EXPECT_STREQ(cell->className(), c.rowClass);
        // The height comes from the records alone, without the cell built above. Two separate
        // calculations must therefore agree, and a change to a row's layout has to be matched in
        // the height calculation or the checks below fail.
        const double height = QHReadV5Factory::cellHeightwithItems(items, 0, 1);
        if (c.height) {
            EXPECT_DOUBLE_EQ(height, *c.height);
        }
        // The card ends 10 above the row's bottom when the strip is hidden, and its last line
        // (date, author, share) sits at the card's foot.
        EXPECT_DOUBLE_EQ(cell->bgView->frame().height, height - 10);
        EXPECT_DOUBLE_EQ(cell->shareBtn->frame().maxY(), cell->bgView->frame().height);
        EXPECT_TRUE(cell->moreBtn->isHidden());
        // The expectation is derived from the record: kinds 5 and 1 have to hide the guide text,
        // while kind 0 and the null kind have to show it.
        EXPECT_EQ(!cell->guideLabel->isHidden(), intValue(c.record, "type_id") == 0);
        if (!cell->guideLabel->isHidden()) {
            // The guide text ends 40 above the card's foot, above the line with the date. On a 375
            // wide screen the text-and-picture row is 247.5 high, its card 237.5, and the guide
            // text ends at 197.5.
            EXPECT_DOUBLE_EQ(cell->guideLabel->frame().maxY(), cell->bgView->frame().height - 40);
        }
    }
}

TEST_F(OlderBranchTest, TheMoreStripClosesARunOfOneKindAndTheList) {
    // The kinds run 0, 0, 1, 2, 2. With flag 0 a row gets the strip when the next row has another
    // kind or there is no next row: row 1 (0 before 1), row 2 (1 before 2) and row 4 (the end).
    // Flag 1 suppresses the strip on every row.
    const Json items = Json::array({older(1, 0), older(2, 0), older(3, 1), older(4, 2), older(5, 2)});
    struct Case {
        int32_t flag;
        std::vector<bool> strips;
    } cases[] = {
        {0, {false, true, true, false, true}},
        {1, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        for (int64_t row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(QHReadBaseCell::isShowMoreWithItems(items, row, c.flag), c.strips[size_t(row)]);
            // The heights are asked with both flags whatever case is running, so the comparison
            // uses the strips of cases[0], the flag 0 case. A row that shows the strip must be
            // exactly 30 higher than without it, and the other rows must not change height.
            const double withStrip = QHReadBaseCell::cellForHeightWithItems(items, row, 0);
            const double without = QHReadBaseCell::cellForHeightWithItems(items, row, 1);
            EXPECT_DOUBLE_EQ(withStrip - without, cases[0].strips[size_t(row)] ? 30 : 0);
        }
    }
    EXPECT_TRUE(QHReadBaseCell::isShowMoreWithItems(Json::array({older(1, 0)}), 0, 0)) << "the list's last row";
}

TEST_F(OlderBranchTest, VoteFlagsAndPictureSets) {
    ui::TableView table(ui::Rect{0, 0, 375, 667}, ui::TableViewStyle::Plain);
    // The word and its picture are separate questions: 0 and null hide the flag, 1 and 7 show it
    // with a picture, and 8 shows it without one. An empty picture name stands for no image here.
    struct Case {
        Json word;
        bool shown;
        const char* picture;
    } cases[] = {{0, false, ""}, {1, true, "read_vote_zan"}, {7, true, "read_vote_liu"}, {8, true, ""}, {nullptr, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.dump());
        Json record = older(1, 0);
        record["max_word_id"] = c.word;
        auto cell = std::dynamic_pointer_cast<QHReadBaseCell>(QHReadV5Factory::tableView(table, Json::array({record}), 0, 1));
        EXPECT_EQ(!cell->flagImg->isHidden(), c.shown);
        // The first character decides whether a picture is expected, since an empty name starts
        // with the terminator. The images are compared by identity, so this relies on the same
        // name yielding the same image object.
        EXPECT_EQ(cell->flagImg->image(), *c.picture ? render::Image::named(c.picture) : nullptr);
    }
    // Kind 3 is laid out by the picture-set row just like kind 5 in the factory test. The set
    // holds a single picture, so the second view has no address of its own and must fall back to
    // the default image.
    Json set = older(9, 3);
    set["image"] = Json::array({"http://127.0.0.1:1/only.png"});
    auto cartoon = std::dynamic_pointer_cast<QHReadCartoonCell>(QHReadV5Factory::tableView(table, Json::array({set}), 0, 1));
    ASSERT_TRUE(cartoon);
    EXPECT_EQ(cartoon->imgView1->imageURL(), "http://127.0.0.1:1/only.png");
    EXPECT_EQ(cartoon->imgView2->image(), render::Image::named("read_default"));
    // The two pictures share the content width: the second ends at its right edge and starts 10
    // after the first. The missing second picture must not change that.
    EXPECT_DOUBLE_EQ(cartoon->imgView2->frame().maxX(), cartoon->contentImgView->frame().width);
    EXPECT_DOUBLE_EQ(cartoon->imgView2->frame().x - cartoon->imgView1->frame().maxX(), 10);
}

// One cell serves all three cases, so nothing from one share may leak into the next. The order
// matters: the reported case comes last, which lets the earlier ones expect zero reports and makes
// the last sent message the one from the logged-in user.
TEST_F(OlderBranchTest, ARowSharesToMomentsAndReportsOnlyATakenShareOfAUser) {
    server.on("/sharefeedback", Reply::envelope(0, "", nullptr));
    ui::TableView table(ui::Rect{0, 0, 375, 667}, ui::TableViewStyle::Plain);
    // An id written as text with a leading zero: the report names the article as written.
    Json article = older(42, 0, "好文");
    article["a_id"] = "0042";
    auto cell = std::dynamic_pointer_cast<QHReadBaseCell>(QHReadV5Factory::tableView(table, Json::array({article}), 0, 1));
    struct Case {
        const char* what;
        bool client;
        const char* userid;
        bool reported;
    } cases[] = {
        {"no client", false, "77", false},
        {"nobody logged in", true, "", false},
        {"taken", true, "77", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The client setting is changed between taps on the same cell, so the share has to look at
        // it when the button is clicked and not when the row is built.
        core::Settings::shared().set("services.wechat.clientInstalled", c.client);
        // Without a user id the whole model is replaced by an empty one, so that no user from an
        // earlier step remains logged in.
        if (*c.userid) logIn(c.userid);
        else delegate->globalModel = std::make_shared<GlobalModel>();
        // This is set after the user is chosen, because replacing the model would discard it. The
        // value 2 is what the share must leave behind when it is done.
        currentUser()->shareModel = 2;
        // Sent messages accumulate over the cases, so a new one is recognised by the count
        // growing. The share with nobody logged in still sends a message; it just goes unreported.
        const size_t sent = services::LinuxWeChatBridge::instance().sentMessages().size();
        cell->shareBtnClick();
        // The share goes once the picture was fetched (or failed): sent, or refused with an alert.
        ASSERT_TRUE(waitFor([&] {
            return services::LinuxWeChatBridge::instance().sentMessages().size() > sent || ui::test::topAlert() != nullptr;
        }));
        // An expected report is waited for. The settling time after it gives an unwanted or second
        // report the chance to arrive before the requests are counted.
        if (c.reported) {
            EXPECT_TRUE(waitForRequests("/sharefeedback", 1));
        }
        ui::test::settle();
        EXPECT_EQ(server.requestsTo("/sharefeedback").size(), c.reported ? 1u : 0u);
        EXPECT_EQ(currentUser()->shareModel, 2) << "the share kind is given back";
        while (ui::test::topAlert()) ui::test::topAlert()->dismissWithClickedButtonIndex(0, false);
    }
    auto message = services::LinuxWeChatBridge::instance().sentMessages().back();
    // The address is built from the article id as written and the user id. Had the id passed
    // through a number, 0042 would have become 42 here and in the report's textid.
    EXPECT_EQ(message.message.webpage.webpageUrl, server.baseUrl() + "weiyuedu_info/0042/77");
    EXPECT_EQ(server.lastRequestTo("/sharefeedback").param("textid"), "0042");
}

TEST_F(OlderBranchTest, HotShareAndMicroReadRows) {
    QHHotShareCell hot(ui::TableViewCellStyle::Default, "Cell");
    // The tag field holds several tags separated by commas, and the row shows the first one. Kind
    // 1 brings up the video mark.
    hot.dict = {{"a_id", 8}, {"a_title", "标题"}, {"a_tag", "精华,保险相关"}, {"type_id", 1}, {"a_view_count", 12}};
    hot.updateData();
    EXPECT_EQ(hot.tagLabel->text(), "精华");
    EXPECT_FALSE(hot.videoImgv->isHidden());
    EXPECT_EQ(hot.titleLabel->currentTextColor(), UIColor::black35());
    Unity::markArticleReaded(8);
    hot.updateData();
    EXPECT_EQ(hot.titleLabel->currentTextColor(), UIColor::black95());
    // The file is rewritten behind the row's back with article 9 alone. The title can go back to
    // the unread colour just because updateData looks the id up in the file again; a remembered
    // answer would keep article 8 read.
    ASSERT_TRUE(core::writePlistAtomically(Unity::findReadedArtsFilePath(), Json::array({9})).ok());
    hot.dict["a_tag"] = "";
    hot.dict["type_id"] = 0;
    hot.updateData();
    EXPECT_EQ(hot.titleLabel->currentTextColor(), UIColor::black35()) << "the id left the file";
    EXPECT_TRUE(hot.tagLabel->isHidden());
    EXPECT_TRUE(hot.videoImgv->isHidden());

    QHMicroReadCell micro(ui::TableViewCellStyle::Default, "Cell");
    // One count is a number and the other is text, and both must come out in the same sentence.
    // The empty record afterwards shows that missing counts read as 0 instead of leaving the
    // reused row's old text.
    micro.dict = {{"a_title", "标题"}, {"share_count", 3}, {"a_view_count", "120"}};
    micro.updateData();
    EXPECT_EQ(micro.countLabel->text(), "分享3次，阅读120次");
    micro.dict = Json::object();
    micro.updateData();
    EXPECT_EQ(micro.countLabel->text(), "分享0次，阅读0次");
}

// ---- Reading lists and settings

TEST_F(OlderBranchTest, ReadingListsByKindAndTheFavouriteMirror) {
    logIn();
    core::UserDefaults::standard().setInteger(QHReadV5Factory::kReadModelKey, 1);
    // The mirror's key ends in the user id. It starts with article 2, which the served page also
    // contains, so that merging can be told apart from overwriting and from blind appending.
    core::UserDefaults::standard().setObject("MicroReadCollect_77", Json::array({2}));
    const Json page = Json::array({older(1, 0), older(2, 1), older(3, 2)});
    struct Case {
        int64_t from;
        const char* path;
        const char* title;
    } cases[] = {{0, "/weiyuedu_history", "浏览历史"},
                 {1, "/MyMrfavq", "我的收藏"},
                 {2, "/weiyuedu_share", "我的分享"},
                 // A kind no list answers: nothing is asked for, and nothing offers to load more.
                 {7, nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        if (c.path) server.on(c.path, Reply::json({{"code", 0}, {"message", ""}, {"data", page}, {"count", 3}}));
        // The unknown kind has no path to look up, so the total request count is taken before the
        // list is shown; it must be unchanged after settling.
        const size_t sent = server.requestCount();
        auto list = std::make_shared<QHReadListViewController>();
        // The kind is set before the list is shown, because showing it starts the request, and the
        // kind decides which path is asked.
        list->from = c.from;
        show(list);
        if (!c.path) {
            ui::test::settle();
            EXPECT_EQ(server.requestCount(), sent);
            EXPECT_TRUE(list->rows().empty());
            EXPECT_EQ(list->titleString(), c.title);
            EXPECT_TRUE(list->table->refreshFooter()->isHidden());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return list->rows().size() == 3; }));
        EXPECT_EQ(list->titleString(), c.title);
        EXPECT_EQ(server.lastRequestTo(c.path).param("a_less"), "1");
        EXPECT_TRUE(list->table->refreshFooter()->isHidden());
    }
    // The mirror began as [2] and the pages brought 1, 2 and 3. Ids already present keep their
    // place and new ones are appended in page order, giving [2, 1, 3]; the repeated pages add no
    // duplicates.
    EXPECT_EQ(core::UserDefaults::standard().objectForKey("MicroReadCollect_77"), Json::array({2, 1, 3}));
}

TEST_F(OlderBranchTest, AReadingListOpensTheReaderAndTakesVoteWords) {
    // Article 5 appears twice, at rows 0 and 2, so that the vote word has two rows it could land
    // on.
    const Json page = Json::array({older(5, 0), older(6, 0), older(5, 1)});
    server.on("/weiyuedu_history", Reply::envelope(0, "", page));
    auto list = std::make_shared<QHReadListViewController>();
    show(list);
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 3; }));
    list->reloadTableDataWithID(5, 3);
    EXPECT_EQ(list->rows()[0]["max_word_id"], 3);
    EXPECT_FALSE(list->rows()[2].contains("max_word_id")) << "only the first row of that article";
    // No row has article 99. The call must do no harm to the list, which is still tapped below.
    list->reloadTableDataWithID(99, 3);
    ui::test::settle();

    ASSERT_TRUE(ui::test::tapRow(*list->table, {0, 1}));
    auto reader = std::dynamic_pointer_cast<QHReadWebViewController>(top());
    ASSERT_TRUE(reader);
    // Nobody is logged in here, so the user part of the address is 0. Row 1 is article 6, and both
    // the address and the reader's id have to name it.
    EXPECT_EQ(reader->url, server.baseUrl() + "weiyuedu_info/6/0");
    EXPECT_EQ(reader->id_, 6);
}

// Records the indexes in the order they are told, so that both the value and the number of calls
// can be checked.
class SettingListener : public QHReadSettingViewControllerDelegate {
public:
    std::vector<int64_t> told;
    void didSelectSettingViewAtIndex(int64_t index) override { told.push_back(index); }
};

TEST_F(OlderBranchTest, TheSettingsSwitchStoresTheModeAndTellsThree) {
    auto listener = std::make_shared<SettingListener>();
    auto settings = std::make_shared<QHReadSettingViewController>();
    settings->delegate = listener;
    show(settings);
    ui::test::settle();
    ASSERT_TRUE(settings->readSwitch());
    EXPECT_FALSE(settings->readSwitch()->isOn()) << "a fresh installation reads off";
    for (bool on : {true, false}) {
        settings->readSwitch()->setOn(on);
        // The action is sent by hand after the switch is set, standing in for a person's touch.
        // Storing the mode and telling the delegate both hang on this action.
        settings->readSwitch()->sendActions(ui::ValueChanged);
        EXPECT_EQ(QHReadV5Factory::readModel(), on ? 1 : 0);
    }
    // The index 3 identifies the setting and not its state: it is told once for switching on and
    // once for switching off.
    EXPECT_EQ(listener->told, (std::vector<int64_t>{3, 3}));

    // Row 1 of section 1 opens the list with from set to 1, the value that the list test above
    // ties to the favourites.
    ASSERT_TRUE(ui::test::tapRow(*settings->table(), {1, 1}));
    auto list = std::dynamic_pointer_cast<QHReadListViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->from, 1);
    // The settings page has to be on top again before the avatar row is tapped, or the last check
    // would be looking at the list.
    navigation->popViewController(false);
    ASSERT_TRUE(ui::test::tapRow(*settings->table(), {0, 0}));
    EXPECT_EQ(top(), settings) << "the avatar row opens nothing";
}

}  // namespace
