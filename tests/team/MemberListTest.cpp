// The member list and the contact picker against a loopback server and a real address book
// file: the team call's answers, delete, invite, import, marks, hand-over and whose pictures
// may be local files.
#include <fstream>

#include "foundation/QHNoDataCell.h"
#include "platform/core/Crypto.h"
#include "platform/render/Image.h"
#include "platform/services/AddressBook.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "team/QHMyTeamAddressBookCell.h"
#include "team/QHMyTeamAddressBookController.h"
#include "team/QHMyTeamManageMemberController.h"
#include "team/QHMyTeamMemberSelectController.h"
#include "team/TeamSupport.h"
#include "support/TestHome.h"
#include "TeamTestSupport.h"
#include "support/Waits.h"

using namespace teamtest;

namespace {

// The order is the server's, not the screen's: 王明 comes first here yet ends up in the last
// section. The last argument is the member's status. The tests below expect an invite button for 0
// and none for 1 or 3, so changing a status changes which rows can be invited.
const Json kMembers = Json{member(1, "王明", {"13800138001"}, 1), member(2, "李娜", {"13800138002"}, 0),
                           member(3, "安然", Json::array(), 0), member(4, "7号", {"13800138004"}, 3)};

class MemberList : public TeamScreenTest {
protected:
    // The reply has to be registered before the screen is shown, because showing it sends
    // get_members. That load counts as a request, so tests that go on counting start from 1.
    std::shared_ptr<QHMyTeamManageMemberController> open(const Reply& members) {
        server.on("/team?action=get_members", members);
        auto screen = show(std::make_shared<QHMyTeamManageMemberController>());
        answered(1, screen->view());
        return screen;
    }
    // Reads the records in the order the screen holds them, which is the server's order and not
    // that of the sections. A record without a name gives an empty string instead of throwing.
    static std::vector<std::string> names(const QHMyTeamManageMemberController& screen) {
        std::vector<std::string> list;
        for (const auto& record : screen.items()) list.push_back(record.value("name", ""));
        return list;
    }
};

// Opening the stream truncates the file, so each call replaces the whole book. The temporary
// stream is flushed and closed at the end of the statement, before a picker can start reading.
void writeBook(const std::string& text) { std::ofstream(services::AddressBook::path()) << text; }

}  // namespace

// Runs each kind of answer through a new screen. Whatever comes back, the spinner must be gone; a
// data value that is not a list counts as no members, and only a refusal or a transport failure
// has to show a notice.
TEST_F(MemberList, TeamCallAnswersAlwaysEndTheSpinner) {
    struct Case {
        const char* what;
        Reply reply;
        size_t members;
        // Checked in one direction only: true demands a notice, while false leaves the notice
        // unchecked.
        bool failureShown;
    } cases[] = {
        {"a list", Reply::envelope(0, "ok", kMembers), 4, false},
        {"a record", Reply::envelope(0, "ok", Json{{"success_count", 1}}), 0, false},
        {"refused", Reply::envelope(1, "不是团队长", nullptr), 0, true},
        {"code 0 without data", Reply::envelope(0, "ok", nullptr), 0, false},
        {"code 0 with a text", Reply::envelope(0, "ok", "nothing"), 0, false},
        {"transport failure", Reply::withStatus(500), 0, true},
    };
    // The server lives through all the cases, so this is a running total: the first case waits for
    // request 1, the sixth for request 6.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/team?action=get_members", c.reply);
        auto screen = show(std::make_shared<QHMyTeamManageMemberController>());
        answered(++sent, screen->view());
        EXPECT_FALSE(spinnerShown(screen->view()));
        EXPECT_EQ(screen->items().size(), c.members);
        if (c.failureShown) {
            EXPECT_FALSE(hudText(screen->view()).empty());
        }
        if (c.members == 0) {
            // An empty list still has a row at section 0, row 0, and it holds the placeholder
            // cell. The cast gives null if an ordinary member cell stands there instead.
            auto cell = std::dynamic_pointer_cast<QHNoDataCell>(screen->table->cellForRow({0, 0}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->txtLabel->text(), "您尚未添加团队成员~");
        }
        const auto request = server.lastRequest();
        EXPECT_EQ(request.param("action"), "get_members");
        EXPECT_EQ(request.param("is_own"), "1");
        EXPECT_EQ(request.param("userid"), "77");
    }
}

