// The customer record form: its checks and the phone compaction, the phone rows after deletes
// and adds, the choices, the address and photo, and the save in both modes.
#include <filesystem>
#include <fstream>

#include "CustomersTestSupport.h"
#include "customers/QHAddCustomerInfoViewController.h"
#include "foundation/JsonData.h"
#include "platform/core/AppHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Popup.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Lists.h"

using namespace customers_test;

namespace {

using Keys = std::vector<std::string>;

// The helpers work on the form that open() made last, through the member they share, so a test has
// to call open() before any of them. Without it they would follow an empty pointer.
class CustomerForm : public CustomersTest {
protected:
    // The record is handed over before the push, so the form already has it when its view is
    // built. Called without a record, it gives an empty form whose save goes out as "add". Each
    // call shows a new root under the form, which lets a loop start afresh for every case.
    std::shared_ptr<QHAddCustomerInfoViewController> open(std::optional<Json> record = std::nullopt) {
        auto root = std::make_shared<ui::ViewController>();
        show(root);
        form = std::make_shared<QHAddCustomerInfoViewController>();
        if (record) form->setUserDict(*record);
        nav->pushViewController(form, false);
        ui::test::settle();
        return form;
    }
    // The text field of a row.
    std::shared_ptr<ui::TextField> field(const ui::IndexPath& path) {
        // A table keeps cells for the rows in view only, so the row is scrolled in before its cell
        // is asked for. A null answer still means the row or its text field was not found.
        ui::test::scrollToRow(*form->table, path);
        auto cell = form->table->cellForRow(path);
        return cell ? std::dynamic_pointer_cast<ui::TextField>(cell->contentView()->viewWithTag(1)) : nullptr;
    }
    void typeInto(const ui::IndexPath& path, const std::string& text) {
        auto f = field(path);
        // A failed ASSERT leaves just this helper, not the test that called it. It stops a null
        // field from reaching the typing below, and the test goes on with the failure recorded.
        ASSERT_TRUE(f);
        ASSERT_TRUE(ui::test::type(f, text));
        ui::test::pressReturn(f);
    }
    // Reads the second label in the cell, the first being passed over. A row without a cell or
    // with fewer than two labels gives "?", so a comparison fails with readable text instead of a
    // crash.
    std::string valueOf(const ui::IndexPath& path) {
        ui::test::scrollToRow(*form->table, path);
        auto cell = form->table->cellForRow(path);
        if (!cell) return "?";
        auto labels = ui::test::findAllByClass("UILabel", cell->contentView());
        return labels.size() >= 2 ? ui::test::textOf(*labels[1]) : "?";
    }
    // Presses "保存" and gives the alert shown ("" for none).
    std::string save() {
        // Alerts left from earlier steps are closed first, so the one read below can only come
        // from this press. It is read with no wait in between, which means the form's checks must
        // answer within the press itself.
        closeAlerts();
        form->navigationBarRightButtonPressed(nullptr);
        auto alert = ui::test::topAlert();
        std::string message = alert ? alert->message() : "";
        if (alert) {
            EXPECT_EQ(alert->title(), "提示");
        }
        closeAlerts();
        return message;
    }
    // Gives the oldest request that carries an Object field and passes over others sent to the
    // same address. While none has arrived the result is empty, so it can serve as a wait
    // condition. Since the oldest wins, a test that saves several times must clear the server
    // between saves.
    std::optional<tallyo::test::ReceivedRequest> saveRequest() {
        for (const auto& r : server.requestsTo("/address_bookv5"))
            if (r.formValue("Object")) return r;
        return std::nullopt;
    }

    std::shared_ptr<QHAddCustomerInfoViewController> form;
};

}  // namespace

