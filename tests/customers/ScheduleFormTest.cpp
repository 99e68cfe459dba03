// The schedule form: the two-step time pick on the virtual clock, the reminder, the save and
// its checks; and the policy-day page's address and share kind.
#include "CustomersTestSupport.h"
#include "customers/QHAddCalendarViewController.h"
#include "customers/QHSendRemindViewController.h"
#include "platform/core/Text.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/test/Lists.h"
#include "support/Waits.h"

using namespace customers_test;

namespace {

// Each form is pushed over a plain view controller, so a save that closes the form shows up as a
// different top screen name.
class ScheduleForm : public CustomersTest {
protected:
    // Both screen values are set before the push, so the form already holds them when it comes up.
    // Without a schedule it opens as a new one; with one it opens as an edit.
    std::shared_ptr<QHAddCalendarViewController> open(const Json& customer, std::optional<Json> schedule = std::nullopt) {
        show(std::make_shared<ui::ViewController>());
        form = std::make_shared<QHAddCalendarViewController>();
        form->setScreenValue("userDict", customer);
        if (schedule) form->setScreenValue("dict", *schedule);
        nav->pushViewController(form, false);
        ui::test::settle();
        form->table->layoutIfNeeded();
        return form;
    }
    // Turns the picker to `text` (read with `pattern`) and confirms.
    void pick(const std::string& text, const std::string& pattern) {
        // A text that does not fit the pattern fails here, before the picker is turned or the
        // sheet confirmed. The assertion leaves this helper, not the test that called it.
        auto when = core::parseDate(text, pattern);
        ASSERT_TRUE(when);
        form->dataView->datePicker->setDate(*when);
        form->dataView->submitBtnClick();
    }
    // The sheet is judged by its place: it is down once its top edge is at or below the bottom of
    // the view. In a view 600 high, a top at 600 is down and one at 350 is up. A sliding sheet has
    // to settle before it is reported down.
    bool sheetUp() const { return form->dataView->frame().y < form->view()->bounds().height; }

    std::shared_ptr<QHAddCalendarViewController> form;
};

}  // namespace

// The first confirm holds the date, sets isTimeOK and turns the picker to times; the second writes
// can_time. Until then the dictionary keeps the earlier visit time.
TEST_F(ScheduleForm, TheVisitTimeIsADateThenATimeOfDay) {
    open({{"id", "1001"}, {"name", "张伟"}});
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 2}));
    ui::test::settle();
    EXPECT_TRUE(sheetUp());
    pick("2016-05-01", "yyyy-MM-dd");
    EXPECT_TRUE(form->isTimeOK);
    EXPECT_EQ(form->dataView->datePicker->datePickerMode, ui::DatePickerMode::Time);
    EXPECT_TRUE(sheetUp()) << "the sheet stays for the time";
    // The picker takes a whole date, so the time step is given the day too. The minutes are as
    // fine as the pick goes, and the stored value ends in ":00".
    pick("2016-05-01 09:30", "yyyy-MM-dd HH:mm");
    EXPECT_EQ(form->dictionary["can_time"], "2016-05-01 09:30:00");
    ui::test::settle();
    EXPECT_FALSE(sheetUp());
    // Both parts of the half-made pick are cleared, so the next tap on the row starts with a date
    // again.
    EXPECT_EQ(form->timeString, "");
    EXPECT_FALSE(form->isTimeOK);

    // A new tap after only a date starts over; the second date counts.
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 2}));
    pick("2017-01-02", "yyyy-MM-dd");
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 2}));
    // The confirmed 2017 date had turned the picker to times; the second tap on the row must turn
    // it back, or the next confirm would be taken as a time.
    EXPECT_EQ(form->dataView->datePicker->datePickerMode, ui::DatePickerMode::Date);
    pick("2018-03-04", "yyyy-MM-dd");
    pick("2018-03-04 18:05", "yyyy-MM-dd HH:mm");
    EXPECT_EQ(form->dictionary["can_time"], "2018-03-04 18:05:00");

    // Cancelling at the time step keeps the visit time; the next pick starts at the date.
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 2}));
    pick("2019-07-07", "yyyy-MM-dd");
    // One confirm has been made, so a date is held but can_time is not yet written. Cancelling has
    // to drop that date as well as lower the sheet.
    form->dataView->cancelBtnClick();
    ui::test::settle();
    EXPECT_FALSE(sheetUp());
    EXPECT_EQ(form->dictionary["can_time"], "2018-03-04 18:05:00");
    EXPECT_FALSE(form->isTimeOK);
    EXPECT_EQ(form->timeString, "");
}