// Follows the four records into their sections. A name that starts with a digit goes under "#",
// which comes first; the others go by the Latin initial of their first character, so 王明, 李娜, 安然,
// 7号 is shown as 7号, 安然, 李娜, 王明.
TEST_F(MemberList, SectionsInviteButtonsAndIndex) {
    auto screen = open(Reply::envelope(0, "ok", kMembers));
    EXPECT_EQ(screen->sections.titles, (std::vector<std::string>{"#", "A", "L", "W"}));
    EXPECT_EQ(screen->table->sectionIndexTitlesShown(), screen->sections.titles);
    struct Row {
        ui::IndexPath path;
        const char* name;
        const char* phone;
        // True for the two members of status 0, 安然 and 李娜. 安然 has no phone number and still gets
        // the button, so the phone plays no part in the choice.
        bool invite;
    } rows[] = {{{0, 0}, "7号", "13800138004", false}, {{1, 0}, "安然", "", true}, {{2, 0}, "李娜", "13800138002", true},
                {{3, 0}, "王明", "13800138001", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The row is scrolled into view before its cell is asked for, since a table keeps cells
        // for the rows on screen.
        ASSERT_TRUE(ui::test::scrollToRow(*screen->table, r.path));
        auto cell = std::dynamic_pointer_cast<QHMyTeamMemberCell>(screen->table->cellForRow(r.path));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->txtLabel->text(), r.name);
        EXPECT_EQ(cell->phoneLanel->text(), r.phone);
        EXPECT_EQ(!cell->remindBtn->isHidden(), r.invite);
        // The index is drawn over the rows: the button stays left of it.
        auto index = screen->table->sectionIndexView();
        ASSERT_TRUE(index);
        // The button and the index have different parent views, so both rectangles are converted
        // to the same outer coordinates before their edges are compared.
        EXPECT_LT(cell->remindBtn->convertRectTo(cell->remindBtn->bounds(), nullptr).maxX(),
                  index->convertRectTo(index->bounds(), nullptr).x);
    }
}

