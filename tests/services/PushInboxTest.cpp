/*
 * Puts JSON files into an inbox folder and follows each one to the push client's delegate, to the
 * rejected folder, or nowhere. The fixture registers one recorder with the process-wide push
 * client, while each test builds its own inbox on top. Files already there are delivered inside
 * start(); later ones arrive as the main run loop turns or when deliverWaiting() is called.
 * Delivery hands over an id only, so the recorder fetches the bytes from the client within the
 * callback.
 */
#include "platform/services/PushInbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Json.h"
#include "platform/services/PushService.h"

namespace {

namespace fs = std::filesystem;

// Hears payloads as the app's push hook does: by id, fetching the bytes from the client.
class Recorder : public services::PushServiceDelegate {
public:
    // A null entry means the client had no bytes for the id. Bytes that do not parse give a
    // discarded value instead of an exception, since parsing runs with exceptions off.
    std::vector<Json> received;
    void pushServiceDidReceivePayload(const std::string& payloadId) override {
        auto bytes = services::LinuxPushService::instance().retrievePayload(payloadId);
        received.push_back(bytes ? Json::parse(*bytes, nullptr, false) : Json());
    }
};

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Written under a hidden name, then renamed in: how senders avoid a half-written message.
void drop(const fs::path& folder, const std::string& name, const std::string& bytes) {
    writeFile(folder / ("." + name + ".part"), bytes);
    // Both names lie in one folder, so the rename stays on one file system and the final name
    // appears with its whole content.
    fs::rename(folder / ("." + name + ".part"), folder / name);
}

class PushInboxTest : public ::testing::Test {
protected:
    // The client does not keep its delegate alive, so the fixture owns the recorder for the length
    // of the test.
    void SetUp() override { ASSERT_TRUE(services::LinuxPushService::instance().startSdk("app", "key", "secret", recorder)); }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(PushInboxTest, DeliversWaitingAndDroppedMessagesToTheDelegateAndRemovesThem) {
    services::PushInbox inbox;
    fs::create_directories(inbox.folder());
    // Written in reverse name order, so the order checked below cannot come from the order of
    // creation.
    writeFile(inbox.folder() / "b-waiting.json", R"({"aps":{"alert":"second"}})");
    writeFile(inbox.folder() / "a-waiting.json", R"({"aps":{"alert":"新消息"},"type":"1"})");
    ASSERT_TRUE(inbox.start());
    ASSERT_EQ(recorder->received.size(), 2u);  // in name order
    EXPECT_EQ(recorder->received[0]["aps"]["alert"], "新消息");
    EXPECT_EQ(recorder->received[1]["aps"]["alert"], "second");

    drop(inbox.folder(), "c.json", R"({"aps":{"alert":"dropped"}})");
    // Nothing calls deliverWaiting() here: the watching inbox has to notice the file by itself
    // within the ten seconds allowed.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return recorder->received.size() == 3; }, 10));
    EXPECT_EQ(recorder->received[2]["aps"]["alert"], "dropped");
    EXPECT_FALSE(fs::exists(inbox.folder() / "c.json"));
    EXPECT_FALSE(fs::exists(inbox.folder() / "a-waiting.json"));
}

TEST_F(PushInboxTest, MovesAsideWhatIsNotAJsonObjectAndLeavesOtherFilesAlone) {
    services::PushInbox inbox;
    ASSERT_TRUE(inbox.start());
    // nested.json is well-formed and its root is an object, so it is turned away for its 100,000
    // nested arrays and not for its syntax.
    struct Case {
        const char* name;
        std::string bytes;
    } rejected[] = {
        {"truncated.json", R"({"aps":{"alert")"},
        {"array.json", R"([1,2])"},
        {"text.json", "hello"},
        {"empty.json", ""},
        {"binary.json", "\xff\xfe\x00\x01"},
        {"nested.json", R"({"aps":)" + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const auto& c : rejected) writeFile(inbox.folder() / c.name, c.bytes);
    writeFile(inbox.folder() / "notes.txt", R"({"aps":{}})");
    writeFile(inbox.folder() / ".hidden.json", R"({"aps":{}})");
    // Zero is the number delivered; the six files moved aside do not count.
    EXPECT_EQ(inbox.deliverWaiting(), 0);
    EXPECT_TRUE(recorder->received.empty());
    for (const auto& c : rejected) {
        EXPECT_FALSE(fs::exists(inbox.folder() / c.name)) << c.name;
        EXPECT_TRUE(fs::exists(inbox.rejectedFolder() / c.name)) << c.name;
    }
    EXPECT_TRUE(fs::exists(inbox.folder() / "notes.txt"));
    EXPECT_TRUE(fs::exists(inbox.folder() / ".hidden.json"));

    // A second bad file of the same name keeps the first one.
    writeFile(inbox.folder() / "array.json", "[]");
    inbox.deliverWaiting();
    EXPECT_TRUE(fs::exists(inbox.rejectedFolder() / "array.json"));
    EXPECT_TRUE(fs::exists(inbox.rejectedFolder() / "array.json.1"));

    // The inbox still works after bad files.
    drop(inbox.folder(), "ok.json", R"({"n":1})");
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return recorder->received.size() == 1; }, 10));
}

TEST_F(PushInboxTest, StopsDeliveringOnceStopped) {
    services::PushInbox inbox;
    ASSERT_TRUE(inbox.start());
    inbox.stop();
    EXPECT_FALSE(inbox.isWatching());
    drop(inbox.folder(), "late.json", R"({"n":1})");
    // The condition never holds, so the loop runs its full half second and gives a watcher that
    // was still live the time to deliver.
    core::RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_TRUE(recorder->received.empty());
    EXPECT_TRUE(fs::exists(inbox.folder() / "late.json"));
}

}  // namespace
