// Company strengths against a loopback server: the chooser's ids in choice order and its
// already-added rows, the edit flow, the empty view. (Deletes: ManagedListDeletesTest.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHCompanyStrengthViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

// Builds one row as the server sends it. Here is_me 1 marks a strength the user wrote and may
// edit, and is_select 1 marks a row of the chooser that is already in the user's own list.
Json strength(int64_t id, const std::string& value, int64_t isMe = 0, int64_t isSelect = 0) {
    return {{"c_odds_id", id}, {"value", value}, {"is_me", isMe}, {"is_select", isSelect}};
}

class Strengths : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        // With the main loop on a virtual clock the tests move time on with advance() instead of
        // sleeping through it.
        core::RunLoop::main().useVirtualClock();
        // Row 0 (id 31) is a recommended strength and row 1 (id 102) the user's own; the edit
        // tests below pick their rows by these places.
        mine = Json::array({strength(31, "世界500强", 0), strength(102, "十年经验", 1)});
        // Scripted before a page is shown, because the list asks for its rows as soon as open()
        // shows it.
        server.on("/companyodds?action=mylist", Reply::envelope(0, "ok", mine));
    }
    // Shows the list and returns once its first answer is in the table. It checks with EXPECT
    // because a fatal ASSERT needs a function that returns void. A test that wants another first
    // answer has to script it before this call.
    std::shared_ptr<QHCompanyStrengthViewController> open() {
        auto list = std::make_shared<QHCompanyStrengthViewController>();
        show(list);
        EXPECT_TRUE(waitForRequests("/companyodds", 1));
        settle(0.3);
        ui::test::settle();
        return list;
    }
    // A member, so that a test which starts from an empty list can serve the same two rows later.
    Json mine;
};

}  // namespace

TEST_F(Strengths, ChooserSendsIdsInChoiceOrderAndSkipsAddedOnes) {
    auto list = open();
    // Id 31 is in both lists and comes marked as selected, so row 0 is the added one and rows 1 to
    // 3 hold ids 36, 37 and 38.
    server.on("/companyodds?action=companylist",
              Reply::envelope(0, "ok", Json::array({strength(31, "世界500强", 0, 1), strength(36, "产品齐全"),
                                                     strength(37, "科技赋能"), strength(38, "健康管理")})));
    server.on("/companyodds?action=addmylist", Reply::envelope(0, "添加成功", nullptr));
    ASSERT_TRUE(ui::test::tap(list->editBtn));
    ASSERT_TRUE(ui::test::answerSheet("系统推荐"));
    ui::test::settle();
    auto chooser = std::dynamic_pointer_cast<QHStrengthChooseViewController>(nav->topViewController());
    ASSERT_TRUE(chooser);
    // The chooser fetches its rows by a request of its own, so the rows are awaited before a cell
    // is asked for.
    ASSERT_TRUE(waitFor([&] { return chooser->dataArray.size() == 4; }));
    ui::test::settle();

    // Nothing chosen: back, nothing sent.
    auto added = std::dynamic_pointer_cast<QHStrengthChooseCell>(chooser->table->cellForRow({0, 0}));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->selectBtn->currentTitle(), "已添加");
    // The cell's button and the row itself are separate ways to choose a strength, so the refusal
    // is checked through both.
    ASSERT_TRUE(ui::test::tap(added->selectBtn));
    ASSERT_TRUE(ui::test::tapRow(*chooser->table, {0, 0}));
    EXPECT_TRUE(chooser->selectArray.empty()) << "an added strength cannot be chosen";

    // Choosing rows 3, 1, 2 gives the ids 38, 36, 37, and unticking row 1 leaves 38, 37. Row order
    // would give 37, 38, so the result tells the order of choice from the order of the table.
    for (int row : {3, 1, 2}) ASSERT_TRUE(ui::test::tapRow(*chooser->table, {0, row}));
    auto box = std::dynamic_pointer_cast<QHStrengthChooseCell>(chooser->table->cellForRow({0, 1}));
    ASSERT_TRUE(ui::test::tap(box->selectBtn)) << "the box unchooses 36";
    EXPECT_EQ(chooser->selectArray, (std::vector<std::string>{"38", "37"}));
    // Row 2 is id 37, which has to keep its tick when its neighbour 36 is unchosen.
    box = std::dynamic_pointer_cast<QHStrengthChooseCell>(chooser->table->cellForRow({0, 2}));
    EXPECT_TRUE(box->selectBtn->isSelected());

    chooser->navigationBarRightButtonPressed(nullptr);
    ASSERT_TRUE(waitFor([&] { return topName() == "QHCompanyStrengthViewController"; }));
    const auto sent = server.requestsTo("/companyodds");
    bool found = false;
    // Looks through the whole list of requests instead of taking the last one, because the reload
    // that follows the add may or may not have arrived by now.
    for (const auto& request : sent)
        if (request.param("action") == "addmylist") {
            EXPECT_EQ(request.param("c_odds_ids"), "38,37");
            found = true;
        }
    EXPECT_TRUE(found);
    // The four requests are the first load, the chooser's list, the add and the reload.
    EXPECT_TRUE(waitFor([&] { return server.requestsTo("/companyodds").size() == 4; })) << "the list reloads";
}

