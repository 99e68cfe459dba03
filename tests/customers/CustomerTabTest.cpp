// The customer tab: its pages and their switches, the "+" bar, each action through its chooser,
// the customers handed to the contact picker and the import of picked contacts.
#include "CustomersTestSupport.h"
#include "customers/CustomerRecords.h"
#include "customers/CustomersScreens.h"
#include "customers/QHActionView.h"
#include "customers/QHAddCalendarViewController.h"
#include "customers/QHAddCustomerInfoViewController.h"
#include "customers/QHAddTalkInfoViewController.h"
#include "customers/QHAlertTableView.h"
#include "customers/QHChooseCustomerViewController.h"
#include "customers/QHCustomerViewController.h"
#include "customers/QHPersonAddTypeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Lists.h"
#include "shell/QHMyTeamAddressBookControllerDelegate.h"

using namespace customers_test;

namespace {

// Stands in for the contact picker: takes its opener as delegate.
class ContactPicker : public NamedScreen, public QHMyTeamAddressBookDelegateTaker {
public:
    ContactPicker() : NamedScreen("QHMyTeamAddressBookController") {}
    // Held weakly, so the picker does not keep its opener alive. Users must lock it and check the
    // result.
    void setAddressBookDelegate(std::weak_ptr<QHMyTeamAddressBookControllerDelegate> taken) override { delegate = taken; }
    std::weak_ptr<QHMyTeamAddressBookControllerDelegate> delegate;
};

// Each record has its own gaps. `photos` is JSON inside a string, and may be empty or hold an
// object without a url. Phones may be empty, a single space or absent, and the third record has no
// name. `CustomersAreReducedForTheContactPicker` relies on these details.
const Json kBook = Json::parse(R"([
    {"id": "1", "name": "张三", "phone": "13800000001", "phone1": "", "photos": "[{\"url\": \"http://p/a.png\"}]"},
    {"id": "2", "name": "李四", "phone": "", "phone1": " ", "phone2": "13800000002", "photos": ""},
    {"id": "3", "phone": "13800000003", "phone3": "13800000004", "photos": "[{}]"}
])");

class CustomerTab : public CustomersTest {
protected:
    // The base setup runs first. The customers' own screens are then registered, so the actions
    // open the real choosers and forms, while the contact picker is the class above.
    void SetUp() override {
        CustomersTest::SetUp();
        registerCustomersScreens();
        ui::ScreenRegistry::shared().add("QHMyTeamAddressBookController", [] { return std::make_shared<ContactPicker>(); });
    }

    // Takes the list's answer as a parameter, so a test can start the tab with a refused load.
    // `hasLoaded()` must become true in that case too, or the wait would fail.
    void showTab(const Reply& book = Reply::envelope(0, "ok", kBook)) {
        server.on("/address_bookv5", "list", book);
        tab = std::make_shared<QHCustomerViewController>();
        show(tab);
        ASSERT_TRUE(waitUntil([&] { return tab->customersPage->hasLoaded(); }));
    }
    // Chooses an action of the "+" bar as a finger would.
    void chooseAction(const std::string& title) {
        // The "+" button toggles the bar, so it is tapped only when the bar is closed. Tapping it
        // while open would close the bar before the action could be chosen.
        if (!tab->isOpenActionView) {
            ASSERT_TRUE(ui::test::tap(tab->addButton));
            ui::test::settle();
        }
        ASSERT_TRUE(ui::test::tapText(title, tab->actionView));
        ui::test::settle();
    }
    // Gives the presented screen, looking inside a navigation controller if it was presented in
    // one. The result is null when nothing is presented or the screen is of another type.
    template <typename Screen>
    std::shared_ptr<Screen> presented() {
        auto shown = tab->presentedViewController();
        if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(shown)) shown = stack->topViewController();
        return std::dynamic_pointer_cast<Screen>(shown);
    }

    std::shared_ptr<QHCustomerViewController> tab;
};

}  // namespace