// Each case lays its fields over a new form's record and presses save. A case with an alert text
// must stop there with nothing sent. A case with "" must reach the server, with its numbers moved
// up: phone1 15000000001 and phone3 13800000003 leave as phone and phone1, with phone2 and phone3
// empty.
TEST_F(CustomerForm, ChecksStopAtTheFirstFailureAndPhonesAreCompacted) {
    struct Case {
        const char* what;
        Json fields;
        // An empty text means that the checks pass and the record is sent; phones is compared in
        // that case only.
        std::string alert;
        Keys phones;  // phone .. phone3 as sent
    } cases[] = {
        {"blank name", {{"name", "   "}, {"phone", "13800000001"}}, "姓名不能为空", {}},
        {"five letters", {{"name", "abcde"}, {"phone", "13800000001"}}, "姓名最长只能是4个汉字", {}},
        {"five characters", {{"name", "欧阳娜娜娜"}}, "姓名最长只能是4个汉字", {}},
        {"no number", {{"name", "李四"}, {"phone", " "}}, "请至少输入一个手机号码", {}},
        {"a number twice, tested before the form", {{"name", "李四"}, {"phone", "123"}, {"phone2", "123"}},
         "请勿重复添加手机号码", {}},
        {"not a mobile number", {{"name", "李四"}, {"phone1", "13800000001"}, {"phone3", "1380000000"}},
         "请确认手机号码输入正确", {}},
        {"a number in the second row only", {{"name", "张三丰"}, {"phone1", "13800000001"}}, "",
         {"13800000001", "", "", ""}},
        {"gaps close in key order", {{"name", "王五"}, {"phone3", "13800000003"}, {"phone1", "15000000001"}}, "",
         {"15000000001", "13800000003", "", ""}},
    };
    server.on("/address_bookv5", "add", Reply::envelope(1, "稍后再试", nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the requests of the case before. Otherwise saveRequest() would find the earlier
        // save, and the count of 0 expected for a stopped save could not be relied on.
        server.reset();
        server.on("/address_bookv5", "add", Reply::envelope(1, "稍后再试", nullptr));
        open();
        // Written straight into the record, past the text fields, so keys without a row on screen,
        // such as phone3 on a new form, can be filled too.
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) form->objectDict[it.key()] = it.value();
        EXPECT_EQ(save(), c.alert);
        if (!c.alert.empty()) {
            EXPECT_EQ(server.requestCount(), 0u);
            continue;
        }
        // Waiting for the request alone would be too early: the reply must also have been handled
        // before the message and the compacted record are looked at below. isSaving() turning
        // false marks that point.
        ASSERT_TRUE(waitUntil([&] { return saveRequest().has_value() && !form->isSaving(); }));
        const auto sent = *saveRequest();
        EXPECT_EQ(sent.formValue("action"), "add");
        EXPECT_EQ(sent.formValue("userid"), "77");
        // A missing field is parsed as JSON null, so the array check below fails cleanly instead
        // of the parser stopping on an empty text.
        const Json object = Json::parse(sent.formValue("Object").value_or("null"));
        ASSERT_TRUE(object.is_array());
        ASSERT_EQ(object.size(), 1u);
        Keys phones;
        // All four keys are read, so the unused ones must be sent as empty texts and not left out.
        for (const char* key : {"phone", "phone1", "phone2", "phone3"}) phones.push_back(object[0][key]);
        EXPECT_EQ(phones, c.phones);
        // Choices never made go out as the number 0, while is_signed stays an empty text.
        EXPECT_EQ(object[0]["source_id"], 0);
        EXPECT_EQ(object[0]["income_id"], 0);
        EXPECT_EQ(object[0]["type_id"], 0);
        EXPECT_EQ(object[0]["is_signed"], "") << "never chosen";
        // Refused: the form stays with its record compacted.
        EXPECT_EQ(hudTexts(form->view()), (Keys{"稍后再试"}));
        EXPECT_EQ(topName(), "QHAddCustomerInfoViewController");
        EXPECT_EQ(form->objectDict["phone"], c.phones[0]);
    }
}

