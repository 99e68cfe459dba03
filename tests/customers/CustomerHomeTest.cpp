// The customer home against a loopback server: paging of the talk records, fold, delete, the
// notifications it follows (only for its own customer), the number it calls and the action bar.
#include "CustomersTestSupport.h"
#include "customers/CustomerRecords.h"
#include "customers/CustomersScreens.h"
#include "customers/QHConnectListCell.h"
#include "customers/QHCustomerHomeViewController.h"
#include "foundation/Dialing.h"
#include "foundation/QHLabelValueCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"

using namespace customers_test;

namespace {

// Ids count up from the first argument, while the dates start again at 2026-12-10 in each call:
// talks(11, 3) gives ids 11 to 13 with the days 10 to 12. The remainder keeps the day between 10
// and 19, always two digits.
Json talks(int from, int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"id", std::to_string(from + i)}, {"content", "第" + std::to_string(from + i) + "次沟通"},
                        {"can_time", "2026-12-" + std::to_string(10 + i % 10)}});
    return list;
}

// The id is a text here, while other tests and posts use the number 1001 for the same customer.
// Its single policy is the starting count for the policy tests.
const Json kCustomer = {{"id", "1001"}, {"name", "张伟"}, {"is_signed", 2}, {"type_id", 1}, {"phone", "13812345678"},
                        {"baodan_list", Json::array({{{"id", "3001"}, {"name", "平安福"}}})}};

class CustomerHome : public CustomersTest {
protected:
    void SetUp() override {
        CustomersTest::SetUp();
        registerCustomersScreens();
        // Screens that only record what they are given are registered for the names the home
        // opens, so a tap can be checked by name and by the values handed over. The lambda takes
        // the name by copy: it runs after the loop, when a reference to the loop variable would no
        // longer be valid.
        for (const char* name : {"QHAddTalkInfoViewController", "QHAddCalendarViewController", "QHGreetingViewController",
                                 "QHAddCustomerInfoViewController", "QHPolicyListViewController"})
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<NamedScreen>(name); });
    }
    std::shared_ptr<QHCustomerHomeViewController> open(const Json& customer, const Reply& first) {
        // The reply and the customer must both be in place before the push, because the home asks
        // for its first page as it appears, using the customer's id.
        server.on("/address_book_record", "list", first);
        show(std::make_shared<ui::ViewController>());
        home = std::make_shared<QHCustomerHomeViewController>();
        home->setScreenValue("userDict", customer);
        nav->pushViewController(home, false);
        ui::test::settle();
        // Both conditions are needed: before the first load begins, isLoading() alone could
        // already be false, and the test would go on with an empty table.
        EXPECT_TRUE(waitUntil([&] { return home->hasLoaded() && !home->paging.isLoading(); }));
        // Lays the table out for the records just loaded, so that cells can be fetched for the new
        // rows.
        home->table->layoutIfNeeded();
        return home;
    }
    // Section 1 holds the two counts, policies in row 0 and talk records in row 1. A row without
    // such a cell gives "?", which fails the comparison instead of crashing.
    std::string countRow(int64_t row) {
        auto cell = std::dynamic_pointer_cast<QHLabelValueCell>(home->table->cellForRow({1, row}));
        return cell ? cell->txtLabel->text() : "?";
    }
    // Deletes go to the same address as the list, so requests are told apart by their action. Each
    // comparison adds 1 or 0.
    size_t lists() const {
        size_t n = 0;
        for (const auto& r : server.requestsTo("/address_book_record")) n += r.formValue("action") == "list";
        return n;
    }
    std::shared_ptr<QHCustomerHomeViewController> home;
};

}  // namespace

