// Greeting cards: the list request per opener, what the editor is given, the send checks and
// guard, the share targets and the SMS body, the leave sheet and the share kind.
#include "CustomersTestSupport.h"
#include "customers/CardEditingViewController.h"
#include "customers/CustomersScreens.h"
#include "customers/QHGreetingViewController.h"
#include "foundation/QHShareContent.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/TextView.h"
#include "platform/ui/test/Lists.h"

using namespace customers_test;

namespace {

// The two cards differ on purpose. The first has its own "title", "id" and "content", so a mix-up
// with the opener's customer would show. The second has only a "card_id" and no content, so its
// editor opens with nothing written.
const Json kCards = Json::parse(R"([
    {"card_id": "101", "id": "101", "title": "生日快乐", "valuem": "", "value": "", "content": "祝您生日快乐！"},
    {"card_id": "102", "valuem": "", "value": ""}
])");

// SetUp registers a list reply that succeeds. A test that wants another outcome registers its own
// for the same path and action before calling openGrid().
class Cards : public CustomersTest {
protected:
    void SetUp() override {
        CustomersTest::SetUp();
        registerCustomersScreens();
        server.on("/getcards", "list", Reply::envelope(0, "ok", kCards));
    }
    // Pushes the grid over a blank root. The values are set before the push, so the screen has
    // them by the time it asks for its list. The wait is on hasLoaded(), which must also turn true
    // after a refused list, because the failure test opens the grid through here too.
    std::shared_ptr<QHGreetingViewController> openGrid(const std::map<std::string, Json>& values) {
        show(std::make_shared<ui::ViewController>());
        grid = std::make_shared<QHGreetingViewController>();
        for (const auto& [key, value] : values) grid->setScreenValue(key, value);
        nav->pushViewController(grid, false);
        ui::test::settle();
        EXPECT_TRUE(waitUntil([&] { return grid->hasLoaded(); }));
        return grid;
    }
    // Needs openGrid() first, since it taps an item of that grid. The cast gives null when the tap
    // did not bring up an editor, so callers assert the result before using it.
    std::shared_ptr<CardEditingViewController> openEditor(int64_t card) {
        EXPECT_TRUE(ui::test::tapItem(*grid->collection, {0, card}));
        ui::test::settle();
        return std::dynamic_pointer_cast<CardEditingViewController>(nav->topViewController());
    }
    std::shared_ptr<QHGreetingViewController> grid;
};

}  // namespace

