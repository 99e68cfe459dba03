/*
 * Feeds payload texts to the push client of a launched app and checks what the delegate writes to
 * the user's message.plist and which notices it posts. Payloads go in through deliver(); stored()
 * and order() read the file back, while posted and chatObjects hold what the observers saw.
 * Storing and posting are finished when deliver() returns, but the device token and the silent
 * login need the run loop to turn. The file outlives a single payload, so tests that loop over
 * cases remove it between them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GlobalModel.h"
#include "platform/core/AppHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Plist.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PushService.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"
#include "platform/core/Keychain.h"
#include "platform/core/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"

namespace {

// The order is relied on by index: 0 is the chat page, 1 the banners, 2 the general push notice.
const std::vector<std::string> kNames = {"NSNotification_home_updateChatViewMessage",
                                         "NSNotification_home_updateADMessage",
                                         "NSNotification_home_updatePushMessage"};

// A launched app whose push client delivers payloads to the delegate; every push
// announcement is counted.
class PushMessageTest : public ::testing::Test {
protected:
    // Observers are added after the launch, so announcements made during start-up are not counted.
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        core::UserDefaults::resetStandard();
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(ui::Application::shared().launch(Json::object()));
        for (const auto& name : kNames)
            observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, [this](const core::Notification& n) {
                    ++posted[n.name];
                    // Notices without an object are counted but leave nothing here, so chatObjects
                    // holds just the records that were handed over.
                    if (!n.object.is_null()) chatObjects.push_back(n.object);
                }));
    }

    // Logs in without a server by parsing the fixture's answer with another user id put in. The id
    // matters because it names the folder of the message store.
    void logIn(const std::string& userid) {
        auto data = Json::parse(tallyo::test::readFixture("login/login_answer.json"))["data"];
        data["userid"] = userid;
        GlobalModel::parseGlobalModelWithLoginDictionary(data);
    }

    void deliver(const std::string& text) { services::LinuxPushService::instance().deliverPayload(text); }

    static std::filesystem::path storeIn(const std::string& folder) {
        return core::AppHome::documents() / folder / "message.plist";
    }
    // A missing or unreadable file gives a null value, which has size 0 and iterates as empty, so
    // callers need no separate check.
    static Json stored(const std::string& folder = "0") {
        auto list = core::readPlist(storeIn(folder));
        return list ? list.value() : Json();
    }
    // The "n" marks of the stored records, in file order.
    static std::vector<int> order(const std::string& folder = "0") {
        std::vector<int> marks;
        // A record without a mark shows up as -1 instead of being skipped, so an unexpected record
        // still breaks the comparison.
        for (const auto& item : stored(folder)) marks.push_back(item.value("n", -1));
        return marks;
    }

    std::shared_ptr<AppDelegate> delegate;
    std::map<std::string, int> posted;
    std::vector<Json> chatObjects;

private:
    std::vector<core::Observer> observers_;
};

}  // namespace

// Text that is not JSON, an array and an object without a type are all stored like type 0. Types
// with no rule of their own, such as 18, -4 and 307, fall to category 1 and can be clicked. A type
// sent as the string "14" is not taken for a missing one, which would give category 3.
TEST_F(PushMessageTest, CategoryAndClickabilityFollowTheType) {
    struct Case {
        std::string payload;
        int category;
        int isCanClick;
    };
    const std::vector<Case> cases = {
        {R"({"type":0})", 3, 1},     {R"({"type":12})", 3, 1},   {R"({"type":13})", 3, 1},
        {R"({})", 3, 1},             {R"({"type":11})", 4, 1},   {R"({"type":15})", 4, 1},
        {R"({"type":201})", 5, 0},   {R"({"type":301})", 6, 0},  {R"({"type":302})", 6, 1},
        {R"({"type":305})", 6, 1},   {R"({"type":306})", 6, 0},  {R"({"type":401})", 2, 1},
        {R"({"type":1})", 1, 0},     {R"({"type":5})", 1, 0},    {R"({"type":7})", 1, 1},
        {R"({"type":9})", 1, 0},     {R"({"type":19})", 1, 0},   {R"({"type":18})", 1, 1},
        {R"({"type":-4})", 1, 1},    {R"({"type":"14"})", 1, 0}, {R"({"type":307})", 1, 1},
        {"not json at all", 3, 1},   {R"([1,2])", 3, 1},
    };
    for (const auto& c : cases) {
        // Starts each row without a store, so the single record found is the one just delivered.
        std::filesystem::remove(storeIn("0"));
        deliver(c.payload);
        auto list = stored();
        ASSERT_EQ(list.size(), 1u) << c.payload;
        EXPECT_EQ(list[0]["category"], c.category) << c.payload;
        EXPECT_EQ(list[0]["isCanClick"], c.isCanClick) << c.payload;
        EXPECT_EQ(list[0]["isRead"], false) << c.payload;
        EXPECT_EQ(list[0]["date"], core::formatDate(core::now(), "yyyy-MM-dd HH:mm")) << c.payload;
    }
}

TEST_F(PushMessageTest, SequencesOfPayloads) {
    struct Case {
        std::string what;
        // The conversation the chat page is showing. Both ids must match for a message to be shown
        // without being stored: with 5 and 6 on screen, a message for 5 and 7 is stored.
        int64_t qidOnScreen = 0, aidOnScreen = 0;
        std::vector<std::string> payloads;
        std::vector<int> order;  // "n" marks in the file, newest first
        int chat = 0, ad = 0, push = 0;
        // Needed besides order, because an absent file and an empty list both read back as no
        // marks.
        bool fileMade = true;
    };
    // New records go to the front, while a chat message for a known conversation takes the old
    // one's place. In the replacing case the file goes from 1 to 2,1, then mark 3 replaces mark 1
    // to give 2,3, and mark 4 goes in front: 4,2,3. A repeated payload is not stored again but is
    // still announced, hence a push count of 2 for one record.
    const std::vector<Case> cases = {
        {"type 10 changes nothing", 0, 0, {R"({"type":10,"n":1})"}, {}, 0, 0, 0, false},
        {"type 9 reloads the banners", 0, 0, {R"({"type":9,"n":1})"}, {1}, 0, 1, 1},
        {"chat of the conversation on screen is only shown", 5, 6, {R"({"type":0,"qid":5,"aid":6,"n":1})"}, {}, 1, 0, 0,
         false},
        {"chat of another conversation is stored", 5, 6, {R"({"type":12,"qid":5,"aid":7,"n":1})"}, {1}, 1, 0, 1},
        {"a newer chat message replaces its conversation in place",
         0,
         0,
         {R"({"type":0,"qid":1,"aid":1,"n":1})", R"({"type":1,"n":2})", R"({"type":13,"qid":1,"aid":1,"n":3})",
          R"({"type":0,"qid":2,"aid":1,"n":4})"},
         {4, 2, 3},
         3,
         0,
         4},
        {"a chat message without a conversation replaces nothing",
         0,
         0,
         {R"({"type":1,"n":1})", R"({"type":0,"n":2})", R"({"type":0,"n":3})"},
         {3, 2, 1},
         2,
         0,
         3},
        {"only chat records of the same conversation are replaced",
         0,
         0,
         {R"({"type":401,"qid":1,"aid":1,"n":1})", R"({"type":0,"qid":1,"aid":1,"n":2})"},
         {2, 1},
         1,
         0,
         2},
        {"the same payload twice is stored once",
         0,
         0,
         {R"({"type":2,"title":"t","n":1})", R"({"type":2,"title":"t","n":1})"},
         {1},
         0,
         0,
         2},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(storeIn("0"));
        posted.clear();
        // Zero stands for no conversation on screen. A chat message without ids does not match it
        // and is stored.
        delegate->globalModel->qid = c.qidOnScreen;
        delegate->globalModel->aid = c.aidOnScreen;
        for (const auto& p : c.payloads) deliver(p);
        EXPECT_EQ(std::filesystem::exists(storeIn("0")), c.fileMade) << c.what;
        EXPECT_EQ(order(), c.order) << c.what;
        // Reading a name that was never posted creates a zero entry in the map, so silence
        // compares equal to 0.
        EXPECT_EQ(posted[kNames[0]], c.chat) << c.what;
        EXPECT_EQ(posted[kNames[1]], c.ad) << c.what;
        EXPECT_EQ(posted[kNames[2]], c.push) << c.what;
    }
}

// A null title at the top level becomes an empty string, while nulls inside nested objects and
// arrays survive the trip through the file. The record handed to the chat page has the same title
// and already carries its category.
TEST_F(PushMessageTest, NullsAreKeptAndTheChatPageGetsTheRecord) {
    deliver(R"({"type":0,"qid":3,"aid":4,"title":null,"extra":{"a":null,"b":[null,1]}})");
    auto list = stored();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["title"], "");
    EXPECT_TRUE(list[0]["extra"]["a"].is_null());
    EXPECT_EQ(list[0]["extra"]["b"], Json::parse("[null,1]"));
    ASSERT_EQ(chatObjects.size(), 1u);
    EXPECT_EQ(chatObjects[0]["title"], "");
    EXPECT_EQ(chatObjects[0]["category"], 3);

    // The stored record reads back equal, so the same payload again is not added.
    deliver(R"({"type":0,"qid":3,"aid":4,"title":null,"extra":{"a":null,"b":[null,1]}})");
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(PushMessageTest, TheStoreBelongsToTheUserLoggedInWhenTheMessageArrives) {
    struct Case {
        std::optional<std::string> userid;
        std::string folder;
    };
    // The case without a login comes first because nothing in the loop logs out again. Only an id
    // made of digits names a folder; "../x", "7/8" and "12a" all fall back to "0".
    const std::vector<Case> cases = {{std::nullopt, "0"}, {"77", "77"}, {"../x", "0"}, {"7/8", "0"}, {"12a", "0"}};
    for (const auto& c : cases) {
        if (c.userid) logIn(*c.userid);
        deliver(R"({"type":1,"n":1})");
        EXPECT_EQ(order(c.folder), std::vector<int>{1}) << c.folder;
        std::filesystem::remove(storeIn(c.folder));
    }
    // An id used unchecked as a folder name would have led out of the documents folder to this
    // path.
    EXPECT_FALSE(std::filesystem::exists(core::AppHome::documents() / ".." / "x"));
}

TEST_F(PushMessageTest, AnUnreadableStoreIsSetAsideAndTheMessageKept) {
    // Nothing has been delivered yet, so the folder may not exist and the stream below would fail
    // to open its file.
    std::filesystem::create_directories(storeIn("0").parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // message arrives.
    std::ofstream(storeIn("0")) << "not a plist";
    deliver(R"({"type":1,"n":1})");
    EXPECT_EQ(order(), std::vector<int>{1});
    EXPECT_EQ(posted[kNames[2]], 1);
    // The unreadable file is renamed rather than overwritten. Its new name has a varying ending,
    // so only the beginning is compared.
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(storeIn("0").parent_path()))
        if (entry.path().filename().string().rfind("message.plist.corrupt-", 0) == 0) ++asides;
    EXPECT_EQ(asides, 1);
}

TEST_F(PushMessageTest, DeviceTokenReachesThePushClient) {
    auto& push = services::LinuxPushService::instance();
    // The push client is shared by the whole process and keeps its tokens, so the test counts from
    // what is already there.
    auto before = push.deviceTokens().size();
    delegate->didRegisterForRemoteNotifications({0xab, 0x01, 0xff, 0x00});
    // Each byte becomes two lower case hex digits with its leading zero kept: 0x01 gives "01" and
    // 0x00 gives "00".
    EXPECT_EQ(delegate->deviceTokenString, "ab01ff00");
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return push.deviceTokens().size() == before + 1; }, tallyo::test::kPageWait));
    EXPECT_EQ(push.deviceTokens().back(), "ab01ff00");

    push.registerClient("client");
    // Registering a client sends the known token again, this time without waiting for the run
    // loop.
    ASSERT_EQ(push.deviceTokens().size(), before + 2);
    EXPECT_EQ(push.deviceTokens().back(), "ab01ff00");

    delegate->didFailToRegisterForRemoteNotifications("no network");
    // A failed registration is passed on as an empty token.
    EXPECT_EQ(push.deviceTokens().back(), "");

    ui::Application::shared().setApplicationIconBadgeNumber(4);
    // A notification from the system only clears the badge, here from 4 to 0. Storing is left to
    // payloads that come through the push client.
    delegate->didReceiveRemoteNotification(Json::object({{"type", 1}}));
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(std::filesystem::exists(storeIn("0")));
}

TEST_F(PushMessageTest, ProfileChangingTypesLogInAgainSilently) {
    tallyo::test::LoopbackServer server;
    // Set after the launch, so this works only as long as the address is read when the login
    // request is made.
    core::Settings::shared().set("api.mainBase", server.baseUrl());
    server.on("/login", tallyo::test::Reply::text(tallyo::test::readFixture("login/login_answer.json"),
                                                  "application/json"));
    logIn("77");
    core::UserDefaults::standard().setObject("account", "13800138000");
    ASSERT_TRUE(core::Keychain::shared().store("com.kvt.mate", "13800138000", "secret"));

    // Other types store their message and ask nothing.
    for (int type : {0, 1, 6, 9, 10, 15, 201}) deliver(Json{{"type", type}, {"title", "t"}}.dump());
    core::RunLoop::main().drain();
    // Waits up to 0.3 seconds for a request that must not come.
    EXPECT_FALSE(server.waitForRequests(1, 0.3));

    size_t expected = 0;
    for (int type : {5, 7, 14, 16}) {
        SCOPED_TRACE(type);
        deliver(Json{{"type", type}, {"title", "资料已更新"}}.dump());
        ++expected;
        // Waiting for the exact count after every message ties one login to each of the four
        // types.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return server.requestCount() == expected; }, tallyo::test::kPageWait));
        auto sent = server.lastRequestTo("/login");
        EXPECT_EQ(sent.param("account"), "13800138000");
        EXPECT_EQ(sent.param("password"), "secret");
    }
    // The messages themselves are stored as any other.
    EXPECT_EQ(stored("77").size(), 10u);
}