// A swiped member leaves at once; the server's answer decides whether it comes back, and a
// reload that lists it again meanwhile never lists it twice nor keeps it once it is deleted.
TEST_F(MemberList, ASwipedMemberIsListedOnceWhateverTheServerAnswers) {
    // Each case swipes away 王明 and differs in three things: whether a reload lands while the
    // delete is pending, whether the server agrees, and how the id is written.
    struct Case {
        const char* what;
        bool reloadMeanwhile;
        bool deleted;
        // What the list must hold after the answer, in the server's order. A refused member
        // therefore has to return to the front and not be appended at the end.
        std::vector<std::string> names;
        const char* notice;
        // The swiped member's id as the server writes it: the delete names it so.
        Json id = 1;
    } cases[] = {
        {"refused: back where it stood", false, false, {"王明", "李娜", "安然", "7号"}, "无权删除"},
        {"refused after a reload listed it again: once", true, false, {"王明", "李娜", "安然", "7号"}, "无权删除"},
        {"deleted: gone", false, true, {"李娜", "安然", "7号"}, "删除成功"},
        {"deleted after a reload listed it again: gone", true, true, {"李娜", "安然", "7号"}, "删除成功"},
        {"an id with leading zeros: sent as written", false, true, {"李娜", "安然", "7号"}, "删除成功", "0012"},
        {"an id with letters after its digits: sent as written", false, true, {"李娜", "安然", "7号"}, "删除成功", "12abc"},
        {"an id with a fraction: sent as written", false, true, {"李娜", "安然", "7号"}, "删除成功", 12.5},
    };
    auto& loop = core::RunLoop::main();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json members = kMembers;
        // Only the first record, 王明, gets the id of the case. It is the sole member of section W,
        // the fourth section, which is why the swipe below goes to {3, 0}.
        members[0]["tm_id"] = c.id;
        auto screen = open(Reply::envelope(0, "ok", members));
        // The answer is held back so that the test can look at the list, and reload it, while the
        // delete is still under way. Without the hold the answer could arrive before those checks.
        server.on("/team?action=delete_member",
                  (c.deleted ? Reply::envelope(0, "ok", Json::object()) : Reply::envelope(1, "无权删除", nullptr))
                      .heldUntilReleased("delete"));
        // Requests of earlier cases are still in the count, so the wait below is relative to this
        // value.
        const size_t before = server.requestCount();
        ASSERT_TRUE(ui::test::swipeToDelete(*screen->table, {3, 0}));
        EXPECT_EQ(ui::test::deleteButtonTitle(*screen->table), "删除");
        ASSERT_TRUE(ui::test::confirmDelete(*screen->table));
        EXPECT_EQ(names(*screen), (std::vector<std::string>{"李娜", "安然", "7号"}));  // gone at once
        ASSERT_TRUE(server.waitForRequests(before + 1));
        // A string id is compared as its bare text, because dump() would put quotes round it:
        // "0012" has to arrive as 0012. A number is compared by its JSON form, so 1 arrives as 1
        // and 12.5 as 12.5.
        EXPECT_EQ(server.lastRequest().param("tm_id"), c.id.is_string() ? c.id.get<std::string>() : c.id.dump());
        // The load before it sent is_own=1, and the delete must not carry that over.
        EXPECT_EQ(server.lastRequestTo("/team").param("is_own"), std::nullopt);  // a clean parameter set
        if (c.reloadMeanwhile) {
            // The server still answers get_members with all four records, so the list grows from
            // three back to four while the delete is pending. Waiting for four makes sure the
            // reload has landed before the delete's answer is let go.
            screen->reloadMember();
            ASSERT_TRUE(loop.runUntil([&] { return names(*screen).size() == 4; }, tallyo::test::kPageWait));
        }
        server.release("delete");
        // The deleting flag is the sign that the answer has been dealt with; the names, sections
        // and notice are read only after that.
        ASSERT_TRUE(loop.runUntil([&] { return !screen->isDeleting(); }, tallyo::test::kPageWait));
        EXPECT_EQ(names(*screen), c.names);
        // 王明 was alone under W, so a delete that went through must take the section away too and
        // leave L as the last title. A refusal brings W back.
        EXPECT_EQ(screen->sections.titles.back(), c.deleted ? "L" : "W");
        EXPECT_EQ(hudText(screen->view()), c.notice);
        // The notice covers the list until it goes.
        ui::test::advance(3);
    }
}

TEST_F(MemberList, InviteOnlyUnregisteredMembers) {
    auto screen = open(Reply::envelope(0, "ok", kMembers));
    // The invitation is refused on purpose: the server's own message then has to appear as the
    // notice, which shows that the answer reached the screen.
    server.on("/team?action=invite", Reply::envelope(1, "今天已邀请过", nullptr));
    auto cell = std::dynamic_pointer_cast<QHMyTeamMemberCell>(screen->table->cellForRow({2, 0}));  // 李娜, status 0
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui::test::tap(cell->remindBtn));
    // Request 1 was the member list, request 2 is the invitation.
    answered(2, screen->view());
    EXPECT_EQ(server.lastRequest().param("action"), "invite");
    EXPECT_EQ(server.lastRequest().param("tm_id"), "2");
    EXPECT_EQ(hudText(screen->view()), "今天已邀请过");

    // A registered member's button is hidden and cannot be tapped.
    ASSERT_TRUE(ui::test::scrollToRow(*screen->table, {3, 0}));
    auto registered = std::dynamic_pointer_cast<QHMyTeamMemberCell>(screen->table->cellForRow({3, 0}));
    EXPECT_FALSE(ui::test::tap(registered->remindBtn));
    // Still two calls, the load and the one invitation, so the attempt on the hidden button sent
    // nothing.
    EXPECT_EQ(teamCalls(), 2u);
}