// phoneRowKeys() lists the keys in row order, which need not be key order. After the first delete
// and add, row 0 writes to phone1 and row 1 to phone, so a row's index must not be turned into a
// key by counting.
TEST_F(CustomerForm, PhoneRowsKeepTheirKeysThroughDeletesAndAdds) {
    open();
    EXPECT_EQ(form->phoneRowKeys(), (Keys{"phone"}));
    typeInto({1, 0}, "13800000001");
    EXPECT_EQ(form->objectDict["phone"], "13800000001") << "typing writes the record at once";
    // If the footer's text cannot be tapped, the button's method is called directly. The || stops
    // at the first success, so exactly one row is added either way, and the keys checked below
    // prove it.
    ASSERT_TRUE(ui::test::tapText("    新增手机号码", form->table) || (form->addBtnClick(), true));
    ui::test::settle();
    EXPECT_EQ(form->phoneRowKeys(), (Keys{"phone", "phone1"}));
    typeInto({1, 1}, "13800000002");
    EXPECT_EQ(form->objectDict["phone1"], "13800000002");

    // Deleting the first row clears its key; the next row added takes that key, empty.
    form->deleteBtnClick(0);
    ui::test::settle();
    EXPECT_EQ(form->objectDict["phone"], "");
    EXPECT_EQ(form->phoneRowKeys(), (Keys{"phone1"}));
    form->addBtnClick();
    ui::test::settle();
    EXPECT_EQ(form->phoneRowKeys(), (Keys{"phone1", "phone"}));
    EXPECT_EQ(field({1, 1})->text(), "");
    typeInto({1, 1}, "13900000009");

    // Up to four rows; the footer goes at four and comes back after a delete.
    form->addBtnClick();
    form->addBtnClick();
    ui::test::settle();
    EXPECT_EQ(form->phoneCount, 4);
    EXPECT_EQ(form->phoneRowKeys(), (Keys{"phone1", "phone", "phone2", "phone3"}));
    // Any height below 1 counts as gone, so the form may return a tiny height instead of an exact
    // zero.
    EXPECT_LT(form->heightForFooter(*form->table, 1), 1);
    // Closed before the fifth add, so the list of messages holds the refusal alone.
    closeAlerts();
    form->addBtnClick();
    EXPECT_EQ(alertMessages(), (Keys{"最多添加四个手机号码"}));
    closeAlerts();
    form->deleteBtnClick(3);
    ui::test::settle();
    EXPECT_EQ(form->heightForFooter(*form->table, 1), 45);
    while (form->phoneCount > 1) form->deleteBtnClick(form->phoneCount - 1);
    // The loop above deleted from the last row upwards, so the row left is the first one, keyed
    // phone1 and holding 13800000002. Deleting the only row is refused and its number stays.
    form->deleteBtnClick(0);
    EXPECT_EQ(alertMessages(), (Keys{"至少保留一个手机号码"}));
    closeAlerts();
    EXPECT_EQ(form->phoneRowKeys(), (Keys{"phone1"}));

    // Saving puts the numbers under the first keys.
    server.on("/address_bookv5", "add", Reply::envelope(0, "ok", nullptr));
    // The name is checked before the numbers, so without one the save would stop with an alert and
    // send nothing.
    typeInto({0, 0}, "赵六");
    EXPECT_EQ(save(), "");
    ASSERT_TRUE(waitUntil([&] { return saveRequest().has_value(); }));
    const Json object = Json::parse(saveRequest()->formValue("Object").value_or("null"));
    // Only phone1 still held a number. The save moves it to phone and leaves phone1 empty,
    // although the row on screen was keyed phone1.
    EXPECT_EQ(object[0]["phone"], "13800000002");
    EXPECT_EQ(object[0]["phone1"], "");
}

