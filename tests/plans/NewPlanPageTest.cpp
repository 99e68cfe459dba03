// The web plan book page in real WebKit: the page closes the screen and opens the feedback page
// through the plan bridge, shares (twice, and with bad data), and a page that cannot load leaves
// the bar's back button.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "foundation/QHShareContent.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/webview/WebView.h"
#include "plans/QHNewPlanViewController.h"
#include "support/TestHome.h"
#include "support/Waits.h"

using namespace plans_test;

namespace {

constexpr double kWait = tallyo::test::kPageWait;

class NewPlanPage : public PlansFixture {
protected:
    void SetUp() override {
        // The last argument 0 keeps a value already set in the environment. The variable goes in
        // before the base fixture's SetUp, ahead of the screens and web view a test makes.
        setenv("GTK_A11Y", "none", 0);
        PlansFixture::SetUp();
        server.on("/pages/plan-book.html", Reply::text(tallyo::test::readFixture("pages/plan-book.html"), "text/html; charset=utf-8"));
        server.on("/pages/plan-block.jpg", Reply::text(tallyo::test::readFixture("pages/plan-block.jpg"), "image/jpeg"));
        logIn();
    }
    // Puts the page on top of an empty root screen, so that closing it has somewhere to go back
    // to. The wait ends when loading stops, which a failed load does too, so the refused address
    // can use this helper as well.
    void open(const std::string& url) {
        page = std::make_shared<QHNewPlanViewController>();
        page->setScreenValue("url", url);
        show(std::make_shared<ui::ViewController>());
        push(page);
        ASSERT_TRUE(waitFor([&] { return !page->web->isLoading(); }, kWait));
    }
    void click(const std::string& id) {
        // The trailing true gives the script a plain value to return. What the click sets off may
        // come later, so callers wait for its effect.
        auto result = page->web->evaluateScriptAndWait("document.getElementById('" + id + "').click(); true", kWait);
        EXPECT_TRUE(result.ok()) << id;
    }
    std::shared_ptr<QHNewPlanViewController> page;
};

}  // namespace

TEST_F(NewPlanPage, ThePageLeavesAndOpensFeedbackThroughTheBridge) {
    open(server.url("pages/plan-book.html"));
    EXPECT_TRUE(page->navView->isHidden());
    ASSERT_TRUE(waitFor([&] { return page->titleString() == "平安福重疾保障计划"; }, kWait));
    click("feedback");
    ASSERT_TRUE(waitFor([&] { return std::string(nav->topViewController()->className()) == "QHFeedbackViewController"; }, kWait));
    // The page must be on top again before the next bridge calls.
    nav->popViewController(false);
    ui::test::settle();
    // An activity name the bridge does not open leaves the page on top.
    page->showActivity("OtherActivity");
    ui::test::settle();
    EXPECT_EQ(nav->topViewController(), page);
    click("close");
    // One screen left means that only the root remains.
    ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 1; }, kWait));
}

TEST_F(NewPlanPage, SharesFillThePanelAndBadDataIsRefused) {
    // A starting value other than 0 makes both changes visible: the page sets 0 while it is open,
    // and 3 must be back after it is popped.
    user()->shareModel = 3;
    open(server.url("pages/plan-book.html"));
    EXPECT_EQ(user()->shareModel, 0);
    click("share");
    ASSERT_TRUE(waitFor([&] { return ui::Popup::current(*page) != nullptr; }, kWait));
    EXPECT_EQ(page->shareContent->title, "平安福重疾保障计划");
    EXPECT_EQ(page->shareContent->url, server.url("pages/plan-book.html"));
    ASSERT_NE(page->shareContent->thumbImage, nullptr);

    // A second share closes the panel and opens it again with its own data, without a picture.
    page->share(R"({"title": "第二份", "content": "说明", "shortlink": "http://127.0.0.1/s2"})");
    // A popup alone would not prove the second share, as it could still be the first panel, so the
    // title is tested with it.
    ASSERT_TRUE(waitFor([&] { return ui::Popup::current(*page) != nullptr && page->shareContent->title == "第二份"; }, kWait));
    // This data names no picture, so the one from the first share must not stay behind.
    EXPECT_EQ(page->shareContent->thumbImage, nullptr);
    EXPECT_EQ(page->shareContent->thumbImageUrl, "");
    page->selectShareButton(5);  // no text messages on this device
    ui::test::settle();
    ASSERT_NE(ui::test::topAlert(), nullptr);
    EXPECT_EQ(ui::test::topAlert()->message(), "设备不支持短信功能");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    EXPECT_EQ(ui::Popup::current(*page), nullptr);

    // Text that is not JSON brings up the alert at once and opens no panel.
    page->share("{not json");
    ASSERT_NE(ui::test::topAlert(), nullptr);
    EXPECT_EQ(ui::test::topAlert()->title(), "提示");
    EXPECT_EQ(ui::test::topAlert()->message(), "分享数据获取失败");
    ASSERT_TRUE(ui::test::answerAlert("确定"));
    EXPECT_EQ(ui::Popup::current(*page), nullptr);

    nav->popViewController(false);
    ui::test::settle();
    EXPECT_EQ(user()->shareModel, 3);
}

TEST_F(NewPlanPage, AFailedLoadShowsTheWayBack) {
    // The load ends in failure, and only then does the hidden bar appear with its back button.
    open(tallyo::test::refusedUrl());
    ASSERT_TRUE(waitFor([&] { return !page->navView->isHidden(); }, kWait));
    ASSERT_TRUE(ui::test::tap(ui::ViewPtr(page->navBarLeftBtn)));
    ui::test::settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}