TEST_F(CustomerHome, TalkRecordsComePageByPage) {
    // Ten records make a full page here, so the footer stays for a next one. The three that follow
    // later, like the nine after the reload, fall short and end the list.
    open(kCustomer, Reply::envelope(0, "ok", talks(1, 10)));
    const auto first = server.requestsTo("/address_book_record").front();
    EXPECT_EQ(first.formValue("action"), "list");
    EXPECT_EQ(first.formValue("address_book_id"), "1001");
    EXPECT_EQ(first.formValue("page"), "1");
    EXPECT_EQ(home->titleString(), "客户资料");
    ASSERT_EQ(home->table->numberOfRows(2), 10);
    EXPECT_EQ(home->dataArray()[0]["isOff"], 1) << "records come folded";
    EXPECT_EQ(countRow(0), "1个保单");
    EXPECT_EQ(countRow(1), "10个沟通记录");
    EXPECT_FALSE(home->table->refreshFooter()->isHidden()) << "a full page may have a next one";
    auto head = std::dynamic_pointer_cast<QHCustomerHeadCell>(home->table->cellForRow({0, 0}));
    ASSERT_TRUE(head);
    // The date is that of the first record in the list, not the latest one: the ten records run up
    // to 2026-12-19, yet the header shows the 10th.
    EXPECT_EQ(head->talkLabel->text(), "最近一次沟通:2026-12-10");
    // type_id 1 shows as "A类", and the glyph comes from a customer whose is_signed is 2. With both
    // at 0, as in the next test, only the name and one space are left.
    EXPECT_EQ(head->nameLabel->text(), "张伟 " + customers::glyph(0xE63A) + " A类 ");

    // A failed next page gives its number back; the one after asks for it again.
    server.on("/address_book_record", "list", Reply::envelope(1, "网络不给力", nullptr));
    home->loadMoreTableData();
    // The refused load must be over before the next is asked for, since both use the same paging
    // state. The retry then asks for page 2 again and not for page 3, so no records are skipped.
    ASSERT_TRUE(waitUntil([&] { return !home->paging.isLoading(); }));
    server.on("/address_book_record", "list", Reply::envelope(0, "ok", talks(11, 3)));
    home->loadMoreTableData();
    ASSERT_TRUE(waitUntil([&] { return home->dataArray().size() == 13; }));
    EXPECT_EQ(server.lastRequestTo("/address_book_record").formValue("page"), "2");
    EXPECT_TRUE(home->table->refreshFooter()->isHidden()) << "a short page is the last";
    EXPECT_EQ(countRow(1), "13个沟通记录");

    // Fold: the row's changed record takes its place.
    Json open = home->dataArray()[1];
    open["isOff"] = 0;
    home->didChangeItemWithState(open);
    EXPECT_EQ(home->dataArray()[1]["isOff"], 0);
    // A saved talk record reloads from page 1: every row folds again.
    server.on("/address_book_record", "list", Reply::envelope(0, "ok", talks(1, 9)));
    core::NotificationCenter::defaultCenter().post("NSNotification_TalkInfo_AddSuccess", Json{{"action", "add"}});
    // Nine differs from the 13 records shown before, so this size can come only from the new list,
    // which replaces the old rows instead of being added to them.
    ASSERT_TRUE(waitUntil([&] { return home->dataArray().size() == 9; }));
    EXPECT_EQ(server.lastRequestTo("/address_book_record").formValue("page"), "1");
    // Row 1 was unfolded above, so finding it folded shows that the fold state is not carried over
    // a reload.
    EXPECT_EQ(home->dataArray()[1]["isOff"], 1);
    EXPECT_TRUE(home->table->refreshFooter()->isHidden());
}

TEST_F(CustomerHome, AnEmptyCustomerAndWhatTheRowsOpen) {
    // The record has no baodan_list key at all, and the home must treat that like an empty list.
    // The id is a number here and goes on to the other screens unchanged.
    open({{"id", 7}, {"name", "李娜"}, {"is_signed", 0}, {"type_id", 0}}, Reply::envelope(0, "ok", Json::array()));
    EXPECT_EQ(countRow(0), "暂无保单");
    EXPECT_EQ(countRow(1), "暂无沟通记录");
    auto head = std::dynamic_pointer_cast<QHCustomerHeadCell>(home->table->cellForRow({0, 0}));
    EXPECT_EQ(head->talkLabel->text(), "最近一次沟通:无");
    EXPECT_EQ(head->nameLabel->text(), "李娜 ");
    EXPECT_TRUE(ui::test::findByText("开始创建记录吧", home->table));

    struct Tap {
        ui::IndexPath row;
        const char* opens;
        // Tells whether a "dict" value goes along with the customer. It is false for every row
        // here: with no talk record in the list, even the row in section 2 opens its screen with
        // the customer alone.
        bool hasDict;
    } taps[] = {{{0, 0}, "QHAddCustomerInfoViewController", false},
                {{1, 0}, "QHPolicyListViewController", false},
                {{2, 0}, "QHAddTalkInfoViewController", false}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.opens);
        ASSERT_TRUE(ui::test::tapRow(*home->table, t.row));
        ui::test::settle();
        ASSERT_EQ(topName(), t.opens);
        EXPECT_EQ(topNamed()->values["userDict"]["name"], "李娜");
        EXPECT_EQ(topNamed()->values.contains("dict"), t.hasDict);
        // Back to the home before the next case, whose tap needs the home's table on top.
        nav->popViewController(false);
        ui::test::settle();
    }
    // The talk count is plain information: a tap on it opens no screen.
    ASSERT_TRUE(ui::test::tapRow(*home->table, {1, 1}));
    ui::test::settle();
    EXPECT_EQ(topName(), "QHCustomerHomeViewController");

    // The action bar: cards get a two-key customer, and the bar closes after each choice.
    home->navigationBarRightButtonPressed(nullptr);
    ui::test::settle();
    EXPECT_EQ(home->actionView->frame().height, 108);
    ASSERT_TRUE(ui::test::tapText("发送贺卡", home->actionView));
    ui::test::settle();
    ASSERT_EQ(topName(), "QHGreetingViewController");
    // The whole object is compared, so any extra key would fail. The name is passed under "title",
    // and the id keeps its number type.
    EXPECT_EQ(topNamed()->values["userDict"], (Json{{"id", 7}, {"title", "李娜"}}));
    EXPECT_FALSE(home->isOpenActionView);
}

