// The conversation page against a loopback server: what each request carries, the title and
// notice rule, live refresh for this and another conversation, the conversation named while on
// screen, both kinds of send with and without an answer id, a refused send keeping its text, and
// the level gate. Also the bubbles: kind, side and height against the laid-out bubble.
#include "consult/QHChatBubbleFactory.h"
#include "consult/QHChatViewController.h"
#include "ConsultScreenTest.h"
#include "foundation/JsonData.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "support/Waits.h"

using namespace consult_test;
using tallyo::test::ReceivedRequest;

namespace {

// A zero qa or ra leaves its key out of the record altogether, so message("5", "甲", 20, 1, 2)
// carries both marks while message("5", "问", 10, 1) has no ra. The nick is built from the uid,
// which is why the title cases can expect 用户5 for uid 5.
Json message(const std::string& uid, const std::string& text, int64_t time, int qa = 0, int ra = 0) {
    Json r = {{"u_id", uid}, {"u_nick", "用户" + uid}, {"content", text}, {"create_date", time}};
    if (qa) r["qa"] = qa;
    if (ra) r["ra"] = ra;
    return r;
}

// Wraps a list in the accepted-answer envelope, code 0. One shape serves both rww/getqa and
// getchat, so open() can use it for either kind of conversation.
Reply listReply(const Json& list) {
    return Reply::json({{"code", 0}, {"tips", "ok"}, {"message", "ok"}, {"data", list}});
}

// Opens conversation pages against the loopback server and reads back what they asked for. A test
// may open several pages in turn; the server's record of requests then covers them all, so the
// counts in a test add up across its pages.
class ChatPage : public ConsultScreenTest {
protected:
    // Type 1 is a client thread answered by rww/getqa, any other type a peer chat answered by
    // getchat. The answer is registered before the page is shown, because showing it sends the
    // first request. It stays in force for later refreshes until a test registers another for the
    // same route. The return waits for the first load, so callers may look at title, notice and
    // rows at once.
    std::shared_ptr<QHChatViewController> open(int type, const Json& values, const Json& firstAnswer, int level = 2) {
        logIn(level);
        server.on(type == 1 ? "/rest.php?r=rww/getqa" : "/getchat", listReply(firstAnswer));
        auto chat = std::make_shared<QHChatViewController>();
        setScreenValue(chat, "type", type);
        for (const auto& [key, value] : values.items()) setScreenValue(chat, key, value);
        show(chat);
        until([&] { return chat->firstLoadAnswered(); });
        return chat;
    }
    // A route is named either by the path, as in /getchat, or by the r parameter of rest.php, as
    // in rww/getqa; both are matched here. The result is a copy taken now, so a wait has to call
    // this again each time it checks.
    std::vector<ReceivedRequest> to(const std::string& route) const {
        std::vector<ReceivedRequest> found;
        for (const auto& r : server.requests())
            if (r.path == "/" + route || r.param("r") == route) found.push_back(r);
        return found;
    }
    // Drives the reply box as a user would and returns without waiting for the request; the caller
    // waits for what it expects. The settle lets the box open before its edit view is used. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    void send(QHChatViewController& chat, const std::string& text) {
        ASSERT_TRUE(ui::test::tap(chat.replyBarButton)) << text << ": " << ::testing::PrintToString(ui::test::visibleTexts());
        ui::test::settle();
        ASSERT_TRUE(ui::test::type(chat.replyView()->editView(), text));
        ASSERT_TRUE(ui::test::tap(chat.replyView()->sendButton()));
    }
};

TEST_F(ChatPage, EachRequestCarriesItsThreadKeysOnly) {
    auto client = open(1, {{"ri_id", 9001}, {"ria_id", 70003}, {"quserID", 5100}}, Json::array());
    auto first = to("rww/getqa").front();
    // The page's ri_id travels as qid and its ria_id as aid in a client thread, which pages by
    // offset. The peer chat below sends the same two values under their own names, pages by page
    // number, and names the user userid instead of uid.
    EXPECT_EQ(first.param("offset"), "0");
    EXPECT_EQ(first.param("qid"), "9001");
    EXPECT_EQ(first.param("aid"), "70003");
    EXPECT_EQ(first.param("uid"), "77");

    auto peer = open(0, {{"ri_id", 88}, {"ria_id", 12}}, Json::array());
    auto chat = to("getchat").front();
    EXPECT_EQ(chat.param("page"), "0");
    EXPECT_EQ(chat.param("ri_id"), "88");
    EXPECT_EQ(chat.param("ria_id"), "12");
    EXPECT_EQ(chat.param("userid"), "77");
    EXPECT_EQ(chat.param("qid"), std::nullopt);

    // Footer pulls of a peer chat: page 1, then 2.
    server.on("/getchat", listReply(Json::array({message("5", "旧的", 10, 0, 2)})));
    // The first load was page 0 and came back empty, yet the next pull still asks for page 1.
    // Waiting for that request to arrive before pulling again keeps the two in a known order for
    // the checks by index.
    peer->loadMoreTableData();
    until([&] { return to("getchat").size() == 2; });

    peer->loadMoreTableData();
    // Both pages answer with the same message, so one record is expected in the placer, not two.
    until([&] { return to("getchat").size() == 3 && peer->placer().count() == 1; });
    EXPECT_EQ(to("getchat")[1].param("page"), "1");
    EXPECT_EQ(to("getchat")[2].param("page"), "2");
    EXPECT_EQ(peer->placer().count(), 1u);
}

