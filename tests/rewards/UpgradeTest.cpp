// The certification upgrade pager, the privileges page for each state of the paid right, the
// fill-in page's checks and hand-over, and the diamond advisor application.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "rewards/QHAuthenUpgrateViewController.h"
#include "rewards/QHOtherServiceViewController.h"
#include "rewards/QHUserLevelInfoViewController.h"
#include "rewards/RewardsFixture.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

// Tests the certification pages through the state that a login dictionary puts in the global model
// and through the navigation stack. The privileges test signs in anew for each row and builds a
// page from that state. The fill-in and level page tests register the target screens by name
// first, then read the top of the stack to see what was opened. The application test follows its
// request to the test server. Messages stay on screen for a while, so several tests advance the
// time between steps.
class Upgrade : public RewardsFixture {
protected:
    // Only the two state fields vary. The end date is fixed, so the expiry texts can be compared
    // whole.
    void signIn(int64_t isWillOver, int64_t userlevel) {
        GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"},
                                                          {"password", "pw-hash"},
                                                          {"is_will_over", isWillOver},
                                                          {"userlevel", userlevel},
                                                          {"s_end_date", "2027-06-30"}});
    }
};

}  // namespace

// The rows with is_will_over 1 differ only in userlevel: both offer the renewal button, but level
// 1 still shows the end date while level 0 says the right has run out.
TEST_F(Upgrade, ThePrivilegesPageShowsTheStateOfThePaidRight) {
    struct Case {
        int64_t isWillOver, userlevel;
        const char* heading;
        const char* button;  // nullptr: hidden
        const char* expiry;  // nullptr: none
    } cases[] = {
        {0, 0, "认证用户享有的特权:", "立即认证", nullptr},
        {2, 1, "您可享受以下权限:", nullptr, "您的特权将于 2027-06-30 到期"},
        {1, 1, "您可享受以下权限:", "续费", "您的特权将于 2027-06-30 到期"},
        {1, 0, "您可享受以下权限:", "续费", "您的特权已到期，续费后将继续享有认证用户特权"},
    };
    for (const auto& c : cases) {
        // Joins both fields into one number, so the row {2, 1} is traced as 21.
        SCOPED_TRACE(c.isWillOver * 10 + c.userlevel);
        signIn(c.isWillOver, c.userlevel);
        // A new page is made after each sign-in, so no label or button is carried over from the
        // row before.
        auto page = std::make_shared<QHNormalUserViewController>();
        show(page);
        ui::test::settle();
        EXPECT_EQ(page->headingLabel->text(), c.heading);
        EXPECT_EQ(page->authenBtn->isHidden(), c.button == nullptr);
        if (c.button) {
            EXPECT_EQ(page->authenBtn->currentTitle(), c.button);
        }
        // expiryLabel may be null. A missing label and a row without an expiry both become the
        // empty string, so they compare equal.
        EXPECT_EQ(page->expiryLabel ? page->expiryLabel->text() : std::string(), c.expiry ? c.expiry : "");
        // The thanks line is expected for each non-zero is_will_over, the lapsed right included.
        EXPECT_EQ(ui::test::findByText("非常感谢，您已认证成功！") != nullptr, c.isWillOver != 0);
    }
}

