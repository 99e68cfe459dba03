// Client care: the list with its swipe delete (a refused one comes back), the picked phone
// contact, the form's checks, the detail page's changes sent one at a time, and the cards.
#include <fstream>
#include <set>

#include "CustomersTestSupport.h"
#include "customers/ClientCare.h"
#include "customers/ClientCareCards.h"
#include "customers/CustomersScreens.h"
#include "foundation/QHAvatarCell.h"
#include "foundation/QHShareContent.h"
#include "platform/ui/Button.h"
#include "platform/core/Crypto.h"
#include "platform/render/Image.h"
#include "platform/services/AddressBook.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/TextView.h"
#include "platform/ui/test/Lists.h"
#include "support/TestHome.h"

using namespace customers_test;

namespace {

// The two contacts differ on purpose: the first id is text with a leading zero, the second a
// number, and the second has no timing. The tests rely on both forms being accepted.
const Json kContacts = Json::parse(R"([
    {"id": "0601", "u_id": "77", "name": "周阿姨", "sex": "女", "phone": "13601234567", "birthday": "1958-03-21",
     "timing": "2026-12-20", "is_del": "0", "is_push": "1"},
    {"id": 602, "name": "吴老师", "sex": "男", "phone": "13712345670", "birthday": "1966-07-08"}
])");

// Opens the client care list against the test server; the customers screens are registered so that
// its rows and buttons can open the real pages.
class ClientCare : public CustomersTest {
protected:
    void SetUp() override {
        CustomersTest::SetUp();
        registerCustomersScreens();
    }
    // The answer is in place before the push because the list loads when shown. Each call builds a
    // new page, so a test may loop over it, and list then points at the newest one.
    std::shared_ptr<QHClientCareViewController> openList(const Reply& answer) {
        server.on("/address_book", "list", answer);
        show(std::make_shared<ui::ViewController>());
        list = std::make_shared<QHClientCareViewController>();
        nav->pushViewController(list, false);
        ui::test::settle();
        EXPECT_TRUE(waitUntil([&] { return list->hasLoaded(); }));
        list->table->layoutIfNeeded();
        return list;
    }
    std::shared_ptr<QHClientCareViewController> list;
};

}  // namespace