TEST_F(ChatPage, TitleAndNoticeRule) {
    // The dates are deliberately out of step with the order in the cases. In the answer {mine, b,
    // a} the first other party is b, dated 30, though a is older at 20, so the title is expected
    // to follow the answer's order and not the dates. The user is 77 throughout.
    const Json mine = message("77", "我的", 10, 2, 1);
    const Json a = message("5", "甲", 20, 1, 2);
    const Json b = message("6", "乙", 30, 1, 2);
    struct Case {
        const char* what;
        int type;
        Json held;
        std::string title;
        bool notice;
    } cases[] = {
        {"client thread, nothing held", 1, Json::array(), "的咨询", true},
        {"client thread titled by the first nick", 1, {a, mine, b}, "用户5的咨询", false},
        {"peer chat titled by the first other party", 0, {mine, b, a}, "与用户6的对话", false},
        {"peer chat of the user alone keeps its title", 0, Json::array({mine}), "咨询", false},
        {"two, neither the user's", 0, {a, b}, "与用户5的对话", true},
        {"two, one the user's", 0, {a, mine}, "与用户5的对话", false},
        {"one leaves things as they were", 1, Json::array({a}), "用户5的咨询", false},
    };
    // Each case opens a fresh page, so a title or notice left by the case before cannot carry
    // over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto chat = open(c.type, {{"ri_id", 1}}, c.held);
        EXPECT_EQ(chat->titleString(), c.title);
        EXPECT_EQ(!chat->seeLabel->isHidden(), c.notice);
        // The reply bar and the notice exclude each other: the bar is hidden exactly when the
        // notice is shown.
        EXPECT_EQ(chat->replyViewHidden(), c.notice);
        // The notice takes the touches: nothing opens under it.
        ui::test::tap(chat->seeLabel->isHidden() ? chat->replyBarButton : ui::ViewPtr(chat->seeLabel));
        ui::test::settle();
        EXPECT_EQ(ui::Popup::current(*chat) != nullptr, !c.notice);
        // Closes the box so that the next case starts with no popup up.
        if (ui::Popup::current(*chat)) ui::Popup::dismiss(*chat, ui::PopupAnimation::Fade);
        ui::test::settle();
    }
}

TEST_F(ChatPage, LiveRefreshForThisConversationOnly) {
    auto chat = open(1, {{"ri_id", 9001}, {"ria_id", 3}}, {message("5", "问", 100, 1), message("77", "答", 200, 2)});
    const size_t before = server.requestCount();
    auto& centre = core::NotificationCenter::defaultCenter();
    // Each of these two misses by one key: the first has the right qid and the wrong aid, the
    // second the reverse. Both must match before the page asks again.
    centre.post(QHChatViewController::kChatMessageNotification, Json{{"qid", 9001}, {"aid", 4}});
    centre.post(QHChatViewController::kChatMessageNotification, Json{{"qid", 1}, {"aid", 3}});
    ui::test::settle();
    EXPECT_EQ(server.requestCount(), before);

    // The answer repeats 问, which the page already holds, beside one new message. Two held plus
    // two received less the one repeated makes the 3 waited for below; a repeat taken as new would
    // make 4. The qid comes as text this time and must still match the number 9001.
    server.on("/rest.php?r=rww/getqa", listReply({message("5", "新问题", 300, 1), message("5", "问", 100, 1)}));
    centre.post(QHChatViewController::kChatMessageNotification, Json{{"qid", "9001"}, {"aid", 3}});
    until([&] { return chat->placer().count() == 3; });
    EXPECT_EQ(to("rww/getqa").back().param("offset"), "0");
    EXPECT_TRUE(chat->table->refreshFooter()->isHidden());
    // The newest message stands last in the placer, although the answer listed it first.
    EXPECT_EQ(strValue(chat->placer().records().back(), "content"), "新问题");
}