TEST_F(CustomerForm, AnEditedRecordShowsItsNumbersInTheirRows) {
    // phone is empty and phone2 is absent, and neither gets a row. The gaps are not closed on
    // opening: the rows keep the keys phone1 and phone3 until a save compacts them.
    open(Json{{"id", "12"}, {"name", "王芳"}, {"phone", ""}, {"phone1", "13800000001"}, {"phone3", "13800000003"}});
    EXPECT_EQ(form->phoneCount, 2);
    EXPECT_EQ(form->phoneRowKeys(), (Keys{"phone1", "phone3"}));
    EXPECT_EQ(field({1, 0})->text(), "13800000001");
    EXPECT_EQ(field({1, 1})->text(), "13800000003");
}

TEST_F(CustomerForm, ChoicesAreStoredAndShown) {
    open();
    // The stored value often differs from the text shown: "否" is kept as 1, "是" as 2 and "C类" as
    // 3, while the sex is kept as its own text.
    struct Case {
        ui::IndexPath row;
        const char* answer;
        const char* key;
        Json stored;
        const char* shown;
    } alerts[] = {
        {{0, 1}, "女", "sex", "女", "女"},
        {{2, 1}, "否", "is_signed", 1, "否"},
        {{2, 1}, "是", "is_signed", 2, "是"},
        {{2, 2}, "C类", "type_id", 3, "C类"},
    };
    // These three rows are read before any choice is made, because the taps below fill the same
    // keys.
    EXPECT_EQ(valueOf({2, 1}), "是否签约") << "an empty value shows the row's label";
    EXPECT_EQ(valueOf({0, 3}), "顾问");
    EXPECT_EQ(valueOf({2, 4}), "30万以上");
    for (const auto& c : alerts) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(ui::test::tapRow(*form->table, c.row));
        ASSERT_TRUE(ui::test::answerAlert(c.answer));
        EXPECT_EQ(form->objectDict[c.key], c.stored);
        EXPECT_EQ(valueOf(c.row), c.shown);
    }
    // Cancelling must leave "女", stored by the first case above, as it was.
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 1}));
    ASSERT_TRUE(ui::test::answerAlert("取消"));
    EXPECT_EQ(form->objectDict["sex"], "女");

    // Source and income through the pop-up list, applied once it has gone.
    struct Pick {
        ui::IndexPath row;
        const char* title;
        const char* entry;
        const char* key;
        // The entry's row in the list, counted from 0, is also the value stored: "转介绍主顾" in row 5
        // gives source_id 5. The second pick replaces the 7 left by the first, so a change of an
        // existing choice is covered as well.
        int index;
    } picks[] = {{{0, 3}, "客户来源", "客户主动上门", "source_id", 7},
                 {{0, 3}, "客户来源", "转介绍主顾", "source_id", 5},
                 {{2, 4}, "年收入", "1万以下", "income_id", 4}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.title);
        ASSERT_TRUE(ui::test::tapRow(*form->table, p.row));
        ui::test::settle();
        // Source and income share one pop-up object, so only its title tells which list is open.
        ASSERT_EQ(ui::Popup::current(*form), form->alertTable);
        EXPECT_EQ(form->alertTable->title(), p.title);
        // The list opens at its top, whichever list was scrolled before.
        const auto& choices = form->alertTable->table;
        EXPECT_EQ(choices->contentOffset().y, 0);
        ASSERT_FALSE(choices->indexPathsForVisibleRows().empty());
        EXPECT_EQ(choices->indexPathsForVisibleRows().front().row, 0);
        ASSERT_TRUE(ui::test::tapRow(*form->alertTable->table, {0, p.index}));
        EXPECT_NE(form->objectDict[p.key], p.index) << "stored only after the pop-up went";
        ui::test::settle();
        EXPECT_FALSE(ui::Popup::current(*form));
        EXPECT_EQ(form->objectDict[p.key], p.index);
        EXPECT_EQ(valueOf(p.row), p.entry);
    }

    // Interests: the record's tags go into the picker; confirming stores them joined.
    form->objectDict["hobby"] = "音乐,养生";
    ASSERT_TRUE(ui::test::tapRow(*form->table, {2, 3}));
    ui::test::settle();
    // The stored text is split at its commas, and the tags keep their order; a tag picked later is
    // joined on at the end.
    EXPECT_EQ(form->tagView->getTagArray, (Keys{"音乐", "养生"}));
    form->tagView->tagBtnAction("舞蹈");
    form->tagView->submitBtnClick();
    ui::test::settle();
    EXPECT_EQ(form->objectDict["hobby"], "音乐,养生,舞蹈");
    EXPECT_FALSE(ui::Popup::current(*form));
    form->objectDict["hobby"] = "瑜伽";
    ASSERT_TRUE(ui::test::tapRow(*form->table, {2, 3}));
    // A tag that is already picked is taken out by the same action that adds one. "瑜伽" was the
    // only tag, so none is left. The record is read right after the confirmation, with no
    // settling, so the press itself must store the text.
    form->tagView->tagBtnAction("瑜伽");
    form->tagView->submitBtnClick();
    EXPECT_EQ(form->objectDict["hobby"], "") << "confirming no tags stores an empty text";

    // Birthday through the date sheet.
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 2}));
    ui::test::settle();
    // The sheet is open when its lower edge meets the bottom of the view. Closed, as checked at
    // the end, its upper edge lies there instead.
    EXPECT_EQ(form->dataView->frame().maxY(), form->view()->bounds().height);
    // Turned in the window as a person turns it: a tap on the year above, the wheel two years
    // on (which stops at today: no birthday after it), then Up on the year column pressed.
    const std::string today = form->dataView->selectedDateText();
    // Only the four digits of the year change: 2023-05-17 becomes 2022-05-17. On 2024-02-29 this
    // would give 2023-02-29, a day that does not exist, so the next line turns it into 2023-02-28.
    std::string yearBefore = std::to_string(std::stoi(today.substr(0, 4)) - 1) + today.substr(4);
    if (yearBefore.ends_with("-02-29")) yearBefore.replace(yearBefore.size() - 2, 2, "28");
    auto picker = form->dataView->datePicker;
    // Taps and wheel turns are sent to the window, so the picker's area is converted to window
    // coordinates first. A fifth of the width lies in the year column, and the middle height is
    // the selected row.
    const ui::Rect wheels = picker->convertRectTo(picker->bounds(), nullptr);
    const ui::Point yearColumn{wheels.x + wheels.width * 0.2, wheels.midY()};
    window->tap({yearColumn.x, yearColumn.y - 32});
    EXPECT_EQ(form->dataView->selectedDateText(), yearBefore);
    // From the year before, two steps would end one year after today, so reaching today shows that
    // the picker holds at its limit and does not ignore the turn.
    EXPECT_TRUE(window->sendWheel(yearColumn, {0, 2 * ui::kWheelStep}));
    EXPECT_EQ(form->dataView->selectedDateText(), today);
    // A key press carries no position, so the picker itself has to know which column it turns.
    EXPECT_TRUE(window->sendKey({ui::Key::Up}));
    EXPECT_EQ(form->dataView->selectedDateText(), yearBefore);
    form->dataView->submitBtnClick();
    ui::test::settle();
    EXPECT_EQ(form->objectDict["birthday"], yearBefore);
    EXPECT_EQ(form->dataView->frame().y, form->view()->bounds().height);
}

