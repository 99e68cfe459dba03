// The message centre: counts and newest titles per category, the list's routing by push type,
// and the read marks, deletions and clears it writes back to the store.
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"
#include "platform/webview/WebView.h"
#include "profile/QHMessageCategoryViewController.h"
#include "profile/QHMyMessageViewController.h"
#include "team/QHMyTeamTaskController.h"
#include "web/QHCommonWebViewController.h"
#include "web/QHMapWebViewController.h"
#include "ProfileFixture.h"
#include "support/Waits.h"

using namespace profiletest;

namespace {

// Drives the real message centre and list screens over a store file on disk. A test writes the
// store, opens a screen, taps rows or buttons, then checks both the screen and the file read back.
class MessageCentre : public ProfileFixture {
protected:
    // Shows a new centre as the root of a new navigation stack, so a test that calls this again
    // gets a page that has read the store as it stands now.
    std::shared_ptr<QHMessageCategoryViewController> openCentre() {
        auto centre = std::make_shared<QHMessageCategoryViewController>();
        show(centre);
        return centre;
    }
    // The category is set before the screen is shown, because tests use the rows as soon as this
    // returns. The list becomes the new root, so top() then refers to this list and what it
    // pushes, not to a list opened earlier.
    std::shared_ptr<QHMyMessageViewController> openList(int64_t category) {
        auto list = std::make_shared<QHMyMessageViewController>();
        list->setCategory(category);
        show(list);
        return list;
    }
    // Row n stands for category n + 1: row 0 holds category 1 and row 5 holds category 6. The
    // result is null when the cell is of another class, so callers assert it before use where a
    // failure has to be readable.
    std::shared_ptr<QHMessageCategoryCell> categoryRow(QHMessageCategoryViewController& centre, int64_t row) {
        return std::dynamic_pointer_cast<QHMessageCategoryCell>(centre.table->cellForRow({0, row}));
    }
    // Presses the alert's button of that title.
    static void answer(const std::string& title) { ASSERT_TRUE(ui::test::answerAlert(title)); }
    // Only raises the confirmation; nothing is deleted until answer() presses a button. The
    // function returns void because ASSERT_TRUE can only be used in such functions, and a failed
    // assertion leaves this helper, not the calling test.
    void tapDelete(QHMyMessageViewController& list, int64_t row) {
        auto cell = std::dynamic_pointer_cast<QHMyMessageCell>(list.table->cellForRow({0, row}));
        ASSERT_TRUE(cell);
        ui::test::tap(cell->deleteBtn);
    }
    // Keeps the order of the list, so a comparison checks both which messages remain and how they
    // are sorted. Elements that are not records are left out.
    static std::vector<std::string> titles(const Json& list) {
        std::vector<std::string> out;
        for (const auto& record : list)
            if (record.is_object()) out.push_back(record.value("title", ""));
        return out;
    }
};

}  // namespace