// Hands three chosen people to the screen twice, with different success counts, and follows each
// import through its notice to the delayed reload.
TEST_F(MemberList, ImportReportsPeopleOfOtherTeamsAndReloads) {
    struct Case {
        int successCount;
        // The number is the people sent less those the server added: 3 - 1 = 2 gives the notice
        // about two people, and 3 - 3 = 0 gives none.
        std::string notice;
    } cases[] = {{1, "有2人已是其他团队成员"}, {3, ""}};
    writeBook("BEGIN:VCARD\nN:白;雪;;;\nTEL:13701371001\nEND:VCARD\n"
              "BEGIN:VCARD\nN:鲍;勃;;;\nTEL:15101511001\nEND:VCARD\n"
              "BEGIN:VCARD\nN:曹;芳;;;\nTEL:15201521001\nEND:VCARD\n");
    auto screen = open(Reply::envelope(0, "ok", kMembers));
    size_t sent = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.successCount);
        server.on("/team?action=add_members", Reply::envelope(0, "ok", Json{{"success_count", c.successCount}}));
        // These records have the shape the picker hands over, with avatar and static in them. The
        // request checked below carries only name and phone.
        const Json chosen = Json{{{"name", "白雪"}, {"phone", {"13701371001"}}, {"avatar", ""}, {"static", 1}},
                                 {{"name", "鲍勃"}, {"phone", {"15101511001"}}, {"avatar", ""}, {"static", 1}},
                                 {{"name", "曹芳"}, {"phone", {"15201521001"}}, {"avatar", ""}, {"static", 1}}};
        // Calls the delegate method directly, as the picker would on closing, so the import is
        // tested without opening the picker.
        screen->myTeamAddressBookControllerrRefresh(chosen);
        answered(++sent, screen->view());
        const auto request = server.lastRequest();
        EXPECT_EQ(request.param("action"), "add_members");
        // The list travels as JSON text in one parameter. Parsing it makes key order and spacing
        // irrelevant, and a missing parameter becomes null, which fails the comparison instead of
        // throwing.
        EXPECT_EQ(Json::parse(request.param("members").value_or("null")),
                  Json::parse(R"([{"name":"白雪","phone":["13701371001"]},{"name":"鲍勃","phone":["15101511001"]},{"name":"曹芳","phone":["15201521001"]}])"));
        EXPECT_EQ(hudText(screen->view()), c.notice);
        // The clock is moved to just before and just after the delay: at 1.5 seconds no new
        // request may have gone out, and at 1.5 + 0.6 = 2.1 the reload is due.
        ui::test::advance(1.5);
        EXPECT_EQ(server.requestCount(), sent);  // the reload waits two seconds
        ui::test::advance(0.6);
        // Each case makes two requests, the import and the reload, so the total goes from 1 to 3
        // and then to 5.
        answered(++sent, screen->view());
        EXPECT_EQ(server.lastRequest().param("action"), "get_members");
    }
}

namespace {

class Picker : public TeamScreenTest {
protected:
    // Keeps each hand-over as a separate entry, so a test can tell one call with three people from
    // three calls, or see that there was none.
    struct Receiver : QHMyTeamAddressBookControllerDelegate {
        void myTeamAddressBookControllerrRefresh(const Json& contacts) override { received.push_back(contacts); }
        std::vector<Json> received;
    };

