// The invitation page: its list, empty view and refused answer; the reminder by telephone and
// text message; the invitation share and its report; the explanation page and the red packets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/webview/WebView.h"
#include "rewards/QHEventExplainViewController.h"
#include "rewards/QHInviteFriendViewController.h"
#include "rewards/RewardsFixture.h"
#include "tools/Extensions/UIColorAdditions.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// A null `status` leaves the key out of the record altogether, so the page meets a record without
// a state rather than one whose state is null.
Json friendRecord(const std::string& tel, const Json& status) {
    Json record = {{"avatar", ""}, {"to_tel", tel}};
    if (!status.is_null()) record["status"] = status;
    return record;
}

// One record for each state the list has to cope with: 1, 2 and 3, then 0, a missing key and a
// string. The expectations in RecordsFillTheListWithTheirStates are matched to these by index, so
// a record added, removed or moved here needs the same change there.
const Json kRecords = Json::array({friendRecord("13912345678", 1), friendRecord("13587654321", 2),
                                   friendRecord("18600001111", 3), friendRecord("15022223333", 0),
                                   friendRecord("15800000000", nullptr), friendRecord("17700000000", "x")});

// Tests get their page from open(), which also notes it in `opened_`; TearDown then unwinds
// whatever the test left on screen and checks that each of those pages was released.
class InviteFriend : public RewardsFixture {
protected:
    // The base class goes first because `server` and `nav` are used through it. The composer's
    // sent bodies are static and would carry over from an earlier test, so they are cleared before
    // a test counts them. The plain controller shown last is the root that pages are pushed onto
    // and popped back to.
    void SetUp() override {
        RewardsFixture::SetUp();
        server.on("/v6_shareApp", Reply::envelope(0, "分享成功", nullptr));
        services::MessageComposeViewController::clearSentBodies();
        show(std::make_shared<ui::ViewController>());
    }
    // The order matters: alerts go first, then a presented composer, then the pushed pages, and
    // settle() lets pending work run out. Only then can the weak pointers show that nothing holds
    // a page, and the base class is torn down after that check.
    void TearDown() override {
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        // `nav` is checked for null here and below, so that a test which failed before showing its
        // root still tears down.
        if (auto shown = nav ? nav->topViewController() : nullptr; shown && shown->presentedViewController())
            shown->dismissViewController(false);
        if (nav) nav->popToRootViewController(false);
        ui::test::settle();
        // A page that outlived its stack would go on reporting invitation shares.
        for (const auto& page : opened_) EXPECT_TRUE(page.expired()) << "the page is released once popped";
        RewardsFixture::TearDown();
    }

    // Opens the page as its registered name and waits for the records' answer.
    std::shared_ptr<QHInviteFriendViewController> open(const Reply& answer) {
        // The answer is registered before the push, since opening the page is what sends the
        // request. A test that opens several pages replaces the answer of the one before.
        server.on("/getInviteLog", answer);
        auto page = std::dynamic_pointer_cast<QHInviteFriendViewController>(
            QHHelper::pushScreenNamed("QHInviteFriendViewController", nav));
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed cast is
        // recorded here and null is returned; callers assert on the result.
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        // Held weakly, so that this list does not itself keep the page alive and defeat the check
        // in TearDown.
        opened_.push_back(page);
        EXPECT_TRUE(waitFor([&] { return page->answered(); }));
        ui::test::settle();
        return page;
    }

    // The cast gives null for a missing cell as well as for one of another class. Callers scroll
    // the row into view first and check the result before using it.
    std::shared_ptr<QHInviteFriendCell> rowFor(const QHInviteFriendViewController& page, int64_t row) {
        return std::dynamic_pointer_cast<QHInviteFriendCell>(page.table->cellForRow({0, row}));
    }

