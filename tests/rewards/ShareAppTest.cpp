// Invitation shares: one report per notice, with the page open, left and opened again, and with
// two reporting pages open at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "rewards/QHShareAppViewController.h"
#include "rewards/RewardsFixture.h"

using tallyo::test::Reply;
using tallyo::test::RewardsFixture;

namespace {

class ShareApp : public RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        server.on("/v6_shareApp", Reply::envelope(0, "分享成功", nullptr));
        show(std::make_shared<ui::ViewController>());
    }
    void notice() { core::NotificationCenter::defaultCenter().post("NSNotification_InviteFriend_Success"); }
    size_t reports() const { return server.requestsTo("/v6_shareApp").size(); }
};

}  // namespace

TEST_F(ShareApp, EachNoticeIsReportedOnce) {
    auto first = std::make_shared<QHShareAppViewController>();
    nav->pushViewController(first, false);
    ui::test::settle();
    EXPECT_EQ(user()->shareModel, 0);
    nav->popViewController(false);
    first.reset();
    ui::test::settle();
    notice();
    settle();
    EXPECT_EQ(reports(), 0u) << "a page that left reports nothing";

    auto page = std::make_shared<QHShareAppViewController>();
    nav->pushViewController(page, false);
    auto another = std::make_shared<QHShareAppViewController>();
    nav->pushViewController(another, false);
    ui::test::settle();
    notice();
    ASSERT_TRUE(waitForRequests("/v6_shareApp", 1));
    settle(0.3);
    EXPECT_EQ(reports(), 1u) << "two reporting pages, one report";
    EXPECT_EQ(server.requestsTo("/v6_shareApp")[0].param("userid"), "77");
    notice();
    ASSERT_TRUE(waitForRequests("/v6_shareApp", 2));
}

// A report the server refuses, or that fails on the way, shows its failure word for two seconds
// over the page, and nothing is sent again.
TEST_F(ShareApp, AFailedReportShowsItsWordForTwoSeconds) {
    auto page = std::make_shared<QHShareAppViewController>();
    nav->pushViewController(page, false);
    ui::test::settle();
    // The page's own load ends first: its end takes the loading HUD away.
    ASSERT_TRUE(waitFor([&] { return hudText(page->view()).empty(); }, kPageWait));
    struct Case {
        const char* what;
        Reply reply;
        std::string word;  // empty: whatever the transfer's failure says
    } cases[] = {
        {"refused", Reply::envelope(1, "邀请记录失败", nullptr), "邀请记录失败"},
        {"a server fault", Reply::withStatus(502, "bad gateway"), ""},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/v6_shareApp", c.reply);
        notice();
        ASSERT_TRUE(waitForRequests("/v6_shareApp", ++sent));
        ASSERT_TRUE(waitFor([&] { return !hudText(page->view()).empty(); }));
        const std::string word = hudText(page->view());
        if (!c.word.empty()) EXPECT_EQ(word, c.word);
        ui::test::advance(1.9);
        EXPECT_EQ(hudText(page->view()), word) << "the word went before two seconds";
        ui::test::advance(0.2);
        EXPECT_EQ(hudText(page->view()), "") << "the word stayed past two seconds";
        EXPECT_EQ(reports(), sent) << "a failed report is sent again";
    }
}
