// The prospect and signed lists (following the customer list, the class menu, calling) and the
// customer search over the list's live records.
#include "CustomersTestSupport.h"
#include "customers/CustomerClassLists.h"
#include "customers/CustomerRecords.h"
#include "customers/CustomersScreens.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"

using namespace customers_test;

namespace {

// Members of extra are written last and replace the defaults, so passing an empty phone overrides
// the number set here. The state is Json because is_signed comes both as a number and as text.
Json customer(const std::string& id, const std::string& name, const Json& state, const Json& extra = Json::object()) {
    Json record = {{"id", id}, {"name", name}, {"is_signed", state}, {"phone", "13800000000"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) record[it.key()] = it.value();
    return record;
}

// Opens the one page that serves both classes: type 0 lists customers whose is_signed is 1, type 1
// those whose is_signed is 2.
class Prospects : public CustomersTest {
protected:
    void SetUp() override {
        CustomersTest::SetUp();
        registerCustomersScreens();
        // The two screens reached from a row are registered as NamedScreen, so the tests can read
        // the values passed to them. The captured pointers refer to string literals, which outlive
        // the factories.
        for (const char* name : {"QHCustomerHomeViewController", "QHAddTalkInfoViewController"})
            ui::ScreenRegistry::shared().add(name, [name] { return std::make_shared<NamedScreen>(name); });
    }
    // The type and records are set before the push, so the page already has them when it is first
    // shown.
    std::shared_ptr<QHProspectListViewController> open(int type, const Json& records) {
        show(std::make_shared<ui::ViewController>());
        page = std::make_shared<QHProspectListViewController>();
        page->setScreenValue("type", type);
        page->setScreenValue("array", records);
        nav->pushViewController(page, false);
        ui::test::settle();
        page->table->layoutIfNeeded();
        return page;
    }
    // Lists the ids in the order the page holds them, so a comparison checks order as well as
    // membership.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& r : page->dataArray) out.push_back(customers::text(r, "id"));
        return out;
    }
    std::shared_ptr<QHProspectListViewController> page;
};

}  // namespace

TEST_F(Prospects, TheClassFollowsTheCustomerList) {
    open(0, Json::array());
    EXPECT_EQ(page->titleString(), "准客户");
    EXPECT_FALSE(page->noDataView->isHidden());
    EXPECT_TRUE(page->table->isHidden());
    EXPECT_EQ(page->noDataView->txtLabel->text(), "暂无准客户,长按客户列表快速添加");

    // The customer list posts all its records and the page picks out its own class: the 1 and the
    // text "1" match, while 0 and 2 are dropped, which leaves ids 2 and 4.
    core::NotificationCenter::defaultCenter().post(
        "NSNotification_NearCustomer_Refresh",
        Json::array({customer("1", "甲", 0), customer("2", "乙", 1), customer("3", "丙", 2), customer("4", "丁", "1")}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"2", "4"}));
    EXPECT_TRUE(page->noDataView->isHidden());
    EXPECT_FALSE(page->table->isHidden());

    // The posts are applied one after another to the same page, each starting from the result
    // before. A listed customer is updated in its place, one not in the list is not added even
    // when its state fits, a null changes nothing, and a listed customer whose state no longer
    // fits leaves.
    struct Post {
        Json record;
        std::vector<std::string> ids;
        std::string name2;
    } posts[] = {
        {customer("2", "乙改", 1), {"2", "4"}, "乙改"},
        {customer("9", "新", 1), {"2", "4"}, "乙改"},
        {Json(), {"2", "4"}, "乙改"},
        {customer("2", "乙", 2), {"4"}, ""},
    };
    for (const auto& p : posts) {
        SCOPED_TRACE(p.record.dump());
        core::NotificationCenter::defaultCenter().post("NSNotification_Customer_AddSuccess", p.record);
        EXPECT_EQ(ids(), p.ids);
        // An empty name2 marks the post that removes customer 2; the first row is then another
        // customer, so there is no name to compare.
        if (!p.name2.empty()) {
            EXPECT_EQ(page->dataArray[0]["name"], p.name2);
        }
    }
}