TEST_F(Upgrade, TheFillInPageChecksThenHandsNameAndIdOver) {
    standIn("QHTallyoActivateViewController");
    show(std::make_shared<ui::ViewController>());
    auto fill = std::make_shared<QHFillInInfoViewController>();
    nav->pushViewController(fill, false);
    ui::test::settle();
    // Each row has one fault. The first name is only blanks, which count as empty, beside a
    // complete id; the third id is the first row's without its final X, 17 characters instead of
    // 18.
    struct Case {
        const char* name;
        const char* id;
        const char* refusal;
    } cases[] = {
        {"   ", "11010519491231002X", "内容不能为空"},
        {"张晓明", "", "内容不能为空"},
        {"张晓明", "11010519491231002", "身份证格式不正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        fill->nameTF->setText(c.name);
        fill->IDCodeTF->setText(c.id);
        fill->nextBtnClick();
        EXPECT_TRUE(ui::test::findByText(c.refusal));
        // The first two rows expect the same text, so the first message needs time to go, or it
        // could pass for the second row's.
        ui::test::advance(1.5);
        EXPECT_EQ(topName(), "QHFillInInfoViewController");
    }
    fill->nameTF->setText("张晓明");
    // A small x is accepted as the last character and handed over as typed, not capitalised.
    fill->IDCodeTF->setText("11010519491231002x");
    fill->nextBtnClick();
    ui::test::settle();
    ASSERT_EQ(topName(), "QHTallyoActivateViewController");
    EXPECT_EQ(made["QHTallyoActivateViewController"]->values["receiveDict"],
              (Json{{"name", "张晓明"}, {"idcard", "11010519491231002x"}}));
}

TEST_F(Upgrade, ThePagerTurnsByTitlesAndSwipesAndStaysAtItsEnds) {
    show(std::make_shared<ui::ViewController>());
    auto pager = std::make_shared<QHAuthenUpgrateViewController>();
    nav->pushViewController(pager, false);
    ui::test::settle();
    EXPECT_EQ(pager->pager->pages()[0]->className(), std::string("QHNormalUserViewController"));
    EXPECT_EQ(pager->pager->pages()[1]->className(), std::string("QHOtherServiceViewController"));
    const double w = ui::Screen::size().width;
    // The pager opens on its first page, so a swipe right has nowhere to go and must leave page
    // and title unchanged.
    pager->pager->swipe(ui::SwipeRight);
    ui::test::settle();
    EXPECT_EQ(pager->currentPage(), 0);
    EXPECT_TRUE(pager->titleBtns[0]->isSelected());
    ASSERT_TRUE(ui::test::tap(pager->titleBtns[1]));
    ui::test::settle();
    EXPECT_EQ(pager->currentPage(), 1);
    // Each title has half the width, and the bar is centred under its title. At a width of 375
    // that is (187.5 - 72.5) / 2 + 187.5 = 245.
    EXPECT_DOUBLE_EQ(pager->colorView->frame().x, (w / 2 - 72.5) / 2 + w / 2);
    pager->pager->swipe(ui::SwipeLeft);
    ui::test::settle();
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_TRUE(pager->titleBtns[1]->isSelected());
    EXPECT_FALSE(pager->titleBtns[0]->isSelected());
}

TEST_F(Upgrade, TheDiamondApplicationGoesOutOnlyWhenConfirmed) {
    server.on("/applyDiamond", Reply::envelope(0, "ok", nullptr));
    auto page = std::make_shared<QHOtherServiceViewController>();
    show(page);
    ui::test::settle();
    page->moreInfoBtnClick();
    ASSERT_TRUE(ui::test::answerAlert("取消"));
    // Gives a request sent by mistake time to arrive before the count is taken.
    settle();
    EXPECT_EQ(server.requestsTo("/applyDiamond").size(), 0u);
    // Applying twice shows that the page can send again after a success. The server's count runs
    // on, so round i waits for i requests in all.
    for (size_t i = 1; i <= 2; ++i) {
        page->moreInfoBtnClick();
        ASSERT_TRUE(ui::test::topAlert());
        EXPECT_EQ(ui::test::topAlert()->title(), "提交申请");
        ASSERT_TRUE(ui::test::answerAlert("提交"));
        ASSERT_TRUE(waitForRequests("/applyDiamond", i));
        ASSERT_TRUE(waitFor([] { return ui::test::findByText("申请成功") != nullptr; }));
        // Lets the success message go, so the second round can't find the first one's.
        ui::test::advance(2.5);
    }
    const auto sent = server.lastRequestTo("/applyDiamond");
    EXPECT_EQ(sent.param("device_type"), "2");
    EXPECT_EQ(sent.param("userid"), "77");
}

TEST_F(Upgrade, TheLevelPageOpensTheScreensItsPageNamesExactly) {
    standIn("QHTallyoActivateViewController");
    standIn("QHMineRealNameController");
    GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"}, {"password", "pw-hash"}, {"agent_level", 2}});
    EXPECT_EQ(QHUserLevelInfoViewController::levelAddress(user()->agent_level), server.baseUrl() + "userlevelInfo?userlevel=2");
    show(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<QHUserLevelInfoViewController>();
    nav->pushViewController(page, false);
    ui::test::settle();
    // A name in the wrong case, a null and an unknown name must each open nothing, and the null
    // must not throw.
    for (const Json& name : {Json("activationActivity"), Json(), Json("share")}) page->showActivity(name);
    settle();
    EXPECT_EQ(topName(), "QHUserLevelInfoViewController");
    // Both screens are asked for before anything settles, so the second push must not be lost or
    // overtake the first. The stack then holds the root, the level page and the two screens in the
    // order of the calls.
    page->showActivity("RealNameIdentifyActivity");
    page->showActivity("ActivationActivity");
    settle();
    ui::test::settle();
    const auto stack = nav->viewControllers();
    ASSERT_EQ(stack.size(), 4u);
    EXPECT_EQ(std::string(stack[2]->className()), "QHMineRealNameController");
    EXPECT_EQ(std::string(stack[3]->className()), "QHTallyoActivateViewController");
}