// Both rows swiped away at once and their answers let go one after the other: a refused row
// comes back in its place whichever answer comes first, and the empty view waits for the
// server's word on the last row.
TEST_F(ClientCare, SwipedRowsComeBackWhenRefusedAndTheEmptyViewWaitsForTheServer) {
    // The id is the contact's as the list holds it and also the name under which its held answer
    // is released.
    struct Answer {
        const char* id;
        const char* sent;  // the id the delete names, as a number
        bool deleted;
    };
    struct Case {
        const char* what;
        std::vector<Answer> answers;  // let go in this order
        // The ids that must remain once both answers are in, from top to bottom.
        std::vector<std::string> listed;
    } cases[] = {
        {"both refused, the first row's answer first", {{"0601", "601", false}, {"602", "602", false}}, {"0601", "602"}},
        {"both refused, the second row's answer first", {{"602", "602", false}, {"0601", "601", false}}, {"0601", "602"}},
        {"one refused, the other deleted", {{"0601", "601", false}, {"602", "602", true}}, {"0601"}},
        {"both deleted", {{"0601", "601", true}, {"602", "602", true}}, {}},
    };
    // Reads the list's records and not its cells, so a row that is gone or back shows at once,
    // whatever has been drawn.
    auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& row : list->items()) out.push_back(customers::text(row, "id"));
        return out;
    };
    // The empty view is found by its tag, so this tells whether it is in the page at all.
    auto emptyViewShows = [&] { return list->view()->viewWithTag(QHBaseViewController::kNoDataViewTag) != nullptr; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openList(Reply::envelope(0, "ok", kContacts));
        EXPECT_EQ(list->titleString(), "客户关怀");
        ASSERT_EQ(list->table->numberOfRows(0), 2);
        EXPECT_EQ(ui::test::textOf(*std::dynamic_pointer_cast<QHClientCareCell>(list->table->cellForRow({0, 0}))->birthLabel),
                  "生日  1958-03-21");
        // Each delete gets its own answer, matched by id and held back under the contact's name,
        // so the test decides which one arrives first.
        for (const auto& answer : c.answers)
            server.on(std::string("/address_book?action=del&id=") + answer.sent,
                      Reply::envelope(answer.deleted ? 0 : 1, answer.deleted ? "ok" : "删除失败", nullptr)
                          .heldUntilReleased(answer.id));
        // Taken before the first swipe, so that exactly the two deletes are waited for.
        const size_t before = server.requestCount();
        ASSERT_TRUE(ui::test::swipeToDelete(*list->table, {0, 0}));
        EXPECT_EQ(ui::test::deleteButtonTitle(*list->table), "删除");
        ASSERT_TRUE(ui::test::confirmDelete(*list->table));
        EXPECT_EQ(ids(), std::vector<std::string>{"602"}) << "the row goes at once";
        // Again the first row: contact 602 moved up when the first row went.
        ASSERT_TRUE(ui::test::swipeToDelete(*list->table, {0, 0}));
        ASSERT_TRUE(ui::test::confirmDelete(*list->table));
        EXPECT_TRUE(ids().empty());
        EXPECT_FALSE(list->table->isHidden()) << "no answer yet: the rows may come back";
        EXPECT_FALSE(emptyViewShows());
        // Both deletes must have arrived before the last two requests are read below.
        ASSERT_TRUE(server.waitForRequests(before + 2));
        // Sent at once, they reach the server in either order.
        const auto sent = server.requestsTo("/address_book");
        // The same address also received the list loads, so only the last two requests are the
        // deletes. A set compares them without regard to order.
        const std::set<std::optional<std::string>> last{sent[sent.size() - 2].formValue("id"), sent.back().formValue("id")};
        EXPECT_EQ(last, (std::set<std::optional<std::string>>{"601", "602"}));

        const Answer& first = c.answers.front();
        server.release(first.id);
        // A refused row returns while the other delete is still waiting, so the list holds that
        // one row and the notice is up. When the first answer is a success there is nothing to see
        // yet.
        if (!first.deleted) {
            ASSERT_TRUE(waitUntil([&] { return ids().size() == 1; }));
            EXPECT_EQ(ids(), std::vector<std::string>{first.id});
            EXPECT_EQ(hudTexts(list->view()), std::vector<std::string>{"删除失败"});
        }
        server.release(c.answers.back().id);
        // isDeleting() stays true until both answers have been handled, which makes it the point
        // where the final state can be checked.
        ASSERT_TRUE(waitUntil([&] { return !list->isDeleting(); }));
        // In the second case 602 returns first and 0601 after it, yet 0601 must be on top again: a
        // row goes back to its place, not to the end.
        EXPECT_EQ(ids(), c.listed) << "back where they were";
        EXPECT_EQ(list->table->isHidden(), c.listed.empty());
        EXPECT_EQ(emptyViewShows(), c.listed.empty());
        // The notice covers the list until it goes.
        ui::test::advance(3);
        EXPECT_TRUE(hudTexts(list->view()).empty());
    }
}

