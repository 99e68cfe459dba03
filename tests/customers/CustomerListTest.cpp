// The customer list against a loopback server: sections and index, counts, the long-press menu
// and what its answers do, overlapping loads, the notifications and the search entry.
#include <atomic>

#include "CustomersTestSupport.h"
#include "customers/CustomerRecords.h"
#include "customers/QHCustomersCell.h"
#include "customers/QHCustomersViewController.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"

using namespace customers_test;

namespace {

// Builds one record in the shape the server sends. `signedState` is Json, so a case can pass the
// number 2 or the text "2" and see whether the list treats both alike.
Json customer(const std::string& id, const std::string& name, const Json& signedState = 0, int typeId = 0) {
    return {{"id", id}, {"name", name}, {"is_signed", signedState}, {"type_id", typeId}, {"photos", ""},
            {"phone", "13800000000"}};
}

class Listener : public QHCustomersViewControllerDelegate {
public:
    // Keeps each call's records in order, so a test can check how often the delegate was told as
    // well as what it was told last.
    void didGetCustomersInfo(const Json& records) override { told.push_back(records); }
    std::vector<Json> told;
};

class LiveSearch : public NamedScreen, public QHLiveCustomerRecordsTaker {
public:
    LiveSearch() : NamedScreen("QHSearchCustomerViewController") {}
    // Stores the shared pointer itself. A test can then compare addresses and tell shared records
    // from a copy with equal content.
    void setLiveCustomerRecords(std::shared_ptr<const Json> taken) override { records = taken; }
    std::shared_ptr<const Json> records;
};

class CustomerList : public CustomersTest {
protected:
    // Serves `book` as the list answer and shows the list, waiting for its first answer.
    std::shared_ptr<QHCustomersViewController> showList(const Json& book) {
        // The answer is registered and the delegate set before the screen is shown, because the
        // first load follows from showing it. Set later, the listener could miss that load.
        setBook(book);
        list = std::make_shared<QHCustomersViewController>();
        list->delegate = listener;
        show(list);
        EXPECT_TRUE(waitUntil([&] { return list->hasLoaded(); }));
        return list;
    }
    void setBook(const Json& book) { server.on("/address_bookv5", "list", Reply::envelope(0, "ok", book)); }
    // Counts by the "action" form value, since marking and deleting go to the same path and would
    // otherwise be counted as loads.
    size_t listRequests() const {
        size_t n = 0;
        for (const auto& r : server.requestsTo("/address_bookv5"))
            if (r.formValue("action") == "list") ++n;
        return n;
    }
    // Reloads and waits for the answer.
    void reload() {
        // The count is taken before the load starts, so the wait cannot be satisfied by an earlier
        // request.
        const size_t before = listRequests();
        list->loadNewTableData();
        // A request that has reached the server is not yet an answer shown, so the wait also needs
        // the progress HUD to be gone. A reload that ends in an error message needs a different
        // wait. A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return listRequests() > before && ui::ProgressHUD::allForView(list->view()).empty(); }));
    }
    std::vector<std::string> names(int64_t section) {
        std::vector<std::string> out;
        for (size_t i : list->dataDictonary[list->sectionIndexArray[size_t(section)]])
            out.push_back((*list->dataArray)[i]["name"]);
        return out;
    }
    // Long-presses the row and gives the menu that came up.
    ui::AlertViewPtr pressRow(const ui::IndexPath& path) {
        auto cell = list->table->cellForRow(path);
        // Null means either that the row has no cell or, from the last line, that no alert came
        // up. Callers assert on the result before they press a button.
        if (!cell) return nullptr;
        ui::test::longPress(cell, 1.1);
        return ui::test::topAlert();
    }

    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<QHCustomersViewController> list;
};

}  // namespace

