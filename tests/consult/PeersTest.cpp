// The peer community against a loopback server: the composer's checks in UTF-16 units, its
// category numbers and one send at a time; the post detail's reply bar, private notice, who may
// open an answer's conversation, the reply box rising with the keyboard, and a reply reloading
// from the first page.
#include "consult/QHCreatePostViewController.h"
#include "consult/QHMinePeersViewController.h"
#include "consult/QHMyJoinPeeViewController.h"
#include "foundation/CustomSegmentControl.h"
#include "consult/QHMyPeersDetailViewController.h"
#include "consult/QHPeersAnswerCell.h"
#include "ConsultScreenTest.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Lists.h"

using namespace consult_test;

namespace {

// The count n is in whole units, not bytes: repeat("保", 14) is 14 characters but 42 bytes of
// UTF-8. A zero or negative n gives an empty string.
std::string repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

class Peers : public ConsultScreenTest {};

// The cases share one composer, so their order matters: the refused texts come first and the
// accepted one last, which leaves the composer still sending when the loop ends.
TEST_F(Peers, ComposerChecksAndCategories) {
    logIn();
    // The reply is held back so that the post is still under way when isSending() is checked and
    // the handler is called a second time.
    server.on("/information_delivery", Reply::json({{"code", 0}, {"message", "ok"}}).delayed(0.3));
    auto composer = show(std::make_shared<QHCreatePostViewController>());
    ui::test::settle();
    // The lengths sit at the edges: 14 is one short of the minimum and 101 one over the maximum.
    // Each 😀 takes two UTF-16 units, so 50 of them make exactly 100 and pass, while a count of
    // UTF-8 bytes would give 200. The placeholder and plain spaces both count as no text.
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> alert;  // nothing: sent
    } cases[] = {
        {"placeholder", QHCreatePostViewController::kPlaceholder, "请输入发布信息内容"},
        {"spaces", "      ", "请输入发布信息内容"},
        {"14 characters", repeat("保", 14), "字数不少于15个字"},
        {"101 characters", repeat("保", 101), "字数不要超过100字"},
        {"50 emoji count 100 units", repeat("😀", 50), std::nullopt},
    };
    // Counts the texts that pass the checks, one here. Comparing it with the request total at the
    // end also shows that the refused texts and the second tap sent nothing.
    size_t sends = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        composer->textV->setText(c.text);
        ASSERT_TRUE(ui::test::tap(composer->submitBtn));
        if (c.alert) {
            ASSERT_TRUE(ui::test::topAlert());
            EXPECT_EQ(ui::test::topAlert()->message(), *c.alert);
            ui::test::answerAlert("确定");
            EXPECT_EQ(composer->textV->text(), c.text);
            continue;
        }
        ++sends;
    }
    // Another tap while the post is under way sends nothing.
    ASSERT_TRUE(composer->isSending());
    composer->submitBtnClick();
    int announced = 0;
    auto observer = core::NotificationCenter::defaultCenter().addObserver(
        QHCreatePostViewController::kCreatePostNotification, [&](const core::Notification&) { ++announced; });
    until([&] { return announced == 1; });
    EXPECT_EQ(server.requestsTo("/information_delivery").size(), sends);
    const auto sent = server.lastRequestTo("/information_delivery");
    EXPECT_EQ(sent.param("context"), repeat("😀", 50));
    // No category was tapped, so this is the tag the composer starts with, the number the next
    // test expects for 共同展业.
    EXPECT_EQ(sent.param("tags"), "1");
    EXPECT_EQ(events().back(), "v6_dlrzq_click_fb");
}

TEST_F(Peers, ComposerCategoryNumbersAndPrivateNotice) {
    logIn();
    auto composer = show(std::make_shared<QHCreatePostViewController>());
    ui::test::settle();
    // The numbers do not follow the order of this list: 产品咨询 comes second but is 4, and 求购保单 comes
    // fourth but is 2. A tag therefore cannot be worked out from a title's place here.
    const std::pair<const char*, int64_t> expected[] = {{"共同展业", 1}, {"产品咨询", 4}, {"经验交流", 5},
                                                        {"求购保单", 2}, {"转让保单", 3}, {"人才招聘", 6}};
    for (const auto& [title, number] : expected) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(ui::test::tapText(title));
        EXPECT_EQ(composer->tag, number);
        EXPECT_EQ(!composer->privateLabel->isHidden(), number == 2 || number == 3 || number == 6);
    }
}