    // Puts the picker on top of a plain root screen, which gives it something to return to when it
    // closes. The present members and the delegate are set before the push, as showing the picker
    // starts the reading of the book.
    std::shared_ptr<QHMyTeamAddressBookController> openPicker(const Json& members) {
        auto root = show(std::make_shared<QHBaseViewController>());
        auto picker = std::make_shared<QHMyTeamAddressBookController>();
        picker->setScreenValue("memberArray", members);
        picker->setAddressBookDelegate(receiver);
        push(picker);
        landed(*picker);
        return picker;
    }
    // The book is read on a worker: waits for it to land.
    static void landed(const QHMyTeamAddressBookController& picker) {
        // ASSERT_TRUE needs a function that returns void. When it fails it leaves only this
        // helper, and the calling test runs on with the failure recorded.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return picker.hasLoaded(); }, tallyo::test::kPageWait));
    }
    // Scrolls first so that the cell exists. The result is null if the path has no cell or one of
    // another type, so a caller that is not sure of the row should check it before use.
    std::shared_ptr<QHMyTeamAddressBookCell> row(QHMyTeamAddressBookController& picker, ui::IndexPath path) {
        ui::test::scrollToRow(*picker.table, path);
        return std::dynamic_pointer_cast<QHMyTeamAddressBookCell>(picker.table->cellForRow(path));
    }
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

}  // namespace

TEST_F(Picker, MarksPresentPeopleAndHandsTheChosenOverInSectionOrder) {
    writeBook("BEGIN:VCARD\nN:鲍;勃;;;\nTEL:15101511001\nEND:VCARD\n"
              "BEGIN:VCARD\nN:王;明;;;\nTEL:138-0013-8001\nEND:VCARD\n"
              "BEGIN:VCARD\nN:白;雪;;;\nTEL:13701371001\nEND:VCARD\n"
              "BEGIN:VCARD\nN:安;琪;;;\nTEL:15001501001\nEND:VCARD\n");
    // The book writes 王明's number with dashes and the team record has it without. He must be
    // recognised as present all the same.
    auto picker = openPicker(Json{member(1, "王明", {"13800138001"}, 1)});
    EXPECT_EQ(picker->sections.titles, (std::vector<std::string>{"A", "B", "W"}));
    EXPECT_EQ(picker->titleString(), "通讯录好友");

    auto present = row(*picker, {2, 0});
    ASSERT_TRUE(present);
    EXPECT_EQ(present->selectLabel->text(), team::kGlyphPresent);
    EXPECT_FALSE(present->selectBtn->isEnabled());
    // Section B keeps the order of the book: 鲍勃 was written before 白雪, so 白雪 is row 1.
    auto open = row(*picker, {1, 1});
    EXPECT_EQ(open->txtLabel->text(), "白雪");
    EXPECT_EQ(open->selectLabel->text(), team::kGlyphUnmarked);
    EXPECT_TRUE(open->icon->image());  // no picture: the default person

    // Two people in B, then one in A: handed over as A, B, B.
    ASSERT_TRUE(ui::test::tap(row(*picker, {1, 1})->selectBtn));
    // The taps go 白雪, 鲍勃, 安琪, the reverse of the expected order, so a picker that handed people
    // over in the order of tapping would fail.
    ASSERT_TRUE(ui::test::tap(row(*picker, {1, 0})->selectBtn));
    ASSERT_TRUE(ui::test::tap(row(*picker, {0, 0})->selectBtn));
    EXPECT_EQ(row(*picker, {0, 0})->selectLabel->text(), team::kGlyphMarked);
    ASSERT_TRUE(ui::test::tap(picker->addBtn));
    ui::test::settle();
    ASSERT_EQ(receiver->received.size(), 1u);
    std::vector<std::string> order;
    for (const auto& person : receiver->received[0]) {
        order.push_back(person["name"]);
        EXPECT_EQ(person["static"], 1);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"安琪", "鲍勃", "白雪"}));
    // The root screen is on top again, so a successful hand-over closes the picker by itself.
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());  // closed
}