TEST_F(CustomerHome, DeletingAskedForTheRecordPressed) {
    // Listens from the start, so the test can also show that a cancelled or refused delete posts
    // nothing.
    Posts saved("NSNotification_TalkInfo_AddSuccess");
    open(kCustomer, Reply::envelope(0, "ok", talks(1, 2)));
    // A press on the header asks nothing.
    ui::test::longPress(home->table->cellForRow({0, 0}), 1.1);
    EXPECT_FALSE(ui::test::topAlert());

    // Row 1 of section 2 is the second record, whose id is "2"; the post checked at the end must
    // name that one.
    ui::test::longPress(home->table->cellForRow({2, 1}), 1.1);
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "是否删除该记录?");
    ASSERT_TRUE(ui::test::answerAlert("取消"));
    // Every request to this address so far is a list request, so no delete was sent.
    EXPECT_EQ(lists(), server.requestsTo("/address_book_record").size()) << "nothing sent";

    server.on("/address_book_record", "del", Reply::envelope(1, "删除失败", nullptr));
    ui::test::longPress(home->table->cellForRow({2, 1}), 1.1);
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    ASSERT_TRUE(waitUntil([&] { return hudTexts(home->view()) == std::vector<std::string>{"删除失败"}; }));
    // The refused record stays in the list: a row goes only after the server has agreed.
    EXPECT_EQ(home->dataArray().size(), 2u);
    EXPECT_TRUE(saved.objects.empty());

    server.on("/address_book_record", "del", Reply::envelope(0, "ok", nullptr));
    // The home follows the same notification that its own delete posts, so a reload comes after
    // it. The list must therefore already answer with the one record left.
    server.on("/address_book_record", "list", Reply::envelope(0, "ok", talks(1, 1)));
    ui::test::advance(2.1);
    ui::test::longPress(home->table->cellForRow({2, 1}), 1.1);
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    ASSERT_TRUE(waitUntil([&] { return !saved.objects.empty(); }));
    EXPECT_EQ(saved.objects[0]["id"], "2");
    EXPECT_EQ(saved.objects[0]["action"], "del");
    // The customer's id is the text "1001", yet the post carries it as a number, so a listener
    // must not rely on the type matching.
    EXPECT_EQ(saved.objects[0]["address_book_id"], 1001);
    // The size alone proves nothing about the reload, because the delete takes its row out before
    // the new list arrives. Waiting for the load to end also leaves no request open when the test
    // finishes.
    ASSERT_TRUE(waitUntil([&] { return !home->paging.isLoading() && home->dataArray().size() == 1; }));
}

// Ids written as text ("a1" and "b2" read as the same number 0): the delete names its record as
// the server wrote it and takes out that record's row.
TEST_F(CustomerHome, ADeleteNamesItsRecordAsWrittenAndTakesOutItsRow) {
    Posts saved("NSNotification_TalkInfo_AddSuccess");
    Json records = talks(1, 2);
    records[0]["id"] = "a1";
    records[1]["id"] = "b2";
    open(kCustomer, Reply::envelope(0, "ok", records));
    server.on("/address_book_record", "del", Reply::envelope(0, "ok", nullptr));
    // The list asked again after the delete waits, so the rows show what the delete left.
    server.on("/address_book_record", "list", Reply::envelope(0, "ok", records).heldUntilReleased("list"));
    // Taken before the delete, so that exactly one further list request can be recognised below.
    const size_t listed = lists();
    ui::test::longPress(home->table->cellForRow({2, 1}), 1.1);
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    ASSERT_TRUE(waitUntil([&] { return !saved.objects.empty(); }));
    const auto requests = server.requestsTo("/address_book_record");
    // Searched from the newest request back, because list requests share the address and one may
    // already have followed the delete.
    const auto deleted = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) { return r.formValue("action") == "del"; });
    ASSERT_NE(deleted, requests.rend());
    EXPECT_EQ(deleted->formValue("id"), "b2");
    // The list's reply is still held and contains both records, so a size of 1 can come only from
    // the delete itself.
    ASSERT_EQ(home->dataArray().size(), 1u);
    EXPECT_EQ(home->dataArray()[0]["id"], "a1");
    ASSERT_TRUE(waitUntil([&] { return lists() == listed + 1; }));
    // Released and waited for, so that the home is not left with an open load when the fixture is
    // torn down.
    server.release("list");
    ASSERT_TRUE(waitUntil([&] { return !home->paging.isLoading(); }));
}

