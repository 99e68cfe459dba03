// The silent re-login with the saved phone number and keychain password, against a loopback
// server: nothing goes out without both, a success becomes the current user, a refusal or a
// failure changes nothing and shows nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/SilentLogin.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "platform/core/Keychain.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"

using tallyo::test::LoopbackServer;
using LoopReply = tallyo::test::Reply;

namespace {

// The keychain service that save() stores under; silentLogin has to look under the same one, or
// the test with saved values would find no password.
const char* const kService = "com.kvt.mate";

// Each test gets its own loopback server, an app delegate holding a new GlobalModel, and a record
// of the login-success notifications posted meanwhile.
class SilentLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the API at the loopback server before any login call, so that its request count
        // shows whether something was sent.
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        core::UserDefaults::resetStandard();
        app = std::make_shared<AppDelegateBase>();
        app->globalModel = std::make_shared<GlobalModel>();
        ui::Application::shared().setDelegate(app);
        observer = core::NotificationCenter::defaultCenter().addObserver(
            "NSNotification_Login_Success", [this](const core::Notification& n) { posted.push_back(n.object); });
    }

    // Saves only what it is given. The password goes under the account unless passwordAccount
    // names another; without an account, passwordAccount must be non-empty, since *account would
    // then be read from an empty optional.
    void save(const std::optional<std::string>& account, const std::optional<std::string>& password,
              const std::string& passwordAccount = "") {
        if (account) core::UserDefaults::standard().setObject("account", *account);
        if (password) {
            ASSERT_TRUE(core::Keychain::shared().store(kService, passwordAccount.empty() ? *account : passwordAccount,
                                                      *password));
        }
    }

    // Waits for the request's blocks (or for nothing to happen).
    void settle(const std::function<bool()>& done) { core::RunLoop::main().runUntil(done, 5); }

    LoopbackServer server;
    std::shared_ptr<AppDelegateBase> app;
    std::vector<Json> posted;
    // Declared after posted, so it is destroyed first: its block writes into posted.
    core::Observer observer;
};

}  // namespace

TEST_F(SilentLoginTest, NothingIsSentWithoutBothSavedValues) {
    struct Case {
        const char* what;
        std::optional<std::string> account, password;
        std::string passwordAccount;
    } cases[] = {
        {"nothing saved", std::nullopt, std::nullopt, ""},
        {"a code login saved only the number", "13800138000", std::nullopt, ""},
        {"the number is spaces", "   ", "secret", "   "},
        {"the password is spaces", "13800138000", "  ", ""},
        {"the password belongs to another number", "13800138000", "secret", "13900139000"},
        {"a password without a number", std::nullopt, "secret", "13800138000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over because save() skips missing values: the number 13800138000 left
        // by the fifth case would complete the last one, which stores "secret" under that same
        // number.
        tallyo::test::freshHome();
        core::UserDefaults::resetStandard();
        save(c.account, c.password, c.passwordAccount);
        bool ran = false;
        EXPECT_FALSE(silentLogin([&] { ran = true; }));
        app->globalModel->login();
        // The condition is never true, so the loop runs its full 0.2 and gives a stray request
        // from either call time to arrive.
        core::RunLoop::main().runUntil([] { return false; }, 0.2);
        EXPECT_EQ(server.requestCount(), 0u);
        EXPECT_FALSE(ran);
    }
}

TEST_F(SilentLoginTest, SavedValuesLogTheUserInAgain) {
    // The space and the ampersand would break an unescaped form value; the server must read the
    // password back unchanged.
    save("13800138000", "pa ss&word");
    server.on("/login", LoopReply::text(tallyo::test::readFixture("login/login_answer.json"), "application/json"));
    bool ran = false;
    ASSERT_TRUE(silentLogin([&] { ran = true; }));
    settle([&] { return ran; });
    // settle() also returns when its time runs out, so this stops the test before it checks a
    // login that never finished.
    ASSERT_TRUE(ran);
    auto request = server.lastRequestTo("/login");
    EXPECT_EQ(request.param("account"), "13800138000");
    EXPECT_EQ(request.param("password"), "pa ss&word");
    EXPECT_EQ(app->globalModel->userid, "77");
    EXPECT_TRUE(app->globalModel->isLogin());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0].is_null());
    EXPECT_FALSE(core::UserDefaults::standard().objectForKey("login_result_dict").is_null());

    // The model's own method is the same call.
    posted.clear();
    // This call takes no block, so the notification marks its end; posted was cleared for that,
    // while the request count runs on from 1 to 2.
    app->globalModel->login();
    settle([&] { return !posted.empty(); });
    EXPECT_EQ(server.requestsTo("/login").size(), 2u);
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(SilentLoginTest, RefusedOrFailedLoginChangesNothingAndShowsNothing) {
    struct Case {
        const char* what;
        LoopReply reply;
    } cases[] = {
        {"refused", LoopReply::envelope(1, "密码错误", nullptr)},
        {"server error", LoopReply::withStatus(500)},
        {"not JSON", LoopReply::text("<html>", "text/html")},
    };
    // Saved once for all cases: if a failure erased either value, silentLogin would return false
    // in the next case.
    save("13800138000", "secret");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The wait below ends at the first counted request, so the count must not carry over from
        // the case before.
        server.reset();
        server.on("/login", c.reply);
        auto before = app->globalModel;
        bool ran = false;
        ASSERT_TRUE(silentLogin([&] { ran = true; }));
        settle([&] { return server.requestCount() > 0; });
        // A request that has arrived is not yet an answer handled. Since ran must stay false and
        // cannot signal the end, a fixed 0.3 lets the reply be processed.
        core::RunLoop::main().runUntil([] { return false; }, 0.3);
        EXPECT_FALSE(ran);
        // Compares pointers: the delegate must still hold the same model object, not an equal
        // replacement.
        EXPECT_EQ(app->globalModel, before);
        EXPECT_FALSE(app->globalModel->isLogin());
        EXPECT_TRUE(posted.empty());
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    }
}