TEST_F(Picker, NothingChosenOrNothingToChoose) {
    writeBook("BEGIN:VCARD\nN:鲍;勃;;;\nTEL:15101511001\nEND:VCARD\n");
    auto picker = openPicker(Json::array());
    // A mark tapped twice is open again, and nothing goes over.
    ASSERT_TRUE(ui::test::tap(row(*picker, {0, 0})->selectBtn));
    ASSERT_TRUE(ui::test::tap(row(*picker, {0, 0})->selectBtn));
    ASSERT_TRUE(ui::test::tap(picker->addBtn));
    EXPECT_EQ(hudText(picker->view()), "请至少选择一位联系人");
    EXPECT_TRUE(receiver->received.empty());
    // A refused hand-over leaves the picker open so that the user can still choose someone.
    EXPECT_EQ(nav->topViewController(), picker);

    // No permission, nobody with a mobile number, or an empty book: the loading spinner until the
    // book has landed, then the empty view, and the button refuses.
    struct Case {
        const char* what;
        // The refused case keeps a contact with a valid mobile number in the book, so only the
        // missing permission can explain its empty view.
        bool granted;
        std::string book;
    } cases[] = {{"permission refused", false, "BEGIN:VCARD\nN:鲍;勃;;;\nTEL:15101511001\nEND:VCARD\n"},
                 {"landlines only", true, "BEGIN:VCARD\nN:杨;帆;;;\nTEL:0571-88888888\nEND:VCARD\n"},
                 {"an empty book", true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBook(c.book);
        services::AddressBook::shared().setAccessGranted(c.granted);
        auto empty = std::make_shared<QHMyTeamAddressBookController>();
        // Asking for the view loads the screen, so the spinner can be checked before the push and
        // before the run loop has had a chance to deliver the book.
        EXPECT_TRUE(spinnerShown(empty->view()));
        push(empty);
        landed(*empty);
        EXPECT_FALSE(spinnerShown(empty->view()));
        EXPECT_TRUE(empty->table->isHidden());
        EXPECT_FALSE(empty->emptyView->isHidden());
        EXPECT_EQ(empty->emptyView->noteLabel->text(), "您没有合适的通讯录成员~");
        ASSERT_TRUE(ui::test::tap(empty->addBtn));
        EXPECT_EQ(hudText(empty->view()), "请至少选择一位联系人");
    }
    // The address book object is shared by the whole process. Left refused, it would empty the
    // pickers of tests that run later.
    services::AddressBook::shared().setAccessGranted(true);
}

// A book past what one book may hold (here a line past what one line may, left out of its card,
// which keeps its row) gives the rows it read, and the import says so over them; a book within it
// says nothing.
TEST_F(Picker, ABookCutAtWhatOneBookMayHoldSaysSoOverItsRows) {
    const std::string first = "BEGIN:VCARD\nN:鲍;勃;;;\nTEL:15101511001\nEND:VCARD\n";
    struct Case {
        const char* what;
        // In the cut case the NOTE line is the limit plus the five bytes of "NOTE:", so it is too
        // long whatever the limit is. Only that line is dropped; 王明 keeps name and number, which
        // makes two rows.
        std::string book;
        size_t rows;
        bool cut;
    } cases[] = {
        {"within", first, 1, false},
        {"cut", first + "BEGIN:VCARD\nN:王;明;;;\nTEL:13800138001\nNOTE:" + std::string(services::AddressBook::kMostLineBytes, 'x') +
                    "\nEND:VCARD\n",
         2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBook(c.book);
        auto picker = openPicker(Json::array());
        EXPECT_EQ(picker->dataArray.size(), c.rows);
        // The expected text is empty for the book within the limit, so a notice of any kind fails
        // that case.
        EXPECT_EQ(hudText(picker->view()), c.cut ? services::AddressBook::kCutWord : "");
        nav->popViewController(false);
        ui::test::settle();
    }
}

// Only the address book names a local picture. A server's "avatar" that is a path is never read
// from the disk: the member chooser, and the member row with a select mark, show the default
// person for it; an address is fetched.
TEST_F(Picker, OnlyContactsShowALocalPicture) {
    // The icons are compared with this image itself, which works as long as named() gives the same
    // image for the same name.
    const auto placeholder = render::Image::named("common_default_person");
    const std::string jpeg = tallyo::test::readFixture("pictures/sample-1.jpg");
    writeBook("BEGIN:VCARD\nN:鲍;勃;;;\nTEL:15101511001\nPHOTO;ENCODING=b;TYPE=JPEG:" + core::base64Encode(jpeg) +
              "\nEND:VCARD\n");
    auto picker = openPicker(Json::array());
    auto contact = row(*picker, {0, 0});
    ASSERT_TRUE(contact);
    EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return contact->icon->image() && contact->icon->image() != placeholder; }, tallyo::test::kPageWait))
        << "a contact's own picture, once decoded off the main thread";

    server.on("/avatar/7.jpg", Reply::text(jpeg, "image/jpeg"));
    struct Case {
        // The first path names a real picture that would decode, so reading it from the disk would
        // replace the placeholder and fail the case. The last one is an address on the loopback
        // server, which returns the same picture.
        std::string avatar;
        bool fetched;
    } cases[] = {{tallyo::test::fixturePath("pictures/sample-1.jpg").string(), false},
                 {"/etc/passwd", false},
                 {server.url("avatar/7.jpg"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.avatar);
        Json stranger = member(1, "王明", {"13800138001"}, 1);
        stranger["avatar"] = c.avatar;
        server.on("/team?action=get_members", Reply::envelope(0, "ok", Json{stranger}));
        // Both counts are taken per case because the server keeps its request log from one case to
        // the next.
        const size_t fetches = server.requestsTo("/avatar/7.jpg").size();
        const size_t before = server.requestCount();
        auto chooser = push(std::make_shared<QHMyTeamMemberSelectController>());
        answered(before + 1, chooser->view());
        auto chosen = std::dynamic_pointer_cast<QHMyTeamAddressBookCell>(chooser->table->cellForRow({0, 0}));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->txtLabel->text(), "王明");

        // The row with a select mark, on the same record: no mark reads as open.
        auto marked = QHMyTeamMemberSelectCell::make();
        chooser->view()->addSubview(marked);
        marked->updateData(stranger);
        EXPECT_EQ(marked->txtLabel->text(), "王明");
        EXPECT_EQ(marked->phoneLanel->text(), "13800138001");
        EXPECT_EQ(marked->selectBtn->currentBackgroundImage(), render::Image::named("commn_complex_unselected"));
        if (c.fetched) {
            // Two separate rows show the record, the chooser's and the one with a mark, and both
            // have to swap the placeholder for the fetched picture.
            ASSERT_TRUE(core::RunLoop::main().runUntil(
                [&] { return marked->icon->image() != placeholder && chosen->icon->image() != placeholder; }, 10));
            // Checks only that there were more fetches than before, since two rows ask for the
            // same address and the exact number is not the point here.
            EXPECT_GT(server.requestsTo("/avatar/7.jpg").size(), fetches);
        } else {
            EXPECT_EQ(chosen->icon->image(), placeholder);
            EXPECT_EQ(marked->icon->image(), placeholder);
            EXPECT_EQ(server.requestsTo("/avatar/7.jpg").size(), fetches);
        }
        marked->removeFromSuperview();
    }
}