    // Lists the text of each alert on screen, so comparing it with a one-element vector proves
    // both the wording and that no second alert came up with it.
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : ui::AlertView::visibleAlerts()) messages.push_back(alert->message());
        return messages;
    }
    // Needed between the cases of a loop: an alert left open would turn up in the next case's
    // alertMessages().
    static void closeAlerts() {
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    }

    // Opens the reminder sheet of `row` through its "提醒他".
    void remind(const std::shared_ptr<QHInviteFriendViewController>& page, int64_t row) {
        // An ASSERT that fails in this helper ends only the helper, not the test that called it.
        // The callers therefore assert on answerSheet() straight afterwards, which stops them if
        // no sheet came up.
        page->table->scrollToRow({0, row}, ui::TableViewScrollPosition::Middle, false);
        auto cell = rowFor(*page, row);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::test::tap(cell->actionBtn));
        ui::test::settle();
        auto sheet = ui::test::topSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title().value_or(""), "请选择");
    }

    // Null when nothing is presented or when the presented controller is not a message composer,
    // so callers assert on it before reading recipients or body.
    std::shared_ptr<services::MessageComposeViewController> composerOf(const ui::ViewController& page) {
        return std::dynamic_pointer_cast<services::MessageComposeViewController>(page.presentedViewController());
    }

    std::vector<std::weak_ptr<QHInviteFriendViewController>> opened_;
};

}  // namespace

TEST_F(InviteFriend, RecordsFillTheListWithTheirStates) {
    auto page = open(Reply::envelope(0, "ok", kRecords));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleString(), "邀请好友");
    // Exactly one request: opening the page must not ask for the records twice.
    const auto request = server.requestsTo("/getInviteLog");
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].param("userid"), "77");
    EXPECT_TRUE(ui::ProgressHUD::allForView(page->view()).empty());

    ASSERT_TRUE(page->table);
    // With records the header is `topView` itself, handed to the table, and the empty view's label
    // is not created. NoRecordShowsTheEmptyViewAndARefusalAnEmptyList checks the opposite
    // arrangement.
    EXPECT_EQ(page->table->tableHeaderView(), page->topView);
    EXPECT_FALSE(page->noHistoryLabel);
    EXPECT_EQ(page->table->numberOfRows(0), int64_t(kRecords.size()));
    EXPECT_EQ(page->table->frame().y, 64);

    // One entry for each element of kRecords, in the same order. Only state 3 hides the reminder
    // button; an unknown, missing or non-numeric state gets an empty text in grey but keeps the
    // button.
    struct Case {
        const char* text;
        ui::Color colour;
        bool button;
    };
    const ui::Color grey = UIColor::colorWithRedi(153, 153, 153);
    const Case cases[] = {
        {"未注册", grey, true},
        {"已注册,未认证", UIColor::colorWithHexString("1c89cc"), true},
        {"已认证", grey, false},
        {"", grey, true},  // 0
        {"", grey, true},  // missing
        {"", grey, true},  // not a number
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each row is brought on screen before its cell is asked for, as the later rows may lie
        // below the visible part of the table.
        page->table->scrollToRow({0, int64_t(i)}, ui::TableViewScrollPosition::Middle, false);
        auto cell = rowFor(*page, int64_t(i));
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->phoneLabel->text(), kRecords[i]["to_tel"].get<std::string>()) << i;
        EXPECT_EQ(cell->statusLabel->text(), cases[i].text) << i;
        EXPECT_EQ(cell->statusLabel->textColor(), cases[i].colour) << i;
        EXPECT_EQ(!cell->actionBtn->isHidden(), cases[i].button) << i;
        EXPECT_EQ(page->table->rectForRow({0, int64_t(i)}).height, 60) << i;
    }
    // The header: the promise with the agent's name, the invitation and red-packet buttons.
    EXPECT_TRUE(ui::test::findByText(",您的红包已准备好邀请新伙伴，各得20元", page->topView));
    EXPECT_TRUE(ui::test::findByText("选择邀请方式", page->topView));
    EXPECT_TRUE(ui::test::findByText(" 活动说明", page->topView));
    EXPECT_TRUE(ui::test::findByText("查看我的红包", page->topView));
    EXPECT_EQ(ui::test::textOf(*page->table->tableFooterView()), QHInviteFriendViewController::kTipText);
}