TEST_F(Prospects, TheMenuTakesTheCustomerOutOfTheClass) {
    // Collects the posts of this notification from here on, so it has to exist before the menu
    // action that sends one.
    Posts added("NSNotification_Customer_AddSuccess");
    open(1, Json::array({customer("7", "张伟", 2, {{"record_new_time", "2026-12-10 10:30:00"}}), customer("8", "王芳", 2)}));
    EXPECT_EQ(page->titleString(), "已签约");
    // The cast gives null if the row is not of this cell type, hence the check before its label is
    // read.
    auto row = std::dynamic_pointer_cast<QHProspectListCell>(page->table->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->recordLabel->text(), "最近一次沟通记录:2026-12-10 10:30:00");
    EXPECT_EQ(std::dynamic_pointer_cast<QHProspectListCell>(page->table->cellForRow({0, 1}))->recordLabel->text(),
              "暂无沟通记录");

    ui::test::longPress(page->table->cellForRow({0, 0}), 1.1);
    auto menu = ui::test::topAlert();
    ASSERT_TRUE(menu);
    // The choices depend on the class: a signed customer can be moved to the prospects or lose the
    // signed mark.
    EXPECT_EQ(menu->buttonTitleAtIndex(1), "标记为准客户");
    EXPECT_EQ(menu->buttonTitleAtIndex(2), "取消已签约");
    // The list changes under the menu; the answer still acts on the pressed customer.
    core::NotificationCenter::defaultCenter().post("NSNotification_NearCustomer_Refresh",
                                                   Json::array({customer("5", "新", 2), customer("7", "张伟", 2),
                                                                customer("8", "王芳", 2)}));
    // After the refresh customer 5 is in the first row and the pressed customer 7 in the second.
    // Acting by row number would change customer 5; the request below must name 7.
    server.on("/address_bookv5", "signed", Reply::envelope(0, "ok", {{"id", "7"}}));
    menu->pressButton(2);
    ASSERT_TRUE(waitUntil([&] { return !added.objects.empty(); }));
    EXPECT_EQ(server.lastRequestTo("/address_bookv5").formValue("id"), "7");
    EXPECT_EQ(server.lastRequestTo("/address_bookv5").formValue("is_signed"), "0");
    EXPECT_EQ(ids(), (std::vector<std::string>{"5", "8"}));
    // The post carries no record. The test above shows that a null leaves a class list alone, so
    // the removal here does not come from it.
    EXPECT_TRUE(added.objects[0].is_null());

    // A refused action changes nothing; deleting the last rows shows the empty face.
    server.on("/address_bookv5", "del", Reply::envelope(1, "删除失败", nullptr));
    ui::test::longPress(page->table->cellForRow({0, 0}), 1.1);
    ASSERT_TRUE(ui::test::answerAlert("删除该客户"));
    ASSERT_TRUE(waitUntil([&] { return hudTexts(page->view()) == std::vector<std::string>{"删除失败"}; }));
    EXPECT_EQ(ids().size(), 2u);
    // Lets the refusal notice run out before the rows are pressed again.
    ui::test::advance(2.1);
    server.on("/address_bookv5", "del", Reply::envelope(0, "ok", nullptr));
    // The first row is deleted twice, since the second customer moves up after the first goes. The
    // expected size is 1 and then 0.
    for (int i = 0; i < 2; ++i) {
        ui::test::longPress(page->table->cellForRow({0, 0}), 1.1);
        ASSERT_TRUE(ui::test::answerAlert("删除该客户"));
        ASSERT_TRUE(waitUntil([&] { return ids().size() == size_t(1 - i); }));
    }
    EXPECT_FALSE(page->noDataView->isHidden());
    EXPECT_EQ(page->noDataView->txtLabel->text(), "暂无已签约客户,长按客户列表快速添加");
}