TEST_F(Strengths, EditOwnOnlyAndPatchTheRowWithTheAnswer) {
    auto list = open();
    // A recommended strength cannot be changed.
    ASSERT_TRUE(ui::test::tapRow(*list->table, {0, 0}));
    ui::test::settle();
    auto edit = std::dynamic_pointer_cast<QHEditStrengthViewController>(nav->topViewController());
    ASSERT_TRUE(edit);
    ASSERT_TRUE(ui::test::tap(edit->navBarRightBtn));
    EXPECT_TRUE(ui::test::findByText("由系统推荐的不能做修改!"));
    // The refused tap must leave the text locked as well as show the notice.
    EXPECT_FALSE(edit->contentTV->isEditable());
    nav->popViewController(false);
    ui::test::advance(2);

    ASSERT_TRUE(ui::test::tapRow(*list->table, {0, 1}));
    ui::test::settle();
    edit = std::dynamic_pointer_cast<QHEditStrengthViewController>(nav->topViewController());
    ASSERT_TRUE(ui::test::tap(edit->navBarRightBtn));
    EXPECT_TRUE(edit->isEdit);
    EXPECT_EQ(edit->navBarRightBtn->currentTitle(), "保存");
    // An emptied text is refused, back in viewing mode, nothing sent.
    ASSERT_TRUE(ui::test::tap(edit->contentTV));
    // Four deletions empty the field exactly, since the row's text 十年经验 has four characters.
    ASSERT_TRUE(ui::test::deleteBackward(edit->contentTV, 4));
    EXPECT_EQ(edit->contentTV->text(), "") << "no placeholder written in while editing";
    ASSERT_TRUE(ui::test::tap(edit->navBarRightBtn));
    EXPECT_TRUE(ui::test::findByText("请输入公司优势"));
    EXPECT_FALSE(edit->isEdit);
    // The single request is the list's first load, so neither refusal above has reached the
    // server.
    EXPECT_EQ(server.requestsTo("/companyodds").size(), 1u);
    ui::test::advance(2);

    // The answer writes 300 in digits where the typed text has 三百, so the check on the row below
    // can tell the server's text from the typed one. Its id comes as a string, while the list's
    // rows carry numbers.
    server.on("/companyodds?action=edit",
              Reply::envelope(0, "修改成功", {{"c_odds_id", "102"}, {"value", "服务过300个家庭"}}));
    // The refused save put the page back in viewing mode, so this tap starts editing again and the
    // one after the typing saves.
    ASSERT_TRUE(ui::test::tap(edit->navBarRightBtn));
    ASSERT_TRUE(ui::test::tap(edit->contentTV));
    ASSERT_TRUE(ui::test::type(edit->contentTV, "服务过三百个家庭"));
    ASSERT_TRUE(ui::test::tap(edit->navBarRightBtn));
    ASSERT_TRUE(waitFor([&] { return topName() == "QHCompanyStrengthViewController"; }));
    const auto sent = server.lastRequestTo("/companyodds");
    EXPECT_EQ(sent.param("action"), "edit");
    EXPECT_EQ(sent.param("c_odds_id"), "102");
    EXPECT_EQ(sent.param("value"), "服务过三百个家庭");
    EXPECT_EQ(list->items()[1]["value"], "服务过300个家庭") << "the answer's text";
    // The first load and the edit make two; a reload after the edit would be the third.
    EXPECT_EQ(server.requestsTo("/companyodds").size(), 2u) << "no reload after an edit";
}