// The delete names the contact by its id as a number; an id that reads as no whole number goes as
// the server wrote it, never as another contact's number.
TEST_F(ClientCare, TheDeleteNamesTheContactByItsIdAsANumber) {
    // "0601" loses its zero and goes as 601. "12ab" must not be cut to 12, which could be someone
    // else's id. The twenty nines are more than a 64-bit integer can hold, so they go unchanged as
    // well.
    struct Case {
        Json id;
        const char* sent;
    } cases[] = {
        {"0601", "601"}, {602, "602"}, {"c-9", "c-9"}, {"12ab", "12ab"}, {"99999999999999999999", "99999999999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.dump());
        // A copy of the first contact in which only the id differs, so the id alone decides what
        // is sent.
        Json contact = kContacts[0];
        contact["id"] = c.id;
        openList(Reply::envelope(0, "ok", Json::array({contact})));
        server.on("/address_book", "del", Reply::envelope(0, "ok", nullptr));
        const size_t before = server.requestCount();
        ASSERT_TRUE(ui::test::swipeToDelete(*list->table, {0, 0}));
        ASSERT_TRUE(ui::test::confirmDelete(*list->table));
        ASSERT_TRUE(server.waitForRequests(before + 1));
        const auto sent = server.requestsTo("/address_book").back();
        EXPECT_EQ(sent.formValue("action"), "del");
        EXPECT_EQ(sent.formValue("id"), c.sent);
        // The delete has to be finished before the next case replaces the page and its answers.
        ASSERT_TRUE(waitUntil([&] { return !list->isDeleting(); }));
    }
}

// Each row shows the picture of the phone contact holding its number, from the address book as
// it stood when the list was last loaded: the book is read once a load, never once a row.
TEST_F(ClientCare, RowsShowTheBooksPicturesAsTheyStoodAtTheLastLoad) {
    // Pictures are compared as pointers, so this relies on the name giving the same image object
    // here and in the cells.
    const auto placeholder = render::Image::named("common_default_person");
    // Replaces the whole book. The temporary stream closes at the end of the statement, so the
    // file is complete before anything reads it.
    const auto writeBook = [](const std::string& text) { std::ofstream(services::AddressBook::path()) << text; };
    // The card writes the number with dashes while the contact from the server has none, so a
    // match needs both in one form. There is no card for the second contact, whose row keeps the
    // placeholder.
    writeBook("BEGIN:VCARD\nN:周;;;;\nTEL:136-0123-4567\nPHOTO;ENCODING=b;TYPE=JPEG:" +
              core::base64Encode(tallyo::test::readFixture("pictures/sample-1.jpg")) + "\nEND:VCARD\n");
    openList(Reply::envelope(0, "ok", kContacts));
    // Layout comes first because a row has no cell until it is laid out. A missing cell gives
    // null, which is why the waits check for a picture as well as for a change from the
    // placeholder.
    const auto picture = [&](int64_t row) {
        list->table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<QHClientCareCell>(list->table->cellForRow({0, row}));
        return cell ? cell->avatarImg->image() : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return picture(0) && picture(0) != placeholder; }))
        << "the contact holding the number, its dashes aside, once its photo is decoded";
    EXPECT_EQ(picture(1), placeholder) << "no contact holds it";

    // The contact's page shows it too, decoded off the main thread as the rows' is.
    ASSERT_TRUE(ui::test::tapRow(*list->table, {0, 0}));
    ui::test::settle();
    auto detail = std::dynamic_pointer_cast<QHClientDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    // The photo appears some time after the page does, so the button's image is polled until it is
    // no longer the placeholder.
    ASSERT_TRUE(waitUntil([&] {
        auto cell = std::dynamic_pointer_cast<QHAvatarCell>(detail->table->cellForRow({0, 0}));
        auto shown = cell && cell->avatarBtn ? cell->avatarBtn->backgroundImageForState(ui::ControlStateNormal) : nullptr;
        return shown && shown != placeholder;
    })) << "the contact's page, once its photo is decoded";
    nav->popViewController(false);
    ui::test::settle();

    // The book is emptied and the rows are only drawn again, without a load. The picture must
    // stay, which shows that drawing does not read the file.
    writeBook("");
    list->table->reloadData();
    EXPECT_NE(picture(0), placeholder) << "rows drawn again show the book of the last load";
    const size_t loads = server.requestsTo("/address_book").size();
    // The counter rises by one for each reading of the book, which lets the wait below tell a new
    // reading from the old one.
    const uint64_t reads = list->photoBooksRead();
    list->loadNewTableData();
    // Three things have to be true: the request went out, the load ended, and the book was read
    // again. The book is read on a worker, so the end of the load alone would not prove that the
    // new pictures are in.
    ASSERT_TRUE(waitUntil([&] {
        return server.requestsTo("/address_book").size() == loads + 1 && !list->list().isLoading() &&
               list->photoBooksRead() == reads + 1;
    }));
    EXPECT_EQ(picture(0), placeholder) << "the next load reads the book again, on a worker";
}