TEST_F(Prospects, RowButtonsCallAndWriteAndTheRowOpensTheCustomer) {
    // The first customer's phone is only spaces, so the call has to fall back to phone1. The
    // second has an empty phone and no phone1, which leaves nothing to call.
    open(0, Json::array({customer("1", "张伟", 1, {{"phone", "  "}, {"phone1", "13900000001"}}),
                         customer("2", "王芳", 1, {{"phone", ""}})}));
    auto first = std::dynamic_pointer_cast<QHProspectListCell>(page->table->cellForRow({0, 0}));
    // The list of opened URLs belongs to the shared application and may already hold entries, so
    // the test looks for exactly one more.
    const size_t before = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(ui::test::tap(first->callButton));
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel://13900000001");
    // The URL is opened and the number is also shown in an alert, so the user can still dial it
    // another way.
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"本机没有拨打电话的应用，请用其他方式拨打：13900000001"}));
    // Closed so that the next check sees only the alert of the second row.
    closeAlerts();
    ASSERT_TRUE(ui::test::tap(std::dynamic_pointer_cast<QHProspectListCell>(page->table->cellForRow({0, 1}))->callButton));
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"您没有保存该用户的手机号"}));
    closeAlerts();

    ASSERT_TRUE(ui::test::tap(first->talkButton));
    ui::test::settle();
    ASSERT_EQ(topName(), "QHAddTalkInfoViewController");
    EXPECT_EQ(topNamed()->values["userDict"]["id"], "1");
    nav->popViewController(false);
    ui::test::settle();
    ASSERT_TRUE(ui::test::tapRow(*page->table, {0, 1}));
    ui::test::settle();
    ASSERT_EQ(topName(), "QHCustomerHomeViewController");
    EXPECT_EQ(topNamed()->values["userDict"]["id"], "2");
}

// The keyword is matched anywhere in the name, exactly as typed: "chen" finds Tom chen but not Amy
// Chen, and the space in " 四" counts, so only 李 四 is found. An empty or all-space keyword gives
// every record, including the one without a name, which reads as empty text.
TEST(CustomerSearch, KeywordsAsTyped) {
    const Json records = Json::array({{{"name", "张三丰"}}, {{"name", "李四"}}, {{"name", "王张"}}, {{"name", "Amy Chen"}},
                                      {{"name", "Tom chen"}}, {{"id", "x"}}, {{"name", "李 四"}}});
    struct Case {
        const char* keyword;
        std::vector<std::string> names;
    } cases[] = {
        {"张", {"张三丰", "王张"}},
        {"chen", {"Tom chen"}},
        {" 四", {"李 四"}},
        {"赵", {}},
        {"", {"张三丰", "李四", "王张", "Amy Chen", "Tom chen", "", "李 四"}},
        {"   ", {"张三丰", "李四", "王张", "Amy Chen", "Tom chen", "", "李 四"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        std::vector<std::string> names;
        for (const auto& r : QHSearchCustomerViewController::filter(records, c.keyword)) names.push_back(customers::text(r, "name"));
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(Prospects, TheSearchReadsTheListsRecordsAtEachKeystroke) {
    // The screen is given this shared pointer, so records added through it later are visible to
    // the search without handing them over again.
    auto live = std::make_shared<Json>(Json::array({customer("1", "张伟", 1), customer("2", "王芳", 2)}));
    show(std::make_shared<ui::ViewController>());
    auto search = std::make_shared<QHSearchCustomerViewController>();
    // A keyword set before the push is searched on opening, which gives one result before anything
    // is typed.
    search->setScreenValue("keyWord", "张");
    search->setLiveCustomerRecords(live);
    nav->pushViewController(search, false);
    ui::test::settle();
    EXPECT_EQ(search->titleString(), "我的客户");
    EXPECT_EQ(search->resultArray.size(), 1u);

    // The list reloads meanwhile; the next keystroke searches its new records.
    live->push_back(customer("3", "张敏", 1));
    // Emptied first, so that the preset keyword does not remain in front of the typed one.
    search->editTF->setText("");
    ASSERT_TRUE(ui::test::type(search->editTF, "张"));
    // Two results, because the record added after the screen opened is found as well.
    EXPECT_EQ(search->resultArray.size(), 2u);
    ASSERT_TRUE(ui::test::type(search->editTF, "x"));
    search->table->layoutIfNeeded();
    // With no match the table still has one row, a QHNoDataCell carrying the message.
    auto none = std::dynamic_pointer_cast<QHNoDataCell>(search->table->cellForRow({0, 0}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->txtLabel->text(), "暂无搜索结果");
    // The message row can be tapped but stands for no customer, so the search must stay on top.
    ASSERT_TRUE(ui::test::tapRow(*search->table, {0, 0}));
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), search);

    // The button refuses a blank keyword with an alert, although filter() itself would answer it
    // with every record.
    search->editTF->setText("  ");
    search->searchBtnClick();
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"请输入搜索内容"}));
}