TEST_F(ChatPage, NamesItsConversationWhileOnScreen) {
    auto chat = open(0, {{"ri_id", 88}, {"ria_id", 12}}, Json::array());
    EXPECT_EQ(user()->qid, 88);
    EXPECT_EQ(user()->aid, 12);
    // Covering the page is enough to clear both ids, even though the chat stays in the navigation
    // stack. Uncovering it sets them again, so naming the conversation belongs to each appearance
    // and not just to the first load.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    ui::test::settle();
    EXPECT_EQ(user()->qid, 0);
    EXPECT_EQ(user()->aid, 0);
    nav->popViewController(false);
    ui::test::settle();
    EXPECT_EQ(user()->qid, 88);
}

TEST_F(ChatPage, SendsByKindAndAnswerId) {
    server.on("/rest.php?r=rqa/answer", Reply::json({{"code", 0}, {"msg", "ok"}}));
    server.on("/rest.php?r=rqa/addqa", Reply::json({{"code", 0}, {"msg", "ok"}}));
    server.on("/addchat", Reply::json({{"code", 0}, {"message", "ok"}}));

    // A thread from the one-to-one list: no answer id, the user is the answerer.
    auto client = open(1, {{"ri_id", 9101}, {"quserID", 5200}}, Json::array({message("5200", "问", 100, 1)}));
    send(*client, "第一条回答");
    // The second getqa is the refresh that follows an accepted send; the first came from opening
    // the page.
    until([&] { return to("rqa/answer").size() == 1 && to("rww/getqa").size() == 2; });
    auto answer = to("rqa/answer").front();
    EXPECT_EQ(answer.param("aid"), std::nullopt);
    EXPECT_EQ(answer.param("qid"), "9101");
    // The user, 77, is not the quserID, 5200, so the mark is 2. In the next thread the two are
    // equal and the mark is 1.
    EXPECT_EQ(answer.param("qa"), "2");
    EXPECT_EQ(answer.param("content"), "第一条回答");
    EXPECT_EQ(to("rww/getqa").back().param("offset"), "0");
    // The refresh must not carry over the parameters of the send before it.
    EXPECT_EQ(to("rww/getqa").back().param("content"), std::nullopt);
    // The server's answer gave no answer id, so the page still has none after the send.
    EXPECT_EQ(client->ria_id, 0);

    // Two or more held: "rqa/addqa", with the answer id when there is one; the asker's mark.
    auto asked = open(1, {{"ri_id", 9001}, {"ria_id", 7}, {"quserID", 77}},
                      {message("77", "问", 100, 1), message("5", "答", 200, 2)});
    send(*asked, "追问");
    until([&] { return to("rqa/addqa").size() == 1; });
    EXPECT_EQ(to("rqa/addqa").front().param("aid"), "7");
    EXPECT_EQ(to("rqa/addqa").front().param("qa"), "1");

    // A peer chat.
    auto peer = open(0, {{"ri_id", 88}, {"ria_id", 12}, {"quserID", 5}}, Json::array({message("5", "你好", 100, 0, 1)}));
    send(*peer, "你好呀");
    until([&] { return to("addchat").size() == 1 && to("getchat").size() == 2; });
    auto chat = to("addchat").front();
    EXPECT_EQ(chat.param("ra"), "2");
    EXPECT_EQ(chat.param("ri_id"), "88");
    EXPECT_EQ(chat.param("ria_id"), "12");
    EXPECT_EQ(chat.param("content"), "你好呀");

    // Refused: the text waits in the box.
    server.on("/addchat", Reply::json({{"code", 1}, {"message", "对方已关闭私信"}}));
    // The same page sends again after an accepted send. The exact match below therefore also
    // requires that 你好呀 is no longer in the box.
    send(*peer, "再发一条");
    until([&] { return ui::test::findByText("对方已关闭私信") != nullptr; });
    EXPECT_EQ(peer->replyView()->editView()->text(), "再发一条");
}