TEST_F(Peers, ComposerClosesAfterPublishingAndKeepsTheFormOnRefusal) {
    logIn();
    // A screen is needed beneath the composer, because its closing is recognised by root becoming
    // the top of the navigation stack again.
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    auto composer = std::make_shared<QHCreatePostViewController>();
    nav->pushViewController(composer, false);
    ui::test::settle();
    server.on("/information_delivery", Reply::json({{"code", 5}, {"message", "今日发布已达上限"}}));
    composer->textV->setText(repeat("字", 20));
    ASSERT_TRUE(ui::test::tapText("人才招聘"));
    composer->submitBtnClick();
    until([&] { return ui::test::findByText("今日发布已达上限") != nullptr; });
    // A refusal has to end the sending state, or the second submit below would be dropped like the
    // extra tap in the first test.
    EXPECT_FALSE(composer->isSending());
    EXPECT_EQ(composer->textV->text(), repeat("字", 20));
    EXPECT_EQ(composer->tag, 6);

    // The form is not filled in again: this submit goes out with the text and category that
    // survived the refusal.
    server.on("/information_delivery", Reply::json({{"code", 0}}));
    composer->submitBtnClick();
    until([&] { return nav->topViewController() == root; });
}

// The uid decides whose answer a row is, and with it who may open the row; ra comes back as ria_id
// in the conversation's values.
Json answer(const std::string& uid, int ra) {
    return {{"u_id", uid}, {"ra_id", ra}, {"ue_name", "答" + uid}, {"answer_content", "回答内容"}};
}

Json post(const std::string& poster, const Json& answers, int see = 0) {
    return {{"u_id", poster}, {"name", "发帖人"}, {"ri_content", "帖子正文"}, {"ri_answer_see", see}, {"answer_list", answers}};
}

class PostDetail : public ConsultScreenTest {
protected:
    // The server's answer and id_ are set before the screen is shown, because showing it starts
    // the first load. Returning only once that load is answered lets a test read the bar, the
    // notice and the rows straight away.
    std::shared_ptr<QHMyPeersDetailViewController> open(const Json& data) {
        logIn();
        server.on("/my_cityonline_answer", Reply::json({{"code", 0}, {"message", "ok"}, {"data", data}}));
        auto detail = std::make_shared<QHMyPeersDetailViewController>();
        setScreenValue(detail, "id_", 8802);
        show(detail);
        until([&] { return detail->firstLoadAnswered(); });
        return detail;
    }
};

