// The policy list and form: rows per policy, the empty state, following the form's saves and
// deletions, folding; the form's save and delete with what they announce, one at a time.
#include "CustomersTestSupport.h"
#include "customers/CustomerRecords.h"
#include "customers/CustomersScreens.h"
#include "customers/QHAddPolicyViewController.h"
#include "customers/QHNineImgCell.h"
#include "customers/QHPolicyListViewController.h"
#include "foundation/QHNoDataCell.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"

using namespace customers_test;

namespace {

// The photos field is JSON text inside the record, not an array, and is empty by default. The
// number is built from the id, so policy "3" gets "P3".
Json policy(const std::string& id, const std::string& name, const std::string& photos = "") {
    return {{"id", id}, {"name", name}, {"day", 0}, {"can_time", "2025-03-01"}, {"photos", photos}, {"num", "P" + id}};
}

const std::string kTwoPhotos = R"([{"url":"http://127.0.0.1:1/a.png"},{"url":"http://127.0.0.1:1/b.png"}])";

class Policies : public CustomersTest {
protected:
    void SetUp() override {
        CustomersTest::SetUp();
        registerCustomersScreens();
    }
    // The customer is set before the push, since the list takes its policies from that record. The
    // final layout pass lets tests ask for cells and row heights straight away.
    std::shared_ptr<QHPolicyListViewController> openList(const Json& customer) {
        show(std::make_shared<ui::ViewController>());
        list = std::make_shared<QHPolicyListViewController>();
        list->setScreenValue("userDict", customer);
        nav->pushViewController(list, false);
        ui::test::settle();
        list->table->layoutIfNeeded();
        return list;
    }
    // With a record the form opens for editing, without one for a new policy. The blank controller
    // shown first is what remains on top once the form closes, which is why tests look for
    // "UIViewController" afterwards.
    std::shared_ptr<QHAddPolicyViewController> openForm(const Json& customer, std::optional<Json> record = std::nullopt) {
        show(std::make_shared<ui::ViewController>());
        form = std::make_shared<QHAddPolicyViewController>();
        form->setScreenValue("userDict", customer);
        if (record) form->setScreenValue("dict", *record);
        nav->pushViewController(form, false);
        ui::test::settle();
        form->table->layoutIfNeeded();
        return form;
    }

    std::shared_ptr<QHPolicyListViewController> list;
    std::shared_ptr<QHAddPolicyViewController> form;
};

}  // namespace