TEST(ActionBarAndChoiceList, ReportTheirRowsAndSizes) {
    // The height follows the number of items: none gives 0 and four give 144, which is 36 for
    // each.
    EXPECT_EQ(QHActionView::viewForHeight(Json::array()), 0);
    const Json items = Json::array({{{"img", "a"}, {"name", "一"}}, {{"img", "b"}, {"name", "二"}},
                                    {{"img", "c"}, {"name", "三"}}, {{"img", "d"}, {"name", "四"}}});
    EXPECT_EQ(QHActionView::viewForHeight(items), 144);

    auto panel = QHAlertTableView::make({0, 0, 335, 300});
    // The table gets 210 of height, not the 300 of the frame passed to `make()`.
    EXPECT_EQ(panel->table->frame().height, 210) << "more than five rows scroll";
    panel->setItems({"甲", "乙"});
    EXPECT_EQ(panel->table->numberOfRows(0), 2);
}

TEST_F(CustomerTab, PagesTurnByTitlesAndSwipesAndStopAtTheEnds) {
    showTab();
    ASSERT_EQ(tab->pageContent.size(), 3u);
    EXPECT_EQ(tab->pageContent[0], tab->customersPage);
    EXPECT_STREQ(tab->pageContent[1]->className(), "QHRemindCareViewController");
    EXPECT_STREQ(tab->pageContent[2]->className(), "QHNearCustomersViewController");
    EXPECT_TRUE(tab->buttonArray[0]->isSelected());

    // `page` is the page expected after the step. The steps build on each other, each starting
    // where the one before ended, so moving or removing one changes what the later ones must
    // expect.
    struct Step {
        const char* what;
        std::function<void()> act;
        int64_t page;
    } steps[] = {
        {"right on the first page", [&] { tab->handleSwipes(ui::SwipeRight); }, 0},
        {"left", [&] { tab->handleSwipes(ui::SwipeLeft); }, 1},
        {"left", [&] { tab->handleSwipes(ui::SwipeLeft); }, 2},
        {"left on the last page", [&] { tab->handleSwipes(ui::SwipeLeft); }, 2},
        {"tap 关怀", [&] { ui::test::tapText("关怀", tab->topView); }, 1},
        {"tap 客户", [&] { ui::test::tapText("客户", tab->topView); }, 0},
        {"a finger's swipe", [&] { ui::test::swipe(tab->view(), ui::SwipeLeft); }, 1},
        {"Escape in the window", [&] { EXPECT_TRUE(ui::test::keyWindow()->sendKey({ui::Key::Escape})); }, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The bar is opened before each step, so its closing is checked even where the page stays
        // the same, as with a swipe past either end or Escape.
        ui::test::tap(tab->addButton);
        ASSERT_TRUE(tab->isOpenActionView);
        step.act();
        ui::test::settle();
        EXPECT_FALSE(tab->isOpenActionView) << "a switch closes the bar";
        EXPECT_EQ(tab->currentPage(), step.page);
        // The page number and the controller on show are checked separately, since one could
        // change without the other.
        EXPECT_EQ(tab->pager->pageViewController()->viewControllers().front(), tab->pageContent[size_t(step.page)]);
        // Exactly one title may be selected, so the two others are checked to be off as well.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(tab->buttonArray[i]->isSelected(), int64_t(i) == step.page);
        // A page lies under the tab's bar, whose back is the way back: it shows no bar of its own.
        auto shown = std::dynamic_pointer_cast<QHBaseViewController>(tab->pageContent[size_t(step.page)]);
        ASSERT_TRUE(shown && shown->navView);
        EXPECT_FALSE(ui::test::isVisible(*shown->navView));
    }
}

TEST_F(CustomerTab, ThePlusButtonDropsTheBarDownAndUp) {
    showTab();
    // The open bar starts at width - 140 and is 120 wide, so its right edge is at width - 20, the
    // point where the closed bar has its zero size. On a width of 375 it covers 235 to 355 when
    // open and sits at 355 when closed. Its height of 144 fits four actions.
    const double width = ui::Screen::size().width;
    EXPECT_EQ(tab->actionView->frame(), (ui::Rect{width - 20, 65, 0, 0}));
    ui::test::tap(tab->addButton);
    ui::test::settle();
    EXPECT_EQ(tab->actionView->frame(), (ui::Rect{width - 140, 65, 120, 144}));
    EXPECT_TRUE(ui::test::findByText("日程安排", tab->actionView));
    ui::test::tap(tab->addButton);
    ui::test::settle();
    EXPECT_EQ(tab->actionView->frame(), (ui::Rect{width - 20, 65, 0, 0}));
}

TEST_F(CustomerTab, AddingACustomerGoesThroughTheTypeChooser) {
    showTab();
    chooseAction("添加客户");
    auto chooser = presented<QHPersonAddTypeViewController>();
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(tab->isOpenActionView) << "the bar closes once the chooser is up";
    EXPECT_EQ(ui::test::textOf(*chooser->table->cellForRow({0, 0})->contentView()->subviews()[1]), "通讯录导入");

    // Back closes it without an answer.
    chooser->navigationBarLeftButtonPressed(nullptr);
    ui::test::settle();
    EXPECT_FALSE(tab->presentedViewController());
    EXPECT_EQ(topName(), "QHCustomerViewController");

    chooseAction("添加客户");
    // Row 1 leads to the form for entering a customer by hand, row 0 to the import from contacts.
    // In both cases the chooser is dismissed and the new screen is pushed on the tab's navigation.
    ASSERT_TRUE(ui::test::tapRow(*presented<QHPersonAddTypeViewController>()->table, {0, 1}));
    ui::test::settle();
    EXPECT_FALSE(tab->presentedViewController());
    EXPECT_EQ(topName(), "QHAddCustomerInfoViewController");
    // The form opens without a record, because this is a new customer and not an edit.
    EXPECT_FALSE(std::dynamic_pointer_cast<QHAddCustomerInfoViewController>(nav->topViewController())->userDict);
    // Goes back to the tab, where the next action has to start.
    nav->popViewController(false);
    ui::test::settle();

    chooseAction("添加客户");
    ASSERT_TRUE(ui::test::tapRow(*presented<QHPersonAddTypeViewController>()->table, {0, 0}));
    ui::test::settle();
    auto picker = std::dynamic_pointer_cast<ContactPicker>(nav->topViewController());
    ASSERT_TRUE(picker);
    // The delegate is locked and compared as the same interface type. It must be the tab itself,
    // since that is where picked contacts are returned.
    EXPECT_EQ(picker->delegate.lock(), std::dynamic_pointer_cast<QHMyTeamAddressBookControllerDelegate>(tab));
    EXPECT_EQ(picker->values["memberArray"], tab->customerArray);
}

TEST_F(CustomerTab, BeforeTheListLoadedThePickerOffersEveryContact) {
    // A refused load leaves `customerArray` null, which is different from the empty array of a
    // book without customers.
    showTab(Reply::envelope(1, "出错了", nullptr));
    EXPECT_TRUE(tab->customerArray.is_null());
    chooseAction("添加客户");
    ASSERT_TRUE(ui::test::tapRow(*presented<QHPersonAddTypeViewController>()->table, {0, 0}));
    ui::test::settle();
    auto picker = std::dynamic_pointer_cast<ContactPicker>(nav->topViewController());
    ASSERT_TRUE(picker);
    // The key must be missing altogether, not present with a null value.
    EXPECT_FALSE(picker->values.contains("memberArray"));
}

TEST_F(CustomerTab, TalkAndScheduleActionsOpenTheirFormForTheChosenCustomer) {
    showTab();
    struct Case {
        const char* action;
        const char* form;
    } cases[] = {{"沟通记录", "QHAddTalkInfoViewController"}, {"日程安排", "QHAddCalendarViewController"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        chooseAction(c.action);
        auto chooser = presented<QHChooseCustomerViewController>();
        ASSERT_TRUE(chooser);
        EXPECT_FALSE(tab->isOpenActionView);
        // The chooser makes a load of its own, so its rows can be tapped only after this wait.
        ASSERT_TRUE(waitUntil([&] { return chooser->hasLoaded(); }));
        EXPECT_EQ(chooser->items(), kBook);
        // Row 1 is 李四, the second record of the book. The form must receive it as the server sent
        // it, with its blank phones, not in the reduced shape made for the contact picker.
        ASSERT_TRUE(ui::test::tapRow(*chooser->table, {0, 1}));
        ui::test::settle();
        EXPECT_FALSE(tab->presentedViewController());
        ASSERT_EQ(topName(), c.form);
        // The form's name was asserted just above, so the cast only chooses which class to read
        // `userDict` from. Anything that isn't the talk form must be the schedule form.
        if (auto talk = std::dynamic_pointer_cast<QHAddTalkInfoViewController>(nav->topViewController())) {
            EXPECT_EQ(talk->userDict, kBook[1]) << "the record as loaded";
        } else {
            auto schedule = std::dynamic_pointer_cast<QHAddCalendarViewController>(nav->topViewController());
            ASSERT_TRUE(schedule);
            EXPECT_EQ(schedule->userDict, kBook[1]);
        }
        nav->popViewController(false);
        ui::test::settle();
    }

    // A chooser left by its back button opens nothing.
    chooseAction("沟通记录");
    presented<QHChooseCustomerViewController>()->navigationBarLeftButtonPressed(nullptr);
    ui::test::settle();
    EXPECT_FALSE(tab->presentedViewController());
    EXPECT_EQ(topName(), "QHCustomerViewController");

    // Cards need no customer chosen first: the screen is on top right after the action, with no
    // chooser in between.
    chooseAction("发送贺卡");
    EXPECT_EQ(topName(), "QHGreetingViewController");
}

TEST_F(CustomerTab, TheChooserShowsAFailedPull) {
    showTab();
    chooseAction("沟通记录");
    auto chooser = presented<QHChooseCustomerViewController>();
    // Waits for the chooser's first load to end, so that the refusal set up next meets only the
    // pull.
    ASSERT_TRUE(waitUntil([&] { return chooser->hasLoaded(); }));
    server.on("/address_bookv5", "list", Reply::envelope(1, "网络不给力", nullptr));
    ASSERT_TRUE(ui::test::pullToRefresh(*chooser->table));
    ASSERT_TRUE(waitUntil([&] { return !hudTexts(chooser->view()).empty(); }));
    EXPECT_EQ(hudTexts(chooser->view()), (std::vector<std::string>{"网络不给力"}));
    // A failed pull keeps the rows already there, so the user can still choose.
    EXPECT_EQ(chooser->items(), kBook);
}

TEST_F(CustomerTab, CustomersAreReducedForTheContactPicker) {
    showTab();
    // Blank phones are dropped and the rest keep their order: 李四 has "", " " and a number in
    // `phone2`, so one entry is left. The third record gives "" for its missing name and for a
    // photo without a url, and its `phone` and `phone3` become two entries.
    const Json expected = Json::parse(R"([
        {"name": "张三", "avatar": "http://p/a.png", "phone": ["13800000001"]},
        {"name": "李四", "avatar": "", "phone": ["13800000002"]},
        {"name": "", "avatar": "", "phone": ["13800000003", "13800000004"]}
    ])");
    EXPECT_EQ(tab->customerArray, expected);
}

TEST_F(CustomerTab, PickedContactsAreImportedOnce) {
    showTab();
    Posts added("NSNotification_Customer_AddSuccess");
    chooseAction("添加客户");
    ASSERT_TRUE(ui::test::tapRow(*presented<QHPersonAddTypeViewController>()->table, {0, 0}));
    ui::test::settle();
    auto picker = std::dynamic_pointer_cast<ContactPicker>(nav->topViewController());
    ASSERT_TRUE(picker);
    // The picker is closed, but `picker` still holds it, so its delegate can be read afterwards.
    // The message of the import can then be checked on the tab.
    nav->popViewController(false);
    ui::test::settle();

    // The delay keeps the first import under way while the second call below arrives.
    server.on("/address_bookv5", "add", Reply::envelope(0, "ok", nullptr).delayed(0.3));
    // The first contact has five numbers, one more than a record has fields for: they go to
    // `phone` and `phone1` to `phone3`, and the fifth is dropped. `avatar` and `static` must not
    // be sent on.
    const Json contacts = Json::parse(R"([
        {"name": "赵六", "phone": ["13900000001", "13900000002", "13900000003", "13900000004", "13900000005"],
         "avatar": "", "static": 0},
        {"name": "钱七", "phone": ["13900000009"]}
    ])");
    auto delegate = picker->delegate.lock();
    ASSERT_TRUE(delegate);
    delegate->myTeamAddressBookControllerrRefresh(contacts);
    EXPECT_EQ(hudTexts(tab->view()), (std::vector<std::string>{"正在导入客户信息"}));
    EXPECT_TRUE(tab->isImporting());
    // The same contacts again while `isImporting()` is true. This call must be ignored, which the
    // count of "add" requests shows below.
    delegate->myTeamAddressBookControllerrRefresh(contacts);
    auto lists = [&] {
        size_t n = 0;
        for (const auto& r : server.requestsTo("/address_bookv5")) n += r.formValue("action") == "list";
        return n;
    };
    // Read before the wait, because the notification that ends the wait also makes the list
    // reload.
    const size_t listsBefore = lists();
    ASSERT_TRUE(waitUntil([&] { return !added.objects.empty(); }));
    EXPECT_TRUE(hudTexts(tab->view()) == std::vector<std::string>{"客户信息导入成功"});
    // `sent` ends up as the last "add" request. With a count of one, that is the only one.
    size_t imports = 0;
    tallyo::test::ReceivedRequest sent;
    for (const auto& r : server.requestsTo("/address_bookv5"))
        if (r.formValue("action") == "add") ++imports, sent = r;
    EXPECT_EQ(imports, 1u) << "an import under way is not sent twice";
    // A missing field becomes JSON null, so the comparison below fails with a readable difference
    // instead of the parser throwing on empty text.
    const Json people = Json::parse(sent.formValue("Object").value_or("null"));
    // Imported customers get the current day as their birthday. The expected value is worked out
    // here and added to the literal with a JSON patch, since it changes from day to day.
    const std::string today = QHBaseViewController::getDateString(core::now());
    EXPECT_EQ(people, Json::parse(R"([
        {"name": "赵六", "phone": "13900000001", "phone1": "13900000002", "phone2": "13900000003", "phone3": "13900000004"},
        {"name": "钱七", "phone": "13900000009"}
    ])").patch(Json::parse(R"([{"op": "add", "path": "/0/birthday", "value": ")" + today +
                           R"("}, {"op": "add", "path": "/1/birthday", "value": ")" + today + R"("}])")));
    // The post carries no object, so its receivers have to load the list to see the new customers.
    EXPECT_TRUE(added.objects[0].is_null());
    ASSERT_TRUE(waitUntil([&] { return lists() > listsBefore; }))
        << "the list reloads on the notification";
    // The success message goes away by itself within this time. The HUD is then empty, and the
    // refusal below is the next text to appear.
    ui::test::advance(1.6);
    EXPECT_TRUE(hudTexts(tab->view()).empty());

    // A refused import shows the message and tells no one.
    server.on("/address_bookv5", "add", Reply::envelope(1, "导入失败", nullptr));
    // The same contacts are accepted again because the earlier import has ended. Only a second
    // call during an import is ignored.
    delegate->myTeamAddressBookControllerrRefresh(contacts);
    ASSERT_TRUE(waitUntil([&] { return hudTexts(tab->view()) == std::vector<std::string>{"导入失败"}; }));
    // The count is still the one from the successful import, so the refusal posted nothing.
    EXPECT_EQ(added.objects.size(), 1u);
    // A refusal must clear the flag as well. If it stayed set, later imports would be ignored.
    EXPECT_FALSE(tab->isImporting());
}