TEST_F(InviteFriend, NoRecordShowsTheEmptyViewAndARefusalAnEmptyList) {
    // `list` tells the two outcomes apart. A successful answer without a usable array, be it
    // empty, an object or null, gives the empty view; a refused or failed request gives a table
    // with no rows, without the claim that there are no invitations.
    struct Case {
        const char* name;
        Reply answer;
        bool list;
    };
    const Case cases[] = {
        {"empty array", Reply::envelope(0, "ok", Json::array()), false},
        {"data not an array", Reply::envelope(0, "ok", Json{{"to_tel", "139"}}), false},
        {"data null", Reply::envelope(0, "ok", nullptr), false},
        {"refused", Reply::envelope(1, "没有权限", nullptr), true},
        {"server error", Reply::withStatus(500, "boom"), true},
    };
    for (const auto& c : cases) {
        auto page = open(c.answer);
        ASSERT_TRUE(page) << c.name;
        EXPECT_TRUE(ui::ProgressHUD::allForView(page->view()).empty()) << c.name << ": nothing is said";
        EXPECT_TRUE(alertMessages().empty()) << c.name;
        if (c.list) {
            ASSERT_TRUE(page->table) << c.name;
            EXPECT_EQ(page->table->numberOfRows(0), 0) << c.name;
            EXPECT_EQ(page->table->tableHeaderView(), page->topView) << c.name;
            EXPECT_TRUE(page->table->tableFooterView()) << c.name;
            EXPECT_FALSE(ui::test::findByText("暂无邀请记录", page->view())) << c.name;
        } else {
            EXPECT_FALSE(page->table) << c.name;
            ASSERT_TRUE(ui::test::findByText("暂无邀请记录", page->view())) << c.name;
            // Without a table the header is placed on the page directly, and the two labels are
            // stacked under it, each starting where the one above ends.
            EXPECT_EQ(page->topView->frame().y, 64) << c.name;
            EXPECT_EQ(page->noHistoryLabel->frame().y, page->topView->frame().maxY()) << c.name;
            EXPECT_EQ(page->noHistoryTipLabel->frame().y, page->noHistoryLabel->frame().maxY()) << c.name;
            EXPECT_EQ(ui::test::textOf(*page->noHistoryTipLabel), QHInviteFriendViewController::kTipText) << c.name;
        }
        // The page is popped before the next case opens its own, so each case starts from the
        // root.
        nav->popViewController(false);
        ui::test::settle();
    }
}