TEST_F(ScheduleForm, ANewScheduleSendsNowAndNoReminderUnlessChosen) {
    Posts care("NSNotification_RemindCare_ShouldUpdate");
    open({{"id", "1001"}, {"name", "张伟"}});
    EXPECT_EQ(form->titleString(), "添加日程安排");
    // The opening time is kept as text because the request further down must carry exactly this
    // value, not the time of saving.
    const std::string opened = form->dictionary["can_time"];
    auto openedAt = core::parseDate(opened, "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(openedAt) << opened;
    // The clock runs on between the opening of the form and this check, hence the three seconds of
    // slack.
    EXPECT_NEAR(*openedAt, core::now(), 3) << "the current time, to the second";
    for (const char* typed : {"", "   "}) {
        form->dictionary["content"] = typed;
        form->navigationBarRightButtonPressed(nullptr);
        EXPECT_EQ(alertMessages(), (std::vector<std::string>{"请输入日程详情描述"}));
        closeAlerts();
    }
    // This wording is not blank, yet it is refused with the same alert as a blank description.
    form->dictionary["content"] = "添加日程详情";
    form->navigationBarRightButtonPressed(nullptr);
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"请输入日程详情描述"}));
    closeAlerts();

    // This time the text goes in through the text view, so the request also proves that typing
    // reaches the dictionary.
    ASSERT_TRUE(ui::test::type(form->textView(), "下午三点去客户家送计划书"));
    server.on("/address_book_plan", "add", Reply::envelope(0, "ok", nullptr));
    form->navigationBarRightButtonPressed(nullptr);
    // The post marks the end of a successful save; the request and the top screen are read after
    // it.
    ASSERT_TRUE(waitUntil([&] { return !care.objects.empty(); }));
    const auto sent = server.lastRequestTo("/address_book_plan");
    EXPECT_EQ(sent.formValue("action"), "add");
    EXPECT_EQ(sent.formValue("address_book_id"), "1001");
    EXPECT_EQ(sent.formValue("content"), "下午三点去客户家送计划书");
    EXPECT_EQ(sent.formValue("can_time"), opened);
    // With no reminder chosen the field is left out altogether, which differs from sending it
    // empty or as zero.
    EXPECT_FALSE(sent.formValue("type_id").has_value());
    EXPECT_EQ(topName(), "UIViewController");
}