// Needs no server or fixture: it fills `dataArray` directly and calls `sortContacts()`, which
// builds the index titles and the sections from it.
TEST(CustomerListSections, NamesGoToSectionsInIndexOrder) {
    // Chinese names are filed under the first letter of their reading, and names that start with
    // no letter go to "#". That section has no fixed place: {"_x", "abc", "1a"} gives {"#", "A"},
    // while {"abc", "~y"} gives {"A", "#"}. Inside it "1a" comes before "_x", whatever order they
    // were loaded in.
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> sections;
        std::vector<std::string> hashMembers;  // the "#" section in order
    } cases[] = {
        {{"张三", "李四", "abc", "123", "_x"}, {"#", "A", "L", "Z"}, {"123", "_x"}},
        {{"王五", "Bob", "赵六"}, {"B", "W", "Z"}, {}},
        {{"abc", "~y"}, {"A", "#"}, {"~y"}},
        {{"_x", "abc", "1a"}, {"#", "A"}, {"1a", "_x"}},
        {{"", "Tom"}, {"#", "T"}, {""}},
        {{"阿姨", "😀笑"}, {"#", "A"}, {"😀笑"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        auto list = std::make_shared<QHCustomersViewController>();
        int id = 0;
        for (const auto& name : c.names) list->dataArray->push_back(customer(std::to_string(++id), name));
        list->sortContacts();
        EXPECT_EQ(list->sectionIndexArray, c.sections);
        std::vector<std::string> hash;
        // Sections hold indexes into `dataArray`, not records, so each name is looked up through
        // its index. A case without "#" must give an empty list here.
        for (size_t i : list->dataDictonary["#"]) hash.push_back((*list->dataArray)[i]["name"]);
        EXPECT_EQ(hash, c.hashMembers);
        // Adds up the section sizes. In the first case that is 2 under "#" and one each under A, L
        // and Z, which makes 5 for five names. An empty "#" entry would add nothing.
        size_t filed = 0;
        for (const auto& [letter, records] : list->dataDictonary) filed += records.size();
        EXPECT_EQ(filed, c.names.size()) << "every record is filed once";
    }
}

TEST_F(CustomerList, LoadsTheBookAndTellsTheTabAndTheOtherPages) {
    // Starts listening before the list is shown, so that the post made by the first load is
    // caught.
    Posts near("NSNotification_NearCustomer_Refresh");
    // The marks are 1, the text "2", the default 0 and the number 2, which gives one prospect and
    // two signed customers. By name the records fall under Z, L, A and "#", so the row order
    // differs from the order here.
    const Json book = Json::array({customer("1", "张三", 1, 1), customer("2", "李四", "2", 3), customer("3", "abc"),
                                    customer("4", "123", 2)});
    showList(book);

    const auto request = server.requestsTo("/address_bookv5").front();
    EXPECT_EQ(request.formValue("action"), "list");
    EXPECT_EQ(request.formValue("page"), "1");
    EXPECT_EQ(request.formValue("userid"), "77");
    // Only the presence of the field is checked, not its value.
    EXPECT_TRUE(request.formValue("password").has_value());

    // Sorting must leave this array alone, because the sections refer to records by their index in
    // it.
    EXPECT_EQ(*list->dataArray, book) << "server order, untouched";
    EXPECT_EQ(list->sectionIndexArray, (std::vector<std::string>{"#", "A", "L", "Z"}));
    EXPECT_EQ(list->table->sectionIndexTitlesShown(), list->sectionIndexArray);
    EXPECT_EQ(list->prospectLabel2->text(), "准客户(1)");
    EXPECT_EQ(list->signLabel12->text(), "已签约(2)") << "a text \"2\" counts as signed";
    // The size is asserted before the element is read, so a missing call ends the test instead of
    // reading past the end. It also shows that one load tells the delegate exactly once.
    ASSERT_EQ(listener->told.size(), 1u);
    EXPECT_EQ(listener->told[0], book);
    ASSERT_EQ(near.objects.size(), 1u);
    EXPECT_EQ(near.objects[0], book);

    // Rows: mark and grade, and a name centred when the row has neither.
    auto lisi = std::dynamic_pointer_cast<QHCustomersCell>(list->table->cellForRow({2, 0}));
    ASSERT_TRUE(lisi);
    EXPECT_EQ(lisi->nameLabel->text(), "李四");
    EXPECT_EQ(lisi->typeLabel->text(), customers::glyph(0xE63A));
    // Grade C comes from the record's `type_id` of 3. The leading space is part of the label's
    // text.
    EXPECT_EQ(lisi->levelLabel->text(), " C类");
    EXPECT_EQ(lisi->nameLabel->frame().height, 20);
    auto abc = std::dynamic_pointer_cast<QHCustomersCell>(list->table->cellForRow({1, 0}));
    ASSERT_TRUE(abc);
    EXPECT_EQ(abc->typeLabel->text(), "");
    EXPECT_EQ(abc->levelLabel->text(), "");
    EXPECT_EQ(abc->nameLabel->frame().height, 40);

    // A tap opens the customer's home with the record.
    ASSERT_TRUE(ui::test::tapRow(*list->table, {3, 0}));
    ui::test::settle();
    ASSERT_EQ(topName(), "QHCustomerHomeViewController");
    EXPECT_EQ(topNamed()->values["userDict"], book[0]);
}

TEST_F(CustomerList, AnEmptyBookAndAFailedReload) {
    showList(Json::array());
    // An empty book still gives one section with one row, the placeholder. The table's row count
    // therefore cannot be read as the number of customers.
    EXPECT_EQ(list->table->numberOfSections(), 1);
    EXPECT_EQ(list->table->numberOfRows(0), 1);
    auto empty = std::dynamic_pointer_cast<QHNoDataCell>(list->table->cellForRow({0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->txtLabel->text(), "您尚未添加客户信息");
    EXPECT_TRUE(list->table->sectionIndexTitlesShown().empty());
    EXPECT_EQ(list->prospectLabel2->text(), "准客户(0)");
    EXPECT_EQ(list->signLabel12->text(), "已签约(0)");
    // Presses the cell directly instead of using `pressRow()`, whose null result would not tell a
    // missing cell from a missing menu.
    ui::test::longPress(empty, 1.1);
    EXPECT_FALSE(ui::test::topAlert()) << "an empty book has no menu";

    // Puts one record into the list first, so that the failed load below has something it could
    // lose.
    setBook(Json::array({customer("1", "张三")}));
    reload();
    ASSERT_EQ(list->dataArray->size(), 1u);

    server.on("/address_bookv5", "list", Reply::envelope(1, "服务器繁忙", nullptr));
    // `reload()` would not do here: it waits until no HUD is left, while a refused load puts its
    // message up in one. The pull also shows that the refresh header stops after a failure.
    ASSERT_TRUE(ui::test::pullToRefresh(*list->table));
    ASSERT_TRUE(waitUntil([&] { return !hudTexts(list->view()).empty(); }));
    EXPECT_EQ(hudTexts(list->view()), (std::vector<std::string>{"服务器繁忙"}));
    EXPECT_EQ(list->dataArray->size(), 1u) << "a failed load keeps the records";
    EXPECT_FALSE(list->table->refreshHeader()->isRefreshing());
}

// The first button switches the prospect mark and the second the signed mark. From state 1 the
// first sends "0" and the second "2"; from state 2 they send "1" and "0". The server refuses each
// request, so the record keeps its state and both buttons can be tried on the same list.
TEST_F(CustomerList, MenuTitlesAndWhatEachAnswerSends) {
    struct Case {
        Json state;
        const char* first;
        const char* second;
        std::string firstSends;   // "is_signed" of the first button
        std::string secondSends;  // of the second
    } cases[] = {
        {1, "取消准客户", "标记为已签约", "0", "2"},
        {2, "标记为准客户", "取消已签约", "1", "0"},
        {0, "标记为准客户", "标记为已签约", "1", "2"},
        {"2", "标记为准客户", "取消已签约", "1", "0"},
    };
    server.on("/address_bookv5", "signed", Reply::envelope(1, "稍后再试", nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.dump());
        server.reset();
        server.on("/address_bookv5", "signed", Reply::envelope(1, "稍后再试", nullptr));
        // Each case shows a new list, and `list` then points to it, so the checks below don't see
        // the screen of the case before.
        showList(Json::array({customer("41", "张三", c.state)}));
        // Button 0 cancels and button 3 deletes, so only 1 and 2 send a mark.
        for (int button : {1, 2}) {
            auto menu = pressRow({0, 0});
            ASSERT_TRUE(menu);
            EXPECT_EQ(menu->title(), "设置客户类型");
            ASSERT_EQ(menu->numberOfButtons(), 4);
            EXPECT_EQ(menu->buttonTitleAtIndex(0), "取消");
            EXPECT_EQ(menu->buttonTitleAtIndex(1), c.first);
            EXPECT_EQ(menu->buttonTitleAtIndex(2), c.second);
            EXPECT_EQ(menu->buttonTitleAtIndex(3), "删除该客户");
            menu->pressButton(button);
            ASSERT_TRUE(waitUntil([&] { return !hudTexts(list->view()).empty(); }));
            const auto sent = server.lastRequestTo("/address_bookv5");
            EXPECT_EQ(sent.formValue("action"), "signed");
            EXPECT_EQ(sent.formValue("id"), "41");
            EXPECT_EQ(sent.formValue("is_signed"), button == 1 ? c.firstSends : c.secondSends);
            EXPECT_EQ(hudTexts(list->view()), (std::vector<std::string>{"稍后再试"}));
            EXPECT_EQ((*list->dataArray)[0]["is_signed"], c.state) << "a refused mark changes nothing";
            // Lets the message disappear before the next press. If it were still up, the next wait
            // for a HUD text would end at once, possibly before the new request was sent.
            ui::test::advance(2.5);
        }
    }
}

TEST_F(CustomerList, TheMarkComesFromTheServersAnswer) {
    showList(Json::array({customer("7", "张三", 2), customer("8", "李四", 1)}));
    // The answer also carries a `type_id` that differs from the loaded 0, to show that the list
    // merges the whole answer and not just the mark it asked for.
    server.on("/address_bookv5", "signed", Reply::envelope(0, "ok", {{"id", "7"}, {"is_signed", 1}, {"type_id", 2}}));
    auto menu = pressRow({1, 0});  // 张三 stands under "Z", after "L"
    ASSERT_TRUE(menu);
    menu->pressButton(1);
    ASSERT_TRUE(waitUntil([&] { return intValue((*list->dataArray)[0], "is_signed") == 1; }));
    EXPECT_EQ(server.lastRequestTo("/address_bookv5").formValue("is_signed"), "1") << "a signed customer marked as prospect sends 1";
    EXPECT_EQ((*list->dataArray)[0]["type_id"], 2) << "every key of the answer is taken";
    // Both counts move: one prospect and one signed customer become two prospects and none signed.
    EXPECT_EQ(list->prospectLabel2->text(), "准客户(2)");
    EXPECT_EQ(list->signLabel12->text(), "已签约(0)");
    auto row = std::dynamic_pointer_cast<QHCustomersCell>(list->table->cellForRow({1, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->typeLabel->text(), customers::glyph(0xE615));

    // An answer for a record that is not loaded changes nothing.
    server.on("/address_bookv5", "signed", Reply::envelope(0, "ok", {{"id", "99"}, {"is_signed", 2}}));
    // A copy, not a reference, since the list changes its records in place.
    const Json before = *list->dataArray;
    pressRow({0, 0})->pressButton(2);
    // The three requests are the first load and the two marks.
    ASSERT_TRUE(server.waitForRequests(3));
    // The condition never holds, so this just runs for half a second and its result is not used. A
    // change that must not happen cannot be waited for, so the answer is given time to be handled.
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(*list->dataArray, before);
}

TEST_F(CustomerList, TheMenuActsOnThePressedRecordAfterAReload) {
    Posts care("NSNotification_RemindCare_ShouldUpdate");
    showList(Json::array({customer("1", "阿明"), customer("2", "白雪")}));
    // The menu is kept open across the reload below, so the row and the customer it was opened for
    // come apart.
    auto menu = pressRow({0, 0});
    ASSERT_TRUE(menu);
    // A reload puts another customer at the pressed row before the answer.
    setBook(Json::array({customer("3", "艾米"), customer("1", "阿明"), customer("2", "白雪")}));
    reload();
    // Checks the setup: if customer 1 were still at this row, the check of the deleted id below
    // could not tell the record from the row.
    ASSERT_EQ(list->recordAt({0, 0})["id"], "3");
    server.on("/address_bookv5", "del", Reply::envelope(0, "ok", nullptr));
    // The shorter book is in place before the button is pressed, because the list reloads by
    // itself after a deletion.
    setBook(Json::array({customer("3", "艾米"), customer("2", "白雪")}));
    const size_t listsBefore = listRequests();
    menu->pressButton(3);
    ASSERT_TRUE(waitUntil([&] { return !care.objects.empty() && listRequests() > listsBefore; }));
    const auto deleted = server.requestsTo("/address_bookv5");
    // Searches by action, because the reload that follows may already have added a later request
    // on the same path.
    auto del = std::find_if(deleted.begin(), deleted.end(), [](const auto& r) { return r.formValue("action") == "del"; });
    ASSERT_NE(del, deleted.end());
    EXPECT_EQ(del->formValue("id"), "1") << "the pressed customer, not the one now at its row";
    // The wait above ends when the reload reaches the server. This one waits until its answer has
    // been taken, bringing the records from three to two.
    ASSERT_TRUE(waitUntil([&] { return list->dataArray->size() == 2 && ui::ProgressHUD::allForView(list->view()).empty(); }));
    EXPECT_EQ(list->recordAt({0, 0})["id"], "3");
    EXPECT_EQ(listener->told.back().size(), 2u);
}

TEST_F(CustomerList, DeletingTheLastCustomerShowsTheEmptyRow) {
    showList(Json::array({customer("5", "张三")}));
    server.on("/address_bookv5", "del", Reply::envelope(0, "ok", nullptr));
    // Set before the press, so the reload after the deletion finds no customers and the list falls
    // back to its placeholder row.
    setBook(Json::array());
    pressRow({0, 0})->pressButton(3);
    ASSERT_TRUE(waitUntil([&] { return list->dataArray->empty(); }));
    EXPECT_EQ(list->table->numberOfRows(0), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QHNoDataCell>(list->table->cellForRow({0, 0})));
    EXPECT_EQ(listener->told.back(), Json::array());
}

TEST_F(CustomerList, TheBookNotificationsReloadIt) {
    showList(Json::array({customer("1", "张三")}));
    // Created after the list has loaded, so the post of the first load is not among those counted
    // here.
    Posts near("NSNotification_NearCustomer_Refresh");
    for (const char* name : {"NSNotification_Customer_AddSuccess", "NSNotification_Policy_AddSuccess",
                             "NSNotification_TalkInfo_AddSuccess"}) {
        SCOPED_TRACE(name);
        const size_t before = listRequests();
        const size_t posted = near.objects.size();
        core::NotificationCenter::defaultCenter().post(name, Json::object());
        // The post to the near-customers page is made when a load has succeeded, so it marks the
        // end of the reload. The check that follows then finds exactly one new request for each
        // notification.
        ASSERT_TRUE(waitUntil([&] { return near.objects.size() > posted; }));
        EXPECT_EQ(listRequests(), before + 1);
        EXPECT_EQ(server.lastRequest().formValue("page"), "1");
    }
}

TEST_F(CustomerList, OnlyTheAnswerToTheLatestLoadIsShown) {
    showList(Json::array({customer("1", "张三")}));
    // Declared after the first load, so only the two loads below are counted. It is atomic because
    // the server's handler changes it while the test waits on it.
    std::atomic<int> calls{0};
    server.on("/address_bookv5?action=list", [&](const tallyo::test::ReceivedRequest&) {
        // The first of the two loads answers last, with an older book.
        if (++calls == 1) return Reply::envelope(0, "ok", Json::array({customer("9", "旧")})).delayed(0.6);
        return Reply::envelope(0, "ok", Json::array({customer("1", "张三"), customer("2", "新")}));
    });
    list->loadNewTableData();
    // The second load goes out once the first has reached the server, so the server sees them in
    // the order they were sent.
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    list->loadNewTableData();
    // Two records can only come from the second answer, since the delayed one holds a single
    // record.
    ASSERT_TRUE(waitUntil([&] { return list->dataArray->size() == 2; }));
    // The late answer has arrived once no transfer is under way.
    ASSERT_TRUE(waitUntil([] { return net::HttpClient::shared().activeCount() == 0; }));
    // Runs what the late answer may have queued on the main loop. Without this the check could
    // pass before the old book had a chance to replace the new one.
    core::RunLoop::main().drain();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(list->dataArray->size(), 2u) << "the late answer to the older request is dropped";
}

TEST_F(CustomerList, SearchAndCountsOpenTheirScreens) {
    // Registers a search screen that keeps the live records it is given, so the pointer check
    // below is possible.
    ui::ScreenRegistry::shared().add("QHSearchCustomerViewController", [] { return std::make_shared<LiveSearch>(); });
    showList(Json::array({customer("1", "张三", 1), customer("2", "李四", 2), customer("3", "王五", 1)}));

    for (const char* blank : {"", "   "}) {
        list->editTF->setText(blank);
        ASSERT_TRUE(ui::test::tapText("搜索", list->view()));
        EXPECT_EQ(alertMessages(), (std::vector<std::string>{"请输入搜索的内容"}));
        EXPECT_EQ(ui::test::topAlert()->title(), "提示");
        closeAlerts();
        EXPECT_EQ(topName(), "QHCustomersViewController");
    }
    // The loop leaves three spaces in the field. They are cleared so that the keyword is exactly
    // the typed text.
    list->editTF->setText("");
    ASSERT_TRUE(ui::test::type(list->editTF, "张"));
    ASSERT_TRUE(ui::test::tapText("搜索", list->view()));
    ui::test::settle();
    auto search = std::dynamic_pointer_cast<LiveSearch>(nav->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->values["keyWord"], "张");
    EXPECT_EQ(search->values["dataArray"].size(), 3u);
    // Compares pointers, not contents: an equal copy would fail here. The `dataArray` value
    // checked above is passed as well as this shared pointer.
    EXPECT_EQ(search->records.get(), list->dataArray.get()) << "the search reads the list's own records";
    nav->popViewController(false);

    // `type` is 0 for prospects and 1 for signed customers, which is not the `is_signed` numbering
    // of 1 and 2. `records` is the size of the filtered array handed over, so it must agree with
    // the number in the label.
    struct Count {
        const char* text;
        int type;
        size_t records;
    } counts[] = {{"准客户(2)", 0, 2}, {"已签约(1)", 1, 1}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.text);
        auto label = ui::test::findByText(c.text, list->view());
        ASSERT_TRUE(label);
        // The tap goes to the view around the label, which is found through its text.
        ASSERT_TRUE(ui::test::tap(label->superview()));
        ui::test::settle();
        ASSERT_EQ(topName(), "QHProspectListViewController");
        EXPECT_EQ(topNamed()->values["type"], c.type);
        EXPECT_EQ(topNamed()->values["array"].size(), c.records);
        nav->popViewController(false);
        ui::test::settle();
    }
}