TEST_F(InviteFriend, ReminderCallsOrTextsTheFriend) {
    core::Settings::shared().set("services.sms.canSendText", true);
    // Row 0 is an ordinary number, row 1 has a space and a dash, row 2 a semicolon and letters,
    // row 3 is empty and row 4 holds only spaces. Their states are 1 or 2, because a row in state
    // 3 has no button to tap.
    auto page = open(Reply::envelope(0, "ok", Json::array({friendRecord("13912345678", 1),
                                                           friendRecord("139 1234-0000", 2),
                                                           friendRecord("139;rm -rf", 1), friendRecord("", 1),
                                                           friendRecord("   ", 2)})));
    ASSERT_TRUE(page);
    // Addresses opened earlier may still be in the application's list, so the test counts from
    // this size instead of expecting an empty list.
    const size_t opened = ui::Application::shared().openedURLs().size();

    // "取消" does nothing.
    remind(page, 0);
    ASSERT_TRUE(ui::test::answerSheet("取消"));
    ui::test::settle();
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
    EXPECT_FALSE(page->presentedViewController());

    // "电话" hands the row's number over as written (escaped into one address); with no dialler
    // on the test's desktop the person is told, with the number. A row without a number calls
    // nothing and says so, as the customer pages do.
    struct Call {
        int row;
        const char* address;  // nullptr: nothing is dialled
        std::string said;
    };
    const std::string noDialler = "本机没有拨打电话的应用，请用其他方式拨打：";
    for (const Call& call : {Call{1, "tel://139%201234-0000", noDialler + "139 1234-0000"},
                             Call{2, "tel://139%3Brm%20-rf", noDialler + "139;rm -rf"},
                             Call{3, nullptr, "您没有保存该用户的手机号"}, Call{4, nullptr, "您没有保存该用户的手机号"}}) {
        SCOPED_TRACE(call.row);
        const size_t before = ui::Application::shared().openedURLs().size();
        remind(page, call.row);
        // The tapped row is already recorded while the sheet is still up, before an answer is
        // chosen.
        EXPECT_EQ(page->selectIndex, call.row);
        ASSERT_TRUE(ui::test::answerSheet("电话"));
        ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + (call.address ? 1 : 0));
        if (call.address) {
            EXPECT_EQ(ui::Application::shared().openedURLs().back(), call.address);
        }
        EXPECT_EQ(alertMessages(), (std::vector<std::string>{call.said}));
        closeAlerts();
    }
    // Rows 1 and 2 add one address each; rows 3 and 4 and the cancelled sheet add none.
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened + 2);

    // "短信": to the friend alone, with the download link; the result is said after it closes.
    struct Case {
        bool send;
        const char* message;
    };
    // Both cases use row 0, and the loop's sending case runs before its cancelling one; the count
    // after the loop relies on just one of them being sent.
    for (const Case c : {Case{true, "发送成功"}, Case{false, "用户取消"}}) {
        remind(page, 0);
        ASSERT_TRUE(ui::test::answerSheet("短信"));
        ui::test::settle();
        auto composer = composerOf(*page);
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->recipients, (std::vector<std::string>{"13912345678"}));
        // The link from the settings follows the reminder text directly, with nothing put between
        // them.
        EXPECT_EQ(composer->body, std::string(QHInviteFriendViewController::kReminderText) +
                                      core::Settings::shared().string("rewards.smsDownloadLink"));
        if (c.send) composer->send();
        else composer->cancel();
        ui::test::settle();
        EXPECT_FALSE(page->presentedViewController());
        EXPECT_EQ(alertMessages(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(ui::AlertView::visibleAlerts().back()->title(), "提示");
        closeAlerts();
    }
    // The cancelled message is not counted. The figure is exact because SetUp cleared the list.
    EXPECT_EQ(services::MessageComposeViewController::sentBodies().size(), 1u);

    // A device without text messages says so.
    core::Settings::shared().set("services.sms.canSendText", false);
    remind(page, 0);
    // The sheet still offers the text message when the device cannot send one; the refusal comes
    // only after it is chosen, and no composer is presented.
    ASSERT_TRUE(ui::test::answerSheet("短信"));
    ui::test::settle();
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"您的设备不能发送短息"}));
}