// A book past what one book may hold (here a line past what one line may, left out of its card)
// still gives the pictures of the cards it read; the list says it was cut once, not at every
// load, and so does a contact's page.
TEST_F(ClientCare, ABookCutAtWhatOneBookMayHoldSaysSoOnceAScreen) {
    const auto placeholder = render::Image::named("common_default_person");
    // The first card is complete and within the limits. The second one's note is kMostLineBytes
    // long before "NOTE:" is counted, so its line is five bytes too long.
    std::ofstream(services::AddressBook::path())
        << "BEGIN:VCARD\nN:周;;;;\nTEL:136-0123-4567\nPHOTO;ENCODING=b;TYPE=JPEG:" +
               core::base64Encode(tallyo::test::readFixture("pictures/sample-1.jpg")) +
               "\nEND:VCARD\nBEGIN:VCARD\nN:吴;;;;\nTEL:13712345670\nNOTE:" +
               std::string(services::AddressBook::kMostLineBytes, 'x') + "\nEND:VCARD\n";
    openList(Reply::envelope(0, "ok", kContacts));
    // The notice comes from reading the book, so that reading has to finish before the notice is
    // looked for.
    ASSERT_TRUE(waitUntil([&] { return list->photoBooksRead() == 1; }));
    EXPECT_EQ(hudTexts(list->view()), std::vector<std::string>{services::AddressBook::kCutWord});
    const auto picture = [&](int64_t row) {
        list->table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<QHClientCareCell>(list->table->cellForRow({0, row}));
        return cell ? cell->avatarImg->image() : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return picture(0) && picture(0) != placeholder; })) << "a card before the cut";

    // Lets the first notice expire; one seen after the next load would then be a new one.
    ui::test::advance(3.5);
    EXPECT_TRUE(hudTexts(list->view()).empty()) << "the word goes by its time";
    list->loadNewTableData();
    // The second reading meets the same cut, and the count proves that it took place, so the
    // silence below is not just a reading that never happened.
    ASSERT_TRUE(waitUntil([&] { return !list->list().isLoading() && list->photoBooksRead() == 2; }));
    EXPECT_TRUE(hudTexts(list->view()).empty()) << "said once a screen";

    ASSERT_TRUE(ui::test::tapRow(*list->table, {0, 0}));
    ui::test::settle();
    auto detail = std::dynamic_pointer_cast<QHClientDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    detail->table->layoutIfNeeded();
    // The contact's page is a screen of its own, so it says the word once too, although the list
    // has already said it.
    ASSERT_TRUE(waitUntil([&] { return hudTexts(detail->view()) == std::vector<std::string>{services::AddressBook::kCutWord}; }))
        << "the contact's page reads the book too";
    nav->popViewController(false);
    ui::test::settle();
}

