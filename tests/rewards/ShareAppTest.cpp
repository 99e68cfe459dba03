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