TEST_F(InviteFriend, InvitationSharesTheLinkAndIsReportedOnce) {
    core::Settings::shared().set("services.sms.canSendText", true);
    // A value other than 0 is set first, so that the check after open() proves the page resets it.
    user()->shareModel = 3;
    auto page = open(Reply::envelope(0, "ok", Json::array()));
    ASSERT_TRUE(page);
    EXPECT_EQ(user()->shareModel, 0);
    const std::string link = server.baseUrl() + "invite/1-77";
    EXPECT_EQ(QHInviteFriendViewController::invitationLink(), link);

    // The panel opens over the page.
    ASSERT_TRUE(ui::test::tapText("选择邀请方式"));
    ui::test::settle();
    ASSERT_EQ(ui::Popup::current(*page), page->shareButtonsView);
    EXPECT_EQ(page->shareButtonsView->frame().height, QHShareButtonsView::viewForHeight());

    // WeChat: the link kind of message with the payload; the panel closes.
    ASSERT_TRUE(ui::test::tap(ui::test::findByTag(100, page->shareButtonsView)));
    ui::test::settle();
    EXPECT_FALSE(ui::Popup::current(*page));
    EXPECT_EQ(user()->shareUrl, link);
    const auto sent = services::LinuxWeChatBridge::instance().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.title, "hi,小伙伴");
    EXPECT_EQ(sent[0].message.description,
              "您的好友邀请您来Tallyo使用展业神器－TallyoAPP,还有红包让你拿到手软哦～点击" + link + "领取[Morvane]");
    EXPECT_EQ(sent[0].message.webpage.webpageUrl, link);
    EXPECT_FALSE(sent[0].message.thumbData.empty());

    // Coming back from WeChat reports the share once.
    core::NotificationCenter::defaultCenter().post("NSNotification_InviteFriend_Success");
    ASSERT_TRUE(waitForRequests("/v6_shareApp", 1));
    // The wait above ends with the first report. This pause gives a wrongly sent second one time
    // to arrive before the count is taken.
    settle(0.3);
    EXPECT_EQ(server.requestsTo("/v6_shareApp").size(), 1u);
    EXPECT_EQ(server.requestsTo("/v6_shareApp")[0].param("userid"), "77");

    // SMS: no recipient, the title directly followed by the description.
    user()->shareUrl.clear();
    // `shareUrl` was emptied just before, so finding the link in it afterwards shows that the SMS
    // button sets it too, and that it is not left over from the WeChat share.
    ui::test::tapText("选择邀请方式");
    ui::test::settle();
    ASSERT_TRUE(ui::test::tap(ui::test::findByTag(105, page->shareButtonsView)));
    ui::test::settle();
    EXPECT_FALSE(ui::Popup::current(*page));
    EXPECT_EQ(user()->shareUrl, link);
    auto composer = composerOf(*page);
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->recipients.empty());
    EXPECT_EQ(composer->body, page->shareContent->title + page->shareContent->descrip);
    // rfind with position 0 can match only at the very start, so a result of 0 means the body
    // begins with this text.
    EXPECT_EQ(composer->body.rfind("hi,小伙伴您的好友邀请您来Tallyo", 0), 0u);
    composer->send();
    ui::test::settle();
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"发送成功"}));
    // The count below still includes the report of the WeChat share, so 1 means that the text
    // message added none.
    settle(0.3);
    EXPECT_EQ(server.requestsTo("/v6_shareApp").size(), 1u) << "a text message sends no report";
}

TEST_F(InviteFriend, ButtonsOpenTheExplanationAndTheRedPackets) {
    standIn("QHRedGoodsViewController");
    // The served title differs from the page's first title, "活动说明", so the change after loading
    // can be seen.
    server.on("/activityInfo",
              Reply::text("<html><head><title>活动规则</title></head><body>规则</body></html>", "text/html; charset=utf-8"));
    auto page = open(Reply::envelope(0, "ok", kRecords));
    ASSERT_TRUE(page);

    ASSERT_TRUE(ui::test::tapText("查看我的红包"));
    ui::test::settle();
    EXPECT_EQ(topName(), "QHRedGoodsViewController");
    nav->popViewController(false);
    ui::test::settle();

    // The leading space belongs to the button's title and has to be part of the text looked up.
    ASSERT_TRUE(ui::test::tapText(" 活动说明"));
    ui::test::settle();
    auto explain = std::dynamic_pointer_cast<QHEventExplainViewController>(nav->topViewController());
    ASSERT_TRUE(explain);
    EXPECT_TRUE(explain->hidesBottomBarWhenPushed());
    EXPECT_EQ(explain->titleString(), "活动说明");
    ASSERT_TRUE(explain->web);
    EXPECT_EQ(explain->web->frame().y, 64);
    // The address asked about is on the test's own server, so the bridge is refused even for the
    // very page this screen loads.
    EXPECT_FALSE(explain->web->isBridgeAllowed(server.baseUrl() + "activityInfo")) << "this page gets no bridge";
    ASSERT_TRUE(waitForRequests("/activityInfo", 1));
    // Loaded, the page's own title replaces it.
    EXPECT_TRUE(waitFor([&] { return explain->titleString() == "活动规则"; })) << explain->titleString();
    // Waited for on its own, as the title may change before the progress display is taken down.
    EXPECT_TRUE(waitFor([&] { return ui::ProgressHUD::allForView(explain->view()).empty(); }));
}