// The store runs from newest to oldest, so the first record of a category supplies the detail
// text. A newest record with an empty title gives the placeholder, even though an older one has a
// title.
TEST_F(MessageCentre, CategoryRowsCountUnreadAndShowTheNewestTitle) {
    Json store = Json::array();
    store.push_back(message(1, 1, "", false));  // the newest system message has no title
    store.push_back(message(3, 1, "旧的系统消息", false));
    // 120 unread messages must show as "120": the category badge has no cap, unlike the badge of
    // the Mine tab, which stops at "99+".
    for (int i = 0; i < 120; ++i) store.push_back(message(0, 3, "客户提问" + std::to_string(i), false));
    // A read message raises no badge but still supplies the title, as row 5 expects.
    store.push_back(message(301, 6, "团队通知", true));
    // A null element must be passed over without stopping the count or the page.
    store.push_back(nullptr);
    writeStore(store);
    auto centre = openCentre();
    struct Row {
        int64_t row;
        bool badge;
        std::string count, detail;
    } rows[] = {{0, true, "2", "暂无消息"}, {1, false, "", "暂无消息"}, {2, true, "120", "客户提问0"},
                {3, false, "", "暂无消息"}, {4, false, "", "暂无消息"}, {5, false, "", "团队通知"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        auto cell = categoryRow(*centre, r.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(!cell->redLabel->isHidden(), r.badge);
        // The text is compared only while the badge shows; what a hidden badge holds is left open
        // here.
        if (r.badge) {
            EXPECT_EQ(cell->redLabel->text(), r.count);
        }
        EXPECT_EQ(cell->detailLabel->text(), r.detail);
    }

    // A message stored while the page shows is counted at once.
    Json more = readStore();
    // New messages go to the front. Appended at the end, this one would count as the oldest of the
    // store.
    more.insert(more.begin(), message(401, 2, "双十二活动"));
    writeStore(more);
    // The open page reads the store again on this announcement. Category 2 had no messages before,
    // so row 1 goes from the placeholder and no badge to the new title and "1".
    core::NotificationCenter::defaultCenter().post("NSNotification_home_updatePushMessage");
    EXPECT_EQ(categoryRow(*centre, 1)->detailLabel->text(), "双十二活动");
    EXPECT_EQ(categoryRow(*centre, 1)->redLabel->text(), "1");

    // Row 2 opens category 3. Its list holds the 120 chat messages and none of the other records,
    // which shows that the filter works on the category.
    ui::test::tapRow(*centre->table, {0, 2});
    auto list = std::dynamic_pointer_cast<QHMyMessageViewController>(top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->category, 3);
    EXPECT_EQ(list->titleString(), "聊天消息");
    EXPECT_EQ(list->dataArray.size(), 120u);
}

TEST_F(MessageCentre, NobodyLoggedInReadsTheStoreOfFolderZero) {
    // An empty user id selects folder "0". The login comes before writeStore because storePath()
    // follows the current user; the other way round, the message would land in the folder of user
    // 77.
    logIn({{"userid", ""}});
    writeStore(Json::array({message(1, 1, "给游客的消息")}));
    EXPECT_EQ(storePath().parent_path().filename(), "0");
    auto centre = openCentre();
    EXPECT_EQ(categoryRow(*centre, 0)->detailLabel->text(), "给游客的消息");
}

TEST_F(MessageCentre, TappedMessagesAreMarkedReadAndOpenWhatTheirTypeNames) {
    // For the chat types the ids come out as numbers, also from strings: qid "5" becomes 5. The
    // asker is read from u_id or userid inside userInfo. Type 12 without userInfo falls back to
    // the logged-in user, 77, while type 0 with an empty string there gives 0.
    struct Case {
        int64_t type, category;
        // Merged over the default fields of message(), so a case can add fields or replace one, as
        // isCanClick 0 does.
        Json extra;
        std::string opens;  // empty: nothing opens
        // An empty object means that only the class of the screen is checked, not what it was
        // handed.
        Json values;        // handed to the screen opened
        // False just for the two team search screens, types 302 and 303, which keep the bottom
        // bar.
        bool hidesBar = true;
    } cases[] = {
        {0, 3, {{"qid", 5}, {"aid", 6}, {"userInfo", {{"u_id", 41}}}}, "QHChatViewController",
         {{"type", 1}, {"ri_id", 5}, {"ria_id", 6}, {"quserID", 41}}},
        {12, 3, {{"qid", 5}, {"aid", 6}}, "QHChatViewController", {{"type", 0}, {"ri_id", 5}, {"ria_id", 6}, {"quserID", 77}}},
        {13, 3, {{"qid", "5"}, {"aid", 0}, {"userInfo", {{"userid", "42"}}}}, "QHChatViewController",
         {{"type", 0}, {"ri_id", 5}, {"ria_id", 0}, {"quserID", 42}}},
        {0, 3, {{"userInfo", ""}}, "QHChatViewController", {{"type", 1}, {"ri_id", 0}, {"ria_id", 0}, {"quserID", 0}}},
        {7, 1, {}, "QHRedGoodsViewController", Json::object()},
        {23, 1, {}, "QHRedGoodsViewController", Json::object()},
        {11, 4, {}, "QHFeedBackListViewController", Json::object()},
        {20, 1, {{"customer", {{"name", "李四"}, {"id", 9}}}}, "QHClientDetailViewController",
         {{"dict", {{"name", "李四"}, {"id", 9}, {"clientName", "李四"}}}}},
        {21, 1, {{"articleUrl", "http://a.example/1.html"}, {"a_id", "31"}}, "QHReadWebViewController",
         {{"url", "http://a.example/1.html"}, {"id_", 31}}},
        {22, 1, {}, "QHCustomizationViewController", Json::object()},
        {101, 1, {{"careInfoItem", {{"type_id", 2}, {"title", "生日"}}}}, "QHGreetingViewController",
         {{"userDict", {{"type_id", 2}, {"title", "生日"}}}, {"type_id", 2}}},
        {102, 1, {{"careInfoItem", {{"type_id", 3}, {"title", "春节"}}}}, "QHGreetingViewController",
         {{"type_id", 3}, {"titleStr", "春节"}}},
        {103, 1, {{"careInfoItem", {{"schedule", {{"address_book_id", "8"}, {"name", "王五"}}}}}}, "QHAddCalendarViewController",
         {{"userDict", {{"id", 8}, {"name", "王五"}}}, {"dict", {{"address_book_id", "8"}, {"name", "王五"}}}}},
        {104, 1, {{"careInfoItem", {{"id", 12}}}}, "QHSendRemindViewController", {{"id_", 12}}},
        {302, 6, {{"teamMember", {{"tm_id", 4}}}}, "QHMyTeamJobReportSearchController", {{"personDic", {{"tm_id", 4}}}}, false},
        {303, 6, {{"teamMember", {{"tm_id", 4}}}}, "QHMyTeamJobPlanSearchController", {{"personDic", {{"tm_id", 4}}}}, false},
        {401, 2, {{"articleUrl", "http://ad.example/x"}}, "QHHomeAdWebViewController", {{"url", "http://ad.example/x"}}},
        {3, 1, {{"isCanClick", 0}}, "", Json::object()},
        {999, 1, {}, "", Json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The store is replaced by a single message for each case, so row 0 of the list and
        // element 0 of the file are the same message.
        writeStore(Json::array({message(c.type, c.category, "消息", false, c.extra)}));
        auto list = openList(c.category);
        ui::test::tapRow(*list->table, {0, 0});
        // The mark is checked before asking what opened, because it is also written for messages
        // that lead nowhere: type 3 with isCanClick 0 and the unknown type 999.
        EXPECT_EQ(longValue(readStore()[0], "isRead"), 1);
        if (c.opens.empty()) {
            EXPECT_EQ(top(), list);
            continue;
        }
        ASSERT_EQ(std::string(top()->className()), c.opens);
        EXPECT_EQ(top()->hidesBottomBarWhenPushed(), c.hidesBar);
        if (c.values.empty()) continue;
        auto opened = topOther();
        ASSERT_TRUE(opened);
        // Compares the listed keys only; further values handed to the screen do not fail the case.
        for (const auto& [key, value] : c.values.items()) {
            SCOPED_TRACE(key);
            // Asserted first because operator[] on a map inserts a null under a missing key, which
            // would hide that the value was never handed over.
            ASSERT_TRUE(opened->values.count(key));
            EXPECT_EQ(opened->values[key], value);
        }
    }
}

TEST_F(MessageCentre, PagesOpenedFromMessagesGetTheirContent) {
    // Type 8 shows the message as a page, whose scripts never run; type 15 escapes each value
    // into the feedback address.
    const std::string content = "<p id='p'>正文</p><script>document.getElementById('p').textContent = '脚本';</script>";
    // One store feeds the three lists below. Row numbers count within a category, so types 304 and
    // 305 are rows 0 and 1 of category 6 although they stand third and fourth in the file.
    writeStore(Json::array({message(8, 1, "公告", false, {{"content", content}}),
                            message(15, 4, "回执", false, {{"planurl", "a&b=c"}, {"planid", 7}}),
                            message(304, 6, "轨迹"), message(305, 6, "认证")}));
    auto system = openList(1);
    ui::test::tapRow(*system->table, {0, 0});
    auto page = std::dynamic_pointer_cast<QHCommonWebViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->htmlStr, content);
    EXPECT_EQ(page->titleStr, "公告");
    auto web = std::dynamic_pointer_cast<ui::WebView>(ui::test::findByClass("UIWebView", page->view()));
    ASSERT_TRUE(web);
    // The page loads asynchronously, so its text can be asked for only once loading has ended. The
    // address about:blank shows that the content was given as a string, not fetched.
    ASSERT_TRUE(waitFor([&] { return web->url() == "about:blank" && !web->isLoading(); }, tallyo::test::kPageWait));
    auto shown = web->evaluateScriptAndWait("document.getElementById('p').textContent", tallyo::test::kPageWait);
    ASSERT_TRUE(shown.ok()) << shown.error();
    // The script in the content would have replaced this text with "脚本". Finding the original text
    // proves that it did not run, while a script evaluated by the app still gets an answer.
    EXPECT_EQ(shown.value(), "正文");

    auto feedback = openList(4);
    ui::test::tapRow(*feedback->table, {0, 0});
    page = std::dynamic_pointer_cast<QHCommonWebViewController>(top());
    ASSERT_TRUE(page);
    // "a&b=c" turns into "a%26b%3Dc", so the value stays one parameter and cannot add a parameter
    // b of its own. The number 7 and the user id 77 are written as they are.
    EXPECT_EQ(page->url, server.baseUrl() + "wenapp/feedback?planurl=a%26b%3Dc&type=6&plan_id=7&&uid=77");

    auto team = openList(6);
    ui::test::tapRow(*team->table, {0, 0});
    auto map = std::dynamic_pointer_cast<QHMapWebViewController>(top());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->type, 3);

    // Certification: a hint for a certified user, the form for one who is not.
    navigation->popToRootViewController(false);
    // Changes the model the app itself uses, so the open list sees the new type at the next tap
    // without being opened again.
    user()->type = 1;
    ASSERT_TRUE(ui::test::tapRow(*team->table, {0, 1}));
    EXPECT_EQ(hudText(team->view()), "您已经是认证用户");
    // The hint must not push a screen: the list stays on top.
    EXPECT_EQ(top(), team);
    user()->type = 0;
    ui::test::tapRow(*team->table, {0, 1});
    ASSERT_TRUE(topOther());
    EXPECT_EQ(std::string(top()->className()), "QHCertificationViewController");
}

TEST_F(MessageCentre, DeleteAndClearRewriteOnlyWhatTheyMean) {
    // Two records equal in every field. Nothing tells the copies apart, so deleting one of them
    // means deleting both.
    const Json twin = message(1, 1, "重复的消息");
    writeStore(Json::array({twin, message(0, 3, "聊天"), twin, message(1, 1, "留下的消息")}));
    auto list = openList(1);
    // Three of the four stored messages belong to category 1; the chat message is left out.
    ASSERT_EQ(list->dataArray.size(), 3u);

    // Cancel keeps everything; confirming removes every equal copy of the message asked about,
    // also when a push stored meanwhile moved the rows.
    tapDelete(*list, 0);
    answer("取消");
    EXPECT_EQ(readStore().size(), 4u);
    // The alert now asks about the message in row 0. The push that follows moves that message to
    // row 1 while the alert is still open.
    tapDelete(*list, 0);
    Json pushed = readStore();
    pushed.insert(pushed.begin(), message(402, 1, "刚到的消息"));
    ASSERT_TRUE(core::writePlistAtomically(storePath(), pushed));
    // Makes the list reload under the open alert. A deletion that remembered the row number would
    // now remove the message that has just arrived.
    core::NotificationCenter::defaultCenter().post("NSNotification_home_updatePushMessage");
    ASSERT_EQ(titles(list->dataArray), (std::vector<std::string>{"刚到的消息", "重复的消息", "重复的消息", "留下的消息"}));
    answer("删除");
    // Both copies are gone from the file, while the new message in row 0 and the chat message of
    // the other category remain.
    EXPECT_EQ(titles(readStore()), (std::vector<std::string>{"刚到的消息", "聊天", "留下的消息"}));
    EXPECT_EQ(titles(list->dataArray), (std::vector<std::string>{"刚到的消息", "留下的消息"}));

    // A message stored after the list was read survives a clear of another category.
    Json stored = readStore();
    stored.insert(stored.begin(), message(401, 2, "新活动"));
    // No announcement follows this write, so the list still holds its older reading. The clear has
    // to work on the file as it is now; writing back what the list remembers would lose the new
    // message.
    ASSERT_TRUE(core::writePlistAtomically(storePath(), stored));
    list->navigationBarRightButtonPressed(nullptr);
    answer("确定");
    EXPECT_EQ(titles(readStore()), (std::vector<std::string>{"新活动", "聊天"}));
    EXPECT_TRUE(list->dataArray.empty());
    // An emptied list still has a row 0, which holds the no-data cell. Code that turns a row into
    // an index of dataArray must allow for that.
    EXPECT_TRUE(std::dynamic_pointer_cast<QHNoDataCell>(list->table->cellForRow({0, 0})));

    // Clearing an empty category still asks and leaves the file as it was.
    list->navigationBarRightButtonPressed(nullptr);
    answer("确定");
    EXPECT_EQ(readStore().size(), 2u);
}

// Expanding adds stretchStatic to the record in memory, so it no longer equals the stored one.
// Marking and clearing must still find the stored record, and the extra key must not reach the
// file.
TEST_F(MessageCentre, AnExpandedNoticeIsStillMarkedAndDeleted) {
    Json notice = message(201, 5, "周会", false,
                          {{"time", "09:30"}, {"from_name", "队长"}, {"subject", "周会"}, {"to", "全体"},
                           {"content", "第一行\n第二行\n第三行\n第四行"}});
    // Differs from the first notice by its title alone, so a mark that matched too loosely would
    // show up on this record.
    Json second = notice;
    second["title"] = "周会二";
    writeStore(Json::array({notice, second}));
    auto list = openList(5);
    auto cell = std::dynamic_pointer_cast<QHMyTeamTaskRedPointCell>(list->table->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    ui::test::tap(cell->stretchBtn);
    EXPECT_EQ(longValue(list->dataArray[0], "stretchStatic"), 1);
    EXPECT_FALSE(readStore()[0].contains("stretchStatic"));

    ui::test::tapRow(*list->table, {0, 0});
    Json store = readStore();
    EXPECT_EQ(longValue(store[0], "isRead"), 1);
    // Only the tapped notice is marked; its near copy stays unread.
    EXPECT_EQ(longValue(store[1], "isRead"), 0);
    EXPECT_FALSE(store[0].contains("stretchStatic"));

    list->navigationBarRightButtonPressed(nullptr);
    answer("确定");
    EXPECT_TRUE(readStore().empty());
}

TEST_F(MessageCentre, StoresThatCannotBeReadOrWrittenLoseNothingSilently) {
    // A store that is not a readable array shows as empty and stays as it is while the pages
    // only read it; the first write keeps it aside before replacing it.
    auto keptAside = [&] {
        // Counts the copies and deletes them as it goes, so each call reports only those made
        // since the call before.
        size_t kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(storePath().parent_path()))
            if (entry.path().filename().string().starts_with("message.plist.corrupt-")) {
                ++kept;
                std::filesystem::remove(entry.path());
            }
        return kept;
    };
    // Two ways to be unusable: text that does not parse, and a valid plist whose top level is a
    // record where a list is expected.
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"not a plist", [&] { std::ofstream(storePath()) << "not a plist"; }},
        {"not an array", [&] { writeStore(message(1, 1, "系统")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for the first case, because an ofstream does not create missing folders.
        std::filesystem::create_directories(storePath().parent_path());
        c.write();
        // Taken before the pages open; an unchanged time later shows that reading did not rewrite
        // the file, not even with the same content.
        const auto stored = std::filesystem::last_write_time(storePath());
        auto centre = openCentre();
        EXPECT_EQ(categoryRow(*centre, 0)->detailLabel->text(), "暂无消息");
        auto list = openList(1);
        EXPECT_TRUE(list->dataArray.empty());
        ASSERT_TRUE(std::filesystem::exists(storePath())) << "reading leaves the file";
        EXPECT_EQ(std::filesystem::last_write_time(storePath()), stored);
        EXPECT_EQ(keptAside(), 0u);

        // The clear is the first write. The unreadable file must then exist once under its new
        // name, with an empty array in its old place.
        list->navigationBarRightButtonPressed(nullptr);
        answer("确定");
        EXPECT_EQ(keptAside(), 1u);
        // readStore() gives null for a file it cannot read, so equality with an empty array also
        // proves that the new file is valid.
        EXPECT_EQ(readStore(), Json::array());
    }

    // A write that fails shows the file's list again and says so.
    writeStore(Json::array({message(1, 1, "系统")}));
    auto list = openList(1);
    ASSERT_EQ(list->dataArray.size(), 1u);
    // With a plain file where the folder was, the store can be neither read nor written. The list
    // keeps its row in memory, so the deletion can still be started.
    std::filesystem::remove_all(storePath().parent_path());
    { std::ofstream(storePath().parent_path()) << "a file where the folder was"; }
    tapDelete(*list, 0);
    answer("删除");
    EXPECT_EQ(hudText(list->view()), "操作失败");
    // The list shows what the file gives after the failure. Nothing can be read there, so it is
    // empty.
    EXPECT_TRUE(list->dataArray.empty());
    // Removes the blocking file; left in place, it would stop later tests from creating the folder
    // for this user.
    std::filesystem::remove(storePath().parent_path());
}

TEST_F(MessageCentre, MessageRowsShowTheirTagAndMeasureTheirBody) {
    const Json plain = message(3, 1, "无正文", true, {{"isCanClick", 0}});
    // 160 characters, enough to wrap over several lines and so make the row grow with its body.
    const Json long_ = message(3, 1, "有正文", false, {{"content", [] { std::string s; for (int i = 0; i < 40; ++i) s += "保险合同"; return s; }()}});
    // The height without a body. The message with a body must come out above 137.
    EXPECT_DOUBLE_EQ(QHMyMessageCell::cellForHeight(plain), 87);
    EXPECT_GT(QHMyMessageCell::cellForHeight(long_), 97 + 40);
    writeStore(Json::array({plain, long_}));
    auto list = openList(1);
    auto first = std::dynamic_pointer_cast<QHMyMessageCell>(list->table->cellForRow({0, 0}));
    auto second = std::dynamic_pointer_cast<QHMyMessageCell>(list->table->cellForRow({0, 1}));
    ASSERT_TRUE(first && second);
    // The label marks unread messages: hidden on the first, which is read, and shown on the
    // second.
    EXPECT_TRUE(first->readLabel->isHidden());
    EXPECT_FALSE(second->readLabel->isHidden());
    // The background drawn in the cell and the height computed without a cell must agree, with a
    // margin of 10. If one changes alone, the body is cut off or leaves a gap.
    EXPECT_DOUBLE_EQ(second->bgView->frame().height + 10, QHMyMessageCell::cellForHeight(long_));
}