TEST_F(ScheduleForm, TheDescriptionHoldsTwoHundred) {
    open({{"id", "1001"}, {"name", "张伟"}});
    auto view = form->textView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    // At the caret a change past 200 is refused whole; over a selection the first 200 stay. The
    // alert says so either way.
    struct Case {
        // A range is a start and a length: {200, 0} is the caret after the last letter, {190, 10}
        // selects the last ten. Replacing ten with two gives 192 and fits; replacing them with
        // eleven gives 201, so one "b" is cut.
        ui::TextRange range;
        std::string typed;
        std::string kept;
        const char* alert;
    } cases[] = {
        {{200, 0}, "b", std::string(200, 'a'), "最多只能输入200个字符"},
        {{150, 0}, std::string(51, 'b'), std::string(200, 'a'), "最多只能输入200个字符"},
        {{190, 10}, "bc", std::string(190, 'a') + "bc", ""},
        {{190, 10}, std::string(11, 'b'), std::string(190, 'a') + std::string(10, 'b'), "最多只能输入200个字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        view->setText(std::string(200, 'a'));
        view->setSelectedRange(c.range);
        view->insertText(c.typed);
        EXPECT_EQ(view->text(), c.kept);
        // After a refused change the text on show came from setText, not from typing, so the
        // dictionary is compared just for the changes that went in.
        if (c.kept != std::string(200, 'a')) {
            EXPECT_EQ(form->dictionary["content"], c.kept);
        }
        // An empty alert in the table becomes an empty list, so the comparison also fails when an
        // alert appears that should not.
        const std::vector<std::string> told = *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{};
        EXPECT_EQ(alertMessages(), told);
        closeAlerts();
    }
}

TEST_F(ScheduleForm, AnEditFromTheCareListSendsTheWholeSchedule) {
    const Json schedule = {{"id", "88"}, {"address_book_id", "1002"}, {"name", "王芳"}, {"content", "回访"},
                           {"can_time", "2026-12-20 10:00:00"}, {"type_id", "1"}, {"note", "kept"}};
    // The customer id is a number here and a string in the other cases; the form is opened with
    // both kinds.
    open({{"id", 1002}, {"name", "王芳"}}, schedule);
    EXPECT_EQ(form->titleString(), "编辑日程安排");
    EXPECT_EQ(ui::test::textOf(*ui::test::findByText("王芳", form->table)), "王芳");
    EXPECT_TRUE(ui::test::findByText("提前一天提醒我", form->table));

    // The reminder alert: cancel keeps the choice, the second button chooses three hours.
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 3}));
    ASSERT_EQ(ui::test::topAlert()->tag(), QHAddCalendarViewController::kReminderAlertTag);
    ASSERT_TRUE(ui::test::answerAlert("取消"));
    EXPECT_EQ(form->dictionary["type_id"], "1");
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 3}));
    ASSERT_TRUE(ui::test::answerAlert("提前三小时提醒我"));
    // The loaded choice was the string "1" and the new one is the number 2. The request carries it
    // as text.
    EXPECT_EQ(form->dictionary["type_id"], 2);
    EXPECT_TRUE(ui::test::findByText("提前三小时提醒我", form->table));

    // The server refuses this save, so the form stays open with the message, while the request
    // still shows what an edit sends.
    server.on("/address_book_plan", "edit", Reply::envelope(1, "保存失败", nullptr));
    form->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(waitUntil([&] { return hudTexts(form->view()) == std::vector<std::string>{"保存失败"}; }));
    EXPECT_EQ(topName(), "QHAddCalendarViewController");
    const auto sent = server.lastRequestTo("/address_book_plan");
    EXPECT_EQ(sent.formValue("action"), "edit");
    EXPECT_EQ(sent.formValue("id"), "88");
    // A key this test never touches in the form must come back to the server unchanged.
    EXPECT_EQ(sent.formValue("note"), "kept");
    EXPECT_EQ(sent.formValue("type_id"), "2");
    EXPECT_EQ(sent.formValue("can_time"), "2026-12-20 10:00:00");
}

TEST(PolicyDayPage, TheAddressCarriesThePolicy) {
    struct Case {
        const char* url;
        int64_t id;
        const char* address;
    } cases[] = {
        {"http://s/remind", 57, "http://s/remind?id=57"},
        {"http://s/remind?from=app", 57, "http://s/remind?from=app&id=57"},
        {"", 3, "?id=3"},
    };
    // The id is joined with "&" when the address already has a query and with "?" otherwise, so an
    // empty address gives "?id=3".
    for (const auto& c : cases) EXPECT_EQ(QHSendRemindViewController::pageAddress(c.url, c.id), c.address);
}

TEST_F(ScheduleForm, ThePolicyDayPageSharesAsAWebPageWhileShown) {
    // The starting kind differs from the page's own 3, so both the change and the return to 1 can
    // be seen.
    delegate->globalModel->shareModel = 1;
    server.on("/geturl", "msgbaodan", Reply::envelope(1, "地址获取失败", nullptr));
    show(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<QHSendRemindViewController>();
    page->setScreenValue("id_", 57);
    nav->pushViewController(page, false);
    ui::test::settle();
    EXPECT_EQ(page->titleString(), "保单日提醒");
    EXPECT_EQ(delegate->globalModel->shareModel, 3);
    std::vector<std::string> shown;
    // A HUD without text does not end the wait. The texts are kept from the pass that ended it, so
    // the check below compares what was seen then.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] {
        shown = hudTexts(page->view());
        return !shown.empty() && shown[0] != "";
    }, tallyo::test::kPageWait));
    EXPECT_EQ(shown, (std::vector<std::string>{"地址获取失败"}));
    // The address was refused, so there is nothing to load and no web view is made.
    EXPECT_FALSE(page->web);
    EXPECT_EQ(server.lastRequestTo("/geturl").formValue("action"), "msgbaodan");
    nav->popViewController(false);
    ui::test::settle();
    EXPECT_EQ(delegate->globalModel->shareModel, 1) << "the kind comes back when the page leaves";
}