TEST_F(CustomerForm, AddressAndPhoto) {
    open();
    // The coordinates arrive as numbers and are stored as texts with the same digits, with no
    // zeros added.
    form->getMapWebViewAddress({{"longitude", 121.47}, {"latitude", 31.23}, {"address", "上海市黄浦区南京东路1号"}});
    EXPECT_EQ(form->objectDict["address_lon"], "121.47");
    EXPECT_EQ(form->objectDict["address_lat"], "31.23");
    EXPECT_EQ(form->objectDict["address_info"], "上海市黄浦区南京东路1号");
    EXPECT_EQ(field({2, 0})->text(), "上海市黄浦区南京东路1号");
    // A null answer leaves the address stored before untouched.
    form->getMapWebViewAddress(nullptr);
    EXPECT_EQ(form->objectDict["address_info"], "上海市黄浦区南京东路1号");

    const auto tmp = core::AppHome::tmp();
    // The picture is written anew for each pick, so the second upload does not depend on what
    // became of the first file.
    const auto picture = [&] {
        auto path = tmp / "tempSelectedImage.png";
        // A one-pixel PNG: the upload sends real pictures only.
        static const char kPng[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
        // sizeof counts the closing zero of the literal, hence the minus 1. Measuring it as a text
        // would not work, because the data itself holds zero bytes. The temporary stream closes at
        // the end of this statement, so the file is complete before its path is given out.
        std::ofstream(path, std::ios::binary).write(kPng, sizeof(kPng) - 1);
        return path.string();
    };
    server.on("/ufiles", Reply::envelope(0, "ok", Json::array()));
    form->imagePickDone(picture(), nullptr, "tempSelectedImage.png");
    ASSERT_TRUE(server.waitForRequests(1));
    // The condition is never true, so this is a plain wait of 0.3. Nothing is expected to change,
    // so there is no event to wait for, and the reply needs time to be handled before the check
    // means anything.
    waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(form->objectDict["photos"], "") << "an empty answer leaves the default picture";
    EXPECT_EQ(server.lastRequestTo("/ufiles").formValue("imageName"), "tempSelectedImage.png");

    server.on("/ufiles", Reply::envelope(0, "ok", Json::array({{{"url", server.url("p.png")}}})));
    form->imagePickDone(picture(), nullptr, "tempSelectedImage.png");
    ASSERT_TRUE(waitUntil([&] { return form->objectDict["photos"] != ""; }));
    // photos holds the answer's list as JSON text and not as an array, so it has to be parsed
    // again here.
    EXPECT_EQ(Json::parse(form->objectDict["photos"].get<std::string>())[0]["url"], server.url("p.png"));
}

TEST_F(CustomerForm, AnEditSavesOnceAndAnnouncesTheRecord) {
    // Both listeners exist before the save, because a post reaches only those already listening.
    Posts added("NSNotification_Customer_AddSuccess");
    Posts care("NSNotification_RemindCare_ShouldUpdate");
    const Json record = {{"id", "31"}, {"name", "刘洋"}, {"phone", "18612340987"}, {"baodan_list", Json::array()},
                         {"is_signed", "2"}, {"photos", ""}};
    open(record);
    EXPECT_EQ(form->titleString(), "添加客户资料");
    // The delay keeps the first save under way while the second press is made. With an immediate
    // reply the form might be gone by then, and the guard against double saving would not be
    // tested.
    server.on("/address_bookv5", "edit", Reply::envelope(0, "ok", nullptr).delayed(0.3));
    EXPECT_EQ(save(), "");
    EXPECT_EQ(save(), "") << "a second press while saving sends nothing";
    ASSERT_TRUE(waitUntil([&] { return !added.objects.empty(); }));
    EXPECT_EQ(server.requestsTo("/address_bookv5").size(), 1u);
    const auto sent = *saveRequest();
    EXPECT_EQ(sent.formValue("action"), "edit");
    const Json object = Json::parse(sent.formValue("Object").value_or("null"));
    EXPECT_EQ(object[0]["id"], "31");
    EXPECT_EQ(object[0]["baodan_list"], Json::array()) << "keys the form does not touch go back unchanged";
    EXPECT_FALSE(object[0].contains("isOff")) << "the fold flag is not sent";
    ASSERT_EQ(added.objects.size(), 1u);
    // The posted record carries isOff although the sent one does not, so listeners get a record
    // ready to be shown as a row.
    EXPECT_EQ(added.objects[0]["isOff"], false);
    EXPECT_EQ(added.objects[0]["id"], "31");
    EXPECT_EQ(care.objects.size(), 1u);
    EXPECT_EQ(topName(), "UIViewController") << "the form popped";
}