TEST_F(Policies, EachPolicyIsASectionOfItsRows) {
    // The three policies cover the three forms of the photos field: two photos, an empty JSON list
    // and an empty string. The last two must both give three rows, with no photo row.
    const Json customer = {{"id", "1001"}, {"name", "张伟"},
                           {"baodan_list", Json::array({policy("1", "平安福", kTwoPhotos), policy("2", "金瑞人生", "[]"),
                                                        policy("3", "e生保")})}};
    openList(customer);
    EXPECT_EQ(list->titleString(), "保单列表");
    ASSERT_EQ(list->table->numberOfSections(), 3);
    EXPECT_EQ(list->table->numberOfRows(0), 4);
    EXPECT_EQ(list->table->numberOfRows(1), 3);
    EXPECT_EQ(list->table->numberOfRows(2), 3);
    EXPECT_EQ(list->table->rectForRow({0, 3}).height, 40) << "photos start folded";
    EXPECT_EQ(QHPolicyListViewController::daysText(list->dataArray[0]), "  还有0天保单日");
    // The fold state is added by the list to its own copy of each policy. The records passed in
    // carry no isOff.
    EXPECT_EQ(list->dataArray[0]["isOff"], true);
    EXPECT_FALSE(list->userDict["baodan_list"][0].contains("isOff")) << "the customer's record stays as it came";

    // The second policy's name row starts with a grey line; the first has none.
    auto lines = [&](const ui::IndexPath& path) {
        size_t full = 0;
        for (const auto& v : list->table->cellForRow(path)->contentView()->subviews())
            if (v->frame().height == 1 && v->frame().y == 0) ++full;
        return full;
    };
    EXPECT_EQ(lines({0, 0}), 0u);
    EXPECT_EQ(lines({1, 0}), 1u);

    // A fold tap reloads the policy with its photos shown.
    auto photos = std::dynamic_pointer_cast<QHNineImgCell>(list->table->cellForRow({0, 3}));
    ASSERT_TRUE(photos);
    // The tap goes from the cell to the list, which stores the new state in dataArray and lays the
    // section out again. Checking both the record and the row height covers both halves of that
    // path.
    photos->moreBtnClick();
    EXPECT_EQ(list->dataArray[0]["isOff"], false);
    list->table->layoutIfNeeded();
    // The table's height must agree with the one the cell works out from the same record, or the
    // photos would be cut off or leave a gap.
    EXPECT_EQ(list->table->rectForRow({0, 3}).height, QHNineImgCell::cellForHeight(list->dataArray[0]));

    // The days row opens the reminder page; the others the form, in edit mode.
    ASSERT_TRUE(ui::test::tapRow(*list->table, {1, 1}));
    ui::test::settle();
    ASSERT_EQ(topName(), "QHSendRemindViewController");
    // The list has to be on top again before the next row is tapped.
    nav->popViewController(false);
    ui::test::settle();
    // Row 2 is the last row of this policy, as it has no photos. The id checked below proves that
    // the form got the tapped policy and not another one.
    ASSERT_TRUE(ui::test::tapRow(*list->table, {2, 2}));
    ui::test::settle();
    auto edit = std::dynamic_pointer_cast<QHAddPolicyViewController>(nav->topViewController());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->titleString(), "编辑保单");
    EXPECT_EQ(edit->dictionary["id"], "3");
}

// A fold changes the section of its own policy: ids are compared as written.
TEST_F(Policies, AFoldChangesItsOwnPolicy) {
    openList({{"id", "1001"},
              {"baodan_list", Json::array({policy("a1", "甲"), policy("b2", "乙"), policy("0601", "丙"),
                                           {{"id", 601}, {"name", "丁"}}})}});
    struct Case {
        Json id;       // of the copy the row reports
        int unfolded;  // the policy that unfolds; -1: none
    } cases[] = {{"b2", 1}, {"a1", 0}, {601, 3}, {"601", 3}, {"0601", 2}, {"c3", -1}};
    const std::vector<std::string> names = {"甲", "乙", "丙", "丁"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.dump());
        // The row reports a whole copy of the record, so the copy starts from the policy expected
        // to change, with only the id and fold state replaced. For -1 it starts from the first
        // policy, whose state must stay as it is because "c3" matches nothing.
        Json copy = list->dataArray[size_t(std::max(c.unfolded, 0))];
        copy["id"] = c.id;
        copy["isOff"] = false;
        list->didChangeItemWithState(copy);
        ASSERT_EQ(list->dataArray.size(), names.size());
        // All four policies are checked each time, since a wrong match would show as a second
        // policy unfolding or as one record written over another.
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(list->dataArray[i]["name"], names[i]) << "policy " << i << " keeps its record";
            EXPECT_EQ(list->dataArray[i]["isOff"], int(i) != c.unfolded) << "policy " << i;
        }
        if (c.unfolded >= 0) {
            // Folds the policy back, so that every case starts with all of them folded.
            Json folded = list->dataArray[size_t(c.unfolded)];
            folded["isOff"] = true;
            list->didChangeItemWithState(folded);
        }
    }
}