TEST_F(ChatPage, LevelGateOfClientThreads) {
    // Level 0 instead of the default 2. The thread holds one message because an empty client
    // thread shows the notice in place of the reply bar, and there would be nothing to tap.
    auto thread = open(1, {{"ri_id", 1}}, Json::array({message("5", "问", 10, 1)}), 0);
    ASSERT_TRUE(ui::test::tap(thread->replyBarButton));
    ASSERT_TRUE(ui::test::answerAlert("升级认证"));
    ui::test::settle();
    EXPECT_EQ(top(), "QHAuthenUpgrateViewController");

    // The same level in a peer chat meets no alert: the reply box opens straight away.
    auto peer = open(0, {{"ri_id", 1}}, Json::array({message("5", "问", 10, 0, 1)}), 0);
    ASSERT_TRUE(ui::test::tap(peer->replyBarButton));
    ui::test::settle();
    EXPECT_NE(ui::Popup::current(*peer), nullptr);
}

TEST_F(ChatPage, BubbleKindSideAndHeight) {
    // The side of a peer chat's bubble depends on who is logged in, so the user, 77, has to be
    // there before any case is judged. The cases give u_id both as text and as a number.
    logIn();
    struct Case {
        const char* what;
        Json message;
        QHChatBubbleFactory::Kind kind;
        QHChatBubbleCell::Side side;
    } cases[] = {
        {"text of the asker", {{"content", "你好"}, {"qa", 1}, {"create_date", 100}}, QHChatBubbleFactory::Kind::Text,
         QHChatBubbleCell::Side::Left},
        {"text of the answerer", {{"content", "你好"}, {"qa", 2}}, QHChatBubbleFactory::Kind::Text, QHChatBubbleCell::Side::Right},
        {"peer chat, the user's own", {{"content", "嗯"}, {"ra", 1}, {"u_id", "77"}}, QHChatBubbleFactory::Kind::Text,
         QHChatBubbleCell::Side::Right},
        {"peer chat, the other party", {{"content", "嗯"}, {"ra", 2}, {"u_id", 5}}, QHChatBubbleFactory::Kind::Text,
         QHChatBubbleCell::Side::Left},
        {"text wins over a picture", {{"content", "看图"}, {"imageUrl", "http://127.0.0.1:1/p.png"}, {"qa", 1}},
         QHChatBubbleFactory::Kind::Text, QHChatBubbleCell::Side::Left},
        {"picture", {{"content", "  "}, {"imageUrl", "http://127.0.0.1:1/p.png"}, {"qa", 2}, {"create_date", 5}},
         QHChatBubbleFactory::Kind::Image, QHChatBubbleCell::Side::Right},
        {"plan with clauses", {{"content", "方案"}, {"url", "http://x"}, {"clauses", "重疾,医疗,意外"}, {"qa", 2}},
         QHChatBubbleFactory::Kind::Plan, QHChatBubbleCell::Side::Right},
        {"plan without clauses", {{"content", "方案"}, {"url", "http://x"}, {"imageUrl", "http://y"}, {"qa", 1}},
         QHChatBubbleFactory::Kind::Plan, QHChatBubbleCell::Side::Left},
        {"nothing to show", {{"content", "   "}}, QHChatBubbleFactory::Kind::None, QHChatBubbleCell::Side::None},
    };
    ui::TableView table({0, 0, 375, 600}, ui::TableViewStyle::Plain);
    // The bubbles on the right are placed from the screen's width, not from the width of the table
    // made above.
    const double w = ui::Screen::size().width;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QHChatBubbleFactory::kindOf(c.message), c.kind);
        // Asked for before the cell is built: the height has to come from the message alone and
        // still agree with the laid-out bubble checked below, or rows would overlap or leave gaps.
        const double height = QHChatBubbleFactory::cellHeightWithMessageItem(c.message);
        auto cell = std::dynamic_pointer_cast<QHChatBubbleCell>(QHChatBubbleFactory::tableView(table, c.message));
        if (c.kind == QHChatBubbleFactory::Kind::None) {
            EXPECT_EQ(height, 0);
            EXPECT_FALSE(cell);
            continue;
        }
        ASSERT_TRUE(cell);
        EXPECT_EQ(QHChatBubbleCell::sideOf(c.message), c.side);
        // The two sides are not mirror images: the gap between avatar and bubble is 10 on the
        // right but 5 on the left.
        if (c.side == QHChatBubbleCell::Side::Right) {
            EXPECT_DOUBLE_EQ(cell->avatar->frame().maxX(), w - 10);
            EXPECT_DOUBLE_EQ(cell->bubble->frame().maxX(), cell->avatar->frame().x - 10);
        } else {
            EXPECT_DOUBLE_EQ(cell->avatar->frame().x, 10);
            EXPECT_DOUBLE_EQ(cell->bubble->frame().x, cell->avatar->frame().maxX() + 5);
        }
        // The row ends with the bubble (a plan's 10 below it).
        const double below = c.kind == QHChatBubbleFactory::Kind::Plan ? 10 : 0;
        EXPECT_DOUBLE_EQ(height, cell->bubble->frame().maxY() + below);
        EXPECT_EQ(cell->timeLabel->isHidden(), longValue(c.message, "create_date") < 1);
    }
    // A missing time moves the row 20 up.
    EXPECT_DOUBLE_EQ(QHChatTextCell::cellForHeight({{"content", "a"}, {"create_date", 9}}) -
                         QHChatTextCell::cellForHeight({{"content", "a"}}),
                     20);
}

}  // namespace