TEST_F(PostDetail, ReplyBarNoticeAndConversations) {
    const double h = ui::Screen::size().height;
    // The logged-in user is 77. As poster they get the bar once there are answers, and may open
    // each of them. As another agent they may open just the answer whose u_id is 77, and on a
    // private post that already has their answer the notice replaces the bar.
    struct Case {
        const char* what;
        Json data;
        bool bar, notice;
        std::vector<bool> opens;  // per answer row: whether a tap opens the conversation
    } cases[] = {
        {"poster, no answers", post("77", Json::array(), 1), false, false, {}},
        {"poster, answers of others", post("77", {answer("5", 1), answer("6", 2)}, 1), true, false, {true, true}},
        {"other agent, private post", post("5", {answer("6", 1), answer("77", 2)}, 1), false, true, {false, true}},
        {"other agent, not answered yet", post("5", Json::array({answer("6", 1)})), true, false, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto detail = open(c.data);
        EXPECT_EQ(!detail->barView->isHidden(), c.bar);
        // The table gives up 52 points while the bar shows: on a screen 667 high it is 551 with
        // the bar and 603 without.
        EXPECT_DOUBLE_EQ(detail->table->frame().height, h - 64 - (c.bar ? 52 : 0));
        EXPECT_EQ(!detail->statusLabel->isHidden(), c.notice);
        for (size_t row = 0; row < c.opens.size(); ++row) {
            // The tap must reach the row even where no conversation may open, so the screen on top
            // afterwards is what tells the two outcomes apart.
            ASSERT_TRUE(ui::test::tapRow(*detail->table, {0, int64_t(row)}));
            ui::test::settle();
            EXPECT_EQ(top() == "QHChatViewController", c.opens[row]) << row;
            if (top() == "QHChatViewController") {
                // quserID is the poster's id, whoever opens the row. In the third case row 1 holds
                // the answer numbered 2, so the values are ria_id 2 and quserID 5.
                EXPECT_EQ(topValues(), (Json{{"type", 0}, {"ri_id", 8802}, {"ria_id", int(row) + 1},
                                             {"quserID", std::stoi(c.data["u_id"].get<std::string>())}}));
                // The detail has to be on top again before the next row can be tapped.
                nav->popViewController(false);
                ui::test::settle();
            }
        }
    }
}

TEST_F(PostDetail, TheReplyBoxRisesWithTheKeyboardEveryTimeItOpens) {
    const double h = ui::Screen::size().height;
    // Json::array makes a list of one explicitly; a single Json value in plain braces may be taken
    // as a copy of that object instead.
    auto detail = open(post("5", Json::array({answer("6", 1)})));
    // The second round catches a box that is placed correctly only on its first opening.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(ui::test::tap(detail->replyBarButton));
        ui::test::settle();
        // Read as shown: asking the screen for its box would focus it again.
        auto box = std::dynamic_pointer_cast<QHReadReplyView>(ui::Popup::current(*detail));
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->editView()->isFirstResponder());
        // The box's lower edge must meet the top of the keyboard: its y, its height and the
        // keyboard's height add up to the screen height.
        EXPECT_DOUBLE_EQ(box->frame().y, h - QHReadReplyView::kKeyboardHeight - box->frame().height);
        ASSERT_TRUE(ui::test::tap(box->cancelButton()));
        ui::test::settle();
        EXPECT_FALSE(ui::Popup::current(*detail));
    }
}

TEST_F(PostDetail, AReplyReloadsFromTheFirstPageWithOnlyItsOwnKeys) {
    Json ten = Json::array();
    for (int i = 0; i < 10; ++i) ten.push_back(answer(std::to_string(100 + i), i));
    auto detail = open(post("5", ten));
    // Going to page 2 first makes the later return to page 1 visible. The server gives the same
    // ten answers for both pages, and they are appended without dropping duplicates, hence 20
    // rows.
    ASSERT_TRUE(ui::test::triggerLoadMore(*detail->table));
    until([&] { return !detail->isLoading() && detail->page() == 2; });
    ASSERT_EQ(detail->dataArray().size(), 20u);

    server.on("/addchat", Reply::json({{"code", 0}}));
    ASSERT_TRUE(ui::test::tap(detail->replyBarButton));
    ui::test::settle();
    ASSERT_TRUE(ui::test::type(detail->replyView()->editView(), "我也感兴趣"));
    ASSERT_TRUE(ui::test::tap(detail->replyView()->sendButton()));
    // The three list requests are the first load, page 2 and the reload that follows the reply.
    until([&] { return server.requestsTo("/my_cityonline_answer").size() == 3 && !detail->isLoading(); });
    const auto reply = server.requestsTo("/addchat").front();
    EXPECT_EQ(reply.param("content"), "我也感兴趣");
    EXPECT_EQ(reply.param("ra"), "2");
    EXPECT_EQ(reply.param("ri_id"), "8802");
    EXPECT_EQ(reply.param("ria_id"), "0");
    const auto reload = server.lastRequestTo("/my_cityonline_answer");
    EXPECT_EQ(reload.param("page"), "1");
    // The text belongs to the /addchat request alone; parameters shared between the two requests
    // would show up here.
    EXPECT_EQ(reload.param("content"), std::nullopt);
    // The reloaded page replaces the 20 rows; appending it would give 30.
    EXPECT_EQ(detail->dataArray().size(), 10u);
    EXPECT_EQ(events().back(), "v6_dlrzq_click_hffs");

    // Refused: the text waits in the box.
    server.on("/addchat", Reply::json({{"code", 2}, {"message", "回复失败"}}));
    ASSERT_TRUE(ui::test::tap(detail->replyBarButton));
    ui::test::settle();
    ASSERT_TRUE(ui::test::type(detail->replyView()->editView(), "再试一次"));
    ASSERT_TRUE(ui::test::tap(detail->replyView()->sendButton()));
    until([&] { return ui::test::findByText("回复失败") != nullptr; });
    EXPECT_EQ(detail->replyView()->editView()->text(), "再试一次");
}