// The member row with a select mark shows "static" as it is: 1 chosen, 0 or none open, the button
// enabled either way; any other value leaves the button as it was, its picture and its enabled state.
TEST(MemberSelectRow, OneChoosesZeroOrNoneOpensAnyOtherValueLeavesTheButton) {
    const auto chosen = render::Image::named("commn_complex_selected");
    const auto open = render::Image::named("commn_complex_unselected");
    // If the two pictures were missing or the same, the comparisons below would pass without
    // proving anything.
    ASSERT_TRUE(chosen && open && chosen != open);
    struct Case {
        const char* what;
        int before;   // the "static" the row showed last, its button disabled since
        Json mark;    // the record's "static"; null: none
        bool chosen;  // the button shows the chosen picture after
        bool enabled;
    } cases[] = {
        {"1 chooses an open row", 0, 1, true, true},
        {"1 as text chooses", 0, "1", true, true},
        {"0 opens a chosen row", 1, 0, false, true},
        {"no mark opens a chosen row", 1, nullptr, false, true},
        {"2 leaves a chosen row", 1, 2, true, false},
        {"2 leaves an open row", 0, 2, false, false},
        {"-1 leaves a chosen row", 1, -1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = QHMyTeamMemberSelectCell::make();
        // Brings the row into its starting state. For "2 leaves a chosen row" this shows the
        // chosen picture, the button is then disabled, and the update with 2 must change neither.
        row->updateData({{"name", "王明"}, {"phone", "13800138001"}, {"static", c.before}});
        ASSERT_EQ(row->selectBtn->currentBackgroundImage(), c.before == 1 ? chosen : open);
        // Disabled by hand so that the second update shows whether it enables the button: 0, 1 and
        // a missing mark must, other values must not.
        row->selectBtn->setEnabled(false);
        Json record = {{"name", "王明"}, {"phone", "13800138001"}};
        // A null in the table means the key is left out of the record, not sent as a JSON null.
        if (!c.mark.is_null()) record["static"] = c.mark;
        row->updateData(record);
        // Reads the picture set for the normal state, because the button may still be disabled
        // here and the current picture depends on the state.
        EXPECT_EQ(row->selectBtn->backgroundImageForState(ui::ControlStateNormal), c.chosen ? chosen : open);
        EXPECT_EQ(row->selectBtn->isEnabled(), c.enabled);
        EXPECT_EQ(row->txtLabel->text(), "王明");
        EXPECT_EQ(row->phoneLanel->text(), "13800138001");
    }
}