// A thread's last picture measured after the thread opened: the new height moves what lies below
// it, and a thread at its end, or scrolling there, stays at its end; one scrolled up stays put.
TEST_F(ChatPage, APictureMeasuredLateKeepsTheThreadAtItsEnd) {
    // Twice as high as wide, which is within the three-to-one limit on a bubble's shape, so the
    // measured size shows in the row's height unclipped.
    const std::string tall = render::Image::filled({100, 200}, 1, ui::Color::black())->encodePNG();
    enum class Where { AtTheEnd, ScrollingThere, ScrolledUp };
    struct Case {
        const char* what;
        Where where;
    } cases[] = {
        {"measured after the scroll stopped", Where::AtTheEnd},
        {"measured while it scrolls there", Where::ScrollingThere},
        {"scrolled up meanwhile", Where::ScrolledUp},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A measured size is kept by address, so each case needs a path of its own; a reused one
        // would be known already and nothing would arrive late. The path doubles as the key that
        // releases the held answer.
        const std::string path = "/late-picture-" + std::to_string(index++);
        server.on(path, Reply::text(tall, "image/png").heldUntilReleased(path));
        // Twelve rows make the thread longer than the table, and their dates, from 100 up, stay
        // below the picture's 200, so the picture is the last row.
        Json thread = listOf(12, [](int i) { return message(i % 2 ? "77" : "5", "第" + std::to_string(i) + "条", 100 + i, 0, i % 2 ? 1 : 2); });
        thread.push_back({{"u_id", "5"}, {"content", "  "}, {"imageUrl", server.url(path)}, {"ra", 2}, {"create_date", 200}});
        auto chat = open(0, {{"ri_id", 88}, {"ria_id", 12}}, thread);
        auto& table = *chat->table;
        // The measure has to be under way, its request at the server, before the size can be said
        // to come late.
        until([&] { return !server.requestsTo(path).empty(); });
        ASSERT_TRUE(QHChatImageCell::needsMeasuring(server.url(path)));
        ASSERT_GT(table.maximumContentOffset().y, 0);
        ASSERT_DOUBLE_EQ(table.contentOffset().y, table.maximumContentOffset().y) << "the thread opened at its end";
        if (c.where == Where::ScrollingThere) {
            // Jumping to the top first gives the animated scroll a distance to cover; 0.1 of a
            // second later it must still be running, or the case would only repeat the first one.
            table.setContentOffset({0, 0});
            chat->scrollToBottomAnimated(true);
            ui::test::advance(0.1);
            ASSERT_TRUE(table.isScrollAnimating());
        } else if (c.where == Where::ScrolledUp) {
            table.setContentOffset({0, 40});
        }
        server.release(path);
        // The clock stands still: a scroll under way is still under way when the size comes.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return !QHChatImageCell::needsMeasuring(server.url(path)); }, tallyo::test::kPageWait));
        ui::test::settle();
        // The picture lies below what is on screen, so its growth must not move the offset at all.
        if (c.where == Where::ScrolledUp) {
            EXPECT_DOUBLE_EQ(table.contentOffset().y, 40);
        } else {
            EXPECT_DOUBLE_EQ(table.contentOffset().y, table.maximumContentOffset().y);
            const auto last = table.cellForRow({0, table.numberOfRows(0) - 1});
            ASSERT_TRUE(last);
            // The last row's bottom edge meets the bottom of the visible area, above the inset.
            // Comparing offsets alone would not show that the row itself was laid out again.
            EXPECT_DOUBLE_EQ(last->frame().maxY() - table.contentOffset().y,
                             table.bounds().height - table.adjustedContentInset().bottom);
            // The height is worked out anew here, now that the size is known, so a row still at
            // its height from before the measure would fail.
            EXPECT_DOUBLE_EQ(last->frame().height, QHChatBubbleFactory::cellHeightWithMessageItem(thread.back()));
        }
    }
}