TEST_F(Strengths, EmptyViewUntilStrengthsArrive) {
    // Replaces the two rows scripted in SetUp, and has to come before open(), which starts the
    // load.
    server.on("/companyodds?action=mylist", Reply::envelope(0, "ok", Json::array()));
    auto list = open();
    EXPECT_TRUE(list->table->isHidden());
    EXPECT_TRUE(ui::test::findByText("快来说说公司优势是什么吧"));

    server.on("/companyodds?action=mylist", Reply::envelope(0, "ok", mine));
    list->loadNewTableData();
    // Waits for the rows themselves, because the view is switched when the answer is handled and
    // not when the request goes out.
    ASSERT_TRUE(waitFor([&] { return list->items().size() == 2; }));
    ui::test::settle();
    EXPECT_FALSE(list->table->isHidden());
    EXPECT_FALSE(ui::test::findByText("快来说说公司优势是什么吧"));
}

TEST_F(Strengths, BothPagesEndTypingWithDone) {
    struct Case {
        // Names the page in the trace of a failing case.
        const char* page;
        // From the list to the page's text view, ready for typing.
        std::function<std::shared_ptr<ui::TextView>(QHCompanyStrengthViewController&)> open;
    } cases[] = {
        {"QHAddStrengthViewController",
         [&](QHCompanyStrengthViewController& list) {
             // Calls the action behind the button directly; the sheet it raises is then answered
             // as a user would.
             list.addAction();
             EXPECT_TRUE(ui::test::answerSheet("手动添加"));
             ui::test::settle();
             auto add = std::dynamic_pointer_cast<QHAddStrengthViewController>(nav->topViewController());
             return add ? add->contentTV : nullptr;
         }},
        {"QHEditStrengthViewController",
         [&](QHCompanyStrengthViewController& list) {
             // Row 1 is the user's own strength; row 0 would refuse to be edited and take no
             // typing.
             EXPECT_TRUE(ui::test::tapRow(*list.table, {0, 1}));
             ui::test::settle();
             auto edit = std::dynamic_pointer_cast<QHEditStrengthViewController>(nav->topViewController());
             // Spelled out as an empty pointer because both returns of a lambda without a declared
             // type must have the same type, which a bare nullptr would break.
             if (!edit) return std::shared_ptr<ui::TextView>();
             // The page opens for viewing, so this first tap is what makes the text editable.
             EXPECT_TRUE(ui::test::tap(edit->navBarRightBtn)) << "修改";
             return edit->contentTV;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto list = open();
        auto text = c.open(*list);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->returnKeyType, ui::ReturnKeyType::Done);
        ASSERT_TRUE(ui::test::type(text, "服务好"));
        // Shows that the view held the keyboard before the return key; without this the check
        // after it could pass on a view that never had focus.
        ASSERT_TRUE(text->isFirstResponder());
        ui::test::pressReturn(text);
        EXPECT_FALSE(text->isFirstResponder()) << "Done gives up the keyboard";
        nav->popToRootViewController(false);
        ui::test::settle();
    }
}