// A fold changes the row of its own record: ids are compared as written ("a1" and "b2" are not one
// number 0, "0601" is not 601, 601 and "601" are one).
TEST_F(CustomerHome, AFoldChangesTheRowOfItsOwnRecord) {
    Json records = talks(1, 4);
    // Texts and a number are mixed on purpose. Read as numbers, the first two would both be 0 and
    // the last two both 601, and a fold could change the wrong row.
    const Json ids = {"a1", "b2", "0601", 601};
    for (size_t i = 0; i < ids.size(); ++i) records[i]["id"] = ids[i];
    open(kCustomer, Reply::envelope(0, "ok", records));
    struct Case {
        Json id;       // of the copy the row reports
        // Also picks the record that the copy is made from. For -1 that is row 0, so the "c3" copy
        // has row 0's content under an unknown id: only the id may decide, and no row changes.
        int unfolded;  // the row that unfolds; -1: none
    } cases[] = {{"b2", 1}, {"a1", 0}, {601, 3}, {"601", 3}, {"0601", 2}, {"c3", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.dump());
        Json copy = records[size_t(std::max(c.unfolded, 0))];
        copy["id"] = c.id;
        copy["isOff"] = 0;
        home->didChangeItemWithState(copy);
        ASSERT_EQ(home->dataArray().size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(home->dataArray()[i]["content"], records[i]["content"]) << "row " << i << " keeps its record";
            // Just the expected row may be unfolded. For the text "601" that is row 3, which holds
            // the number 601, and not row 2 with "0601".
            EXPECT_EQ(home->dataArray()[i]["isOff"], int(i) == c.unfolded ? 0 : 1) << "row " << i;
        }
        // Folds the row again, so the next case starts with all four rows folded.
        if (c.unfolded >= 0) {
            Json folded = home->dataArray()[size_t(c.unfolded)];
            folded["isOff"] = 1;
            home->didChangeItemWithState(folded);
        }
    }
}

// The cases build on each other, so their order matters. The policy count starts at 1, goes to 2
// when "3009" is added, and back to 1 when the number 3001 takes out the text "3001". From then on
// "3009" is the one that stays, and deletes for "b2" and 601 find nothing to remove.
TEST_F(CustomerHome, PostsAboutOtherCustomersAreSkipped) {
    open(kCustomer, Reply::envelope(0, "ok", talks(1, 1)));
    struct Post {
        const char* name;
        Json object;
        // The name and count expected after the post, not the change it makes. A skipped post
        // repeats the values of the case before. The renamed customer arrives without a policy
        // list, and the policies already held must survive that.
        std::string customerName;
        size_t policies;
    } posts[] = {
        {"NSNotification_Customer_AddSuccess", {{"id", "2002"}, {"name", "别人"}}, "张伟", 1},
        {"NSNotification_Customer_AddSuccess", {{"name", "新客户"}}, "张伟", 1},
        {"NSNotification_Customer_AddSuccess", nullptr, "张伟", 1},
        {"NSNotification_Customer_AddSuccess", {{"id", 1001}, {"name", "张伟伟"}, {"isOff", false}}, "张伟伟", 1},
        {"NSNotification_Policy_AddSuccess", {{"id", "3009"}, {"address_book_id", "2002"}, {"action", "add"}}, "张伟伟", 1},
        {"NSNotification_Policy_AddSuccess", {{"id", "3009"}, {"address_book_id", "1001"}, {"action", "add"}}, "张伟伟", 2},
        {"NSNotification_Policy_AddSuccess", {{"id", 3001}, {"address_book_id", 1001}, {"action", "del"}}, "张伟伟", 1},
        {"NSNotification_Policy_AddSuccess", {{"id", "3009"}, {"address_book_id", "1001"}, {"action", "other"}}, "张伟伟", 1},
        // Policies by identity: "a1" and "b2" are not one number 0, "0601" is not 601.
        {"NSNotification_Policy_AddSuccess", {{"id", "a1"}, {"address_book_id", "1001"}, {"action", "add"}}, "张伟伟", 2},
        {"NSNotification_Policy_AddSuccess", {{"id", "b2"}, {"address_book_id", "1001"}, {"action", "del"}}, "张伟伟", 2},
        {"NSNotification_Policy_AddSuccess", {{"id", "a1"}, {"address_book_id", "1001"}, {"action", "del"}}, "张伟伟", 1},
        {"NSNotification_Policy_AddSuccess", {{"id", "0601"}, {"address_book_id", "1001"}, {"action", "add"}}, "张伟伟", 2},
        {"NSNotification_Policy_AddSuccess", {{"id", 601}, {"address_book_id", "1001"}, {"action", "del"}}, "张伟伟", 2},
        {"NSNotification_Policy_AddSuccess", {{"id", "0601"}, {"address_book_id", "1001"}, {"action", "del"}}, "张伟伟", 1},
    };
    for (const auto& p : posts) {
        SCOPED_TRACE(p.object.dump());
        // The results are checked straight after this call with no wait, so the home must handle
        // the post before it returns.
        core::NotificationCenter::defaultCenter().post(p.name, p.object);
        EXPECT_EQ(home->tempDict["name"], p.customerName);
        EXPECT_EQ(home->baodan_list.size(), p.policies);
        // The policies are held twice, in baodan_list and inside tempDict, and both must change
        // together. Other screens receive the customer record, so an old list in it would be
        // passed on.
        EXPECT_EQ(home->tempDict["baodan_list"].size(), p.policies);
    }
    EXPECT_EQ(countRow(0), "1个保单");
}