TEST_F(Peers, MyExchangesSwitchBySegmentAndListOwnPosts) {
    logIn();
    const Json ten = listOf(10, [](int i) { return Json{{"ri_id", 900 + i}, {"ri_content", "我的帖子"}}; });
    server.on("/my_cityonline", Reply::json({{"code", 0}, {"data", ten}}));
    server.on("/my_join_online", Reply::json({{"code", 0}, {"data", Json::array()}}));
    auto root = std::make_shared<ui::ViewController>();
    show(root);
    auto mine = std::make_shared<QHMinePeersViewController>();
    nav->pushViewController(mine, false);
    ui::test::settle();
    // The cast gives null if the first child is another kind of screen, and the assertion then
    // stops the test before own is used.
    auto own = std::dynamic_pointer_cast<QHMyPeerViewController>(mine->viewControllers().at(0));
    ASSERT_TRUE(own);
    until([&] { return own->rows().size() == 10; });
    EXPECT_FALSE(own->table->refreshFooter()->isHidden());
    // The second list's view is not built until its segment is chosen.
    EXPECT_FALSE(mine->viewControllers().at(1)->isViewLoaded());

    // "我参与的" shows at once; the mark slides under it in 0.3 seconds.
    const double half = ui::Screen::size().width / 2;
    mine->titleStrip()->setSelectedSegmentIndex(1);
    mine->titleStripDidChange(1);
    EXPECT_EQ(mine->selectedIndex(), 1u);
    EXPECT_TRUE(mine->viewControllers().at(1)->isViewLoaded());
    ui::test::advance(0.3);
    EXPECT_DOUBLE_EQ(mine->mark()->center().x, half * 1.5);
    mine->titleStripDidChange(0);
    ui::test::advance(0.3);
    EXPECT_DOUBLE_EQ(mine->mark()->center().x, half * 0.5);

    // An empty first page clears the own posts.
    server.on("/my_cityonline", Reply::json({{"code", 0}, {"data", Json::array()}}));
    ASSERT_TRUE(ui::test::pullToRefresh(*own->table));
    // Both conditions are needed, since empty rows alone would not show that the refresh has
    // finished.
    until([&] { return own->rows().empty() && !own->list().isLoading(); });

    ASSERT_TRUE(ui::test::tap(mine->backButton));
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Peers, OwnPostRowPlacesItsButtonsUnderTheText) {
    logIn();
    // One cell goes through all the cases, as a reused table cell would, so updateData() must set
    // the title each time and not just when the post is hidden.
    QHMyPeerCell cell(ui::TableViewCellStyle::Default, "QHMyPeerCell");
    // The flag may be a boolean, a number or null: true and 1 offer 取消隐藏, while false and null
    // offer 隐藏.
    struct Case {
        Json ishide;
        const char* title;
    } cases[] = {{true, "取消隐藏"}, {false, "隐藏"}, {1, "取消隐藏"}, {nullptr, "隐藏"}};
    for (const auto& c : cases) {
        cell.dict = {{"ri_content", "一段较长的帖子内容，用来看按钮的位置是否跟着正文的底边走。"}, {"ishide", c.ishide}};
        cell.updateData();
        EXPECT_EQ(cell.hideBtn->currentTitle(), c.title);
        EXPECT_EQ(cell.deleteBtn->currentTitle(), "删除");
        // The position is measured from the label's own frame, so it holds for whatever height the
        // text wraps to: a label ending at 60 puts the button at 70.
        EXPECT_DOUBLE_EQ(cell.hideBtn->frame().y, cell.contentLabel->frame().maxY() + 10);
    }
}

}  // namespace
