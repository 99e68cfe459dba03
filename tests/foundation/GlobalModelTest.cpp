/*
 * Follows the signed-in user through a whole life: filled from a login answer, kept as a record in
 * the app's database, restored after a restart, changed one column at a time and cleared. A login
 * fills the shared instance and makes it the delegate's current model, while a restore or a column
 * change puts a newly built model in its place. The delegate therefore has to be set on the
 * application first, since both the current model and the store are reached through it. Results
 * are read back from the model, the stored rows, the user defaults, the push service and the
 * recorded notifications.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/UserDAO.h"
#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Keychain.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PushService.h"
#include "support/TestHome.h"

namespace {

Json loginData() { return Json::parse(tallyo::test::readFixture("login/login_answer.json"))["data"]; }

std::filesystem::path storePath() { return core::AppHome::documents() / "CoreDataDB.sqlite"; }

// Reads in binary mode, so a comparison with the text written earlier is exact to the byte.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A running app as foundation sees it: an application delegate, and a record of every
// "NSNotification_Login_Success" posted (its object: null after a login, {"isLogOut": "1"}
// after a restore).
class GlobalModelTest : public ::testing::Test {
protected:
    // The app is started before the observer is added, so posted begins empty and records what the
    // test itself causes.
    void SetUp() override {
        startApp();
        observer_ = core::NotificationCenter::defaultCenter().addObserver(
            "NSNotification_Login_Success", [this](const core::Notification& n) { posted.push_back(n.object); });
    }

    // A new delegate (and so a new store on the same file) and defaults read again: what a
    // restart of the app sees.
    void startApp() {
        delegate = std::make_shared<AppDelegateBase>();
        ui::Application::shared().setDelegate(delegate);
        core::UserDefaults::resetStandard();
    }

    // Asks the delegate each time instead of keeping a pointer, because a restore or a column
    // change replaces the current model.
    GlobalModelPtr current() const { return delegate->globalModel; }
    // Gives -1 when the store could not be opened, which keeps that case apart from an open store
    // with 0 records.
    int64_t storedRows() {
        auto db = delegate->managedObjectContext();
        return db ? static_cast<int64_t>(db->fetch("User").value().size()) : -1;
    }

    std::shared_ptr<AppDelegateBase> delegate;
    std::vector<Json> posted;

private:
    // Declared after posted, so it is destroyed first: the callback writes into that vector.
    core::Observer observer_;
};

const Json kRestored = Json{{"isLogOut", "1"}};

}  // namespace

TEST_F(GlobalModelTest, LoginParseFillsTheUserBothParameterSetsAndThePushBinding) {
    auto& defaults = core::UserDefaults::standard();
    // Kept per user, with the id 77 of the login answer in the key, and set before the parse so
    // that the parse can find it.
    defaults.setBool("user_isopenname_77", true);

    GlobalModelPtr model = GlobalModel::parseGlobalModelWithLoginDictionary(loginData());

    EXPECT_EQ(model, GlobalModel::sharedInstance());
    EXPECT_EQ(current(), model);
    EXPECT_TRUE(model->isLogin());
    EXPECT_EQ(model->userid, "77");
    EXPECT_EQ(model->username, "张晓明");
    EXPECT_EQ(model->companyid, 12);  // "12" as text reads as 12
    EXPECT_EQ(model->company, "平安人寿");
    EXPECT_EQ(model->ue_citycode, 330100);
    EXPECT_EQ(model->money, "128.50");
    EXPECT_EQ(model->red, 3);
    EXPECT_EQ(model->voucher, "");  // null reads as nil
    EXPECT_TRUE(model->isrealname);
    EXPECT_TRUE(model->isopenname);
    EXPECT_EQ(model->type, 1);
    EXPECT_EQ(model->clauselist.size(), 3u);
    EXPECT_EQ(model->agent_mark, Json::array({1, 6}));
    EXPECT_EQ(model->s_end_date, "2027-03-01");
    // The tag list goes to the user defaults under a key ending in the user id, so two users of
    // one device do not share tags.
    EXPECT_EQ(defaults.arrayForKey("myInsureTags_77"), Json::array({"重疾", "理财"}));

    Json must = model->mustParameters();
    EXPECT_EQ(must["userid"], "77");
    EXPECT_EQ(must["password"], "e14fcd72fc01736928c70c08a0328de5");
    EXPECT_EQ(must["ver"], core::Bundle::buildVersion());
    EXPECT_EQ(must["deviceType"], core::Device::model());
    EXPECT_TRUE(core::isUuidString(must["imei"].get<std::string>()));
    // The exact size catches a parameter added by mistake, which the checks by name would let
    // through.
    EXPECT_EQ(must.size(), 5u);

    Json ask = model->mustAskParameters();
    EXPECT_EQ(ask["uid"], "77");
    EXPECT_EQ(ask["pwd"], "e14fcd72fc01736928c70c08a0328de5");
    // This set joins device model and build version in one value, where the other set sends them
    // as deviceType and ver.
    EXPECT_EQ(ask["ver"], core::Device::model() + core::Bundle::buildVersion());
    EXPECT_EQ(ask["test"], "kvtconsult001");
    EXPECT_EQ(ask.size(), 4u);

    auto& push = services::LinuxPushService::instance();
    EXPECT_EQ(push.alias(), "helper77");
    // The tags are city, company and account state in this order; type 1 gives the third one.
    EXPECT_EQ(push.tags(), (std::vector<std::string>{"杭州市", "平安人寿", "已认证账户"}));
    // Exactly one notification with a null object: a login must not also announce itself as a
    // restore.
    EXPECT_EQ(posted, std::vector<Json>{Json()});
    EXPECT_EQ(storedRows(), 1);
}

// Each call hands out a value, so a page can add its own parameters to the result. Were it a
// reference to the model's set, "action" or a changed userid would leak into the next request.
TEST_F(GlobalModelTest, ParameterSetsAreValuesNobodyCanWriteInto) {
    auto model = GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    Json mine = model->mustParameters();
    mine["action"] = "list";
    mine["userid"] = "someone else";
    Json ask = model->mustAskParameters();
    ask["page"] = 2;
    EXPECT_FALSE(model->mustParameters().contains("action"));
    EXPECT_EQ(model->mustParameters()["userid"], "77");
    EXPECT_FALSE(model->mustAskParameters().contains("page"));
}

TEST_F(GlobalModelTest, ASecondLoginOverwritesEveryFieldOfTheSharedModel) {
    GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    // Leaves out most fields on purpose. The shared model still holds user 77, so a field the
    // parse skipped would show the first user's data here.
    Json second = {{"userid", "88"}, {"company", nullptr}, {"money", 5}, {"clauselist", Json::array({"x"})}};
    auto model = GlobalModel::parseGlobalModelWithLoginDictionary(second);

    EXPECT_EQ(model, GlobalModel::sharedInstance());
    EXPECT_EQ(model->userid, "88");
    EXPECT_EQ(model->password, std::nullopt);  // missing: nil, and the key leaves the sets
    EXPECT_EQ(model->username, "");
    EXPECT_EQ(model->companyid, 0);
    // A number where text is expected is turned into its text, 5 into "5".
    EXPECT_EQ(model->money, "5");
    EXPECT_EQ(model->clauselist, Json::array({"x"}));
    EXPECT_EQ(model->agent_mark, Json::array());
    EXPECT_FALSE(model->mustParameters().contains("password"));
    EXPECT_FALSE(model->mustAskParameters().contains("pwd"));
    EXPECT_TRUE(core::UserDefaults::standard().objectForKey("myInsureTags_88").is_null());
    EXPECT_EQ(storedRows(), 1);  // one record: the last login

    // A null company is nil in the model but "" in the record, so a restore shows "".
    auto restored = GlobalModel::getDBGlobalModel();
    EXPECT_EQ(restored->userid, "88");
    EXPECT_EQ(restored->company, "");
    EXPECT_EQ(restored->password, std::nullopt);
}

// The tag text is split at each comma and empty parts stay: "a,,b," gives four entries and ""
// gives one empty entry. A missing uw_tags removes the saved list instead of storing an empty one.
TEST_F(GlobalModelTest, InsureTagsAndPushTagsFollowTheAnswer) {
    struct Case {
        Json answer;
        Json insureTags;  // the user default "myInsureTags_9"; null when removed
        // City, company and account state, cut off at the first missing or null value: without a
        // city the list is empty even when company and type are there. A missing type counts as
        // registered, while an unknown one such as 5 gives an empty tag.
        std::vector<std::string> pushTags;
    } cases[] = {
        {{{"userid", "9"}, {"uw_tags", "a,b"}, {"city", "杭州"}, {"company", "平安"}, {"type", 2}},
         Json::array({"a", "b"}), {"杭州", "平安", "已激活账户"}},
        {{{"userid", "9"}, {"uw_tags", ""}, {"city", "杭州"}, {"company", "平安"}},
         Json::array({""}), {"杭州", "平安", "已注册账户"}},
        {{{"userid", "9"}, {"uw_tags", "a,,b,"}, {"city", "杭州"}, {"company", "平安"}, {"type", 5}},
         Json::array({"a", "", "b", ""}), {"杭州", "平安", ""}},
        {{{"userid", "9"}, {"city", "杭州"}}, Json(), {"杭州"}},
        {{{"userid", "9"}, {"company", "平安"}, {"type", 1}}, Json(), {}},
        {{{"userid", "9"}, {"city", nullptr}, {"company", "平安"}}, Json(), {}},
    };
    auto& defaults = core::UserDefaults::standard();
    for (const auto& c : cases) {
        // A list left from before makes a removal visible; without it, "removed" and "not written"
        // would look the same.
        defaults.setObject("myInsureTags_9", Json::array({"old"}));
        GlobalModel::parseGlobalModelWithLoginDictionary(c.answer);
        EXPECT_EQ(defaults.objectForKey("myInsureTags_9"), c.insureTags) << c.answer.dump();
        EXPECT_EQ(services::LinuxPushService::instance().tags(), c.pushTags) << c.answer.dump();
        EXPECT_EQ(services::LinuxPushService::instance().alias(), "helper9");
    }
}

// The answers are no object at all, an object as the userid, and a blank userid with wrong types
// in the other fields. A wrong type falls back to the empty value, so "not a list" becomes an
// empty array.
TEST_F(GlobalModelTest, MalformedAnswersLeaveTheUserLoggedOutWithoutCrashing) {
    for (const Json& answer : {Json(), Json("text"), Json::array({1, 2}), Json{{"userid", Json::object()}},
                               Json{{"userid", "  "}, {"clauselist", "not a list"}, {"uw_tags", 3}}}) {
        auto model = GlobalModel::parseGlobalModelWithLoginDictionary(answer);
        EXPECT_FALSE(model->isLogin()) << answer.dump();
        EXPECT_EQ(model->clauselist, Json::array());
    }
    // The blank userid of the last answer goes into the key unchanged, two spaces included, and
    // the number 3 is read as the text "3" before the split.
    EXPECT_EQ(core::UserDefaults::standard().arrayForKey("myInsureTags_  "), Json::array({"3"}));
}

TEST_F(GlobalModelTest, TheUserSurvivesARestartWithoutAskingTheServer) {
    auto login = GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    std::string loginImei = login->mustParameters()["imei"];

    startApp();
    // Drops the null entry of the login, so that what remains comes from the restore alone.
    posted.clear();
    auto restored = GlobalModel::getDBGlobalModel();

    // The restore builds a model of its own and makes it current. The shared instance lives on
    // through the simulated restart with its login values, which is why login can serve as the
    // expected side below.
    EXPECT_NE(restored, GlobalModel::sharedInstance());
    EXPECT_EQ(current(), restored);
    EXPECT_TRUE(restored->isLogin());
    EXPECT_EQ(posted, std::vector<Json>{kRestored});
    // Member pointers let one loop compare a whole group of fields of the same type; a field added
    // to the record can be covered by adding it to the list.
    for (std::string GlobalModel::*field : {&GlobalModel::username, &GlobalModel::company, &GlobalModel::money, &GlobalModel::suggest,
                        &GlobalModel::s_end_date, &GlobalModel::avatar, &GlobalModel::kik}) {
        EXPECT_EQ((*restored).*field, (*login).*field);
    }
    for (int64_t GlobalModel::*field : {&GlobalModel::sex, &GlobalModel::companyid, &GlobalModel::red, &GlobalModel::type,
                        &GlobalModel::um_pv, &GlobalModel::c_id, &GlobalModel::ue_level, &GlobalModel::agent_level}) {
        EXPECT_EQ((*restored).*field, (*login).*field);
    }
    EXPECT_EQ(restored->password, login->password);
    EXPECT_EQ(restored->voucher, "");
    EXPECT_TRUE(restored->isrealname);
    EXPECT_EQ(restored->clauselist, login->clauselist);
    EXPECT_EQ(restored->agent_mark, Json::array({1, 6}));
    Json must = restored->mustParameters();
    EXPECT_EQ(must["userid"], "77");
    // The imei is not part of the record: a model built from the store gets a new one, so it
    // cannot serve to recognise a device across restarts.
    EXPECT_NE(must["imei"], loginImei);
    EXPECT_EQ(restored->mustAskParameters()["uid"], "77");
}

// setValue writes the column and then restores, so the current model is a new object afterwards.
// Pointers taken earlier keep the old values, and fields that are not stored are lost.
TEST_F(GlobalModelTest, AFieldUpdateMakesAFreshCurrentModelFromTheStore) {
    GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    auto before = current();
    // The share fields are not in the record, so they fall back to 0 and "" in the new model.
    before->shareModel = 3;
    before->shareUrl = "http://127.0.0.1/invite";
    std::string imei = before->mustParameters()["imei"];
    posted.clear();

    GlobalModel::setValue("99.00", "money");

    auto after = current();
    EXPECT_NE(after, before);
    EXPECT_EQ(after->money, "99.00");
    EXPECT_EQ(after->shareModel, 0);
    EXPECT_EQ(after->shareUrl, "");
    EXPECT_NE(after->mustParameters()["imei"], imei);
    EXPECT_EQ(posted, std::vector<Json>{kRestored});
}

// The text is converted by the kind of the column: a number takes its leading digits, so "12abc"
// gives 12 and "abc" gives 0, a flag turns "1" into true, and text is kept as it is.
TEST_F(GlobalModelTest, ChangingOneColumnFollowsTheColumnsKind) {
    GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    // The cases run one after another on the same record, so a later one sees what the earlier
    // ones wrote.
    struct Case {
        std::string column;
        std::string value;
        std::string expected;  // the column in the restored record, as JSON
    } cases[] = {
        {"red", "3", "3"},
        {"red", "12abc", "12"},
        {"type", "abc", "0"},
        {"money", "", R"("128.50")"},     // an empty value changes nothing
        {"money", "   ", R"("128.50")"},
        {"voucher", "V1", R"("V1")"},     // a text where the record had ""
        {"userlevel", "-2", "-2"},
        {"isopenname", "1", "true"},
        {"c_name", "太平洋保险", R"("太平洋保险")"},
        {"no_such_column", "1", "null"},  // refused, nothing written
        {"money\" = 'x' --", "1", "null"},
    };
    for (const auto& c : cases) {
        GlobalModel::setValue(c.value, c.column);
        auto rows = delegate->managedObjectContext()->fetch("User").value();
        ASSERT_EQ(rows.size(), 1u);
        // A column the record does not have reads as null here, which is how a refused name shows.
        EXPECT_EQ(rows[0].value(c.column, Json()).dump(), c.expected) << c.column << " = " << c.value;
        // Checked after every case: neither a blank value nor a column name with SQL in it may
        // alter money.
        EXPECT_EQ(rows[0]["money"], "128.50");
    }
    // red was set to 3 and then to 12; the current model has to show the last accepted value.
    EXPECT_EQ(current()->red, 12);
    EXPECT_EQ(current()->c_name, "太平洋保险");
}

TEST_F(GlobalModelTest, AFieldUpdateOnlyTouchesTheCurrentUsersRecord) {
    // A record of another user, left by an older version of the app that kept one per login.
    auto db = delegate->managedObjectContext();
    ASSERT_TRUE(db->insert("User", {{"userid", "5"}, {"money", "1.00"}}).ok());
    // Inserted second on purpose: the restore picks the newest record, so 77 becomes the current
    // user and 5 the one that must stay untouched.
    ASSERT_TRUE(db->insert("User", {{"userid", "77"}, {"money", "2.00"}}).ok());
    auto restored = GlobalModel::getDBGlobalModel();
    EXPECT_EQ(restored->userid, "77");  // the newest record wins

    GlobalModel::setValue("3.00", "money");
    auto rows = db->fetch("User").value();
    ASSERT_EQ(rows.size(), 2u);
    // The rows come back in the order of insertion, so the first is user 5.
    EXPECT_EQ(rows[0]["money"], "1.00");
    EXPECT_EQ(rows[1]["money"], "3.00");

    GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    // A login clears out the earlier records, so two rows become one again.
    EXPECT_EQ(db->fetch("User").value().size(), 1u);
}

// Logging out empties the record, the current model and the saved login answer. The account name
// and its password in the keychain stay.
TEST_F(GlobalModelTest, ClearingLogsOutAndForgetsTheSavedAnswerButNotTheKeychain) {
    GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    core::UserDefaults::standard().setObject("login_result_dict", Json{{"userid", "77"}});
    core::UserDefaults::standard().setString("account", "13800138000");
    ASSERT_TRUE(core::Keychain::shared().store("com.kvt.mate", "13800138000", "secret-pw").ok());
    posted.clear();

    UserDAO::clearGlobalModel();

    EXPECT_FALSE(current()->isLogin());
    // The id is absent, not an empty text, so the key disappears from the parameter sets instead
    // of being sent empty.
    EXPECT_EQ(current()->userid, std::nullopt);
    EXPECT_FALSE(current()->mustParameters().contains("userid"));
    EXPECT_FALSE(current()->mustAskParameters().contains("pwd"));
    EXPECT_EQ(storedRows(), 0);
    EXPECT_EQ(posted, std::vector<Json>{kRestored});
    EXPECT_TRUE(core::UserDefaults::standard().objectForKey("login_result_dict").is_null());
    EXPECT_EQ(core::UserDefaults::standard().stringForKey("account"), "13800138000");
    EXPECT_EQ(core::Keychain::shared().read("com.kvt.mate", "13800138000"), "secret-pw");

    // Clearing has to reach the file too: after a restart there must be nothing left to restore.
    startApp();
    EXPECT_FALSE(GlobalModel::getDBGlobalModel()->isLogin());
}

TEST_F(GlobalModelTest, AStoreThatCannotBeOpenedLeavesTheUserLoggedOutAndTheFileAsItWas) {
    // A real database file starts with "SQLite format 3" and a zero byte. Here a question mark
    // stands in the place of the zero, so the header does not match and opening fails.
    std::string garbage = "SQLite format 3? no: " + std::string(4096, '\x07');
    std::ofstream(storePath(), std::ios::binary) << garbage;

    auto login = GlobalModel::parseGlobalModelWithLoginDictionary(loginData());
    EXPECT_TRUE(login->isLogin());  // the login itself stands for this run
    EXPECT_TRUE(delegate->storeError().has_value());
    // A store that failed to open is a null context, so each user of it has to check before
    // fetching.
    EXPECT_EQ(delegate->managedObjectContext(), nullptr);

    startApp();
    auto restored = GlobalModel::getDBGlobalModel();
    EXPECT_FALSE(restored->isLogin());
    // Without a store, a column change and a logout must both come back without crashing and write
    // nothing.
    GlobalModel::setValue("1", "red");
    UserDAO::clearGlobalModel();
    EXPECT_EQ(fileBytes(storePath()), garbage);
}

TEST(GlobalModelHelpersTest, IsLoginAsksTheCurrentModel) {
    auto delegate = std::make_shared<AppDelegateBase>();
    GlobalModel probe;
    // The probe has an id of its own, but isLogin looks at the delegate's current model and
    // ignores it.
    probe.userid = "0";
    EXPECT_FALSE(probe.isLogin());  // no delegate yet: nobody is logged in
    ui::Application::shared().setDelegate(delegate);
    // An id of white space alone counts as none, while "0" is a valid user.
    struct Case {
        std::optional<std::string> userid;
        bool loggedIn;
    } cases[] = {{std::nullopt, false}, {"", false}, {"   ", false}, {"0", true}, {" 7", true}};
    for (const auto& c : cases) {
        delegate->globalModel = std::make_shared<GlobalModel>();
        delegate->globalModel->userid = c.userid;
        EXPECT_EQ(probe.isLogin(), c.loggedIn) << c.userid.value_or("(nil)");
    }
}

// The address is cut at its first ".html", which also drops a query or fragment, then the
// underscore and id are added unless they already end it. So 123.html?a=1#x becomes 123_77.html,
// and 123_77.html is not given a second _77. No id leaves a bare underscore.
TEST(GlobalModelHelpersTest, PerUserPageAddresses) {
    auto delegate = std::make_shared<AppDelegateBase>();
    ui::Application::shared().setDelegate(delegate);
    delegate->globalModel = std::make_shared<GlobalModel>();
    struct Case {
        std::optional<std::string> userid;
        std::string url;
        std::string expected;
    } cases[] = {
        {"77", "http://h/p/123.html", "http://h/p/123_77.html"},
        {"77", "http://h/p/123_77.html", "http://h/p/123_77.html"},
        {"77", "http://h/p/123.html?a=1#x", "http://h/p/123_77.html"},
        {"77", "http://h/p/123.html.html", "http://h/p/123_77.html"},
        {"77", "http://h/p/page", "http://h/p/page_77.html"},
        {"77", "", "_77.html"},
        {std::nullopt, "http://h/p/123.html", "http://h/p/123_.html"},
        {"", "http://h/p/123_.html", "http://h/p/123_.html"},
    };
    for (const auto& c : cases) {
        delegate->globalModel->userid = c.userid;
        EXPECT_EQ(GlobalModel::urlWithUid(c.url), c.expected) << c.url;
    }
}

// A sign and white space around the digits are accepted, white space between them is not. The
// 20-digit text passes although it is too large for 64 bits, so a true result does not promise
// that the number fits an int64_t.
TEST(GlobalModelHelpersTest, PureIntegers) {
    struct Case {
        std::string text;
        bool pure;
    } cases[] = {
        {"12", true},  {"-3", true},  {"+4", true},   {" 12", true}, {"12 ", true}, {"99999999999999999999", true},
        {"12a", false}, {"", false},  {"1.5", false}, {"-", false},  {" ", false},  {"1 2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(GlobalModel::isPureInt(c.text), c.pure) << "[" << c.text << "]";
}

TEST(GlobalModelHelpersTest, AFreshModelHoldsEmptyListsAndAnEmptyShareRecord) {
    GlobalModel model;
    EXPECT_EQ(model.clauselist, Json::array());
    EXPECT_EQ(model.agent_mark, Json::array());
    EXPECT_EQ(model.shareDict, (Json{{"platform", ""}, {"shareUrl", ""}, {"imageUrl", ""}}));
    // Before a login the sets are empty objects, not null, so a caller can add keys or look them
    // up at once.
    EXPECT_EQ(model.mustParameters(), Json::object());
    EXPECT_EQ(model.mustAskParameters(), Json::object());
    // uuid makes a new value at each call; a caller that needs the same one twice has to keep it.
    EXPECT_NE(model.uuid(), model.uuid());
    EXPECT_EQ(GlobalModel::sharedInstance(), GlobalModel::sharedInstance());
}