// Needs neither server nor window: firstNumber() picks the number and callAddress() turns it into
// an address. Blank texts are passed over in key order, and a number stored as a JSON number is
// written out as text.
TEST(CustomerNumber, TheFirstSavedNumberIsDialledAsWritten) {
    struct Case {
        Json record;
        // Empty when the record holds no number at all, so there is no address to open.
        std::optional<std::string> dialled;
    } cases[] = {
        {{{"phone", "13812345678"}}, "tel://13812345678"},
        {{{"phone", "   "}, {"phone1", "13900000001"}}, "tel://13900000001"},
        {{{"phone", ""}, {"phone1", ""}, {"phone2", "13900000002"}}, "tel://13900000002"},
        {{{"phone2", "13900000002"}}, "tel://13900000002"},
        {{{"phone", "138-1234 5678"}}, "tel://138-1234%205678"},
        {{{"phone", "+8613812345678"}}, "tel://+8613812345678"},
        {{{"phone", 13812345678LL}}, "tel://13812345678"},
        {{{"phone", "021-1234 转8"}}, "tel://021-1234%20%E8%BD%AC8"},
        {{{"phone", "(021)62345678"}}, "tel://(021)62345678"},
        // The number saved first is the one dialled, whatever else it holds.
        {{{"phone", "021-1234 转8"}, {"phone1", "13900000001"}}, "tel://021-1234%20%E8%BD%AC8"},
        {{{"phone", "13812345678;rm"}}, "tel://13812345678%3Brm"},
        {{{"phone", "1381+2345678"}}, "tel://1381+2345678"},
        {{{"phone", "--"}}, "tel://--"},
        {Json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        // Characters outside the address set are escaped byte by byte: a space becomes %20, ";"
        // becomes %3B, and "转" becomes its three UTF-8 bytes %E8%BD%AC. Plus signs, hyphens and
        // brackets stay as written, wherever they stand.
        EXPECT_EQ(callAddress(customers::firstNumber(c.record)), c.dialled);
    }
}

TEST_F(CustomerHome, ContactCallsOrSaysThereIsNoNumber) {
    open(kCustomer, Reply::envelope(0, "ok", Json::array()));
    // The application object is shared and keeps its list of opened addresses, so the test
    // compares with the count from before instead of expecting an exact number.
    const size_t before = ui::Application::shared().openedURLs().size();
    home->contactBtnClick();
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel://13812345678");
    // No dialler on the test's desktop: the person is told, with the number to dial another way.
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"本机没有拨打电话的应用，请用其他方式拨打：13812345678"}));
    // Closed so that the next list of messages holds only the answer to the second press.
    closeAlerts();
    // The customer is replaced after the screen has loaded, so the second press must read the
    // current record and not a number remembered from the first. A phone of blanks counts as none.
    home->tempDict = {{"id", "1001"}, {"phone", "  "}};
    home->contactBtnClick();
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"您没有保存该用户的手机号"}));
    // The count has not moved since the first press: without a number nothing is opened, and the
    // message is all that happens.
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
}