TEST_F(Policies, TheListFollowsTheForm) {
    openList({{"id", "1001"}, {"baodan_list", Json::array({policy("1", "甲"), policy("2", "乙")})}});
    // The steps build on each other, and each list of ids is the full order after its step. An
    // added policy goes to the front, an edit keeps its place, and an edit of an unknown id ("77")
    // changes nothing.
    struct Step {
        Json posted;
        std::vector<std::string> ids;
    } steps[] = {
        {{{"id", "9"}, {"name", "新"}, {"action", "add"}}, {"9", "1", "2"}},
        {{{"id", 2}, {"name", "乙改"}, {"action", "edit"}}, {"9", "1", "2"}},
        {{{"id", "77"}, {"action", "edit"}}, {"9", "1", "2"}},
        {{{"id", "1"}, {"action", "del"}}, {"9", "2"}},
        // By identity: "a1" and "b2" are not one number 0, "0601" is not 601.
        {{{"id", "a1"}, {"action", "add"}}, {"a1", "9", "2"}},
        {{{"id", "b2"}, {"action", "add"}}, {"b2", "a1", "9", "2"}},
        {{{"id", "a1"}, {"action", "del"}}, {"b2", "9", "2"}},
        {{{"id", "0601"}, {"action", "add"}}, {"0601", "b2", "9", "2"}},
        {{{"id", 601}, {"action", "del"}}, {"0601", "b2", "9", "2"}},
        {{{"id", "0601"}, {"action", "del"}}, {"b2", "9", "2"}},
        {{{"id", "b2"}, {"action", "del"}}, {"9", "2"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.posted.dump());
        // Posted directly, as the form does after a save or a deletion, so the list is tested
        // without a form or a server.
        core::NotificationCenter::defaultCenter().post("NSNotification_Policy_AddSuccess", step.posted);
        std::vector<std::string> ids;
        // Ids may be numbers or text after an edit, so they are compared as text.
        for (const auto& p : list->dataArray) ids.push_back(customers::text(p, "id"));
        EXPECT_EQ(ids, step.ids);
    }
    // The edit was posted with the number 2 while the list held "2". The new name shows that the
    // two were matched and that the record was really updated, which the ids alone cannot tell.
    EXPECT_EQ(list->dataArray[1]["name"], "乙改");

    // Deleting the last ones brings the empty row back, whose button adds.
    for (const char* id : {"9", "2"})
        core::NotificationCenter::defaultCenter().post("NSNotification_Policy_AddSuccess", Json{{"id", id}, {"action", "del"}});
    list->table->layoutIfNeeded();
    // An empty list still has one row in its first section, the one that offers to add a policy.
    ASSERT_EQ(list->table->numberOfRows(0), 1);
    auto empty = std::dynamic_pointer_cast<QHNoDataCell>(list->table->cellForRow({0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->txtLabel->text(), "       添加客户保单\n让您的续保提醒更贴心");
    // The search is limited to the empty row. The title checked below shows that the form opens
    // for a new policy, with no record passed on.
    ASSERT_TRUE(ui::test::tapText("新增保单", empty));
    ui::test::settle();
    auto add = std::dynamic_pointer_cast<QHAddPolicyViewController>(nav->topViewController());
    ASSERT_TRUE(add);
    EXPECT_EQ(add->titleString(), "新增保单");
}

TEST_F(Policies, ANewPolicyIsSavedAndAnnounced) {
    // Both collectors are made before the form does anything, so nothing it announces can be
    // missed.
    Posts saved("NSNotification_Policy_AddSuccess");
    Posts care("NSNotification_RemindCare_ShouldUpdate");
    openForm({{"id", "1001"}, {"name", "张伟"}});
    // An empty name and one of spaces only are refused alike. The value is written straight into
    // the form's dictionary, so the save itself is what is checked here.
    for (const char* name : {"", "   "}) {
        form->dictionary["name"] = name;
        form->navigationBarRightButtonPressed(nullptr);
        EXPECT_EQ(alertMessages(), (std::vector<std::string>{"请输入保单名称"}));
        closeAlerts();
    }
    auto field = std::dynamic_pointer_cast<ui::TextField>(
        form->table->cellForRow({0, 0})->contentView()->viewWithTag(QHAddPolicyViewController::kNameTag));
    ASSERT_TRUE(field);
    // Typing goes through the field, and the name sent later shows that it replaced the blanks
    // left in the dictionary by the loop above.
    ASSERT_TRUE(ui::test::type(field, "平安福"));
    // The date comes from the sheet, whose picker shows white under its wheels.
    ASSERT_TRUE(ui::test::tapRow(*form->table, {0, 2}));
    ui::test::settle();
    // When open, the sheet's bottom edge meets the bottom of the view. After submitting, its top
    // edge is there instead, so it sits just below the visible area.
    EXPECT_EQ(form->dataView->frame().maxY(), form->view()->bounds().height);
    auto picker = form->dataView->datePicker;
    // Converted to window coordinates, because the snapshot is of the whole window. At scale 1 a
    // point is a pixel, so the rectangle can be used directly to pick one.
    const ui::Rect body = picker->convertRectTo(picker->bounds(), nullptr);
    const auto drawn = render::snapshot(*window, 1);
    // The pixel is two points in from the picker's lower left corner, clear of the wheels.
    EXPECT_EQ(drawn->pixel(int(body.x) + 2, int(body.maxY()) - 2), (render::Pixel{255, 255, 255, 255}));
    // The wheels are not turned, so submitting picks today's date; the can_time expected below is
    // built from the current time for that reason.
    form->dataView->submitBtnClick();
    ui::test::settle();
    EXPECT_EQ(form->dataView->frame().y, form->view()->bounds().height);
    server.on("/address_book_baodan", "add", Reply::envelope(0, "ok", {{"id", "3001"}, {"name", "平安福"}}));
    form->navigationBarRightButtonPressed(nullptr);
    // The announcement comes only after the server's reply, so waiting for it also waits for the
    // request.
    ASSERT_TRUE(waitUntil([&] { return !saved.objects.empty(); }));
    const auto sent = server.lastRequestTo("/address_book_baodan");
    EXPECT_EQ(sent.formValue("action"), "add");
    EXPECT_EQ(sent.formValue("name"), "平安福");
    EXPECT_EQ(sent.formValue("address_book_id"), "1001");
    EXPECT_EQ(sent.formValue("can_time"), QHBaseViewController::getDateString(core::now()));
    EXPECT_EQ(sent.formValue("type_id"), "0");
    EXPECT_EQ(sent.formValue("isOff"), "0");
    EXPECT_FALSE(sent.formValue("num").has_value()) << "an empty number is accepted";
    // The posted object is the server's reply with the action added. The list needs that action to
    // tell an addition from an edit or a deletion.
    EXPECT_EQ(saved.objects[0], (Json{{"id", "3001"}, {"name", "平安福"}, {"action", "add"}}));
    // A save also tells the care list, once.
    EXPECT_EQ(care.objects.size(), 1u);
    EXPECT_EQ(topName(), "UIViewController");
}

TEST_F(Policies, AnEditSendsTheWholePolicyAndADeleteAsksFirst) {
    Posts saved("NSNotification_Policy_AddSuccess");
    Posts care("NSNotification_RemindCare_ShouldUpdate");
    // The type is "5" here so that the "0" expected in the request can be told apart from the
    // record's own value.
    const Json record = {{"id", "3001"}, {"address_book_id", "1001"}, {"name", "平安福"}, {"num", "P1"},
                         {"can_time", "2025-12-20"}, {"type_id", "5"}, {"day", "8"}, {"photos", kTwoPhotos}};
    openForm({{"id", "1001"}}, record);
    EXPECT_EQ(form->imageArray.size(), 2u);
    EXPECT_EQ(form->table->numberOfRows(0), 6);
    // Index 0 twice: after the first deletion the second photo moves to the front, so this empties
    // the list.
    form->deleteImageAtIndex(0, nullptr);
    form->deleteImageAtIndex(0, nullptr);
    EXPECT_EQ(form->dictionary["photos"], "[]");
    EXPECT_EQ(form->table->rectForRow({0, 5}).height, 0) << "an empty list keeps a row of no height";

    ASSERT_TRUE(ui::test::tapText("删除此保单", form->table));
    ASSERT_TRUE(ui::test::answerAlert("取消"));
    // Cancelling the alert must send nothing, and no other request has been made by this point.
    EXPECT_EQ(server.requestCount(), 0u);

    server.on("/address_book_baodan", "edit", Reply::envelope(0, "ok", record));
    form->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(waitUntil([&] { return !saved.objects.empty(); }));
    const auto sent = server.lastRequestTo("/address_book_baodan");
    EXPECT_EQ(sent.formValue("action"), "edit");
    EXPECT_EQ(sent.formValue("id"), "3001");
    EXPECT_EQ(sent.formValue("day"), "8");
    EXPECT_EQ(sent.formValue("type_id"), "0") << "annual payment whatever the record held";
    // A cleared photo list is sent as "[]", unlike an empty policy number, which is left out of
    // the request.
    EXPECT_EQ(sent.formValue("photos"), "[]");
    EXPECT_EQ(care.objects.size(), 1u);

    // The save closed the first form, so the deletion gets a new one with the same record.
    openForm({{"id", "1001"}}, record);
    server.on("/address_book_baodan", "del", Reply::envelope(0, "ok", nullptr));
    ASSERT_TRUE(ui::test::tapText("删除此保单", form->table));
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    // The collector still holds the edit's announcement, so the deletion's is the second one.
    ASSERT_TRUE(waitUntil([&] { return saved.objects.size() == 2; }));
    EXPECT_EQ(server.lastRequestTo("/address_book_baodan").formValue("id"), "3001");
    EXPECT_EQ(saved.objects[1]["action"], "del");
    // The reply to a deletion carries no data, so the name must come from the record the form
    // held.
    EXPECT_EQ(saved.objects[1]["name"], "平安福");
    EXPECT_EQ(care.objects.size(), 1u) << "a deletion does not tell the care list";
}

TEST_F(Policies, TheFormSendsOneRequestAtATime) {
    Posts saved("NSNotification_Policy_AddSuccess");
    const Json record = {{"id", "3001"}, {"address_book_id", "1001"}, {"name", "平安福"}};
    // Both replies are held back until release(), so the first request is certain to be still open
    // when the second action is tried.
    server.on("/address_book_baodan", "edit", Reply::envelope(0, "ok", record).heldUntilReleased());
    server.on("/address_book_baodan", "del", Reply::envelope(0, "ok", nullptr).heldUntilReleased());
    // Both functions look up the form when they are called, since each case opens a new one. They
    // are named objects because the cases only keep references to them.
    const std::function<void()> save = [&] { form->navigationBarRightButtonPressed(nullptr); };
    const std::function<void()> remove = [&] {
        // The alert appears and has to be answered even when the deletion is the second action.
        // The refusal comes after the user has confirmed, not before the question.
        form->deleteBtnClick();
        ASSERT_TRUE(ui::test::answerAlert("确定"));
    };
    struct Case {
        const char* name;
        const std::function<void()>& first;
        const std::function<void()>& second;
        std::string sent;
        // The first request shows the loading HUD while it is under way (a save does, a delete not).
        bool spinner;
    } cases[] = {
        {"save twice", save, save, "edit", true},
        {"delete twice", remove, remove, "del", false},
        {"a save, then a delete", save, remove, "edit", true},
        {"a delete, then a save", remove, save, "del", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openForm({{"id", "1001"}}, record);
        // The collector and the server live through all the cases, so the first is emptied and the
        // second's request count is noted before each run.
        saved.objects.clear();
        const size_t before = server.requestsTo("/address_book_baodan").size();
        c.first();
        // Waits until the first request has reached the server; only then does the second action
        // test the guard.
        ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/address_book_baodan").size() == before + 1; }));
        EXPECT_TRUE(form->isSaving());
        EXPECT_EQ(ui::test::findByClass("MBProgressHUD", form->view()) != nullptr, c.spinner);
        c.second();
        server.release();
        ASSERT_TRUE(waitUntil([&] { return !saved.objects.empty(); }));
        EXPECT_EQ(server.requestsTo("/address_book_baodan").size(), before + 1) << "the second is refused while the first is under way";
        // The last request must still be the first action's. In the mixed cases this shows which
        // of the two got through.
        EXPECT_EQ(server.lastRequestTo("/address_book_baodan").formValue("action"), c.sent);
        EXPECT_EQ(saved.objects.size(), 1u);
        // The flag must drop once the reply is in, whichever action raised it.
        EXPECT_FALSE(form->isSaving());
        EXPECT_EQ(topName(), "UIViewController");
    }
}