// The name is the family and given name joined, and the organisation is used only when both are
// empty: 三 at 平安 stays 三. Dashes are taken out of the number, so 138-1234-5678 becomes
// 13812345678, while spaces and brackets stay. With nothing to go by the name is empty.
TEST(ClientCarePick, ThePickedContactAsTheFormGetsIt) {
    struct Case {
        services::Contact person;
        std::string number;
        std::string name;
        std::string phone;
    } cases[] = {
        {{"张", "三", "", {}, ""}, "138-1234-5678", "张三", "13812345678"},
        {{"", "三", "平安", {}, ""}, "(010) 8888 6666", "三", "(010) 8888 6666"},
        {{"", "", "平安保险", {}, ""}, "95511", "平安保险", "95511"},
        {{"", "", "", {}, ""}, "1", "", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(services::contactName(c.person), c.name);
        EXPECT_EQ(QHClientCareViewController::pickedPhone(c.number), c.phone);
    }
    // The record for the detail page holds text throughout: the number 602 becomes "602", the name
    // moves to clientName, and a missing timing becomes an empty text instead of a null.
    const Json record = QHClientCareViewController::detailRecord(kContacts[1]);
    EXPECT_EQ(record["id"], "602");
    EXPECT_EQ(record["clientName"], "吴老师");
    EXPECT_EQ(record["timing"], "");
}

TEST_F(ClientCare, TheFormChecksAndAdds) {
    // With no contact the table is hidden, so rows appearing later can come only from the reload
    // after the add.
    openList(Reply::envelope(0, "ok", Json::array()));
    EXPECT_TRUE(list->table->isHidden());
    list->addByHand("张三", "138 1234 5678");
    ui::test::settle();
    auto form = std::dynamic_pointer_cast<QHAddClientViewController>(nav->topViewController());
    ASSERT_TRUE(form);
    // Made with the page's own date function, so both sides use the same format.
    const std::string today = QHBaseViewController::getDateString(core::now());
    EXPECT_EQ(form->dictionary["sex"], "男");
    EXPECT_EQ(form->dictionary["birthday"], today);
    // The name is checked before the phone: with both blank only the name is asked for. Text made
    // only of spaces counts as blank.
    struct Check {
        const char* name;
        const char* phone;
        const char* alert;
    } checks[] = {{"  ", "", "请输入客户姓名"}, {"", "138", "请输入客户姓名"}, {"张三", " ", "请输入客户手机号"}};
    for (const auto& c : checks) {
        // The values go straight into the form's dictionary, which is what saveBtnClick() checks
        // and sends.
        form->dictionary["name"] = c.name;
        form->dictionary["phone"] = c.phone;
        form->saveBtnClick();
        EXPECT_EQ(alertMessages(), (std::vector<std::string>{c.alert}));
        closeAlerts();
    }
    form->dictionary["name"] = "张三";
    // Any phone that is not blank passes the check, even one without a digit.
    form->dictionary["phone"] = "abc";
    form->sexBtnClick(QHAddClientViewController::kFemaleTag);
    server.on("/address_book", "add", Reply::envelope(0, "ok", nullptr));
    // The list's answer changes from none to two contacts. Reaching two items below therefore
    // proves that the save made the list load again.
    server.on("/address_book", "list", Reply::envelope(0, "ok", kContacts));
    form->saveBtnClick();
    ASSERT_TRUE(waitUntil([&] { return list->items().size() == 2; }));
    const auto added = server.requestsTo("/address_book");
    // Picked by its action, because list loads go to the same address both before and after the
    // add.
    auto sent = std::find_if(added.begin(), added.end(), [](const auto& r) { return r.formValue("action") == "add"; });
    ASSERT_NE(sent, added.end());
    EXPECT_EQ(sent->formValue("phone"), "abc") << "the number is sent as typed";
    EXPECT_EQ(sent->formValue("sex"), "女");
    // The form was given no timing, so today's date is sent by default.
    EXPECT_EQ(sent->formValue("timing"), today);
    // A successful save closes the form and returns to the same list object.
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(ClientCare, DetailChangesGoOutOneAtATimeTheLatestLast) {
    openList(Reply::envelope(0, "ok", kContacts));
    ASSERT_TRUE(ui::test::tapRow(*list->table, {0, 0}));
    ui::test::settle();
    auto detail = std::dynamic_pointer_cast<QHClientDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->titleString(), "客户详情");

    // The delay keeps the first edit under way while the next two changes are made, which is the
    // case this test is about.
    server.on("/address_book", "edit", Reply::envelope(0, "ok", nullptr).delayed(0.3));
    // The first change is sent at once. The other two are made while it is out, so they have to
    // wait and then leave together as one edit.
    detail->change("sex", "男");
    detail->change("clientName", "周阿姨二");
    detail->change("phone", "13600000000");
    // Both conditions are needed: three requests alone would not tell that the last answer has
    // been handled.
    ASSERT_TRUE(waitUntil([&] { return !detail->isSaving() && server.requestsTo("/address_book").size() == 3; }));
    const auto edits = server.requestsTo("/address_book");
    ASSERT_EQ(edits.size(), 3u);  // the list, then two edits: the first, then the rest together
    EXPECT_EQ(edits[1].formValue("sex"), "男");
    // The first edit left before the name was changed, so it still carries the old one.
    EXPECT_EQ(edits[1].formValue("clientName"), "周阿姨");
    EXPECT_EQ(edits[2].formValue("clientName"), "周阿姨二");
    // The new name goes out under both keys, clientName and name.
    EXPECT_EQ(edits[2].formValue("name"), "周阿姨二");
    EXPECT_EQ(edits[2].formValue("phone"), "13600000000");
    EXPECT_EQ(list->items()[0]["name"], "周阿姨二") << "the list row follows";
    EXPECT_EQ(list->items()[0]["sex"], "男");

    // A refused change puts the saved value back.
    server.on("/address_book", "edit", Reply::envelope(1, "修改失败", nullptr));
    // 男 was accepted by the server earlier, so a refused 女 has to fall back to it.
    detail->change("sex", "女");
    ASSERT_TRUE(waitUntil([&] { return !detail->isSaving() && detail->dictionary["sex"] == "男"; }));

    // Blank answers are refused before anything is sent.
    const size_t before = server.requestCount();
    // Confirms the name prompt with no text typed into it. The refusal is an alert, and the
    // unchanged request count shows that nothing was sent.
    ASSERT_TRUE(ui::test::tapRow(*detail->table, {1, 0}));
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"客户姓名不能为空"}));
    closeAlerts();
    EXPECT_EQ(server.requestCount(), before);

    detail->sendBtnClick();
    ui::test::settle();
    auto cards = std::dynamic_pointer_cast<QHGreetCardListViewController>(nav->topViewController());
    ASSERT_TRUE(cards);
    // The cards page receives the name as last saved, not the one the detail page was opened with.
    EXPECT_EQ(cards->clientDict["clientName"], "周阿姨二");
}