TEST_F(Cards, TheListAskedPerOpenerAndWhatTheEditorIsGiven) {
    // An empty optional means the field must be missing from the request, not sent blank. The "a
    // blank title" row shows the difference: two spaces as titleStr must lead to no title field at
    // all.
    struct Case {
        const char* opener;
        std::map<std::string, Json> values;
        std::optional<std::string> type;
        std::optional<std::string> title;
        std::string recipient;
        std::optional<std::string> customerid;
    } cases[] = {
        {"the tab's + menu", {}, std::nullopt, std::nullopt, "", std::nullopt},
        {"a customer's home", {{"userDict", {{"id", 1001}, {"title", "张伟"}}}}, std::nullopt, std::nullopt, "张伟", "1001"},
        {"a birthday care row", {{"userDict", {{"id", "1002"}, {"title", "王芳"}, {"type_id", 1}}}, {"type_id", 1}}, "1",
         std::nullopt, "王芳", "1002"},
        {"a holiday care row", {{"type_id", 2}}, "2", std::nullopt, "", std::nullopt},
        {"a holiday message", {{"type_id", 2}, {"titleStr", "春节"}}, "2", "春节", "", std::nullopt},
        {"a blank title", {{"titleStr", "  "}}, std::nullopt, std::nullopt, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        // Every case starts from a reset server with the list reply registered again, so front()
        // below reads this case's own list request and not one left by an earlier opener.
        server.reset();
        server.on("/getcards", "list", Reply::envelope(0, "ok", kCards));
        openGrid(c.values);
        EXPECT_EQ(grid->titleString(), "祝福贺卡");
        // Sending uses the same path with the action "add", so the list request has to be read
        // here, before any card is sent.
        const auto asked = server.requestsTo("/getcards").front();
        EXPECT_EQ(asked.formValue("action"), "list");
        EXPECT_EQ(asked.formValue("userid"), "77");
        EXPECT_EQ(asked.formValue("type"), c.type);
        EXPECT_EQ(asked.formValue("title"), c.title);
        EXPECT_EQ(grid->collection->numberOfItems(0), 2);

        // A card's own "title" names the card and its "id" the template: the recipient and the
        // customer sent stay the opener's.
        for (int64_t card : {0, 1}) {
            SCOPED_TRACE(card);
            auto editor = openEditor(card);
            ASSERT_TRUE(editor);
            // Card 0 is titled 生日快乐. If the editor took the card's title for the recipient, this
            // would fail for that card in every case.
            EXPECT_EQ(editor->nameTF->text(), c.recipient);
            if (card == 0) {
                EXPECT_EQ(editor->wishesTextView->text(), "祝您生日快乐！");
                EXPECT_TRUE(editor->scrollView->viewWithTag(CardEditingViewController::kPlaceholderTag)->isHidden());
                // The list gives the id as the text "101", and the editor is expected to hold the
                // number 101.
                EXPECT_EQ(editor->dic["card_id"], 101);
            }
            // The opener may give the customer's id as a number (1001) or as text ("1002"). Both
            // must end up as a number in the editor's record. Without a customer the key itself
            // must be absent.
            if (c.customerid)
                EXPECT_EQ(editor->dic["customerid"], std::stoll(*c.customerid));
            else
                EXPECT_FALSE(editor->dic.contains("customerid"));
            // Only openers that name a customer go on to send, because a blank recipient is
            // stopped by the editor's own check.
            if (!c.recipient.empty()) {
                server.on("/getcards", "add", Reply::envelope(0, "ok", {{"url", "http://s/card/1"}}));
                // Card 1 brings no content, and blank wishes would stop the send, so both cards
                // get a text here.
                editor->wishesTextView->setText("祝福");
                editor->sendBtnClick();
                // The share popup opens only after the server has accepted the card, so its
                // appearance also marks the end of the request.
                ASSERT_TRUE(waitUntil([&] { return bool(ui::Popup::current(*editor)); }));
                const auto sent = server.lastRequestTo("/getcards");
                EXPECT_EQ(sent.formValue("action"), "add");
                EXPECT_EQ(sent.formValue("card_id"), card == 0 ? "101" : "102");
                EXPECT_EQ(sent.formValue("name"), c.recipient);
                EXPECT_EQ(sent.formValue("customerid"), c.customerid);
                editor->dismissShareButtonsView();
                ui::test::settle();
            }
            // Back to the grid, because the next pass taps an item of it.
            nav->popViewController(false);
            ui::test::settle();
        }
    }
}

TEST_F(Cards, AFailedListShowsTheHintWhenNothingIsHeld) {
    // Takes the place of the successful reply registered in SetUp. The hint expected below is the
    // screen's own text, not the message sent with the error.
    server.on("/getcards", "list", Reply::envelope(1, "贺卡加载失败", nullptr));
    openGrid({});
    EXPECT_FALSE(grid->remindLbl->isHidden());
    EXPECT_EQ(grid->remindLbl->text(), "下拉刷新页面");
}

TEST_F(Cards, SendingChecksGuardsAndShares) {
    openGrid({{"userDict", {{"id", 1001}, {"title", "张伟"}}}});
    // Card 1 has no content, so the placeholder must be visible, the opposite of what card 0 shows
    // in the test above.
    auto editor = openEditor(1);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->scrollView->viewWithTag(CardEditingViewController::kPlaceholderTag)->isHidden());
    // The share kind is 3 while the editor is open. The end of this test checks that it returns to
    // 0.
    EXPECT_EQ(delegate->globalModel->shareModel, 3);

    // Each row leaves just one field blank, so the text shown tells which check stopped the send.
    // The blanks are spaces, not empty strings, so the checks must look past whitespace.
    struct Check {
        std::string name;
        std::string wishes;
        std::string shown;
    } checks[] = {{"   ", "祝福", "填写客户姓名"}, {"张伟", "  ", "填写你的祝福会更好哦"}};
    for (const auto& c : checks) {
        editor->nameTF->setText(c.name);
        editor->wishesTextView->setText(c.wishes);
        editor->sendBtnClick();
        EXPECT_EQ(hudTexts(editor->view()), (std::vector<std::string>{c.shown}));
        // Moves time on so that the first message is gone; the next pass expects exactly one text
        // in the view.
        ui::test::advance(1.1);
    }
    // The single request is the grid's list: neither blocked send reached the server.
    EXPECT_TRUE(server.requestsTo("/getcards").size() == 1);

    // A refused send offers no share.
    server.on("/getcards", "add", Reply::envelope(1, "发送失败", nullptr));
    // The name field still holds 张伟 from the last check, so only the wishes need filling in.
    editor->wishesTextView->setText("新年快乐，万事如意");
    editor->sendBtnClick();
    // A refused send opens no popup to wait for, so the wait is on the sending flag. The flag must
    // drop after a failure as well, or the next send would be held back.
    ASSERT_TRUE(waitUntil([&] { return !editor->isSending(); }));
    EXPECT_FALSE(ui::Popup::current(*editor));

    // A picked customer replaces the recipient; one send at a time.
    editor->didSelectedCustomerWith({{"id", "1009"}, {"name", "赵敏"}});
    EXPECT_EQ(editor->nameTF->text(), "赵敏");
    editor->nameTF->setText("赵女士");
    // The delay keeps the first request under way while the second click arrives.
    server.on("/getcards", "add", Reply::envelope(0, "ok", {{"url", "http://s/card/7"}}).delayed(0.3));
    // Two requests have been made by now, the list and the refused send, so the double click must
    // bring the total to three.
    const size_t before = server.requestsTo("/getcards").size();
    editor->sendBtnClick();
    editor->sendBtnClick();
    ASSERT_TRUE(waitUntil([&] { return bool(ui::Popup::current(*editor)); }));
    EXPECT_EQ(server.requestsTo("/getcards").size(), before + 1);
    const auto sent = server.lastRequestTo("/getcards");
    EXPECT_EQ(sent.formValue("action"), "add");
    EXPECT_EQ(sent.formValue("card_id"), "102");
    EXPECT_EQ(sent.formValue("customerid"), "1009") << "a retyped salutation keeps the picked customer";
    EXPECT_EQ(sent.formValue("name"), "赵女士");
    EXPECT_EQ(sent.formValue("content"), "新年快乐，万事如意");
    EXPECT_EQ(editor->shareContent->url, "http://s/card/7");

    // SMS: the payload's title directly followed by the card's address.
    services::MessageComposeViewController::clearSentBodies();
    editor->selectShareButton(5);
    ui::test::settle();
    EXPECT_FALSE(ui::Popup::current(*editor));
    EXPECT_EQ(delegate->globalModel->shareUrl, "http://s/card/7");
    // Whether the device can send texts depends on where the test runs, so both outcomes are
    // covered: the composer with its body, or an alert.
    if (services::MessageComposeViewController::canSendText()) {
        auto composer = std::dynamic_pointer_cast<services::MessageComposeViewController>(editor->presentedViewController());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->body, "亲切的问候，深深的祝福http://s/card/7");
        composer->cancel();
        ui::test::settle();
        EXPECT_FALSE(editor->presentedViewController());
    } else {
        EXPECT_EQ(alertMessages(), (std::vector<std::string>{"设备不支持短信功能"}));
        closeAlerts();
    }

    // Leaving asks first; the share kind comes back once the editor is gone.
    delegate->globalModel->shareModel = 3;
    editor->navigationBarLeftButtonPressed(nullptr);
    ASSERT_TRUE(ui::test::answerSheet("取消"));
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), editor);
    editor->navigationBarLeftButtonPressed(nullptr);
    ASSERT_TRUE(ui::test::answerSheet("确定"));
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), grid);
    EXPECT_EQ(delegate->globalModel->shareModel, 0);
}
