/*
 * Drives the process-wide push client through registration, payload delivery and alias binding,
 * with a delegate that records what it is told. A delivered payload is stored under a new id, the
 * delegate hears the id, and the bytes are fetched back by it. The client outlives each test, so
 * its state carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/services/PushService.h"

using services::LinuxPushService;

namespace {

class RecordingDelegate : public services::PushServiceDelegate {
public:
    void pushServiceDidRegisterClient(const std::string& clientId) override { clients.push_back(clientId); }
    void pushServiceDidReceivePayload(const std::string& payloadId) override {
        // The marker keeps a payload that could not be found apart from one that is empty.
        payloads.push_back(LinuxPushService::instance().retrievePayload(payloadId).value_or("<none>"));
    }
    std::vector<std::string> clients;
    std::vector<std::string> payloads;
};

}  // namespace

TEST(PushServiceTest, DeliveredPayloadsReachTheDelegateWhileItLives) {
    auto& push = LinuxPushService::instance();
    auto delegate = std::make_shared<RecordingDelegate>();
    EXPECT_TRUE(push.startSdk("id", "key", "secret", delegate).ok());
    // An empty secret is refused, yet deliveries still reach the delegate given in the call
    // before.
    EXPECT_FALSE(push.startSdk("id", "key", "", delegate).ok());

    push.registerClient("client-1");
    std::string first = push.deliverPayload(R"({"type": 7})");
    std::string second = push.deliverPayload("");
    EXPECT_NE(first, second);
    EXPECT_EQ(delegate->clients, std::vector<std::string>{"client-1"});
    EXPECT_EQ(delegate->payloads, (std::vector<std::string>{R"({"type": 7})", ""}));
    EXPECT_EQ(push.retrievePayload("payload-unknown"), std::nullopt);

    // The client does not keep its delegate alive, and goes on without one.
    delegate.reset();
    push.registerClient("client-2");
    // An id comes back even when no delegate is left to hear it.
    EXPECT_FALSE(push.deliverPayload("later").empty());
}

TEST(PushServiceTest, UnbindingAnotherAliasKeepsTheBoundOne) {
    auto& push = LinuxPushService::instance();
    push.bindAlias("helper77");
    push.setTags({"杭州", "平安", "已注册账户"});
    push.unbindAlias("helper5");
    EXPECT_EQ(push.alias(), "helper77");
    push.unbindAlias("helper77");
    EXPECT_EQ(push.alias(), std::nullopt);
    // The log keeps requests as they were made: the unbinding of helper5 is listed though it
    // changed nothing.
    EXPECT_EQ(push.bindingLog(),
              (std::vector<std::string>{"bind:helper77", "tags:杭州,平安,已注册账户", "unbind:helper5", "unbind:helper77"}));
}
