// The consultation detail against a loopback server: the status line and the bar by level and
// first answer, the upgrade offers, answering (each request with only its own keys, a reload
// from page 1, the text kept when refused), a refused load, the favourite's debounce, the
// conversation's values, the own-answer mark and the share kind.
#include "consult/QHClientConsultDetailViewController.h"
#include "consult/QHConsultAnswerCell.h"
#include "ConsultScreenTest.h"
#include "platform/render/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Lists.h"

using namespace consult_test;
using tallyo::test::ReceivedRequest;

namespace {

constexpr const char* kAnswers = "/rest.php?r=rww/getanswers";
constexpr const char* kAnswer = "/rest.php?r=rqa/answer";
constexpr const char* kFavourite = "/rest.php?r=rww/favq";

// The uid decides whether a row counts as the user's own, which holds for "77", and qa is the
// number a row tap hands on as ria_id.
Json answer(const std::string& uid, int qa) {
    return {{"qa_id", qa}, {"u_id", uid}, {"name", "答主" + uid}, {"qa_content", "建议先配医疗险"}, {"user_icon", 2}};
}

// The q_id is a string while u_id is a number, so the tests also cover reading an id sent as text.
// The answers sit inside the question record, and isfav sets the favourite mark the page starts
// with.
Json question(const Json& answers, int isfav = 0) {
    return {{"q_id", "9001"}, {"u_id", 5100}, {"type", 3}, {"u_nick", "客户咨询"}, {"q_title", "重疾险保额怎么选？"},
            {"q_content", "35岁，有社保"}, {"isfav", isfav}, {"answer_info", answers}};
}

Reply envelope(const Json& data) { return Reply::json({{"code", 0}, {"message", "ok"}, {"data", data}}); }

class ConsultDetail : public ConsultScreenTest {
protected:
    // The login, the server's answer and the question id must all be in place before show, because
    // showing the page starts its first load. The wait at the end lets each test begin with that
    // load answered.
    std::shared_ptr<QHClientConsultDetailViewController> open(const Json& data, int level = 2) {
        logIn(level);
        server.on(kAnswers, envelope(data));
        auto detail = std::make_shared<QHClientConsultDetailViewController>();
        setScreenValue(detail, "qid", 9001);
        show(detail);
        until([&] { return detail->firstLoadAnswered(); });
        return detail;
    }
    // Matches the "r" parameter alone, so callers pass "rww/favq" and not the whole path that the
    // server's handlers are registered under.
    size_t requestsTo(const std::string& route) const {
        size_t n = 0;
        for (const auto& r : server.requests())
            if (r.param("r") == route) ++n;
        return n;
    }
    // Later matches overwrite earlier ones, so the newest request wins. Without a match the result
    // is a default request, so the tests wait for or count the request before they read it here.
    ReceivedRequest lastTo(const std::string& route) const {
        ReceivedRequest found;
        for (const auto& r : server.requests())
            if (r.param("r") == route) found = r;
        return found;
    }
    // A view that was not created counts as hidden, so a check for "not shown" holds either way.
    static bool visible(const ui::ViewPtr& view) { return view && !view->isHidden(); }
};

// The bar does not simply follow the status line: level 0 and level -1 show the same text, but the
// bar is missing at 0 and present at -1. For certified users the first answer decides; user 77 in
// second place still gets the prompt, while in first place both disappear.
TEST_F(ConsultDetail, StatusLineAndBarFollowTheLevelAndTheFirstAnswer) {
    const double h = ui::Screen::size().height;
    struct Case {
        const char* what;
        int level;
        Json answers;
        std::optional<std::string> status;  // nothing: hidden
        bool bar;
    } cases[] = {
        {"uncertified", 0, Json::array(), "您还不是认证用户,暂无法回答客户提问[立即升级]", false},
        {"negative level", -1, Json::array(), "您还不是认证用户,暂无法回答客户提问[立即升级]", true},
        {"certified, no answers", 2, Json::array(), "您还没有回答当前客户的咨询,用您的专业帮助客户", true},
        {"certified, someone else first", 1, {answer("5", 1), answer("77", 2)}, "您还没有回答当前客户的咨询,用您的专业帮助客户", true},
        {"certified, answered first", 2, {answer("77", 1), answer("5", 2)}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto detail = open(question(c.answers), c.level);
        EXPECT_EQ(visible(detail->statusLabel), c.status.has_value());
        if (c.status) {
            EXPECT_EQ(detail->statusLabel->text(), *c.status);
        }
        EXPECT_EQ(visible(detail->bottomView), c.bar);
        // The table gives up 52 points exactly when the bar shows, so hiding the bar must also
        // return its space.
        EXPECT_DOUBLE_EQ(detail->table->frame().height, h - 64 - (c.bar ? 52 : 0));
        // The header ends 5 points below the status line, or below the card when that line is
        // hidden, so a hidden line leaves no gap.
        const double below = c.status ? detail->statusLabel->frame().maxY() : detail->cardView->frame().maxY();
        EXPECT_DOUBLE_EQ(detail->topView->frame().height, below + 5);
        // The name is a fixed text: the record's u_nick says something else and must not appear
        // here.
        EXPECT_EQ(detail->nameLabel->text(), "Pellago用户");
        EXPECT_EQ(detail->titleString(), "客户咨询详情");
    }
}

// The level is -1 and not 0 because at 0 there is no bar to tap, as the table above shows.
TEST_F(ConsultDetail, UpgradeOffersBelowLevelOne) {
    auto detail = open(question(Json::array()), -1);
    // The status line leads to the upgrade page.
    ASSERT_TRUE(ui::test::tap(detail->statusBtn));
    ui::test::settle();
    EXPECT_EQ(top(), "QHAuthenUpgrateViewController");
    // Back to the detail page, so that the next upgrade page on top can only come from the bar.
    nav->popViewController(false);

    // The bar asks first; "取消" stays, "升级认证" opens the page.
    ASSERT_TRUE(ui::test::tap(detail->replyBarButton));
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "升级认证顾问才有权限回答客户的咨询，现在就去升级认证顾问？");
    ASSERT_TRUE(ui::test::answerAlert("取消"));
    ui::test::settle();
    EXPECT_EQ(top(), "QHClientConsultDetailViewController");
    ASSERT_TRUE(ui::test::tap(detail->replyBarButton));
    ASSERT_TRUE(ui::test::answerAlert("升级认证"));
    ui::test::settle();
    EXPECT_EQ(top(), "QHAuthenUpgrateViewController");
    // The upgrade branch must leave before any reply box is made.
    EXPECT_FALSE(detail->hasReplyView());

    // A certified agent's status line does nothing.
    auto certified = open(question(Json::array()), 2);
    ASSERT_TRUE(ui::test::tap(certified->statusBtn));
    ui::test::settle();
    EXPECT_EQ(top(), "QHClientConsultDetailViewController");
}

TEST_F(ConsultDetail, AnsweringSendsOnlyItsOwnKeysAndReloadsFromTheTop) {
    // The authors are 100 to 109, none of them user 77, so the bar stays up for answering, and ten
    // answers let the pull-up ask for page 2.
    const Json tenAnswers = listOf(10, [](int i) { return answer(std::to_string(100 + i), i); });
    auto detail = open(question(tenAnswers));
    ASSERT_TRUE(ui::test::triggerLoadMore(*detail->table));  // page 2 shown
    // Waiting for the footer as well makes sure page 2 is finished before the answer goes out. The
    // list then stands at page 2, which gives the later check for page 1 its meaning.
    until([&] { return requestsTo("rww/getanswers") == 2 && !detail->table->refreshFooter()->isRefreshing(); });
    EXPECT_EQ(lastTo("rww/getanswers").param("page"), "2");

    server.on(kAnswer, Reply::json({{"code", 0}, {"msg", "回答成功"}}));
    ASSERT_TRUE(ui::test::tap(detail->replyBarButton));
    ui::test::settle();
    auto box = detail->replyView();
    // The box must be the popup on screen, not just an object the page keeps.
    ASSERT_EQ(ui::Popup::current(*detail), box);
    ASSERT_TRUE(ui::test::type(box->editView(), "建议保额五十万"));
    ASSERT_TRUE(ui::test::tap(box->sendButton()));
    // The first two requests were pages 1 and 2, so the third is the reload that a successful
    // answer starts.
    until([&] { return requestsTo("rww/getanswers") == 3 && ui::ProgressHUD::allForView(detail->view()).empty(); });
    EXPECT_EQ(ui::Popup::current(*detail), nullptr);

    const auto sent = lastTo("rqa/answer");
    EXPECT_EQ(sent.param("content"), "建议保额五十万");
    EXPECT_EQ(sent.param("qid"), "9001");
    EXPECT_EQ(sent.param("uid"), "77");
    // A leftover page key from the list's parameters would show up here, and the answer's text
    // would show up in the reload checked below. The two requests must not share one set of
    // parameters.
    EXPECT_EQ(sent.param("page"), std::nullopt);
    const auto reload = lastTo("rww/getanswers");
    EXPECT_EQ(reload.param("page"), "1");
    EXPECT_EQ(reload.param("content"), std::nullopt);

    // Refused: the failure shows and the box holds the text again.
    server.on(kAnswer, Reply::json({{"code", 3}, {"msg", "您今天的回答次数已用完"}}));
    ASSERT_TRUE(ui::test::tap(detail->replyBarButton));
    ui::test::settle();
    ASSERT_TRUE(ui::test::type(detail->replyView()->editView(), "第二条回答"));
    ASSERT_TRUE(ui::test::tap(detail->replyView()->sendButton()));
    // The count of 2 includes the accepted answer from before. The server's own text is shown for
    // a refused answer, unlike for a refused load.
    until([&] { return requestsTo("rqa/answer") == 2 && ui::test::findByText("您今天的回答次数已用完"); });
    EXPECT_EQ(detail->replyView()->editView()->text(), "第二条回答");
    // Still three loads: a refused answer must not reload the list.
    EXPECT_EQ(requestsTo("rww/getanswers"), 3u);
}

// The page is built by hand because open() registers a successful answer, and here the first load
// has to be refused.
TEST_F(ConsultDetail, ARefusedLoadEndsTheLoadingQuietly) {
    logIn();
    server.on(kAnswers, Reply::json({{"code", 2}, {"message", "问题已删除"}}));
    auto detail = show(std::make_shared<QHClientConsultDetailViewController>());
    until([&] { return detail->firstLoadAnswered(); });
    // The extra half second gives a late message or spinner time to appear before the checks that
    // there is none.
    ui::test::advance(0.5);
    EXPECT_TRUE(ui::ProgressHUD::allForView(detail->view()).empty());
    EXPECT_EQ(ui::test::findByText("问题已删除"), nullptr);
    EXPECT_FALSE(detail->table->refreshHeader()->isRefreshing());
    // The page can be pulled again.
    server.on(kAnswers, envelope(question(Json::array())));
    ASSERT_TRUE(ui::test::pullToRefresh(*detail->table));
    // A filled record shows that the second answer was really taken in, not just that a request
    // was sent.
    until([&] { return requestsTo("rww/getanswers") == 2 && !detail->questionRecord.empty(); });
}

TEST_F(ConsultDetail, FavouriteSendsOnceASecondAfterTheLastTap) {
    struct Owner : QHClientConsultDetailViewControllerDelegate {
        int refreshed = 0;
        void refreshTable() override { ++refreshed; }
    };
    auto owner = std::make_shared<Owner>();
    // The question starts as a favourite, so the request sent below takes the mark away.
    auto detail = open(question(Json::array(), 1));
    // The delegate is set through the taker interface that the page implements. The test holds
    // owner itself, so it lives until the last check.
    std::static_pointer_cast<QHClientConsultDetailDelegateTaker>(detail)->setClientConsultDetailDelegate(owner);
    EXPECT_TRUE(detail->isCollection);
    EXPECT_EQ(detail->navBarRightBtn->imageForState(ui::ControlStateNormal), render::Image::named("dialogue_collection"));

    server.on(kFavourite, Reply::json({{"code", 0}}));
    detail->navigationBarRightButtonPressed(nullptr);
    ui::test::advance(0.5);
    detail->navigationBarRightButtonPressed(nullptr);
    ui::test::advance(0.9);
    // The second tap came at 0.5, so at 1.4 the first tap's second has long passed but the second
    // tap's has not. A timer that did not restart would have sent by now; the request goes out
    // before 1.6.
    EXPECT_EQ(requestsTo("rww/favq"), 0u);
    ui::test::advance(0.2);
    bool told = false;
    until([&] {
        // The message is remembered once seen, because it may be gone again by the time the
        // delegate is told.
        told = told || ui::test::findByText("取消收藏成功");
        return owner->refreshed == 1;
    });
    EXPECT_TRUE(told);
    EXPECT_EQ(requestsTo("rww/favq"), 1u);
    EXPECT_EQ(lastTo("rww/favq").param("qid"), "9001");
    EXPECT_FALSE(detail->isCollection);
    EXPECT_EQ(detail->navBarRightBtn->imageForState(ui::ControlStateNormal), render::Image::named("dialogue_uncollection"));
    const auto names = events();
    // Taps are counted one by one, even though the two of them led to a single request.
    EXPECT_EQ(std::count(names.begin(), names.end(), "v6_khzx_click_sc"), 2);

    // Refused: mark and flag stay.
    server.on(kFavourite, Reply::json({{"code", 9}}));
    detail->navigationBarRightButtonPressed(nullptr);
    ui::test::advance(1.0);
    until([&] { return ui::test::findByText("操作失败") != nullptr; });
    // The mark changes after the server accepts, so a refusal leaves it at the state of the last
    // accepted request.
    EXPECT_FALSE(detail->isCollection);
    EXPECT_EQ(owner->refreshed, 1);
}

// The delayed load means there is no question record yet when the tap is sent. The record would
// name 9001, so 4321 can only come from the value given to the page.
TEST_F(ConsultDetail, FavouriteBeforeTheFirstLoadNamesThePagesQuestion) {
    logIn();
    server.on(kAnswers, Reply::json({{"code", 0}, {"data", question(Json::array())}}).delayed(3));
    server.on(kFavourite, Reply::json({{"code", 0}}));
    auto detail = std::make_shared<QHClientConsultDetailViewController>();
    setScreenValue(detail, "qid", 4321);
    show(detail);
    detail->navigationBarRightButtonPressed(nullptr);
    ui::test::advance(1.0);
    until([&] { return requestsTo("rww/favq") == 1; });
    EXPECT_EQ(lastTo("rww/favq").param("qid"), "4321");
}

// The three authors differ, and only the middle one is the logged-in user, so the mark must be set
// for each row and not once for the table.
TEST_F(ConsultDetail, AnswerRowsMarkTheUsersOwnAndOpenTheirConversation) {
    auto detail = open(question({answer("5", 61), answer("77", 62), answer("9", 63)}));
    ASSERT_EQ(detail->table->numberOfRows(0), 3);
    for (int row = 0; row < 3; ++row) {
        auto cell = std::dynamic_pointer_cast<QHConsultAnswerCell>(detail->table->cellForRow({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(!cell->imageIV->isHidden(), row == 1) << row;
    }
    ASSERT_TRUE(ui::test::tapRow(*detail->table, {0, 2}));
    ui::test::settle();
    EXPECT_EQ(top(), "QHChatViewController");
    // The tapped third answer gives ria_id 63, while quserID and planType come from the question's
    // u_id and type. The ids are numbers here although the record's q_id is text.
    EXPECT_EQ(topValues(), (Json{{"type", 1}, {"ri_id", 9001}, {"ria_id", 63}, {"quserID", 5100}, {"planType", 3}}));
}

TEST_F(ConsultDetail, TheConsultationShareKindHoldsOnlyForItsShare) {
    auto detail = open(question(Json::array()));
    EXPECT_EQ(user()->shareModel, 0);
    EXPECT_EQ(detail->shareContent().title, "重疾险保额怎么选？");
    // The address is built from the question's id and the user's id, here 9001 and 77.
    EXPECT_EQ(detail->shareContent().url, server.baseUrl() + "qashare/9001/77");
    detail->showSharePanel();
    // The kind is set when the panel opens; until then the shared user value stays 0.
    EXPECT_EQ(user()->shareModel, 4);
    detail->selectShareButton(0);  // WeChat is not installed here: the panel closes all the same
    ui::test::settle();
    // The kind has to go back to 0 because it is kept on the user and would otherwise carry over
    // into the next share. The share address is not cleared with it.
    EXPECT_EQ(user()->shareModel, 0);
    EXPECT_EQ(user()->shareUrl, server.baseUrl() + "qashare/9001/77");
    EXPECT_EQ(ui::Popup::current(*detail), nullptr);
}

}  // namespace