// Follows a card from the grid to the text message: two pages of cards, two cards a row, the
// editor, and the send.
TEST_F(ClientCare, ContactCardsPageByPageAndTheSendAsText) {
    Json cards = Json::array();
    for (int i = 0; i < 10; ++i) cards.push_back({{"card_id", 100 + i}, {"value", ""}, {"content", ""}});
    server.on("/getcards", "list", Reply::envelope(0, "ok", cards));
    show(std::make_shared<ui::ViewController>());
    auto grid = std::make_shared<QHGreetCardListViewController>();
    grid->setScreenValue("clientDict", {{"id", "601"}, {"clientName", "周阿姨"}});
    nav->pushViewController(grid, false);
    ui::test::settle();
    ASSERT_TRUE(waitUntil([&] { return grid->hasLoaded() && !grid->list().isLoading(); }));
    // Ten cards at two a row make five rows.
    EXPECT_EQ(grid->table->numberOfRows(0), 5);
    EXPECT_EQ(server.lastRequestTo("/getcards").formValue("page"), "1");
    // The second page repeats three cards of the first. They are added as they come, with no
    // matching by card_id, which gives 13 items.
    server.on("/getcards", "list", Reply::envelope(0, "ok", Json::array({cards[0], cards[1], cards[2]})));
    grid->loadMoreTableData();
    ASSERT_TRUE(waitUntil([&] { return grid->items().size() == 13; }));
    // Thirteen cards need seven rows; the last row has only its left card.
    EXPECT_EQ(grid->table->numberOfRows(0), 7);
    // Row 6, column 1 is index 6 * 2 + 1 = 13, one past the last card, so the tap must be ignored.
    grid->cardClick(6, 1);  // the empty right slot
    EXPECT_EQ(nav->topViewController(), grid);

    // Row 0, column 1 is index 1, the card with id 101.
    grid->cardClick(0, 1);
    ui::test::settle();
    auto editor = std::dynamic_pointer_cast<QHEditGreetCardViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->dictionary["card_id"], "101") << "card values reach the editor as text";
    EXPECT_EQ(delegate->globalModel->shareModel, 0);
    editor->table->layoutIfNeeded();
    auto wishes = editor->wishesView();
    ASSERT_TRUE(wishes);
    // The hint is the actual text of the view, so the view's text alone does not tell it from
    // typed wishes. The send below must still give an empty content.
    EXPECT_EQ(wishes->text(), QHEditGreetCardViewController::kWishesPlaceholder);

    // What is typed counts without Return; the wishes hint is never sent as wishes.
    auto name = editor->nameField();
    // The field is cleared first, so the name sent is exactly what is typed next.
    name->setText("");
    ASSERT_TRUE(ui::test::type(name, "周姐"));
    server.on("/getcards", "add", Reply::envelope(0, "ok", {{"url", "http://s/c/1"}}));
    editor->sendBtnClick();
    // The popup is the sign that the answer has arrived; the message text needs the address it
    // contains.
    ASSERT_TRUE(waitUntil([&] { return bool(ui::Popup::current(*editor)); }));
    const auto sent = server.lastRequestTo("/getcards");
    EXPECT_EQ(sent.formValue("name"), "周姐");
    EXPECT_EQ(sent.formValue("content"), "");
    EXPECT_EQ(sent.formValue("card_id"), "101");
    // The form has no customerid field at all, although the contact passed in has an id; an empty
    // value would fail this check.
    EXPECT_FALSE(sent.formValue("customerid").has_value());
    // The message joins the greeting, the card's description and the address from the server's
    // answer with commas.
    EXPECT_EQ(editor->smsBody(), "亲切的问候,深深的祝福," + editor->shareContent->descrip + ",http://s/c/1");
}
