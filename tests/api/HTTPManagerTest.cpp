// The request frame against a loopback server: reply terms and modifiers over the endpoint
// table, transport failures, addresses, the user-agent, uploads and the stored login answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/ReplyMapping.h"
#include "platform/core/AppHome.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/Color.h"
#include "support/LoopbackServer.h"
#include "support/Waits.h"

namespace fs = std::filesystem;
using tallyo::test::LoopbackServer;
using tallyo::test::ReceivedRequest;
using LoopReply = tallyo::test::Reply;

namespace {

// An absent message becomes JSON null, so the expected rows can tell "no text arrived" (null) from
// an empty text ("").
Json toJson(const api::Message& message) { return message ? Json(*message) : Json(); }
Json toJson(const Json& value) { return value; }
Json toJson(int64_t value) { return value; }
// The overloads take int64_t and bool separately so that a count is recorded as a number and a
// flag as true or false. For example, 7 stays 7 in the MyMrfavq row and the MrFavq row gets true.
Json toJson(bool value) { return value; }

// Stands in for any block type and records each call as ["done"|"fail", first, values...].
// A failure is recorded as ["fail", shown, message], with the server's code before the message
// for the endpoints whose status is read from the answer.
struct Recorder {
    // Shared by the "done" and "fail" recorders of one call and by every copy the blocks make, so
    // both kinds of block land in one list and its size counts them together. It also keeps the
    // list alive if a block runs late.
    std::shared_ptr<Json> calls;
    const char* which;
    // Set per endpoint in the invoker table, so the test rows need no extra column for it.
    bool withCode = false;
    // Variadic because completion blocks differ in what they take after the flag: check_reg gives
    // ["done",true], while MyMrfavq gives ["done",true,"m",[],7]. The fold below appends the
    // values in the order they were passed.
    template <class... Args>
    void operator()(bool flag, const Args&... args) const {
        Json call = Json::array({which, flag});
        (call.push_back(toJson(args)), ...);
        calls->push_back(std::move(call));
    }
    void operator()(const api::Failure& failure) const {
        Json call = Json::array({which, failure.shown});
        // A missing code is written as 0, so this record cannot tell "no code" from a code of 0.
        // Tests that need the difference must look at the api::Failure itself.
        if (withCode) call.push_back(failure.serverCode.value_or(0));
        call.push_back(toJson(failure.message));
        calls->push_back(std::move(call));
    }
};

using Invoke = std::function<void(const Json&, Recorder, Recorder)>;

// Maps each endpoint name to a call of the HTTPManager method of the same name. The rows come from
// including Endpoints.def under a local ENDPOINT macro, so a new endpoint joins the tests without
// an edit here. The request handle is dropped at once, and the request still has to run to its
// answer. Each lambda changes its own copy of the failure recorder, so withCode does not leak to
// other endpoints.
const std::map<std::string, Invoke>& invokers() {
    static const std::map<std::string, Invoke> table = {
#define ENDPOINT(method, verb, base, path, reply, mods) \
    {#method, [](const Json& p, Recorder d, Recorder f) {                                       \
         f.withCode = api::Reply::reply == api::Reply::StatusInMessage;                          \
         (void)HTTPManager::method(p, d, f);                                                     \
     }},
#include "api/Endpoints.def"
#undef ENDPOINT
    };
    return table;
}

// Where the loopback server sees an endpoint's request.
std::string routeOf(const api::Endpoint& e) {
    std::string path = e.path;
    // The closing question mark only introduces the query, so it is not part of the route: a
    // target of "/geturl?" is answered under "/geturl".
    if (!path.empty() && path.back() == '?') path.pop_back();
    // Legacy endpoints share rest.php and differ in the r parameter, so here the query has to stay
    // in the route, as in "/rest.php?r=rww/one2one".
    if (e.base == api::Base::Legacy) return "/rest.php?r=" + path;
    if (e.base == api::Base::Pay) return "/zhifu";
    // A path with its own leading slash keeps it, which gives a double slash, as in
    // "//api/liker/add".
    return "/" + path;
}

// Gives each test its own loopback server and points the three address bases at it. The settings
// are shared by the whole process and are not put back afterwards; a test may move a base
// elsewhere because the next SetUp overwrites it.
class HTTPManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Settings::shared().set("api.mainBase", server.baseUrl());
        // baseUrl() already ends in a slash, so the rest is appended without one. The last part of
        // the address test relies on the same ending.
        core::Settings::shared().set("api.legacyBase", server.baseUrl() + "rest.php?r=");
        core::Settings::shared().set("api.payBase", server.baseUrl() + "zhifu");
        // The upload tests write their pictures here, and uploads are read from this directory.
        fs::create_directories(core::AppHome::tmp());
    }

    // Calls `method` and waits for its first block call; then briefly for a second one.
    Json call(const std::string& method, const Json& parameters = Json::object()) {
        // A fresh list for each call, so a block that runs late for an earlier call cannot be
        // counted in this one.
        auto calls = std::make_shared<Json>(Json::array());
        // at() throws for a name that is not in the endpoint table, so a misspelt row stops the
        // test instead of adding an empty entry.
        invokers().at(method)(parameters, Recorder{calls, "done"}, Recorder{calls, "fail"});
        // Callers may rely on the method returning before either block runs, also when the request
        // is refused without being sent. The blocks need the main run loop, which has not been run
        // yet at this point.
        EXPECT_TRUE(calls->empty()) << method << ": a block ran before the method returned";
        core::RunLoop::main().runUntil([&] { return !calls->empty(); }, 15);
        // Normally nothing more comes and this runs its full 0.05 seconds, once for each call in
        // every table. It is what gives a wrong second block the time to show up.
        core::RunLoop::main().runUntil([&] { return calls->size() > 1; }, 0.05);
        EXPECT_EQ(calls->size(), 1u) << method << ": " << calls->dump();
        // With no block call at all the result is null, which fails the caller's comparison;
        // front() on an empty array would be undefined.
        return calls->empty() ? Json() : calls->front();
    }

    // The endpoint lookup is dereferenced without a check, so the method must be a name from the
    // endpoint table.
    void answer(const std::string& method, LoopReply reply) {
        server.on(routeOf(*HTTPManager::endpoint(method)), std::move(reply));
    }

    // The flag chooses the encoding, not the file name: "c.PNG", "noext" and "d.x.png" all hold
    // PNG data when it is left at true. The upload test depends on that to see whether a picture
    // was encoded again.
    static std::string writePicture(const std::string& relative, bool png = true) {
        auto image = render::Image::filled({4, 4}, 1, ui::Color::rgb(0x3366CC));
        fs::path path = core::AppHome::tmp() / relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and complete when its path is returned.
        std::ofstream(path, std::ios::binary) << (png ? image->encodePNG() : image->encodeJPEG(0.8));
        return path.string();
    }

    LoopbackServer server;
};

const char* const kAnyText = "*";  // a transport failure text, whatever it says

// Compares like ==, except that kAnyText in the expectation accepts a non-empty string. Arrays are
// walked element by element, so the wildcard works inside them: ["fail",true,"*"] matches a
// failure with whatever text. Objects are compared whole, so a wildcard inside one is not seen.
bool matches(const Json& actual, const Json& expected) {
    if (expected == kAnyText) return actual.is_string() && !actual.get<std::string>().empty();
    // Arrays of different length end up in the plain comparison and so are unequal, which keeps
    // the loop below within both arrays.
    if (!expected.is_array() || !actual.is_array() || expected.size() != actual.size()) return actual == expected;
    for (size_t i = 0; i < expected.size(); ++i)
        if (!matches(actual[i], expected[i])) return false;
    return true;
}

}  // namespace

// Each row serves one answer and states the exact block call. The code is read leniently: missing,
// null or "abc" count as 0 and are accepted, while "2abc" reads as 2 and 1.9 is not 0, so both are
// refused. A number as message becomes text (5 gives "5"), and an array as message becomes null.
TEST_F(HTTPManagerTest, ReplyTermsAndModifiers) {
    struct Case {
        const char* method;
        // Answer and expectation are raw JSON text, so a row can leave a field out, set it to null
        // or give it an odd type exactly as a server would send it.
        const char* answer;
        const char* expected;
    } cases[] = {
        // code as number, text, missing, null, fraction, text without digits; message kinds
        {"my_plans", R"({"code":0,"message":"ok","data":[1]})", R"(["done",true,"ok",[1]])"},
        {"my_plans", R"({"code":"0","message":"ok","data":{"a":null}})", R"(["done",true,"ok",{"a":null}])"},
        {"my_plans", R"({"message":"ok"})", R"(["done",true,"ok",null])"},
        {"my_plans", R"({"code":null,"data":"x"})", R"(["done",true,null,"x"])"},
        {"my_plans", R"({"code":"abc","message":[1]})", R"(["done",true,null,null])"},
        {"my_plans", R"({"code":"2abc","message":"no"})", R"(["fail",true,"no"])"},
        {"my_plans", R"({"code":1.9,"message":5})", R"(["fail",true,"5"])"},
        {"login_vcode", R"({"code":1,"message":123})", R"(["fail",true,"123"])"},
        {"check_reg", R"({"code":0,"message":"m","data":[1]})", R"(["done",true])"},
        {"setRealName", R"({"code":0,"message":"m","data":[1]})", R"(["done",true,"m"])"},
        {"weiyuedu_push_word", R"({"code":0,"message":"m","data":[1]})", R"(["done",true,"m",null])"},
        {"getMyRed", R"({})", R"(["done",true,null])"},
        // from-tips, from-msg, fixed texts
        {"rww_list", R"({"code":0,"tips":"t","message":"m","data":[]})", R"(["done",true,"t",[]])"},
        {"rww_list", R"({"code":1,"tips":"t","message":"m"})", R"(["fail",true,"请求失败,请稍后重试"])"},
        {"rqa_answer", R"({"code":0,"msg":"g","message":"m"})", R"(["done",true,"g"])"},
        {"rqa_answer", R"({"code":2,"msg":"g","message":"m"})", R"(["fail",true,"g"])"},
        {"rqa_addqa", R"({"code":0,"msg":"g"})", R"(["done",true])"},
        {"shareinterface", R"({"code":1,"message":"x"})", R"(["fail",true,"操作失败"])"},
        {"v6_myfeedback", R"({"code":1,"message":"x"})", R"(["fail",true,"请求失败,请稍后重试"])"},
        // refusals callers keep quiet: the failure block, told not to show
        {"company", R"({"code":1,"message":"m"})", R"(["fail",false,"m"])"},
        {"getActivityLog", R"({"code":1,"message":"m"})", R"(["fail",false,"m"])"},
        {"getActivityLog", R"({"code":0,"message":"m","data":[1]})", R"(["done",true,[1]])"},
        {"rindex_Wxpaymentorder", R"({"code":1,"message":"m"})", R"(["fail",false,"m"])"},
        {"hotShare", R"({"code":0,"message":"m","data":{}})", R"(["done",true,"m",null])"},
        // always-done deletes: the completion block, told whether the server accepted
        {"delete_plan", R"({"code":1,"tips":"refused","message":"m"})", R"(["done",false,"refused"])"},
        {"companyodds_delete", R"({"code":0})", R"(["done",true,null])"},
        // data modifiers and the count
        {"listenDaily_itemlist", R"({"code":0,"message":"m","data":{}})", R"(["done",true,"m",null])"},
        {"my_cityonline", R"({"code":0,"message":"m","data":null})", R"(["done",true,"m",[]])"},
        {"MyMrfavq", R"({"code":0,"message":"m","data":null,"count":7})", R"(["done",true,"m",[],7])"},
        {"MyMrfavq", R"({"code":3,"message":"m","count":7})", R"(["fail",false,"m"])"},
        {"getMicroReadingSearch", R"({"code":0,"message":"m","data":{"a":1}})", R"(["done",true,"m",{"a":1},0])"},
        {"rww_myfavq", R"({"code":0,"message":"m","data":[],"count":"12"})", R"(["done",true,"m",[],12])"},
        // array-or-dict
        {"team", R"({"code":0,"message":"m","data":[]})", R"(["done",true,"m",[],null])"},
        {"team", R"({"code":"0","message":"m","data":{}})", R"(["done",true,"m",null,{}])"},
        {"team", R"({"code":0,"message":"m","data":null})", R"(["done",true,"m",null,null])"},
        {"team", R"({"code":0,"message":"m","data":"ok"})", R"(["done",true,"m",null,null])"},
        {"team", R"({"code":2,"message":"m","data":[]})", R"(["fail",true,"m"])"},
        // status in the message
        {"certification", R"({"code":0,"message":"1","data":{}})", R"(["done",true,0,"1",{}])"},
        {"certification", R"({"code":1,"message":"2"})", R"(["done",true,1,"2",null])"},
        {"certification", R"({"code":1,"message":3})", R"(["done",true,1,"3",null])"},
        {"certification", R"({"code":1,"message":"5"})", R"(["fail",true,5,"5"])"},
        {"certification", R"({"code":1,"message":"审核失败"})", R"(["fail",true,0,"审核失败"])"},
        // single-endpoint mappings
        {"rindex_adandactivity", R"({"code":0,"message":"m","data":{"ads":[1]}})", R"(["done",true,"m",[1]])"},
        {"rindex_adandactivity", R"({"code":0,"message":"m","data":{}})", R"(["done",true,"m",null])"},
        {"rindex_adandactivity", R"({"code":0,"message":"m","data":[{"ads":[1]}]})", R"(["done",true,"m",null])"},
        {"showPlanbook_check", R"({"code":0,"message":"m","data":{"status":"2"}})", R"(["done",true,"m",2])"},
        {"showPlanbook_check", R"({"code":0,"message":"m","data":[]})", R"(["done",true,"m",0])"},
        {"MrFavq", R"({"code":0,"data":{"isCollected":1}})", R"(["done",true,true])"},
        {"MrFavq", R"({"code":0,"data":{"isCollected":"1"}})", R"(["done",true,true])"},
        {"MrFavq", R"({"code":0,"data":{"isCollected":0}})", R"(["done",true,false])"},
        {"MrFavq", R"({"code":0,"data":{}})", R"(["done",true,false])"},
        {"MrFavq", R"({"code":0,"data":"1"})", R"(["done",true,false])"},
        {"rww_getqa", R"({"code":0,"tips":"t","data":[{"count":0},{"a":1}]})", R"(["done",true,"t",[]])"},
        {"rww_getqa", R"({"code":0,"tips":"t","data":[{"count":"0"}]})", R"(["done",true,"t",[]])"},
        {"rww_getqa", R"({"code":0,"tips":"t","data":[{"count":2}]})", R"(["done",true,"t",[{"count":2}]])"},
        {"rww_getqa", R"({"code":0,"tips":"t","data":[{"a":0,"b":0}]})", R"(["done",true,"t",[{"a":0,"b":0}]])"},
        {"rww_getqa", R"({"code":0,"tips":"t","data":[]})", R"(["done",true,"t",[]])"},
        {"rww_getqa", R"({"code":0,"tips":"t","data":{"count":0}})", R"(["done",true,"t",{"count":0}])"},
        {"rww_getqa", R"({"code":1,"tips":"t","message":"m"})", R"(["fail",true,"t"])"},
        {"listenDaily_item", R"({"code":0,"message":"m","data":[{"a":1},{"b":2}]})", R"(["done",true,"m",{"a":1}])"},
        {"listenDaily_item", R"({"code":0,"message":"m","data":[]})", R"(["done",true,"m",null])"},
        {"listenDaily_item", R"({"code":0,"message":"m","data":{"item":1}})", R"(["done",true,"m",null])"},
        {"v6_feedback_config", R"({"code":0,"message":"m","data":{"feedback_type":[1],"feedback_weixin":"w"}})",
         R"(["done",true,"m",[1],"w"])"},
        {"v6_feedback_config", R"({"code":0,"message":"m"})", R"(["done",true,"m",null,null])"},
        {"v6_feedback_config", R"({"code":1,"message":"m"})", R"(["fail",true,"请求失败,请稍后重试"])"},
    };
    for (const Case& c : cases) {
        // The same endpoint appears in many rows, so what the previous row left on the server goes
        // before the new answer is set.
        server.reset();
        answer(c.method, LoopReply::text(c.answer, "application/json"));
        Json result = call(c.method);
        // Exact equality, with no wildcard: the texts, the nulls and the number of values are all
        // part of what the callers get.
        EXPECT_EQ(result, Json::parse(c.expected)) << c.method << " " << c.answer;
    }
}

// Failures below the reply mapping reach the failure block with shown set to true, also for
// company and delete_plan, which handle refusals differently. The HTTP status outranks the body:
// status 500 with {"code":0} is still a failure. A text/html page gets past the content check and
// fails as unreadable, whereas image/png is turned down for its type although its body is valid
// JSON.
TEST_F(HTTPManagerTest, TransportFailures) {
    // Two megabytes of nested arrays: copying or writing the value would recurse once per level.
    const std::string nested = R"({"code":0,"data":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}";
    // The truncated row breaks off during transfer, so its text comes from the transport and is
    // left open with kAnyText. The "cut short but complete" row arrives whole and fails in parsing
    // instead, so its text is fixed.
    struct Case {
        const char* label;
        const char* method;
        LoopReply reply;
        // A braced list such as {"fail", true, text} becomes a JSON array, because its elements
        // are not all pairs that start with a string.
        Json expected;
    } cases[] = {
        {"status 500", "my_plans", LoopReply::text(R"({"code":0})", "application/json", 500),
         {"fail", true, net::statusErrorText(500)}},
        {"status 500, certification", "certification", LoopReply::withStatus(500),
         {"fail", true, 9, net::statusErrorText(500)}},
        {"HTML page", "my_plans", LoopReply::text("<html><body>502</body></html>", "text/html"),
         {"fail", true, api::kUnreadableAnswer}},
        {"truncated JSON", "v6_read_info", LoopReply::text(R"({"code":0,"message":"ok","data":[1,2,3]})",
                                                            "application/json").truncated(10),
         {"fail", true, kAnyText}},
        {"cut short but complete", "v6_read_info", LoopReply::text(R"({"code":0,"data":[1,)", "application/json"),
         {"fail", true, api::kUnreadableAnswer}},
        {"other content type", "my_plans", LoopReply::text(R"({"code":0})", "image/png"),
         {"fail", true, api::kUnacceptableContent}},
        {"empty body", "my_plans", LoopReply::text("", "application/json"), {"fail", true, api::kUnreadableAnswer}},
        {"not an object", "my_plans", LoopReply::text("[1,2]", "application/json"),
         {"fail", true, api::kUnreadableAnswer}},
        {"silent endpoint still hears transport failures", "company", LoopReply::withStatus(404),
         {"fail", true, net::statusErrorText(404)}},
        {"always-done endpoint too", "delete_plan", LoopReply::withStatus(503),
         {"fail", true, net::statusErrorText(503)}},
        {"nested too deeply, login", "login", LoopReply::text(nested, "application/json"),
         {"fail", true, api::kUnreadableAnswer}},
        {"nested too deeply, forget_password", "forget_password", LoopReply::text(nested, "application/json"),
         {"fail", true, api::kUnreadableAnswer}},
        {"nested too deeply, register_", "register_", LoopReply::text(nested, "application/json"),
         {"fail", true, api::kUnreadableAnswer}},
        {"nested too deeply, listenDaily_item", "listenDaily_item", LoopReply::text(nested, "application/json"),
         {"fail", true, api::kUnreadableAnswer}},
    };
    for (Case& c : cases) {
        server.reset();
        answer(c.method, c.reply);
        // Uses matches() rather than ==, since some rows leave the failure text open.
        EXPECT_TRUE(matches(call(c.method), c.expected)) << c.label;
    }
}

// The failure block's one value: the HTTP status when an answer arrived, the server's code when
// a readable answer refused (for the status endpoints, the status it read, 9 without an answer).
TEST_F(HTTPManagerTest, FailureCarriesTheHttpStatusAndTheServersCode) {
    // For the status endpoint the code comes from the message: code 1 with message "5" gives
    // serverCode 5, not 1. An HTTP error on it gives 9, while an ordinary endpoint has no code in
    // that case.
    struct Case {
        const char* label;
        const char* method;
        LoopReply reply;
        long httpStatus;
        // Kept optional, because "no readable answer" and "the server said 0" are different
        // results that Recorder would both write as 0.
        std::optional<int64_t> serverCode;
        bool shown;
    } cases[] = {
        {"refusal", "my_plans", LoopReply::json({{"code", 2}, {"message", "no"}}), 200, 2, true},
        {"silent refusal", "company", LoopReply::json({{"code", 1}, {"message", "m"}}), 200, 1, false},
        {"HTTP error", "my_plans", LoopReply::text(R"({"code":0})", "application/json", 500), 500, std::nullopt, true},
        {"unreadable answer", "my_plans", LoopReply::text("[1,2]", "application/json"), 200, std::nullopt, true},
        {"status endpoint refusal", "certification", LoopReply::json({{"code", 1}, {"message", "5"}}), 200, 5, true},
        {"status endpoint, HTTP error", "certification", LoopReply::withStatus(500), 500, 9, true},
    };
    for (Case& c : cases) {
        server.reset();
        answer(c.method, c.reply);
        // Declared inside the loop so that a failure from an earlier row cannot satisfy the wait
        // of this one.
        std::optional<api::Failure> failure;
        auto record = [&](const api::Failure& f) { failure = f; };
        // The methods are called directly because Recorder would flatten the failure into JSON and
        // lose httpStatus. The completion block is null here, so an answer wrongly taken as
        // accepted shows up as a wait that runs out.
        if (std::string(c.method) == "my_plans") (void)HTTPManager::my_plans({}, nullptr, record);
        else if (std::string(c.method) == "company") (void)HTTPManager::company({}, nullptr, record);
        else (void)HTTPManager::certification({}, nullptr, record);
        // An assertion that ends the test, because the lines below dereference the optional.
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return failure.has_value(); }, tallyo::test::kPageWait)) << c.label;
        EXPECT_EQ(failure->httpStatus, c.httpStatus) << c.label;
        EXPECT_EQ(failure->serverCode, c.serverCode) << c.label;
        EXPECT_EQ(failure->shown, c.shown) << c.label;
        EXPECT_TRUE(failure->message.has_value()) << c.label;
    }

    // Without any answer there is no status.
    core::Settings::shared().set("api.mainBase", tallyo::test::refusedUrl());
    std::optional<api::Failure> refused;
    (void)HTTPManager::my_plans({}, nullptr, [&](const api::Failure& f) { refused = f; });
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return refused.has_value(); }, tallyo::test::kPageWait));
    // Zero stands for "no HTTP answer at all", which sets a refused connection apart from every
    // answered failure above.
    EXPECT_EQ(refused->httpStatus, 0);
    EXPECT_EQ(refused->serverCode, std::nullopt);
}

// A request's handle: each has its own id; a cancelled request calls neither block, whether it
// was on the network or refused before anything was sent; a set of them cancels what is still
// under way when it goes, and lets finished ones be.
TEST_F(HTTPManagerTest, RequestHandlesCancelAndTellRequestsApart) {
    // The delay keeps the requests on the network while the test looks at them and cancels them;
    // with an instant answer the cancellation might come too late to prove anything.
    answer("my_plans", LoopReply::json({{"code", 0}, {"data", Json::array()}}).delayed(0.3));
    int calls = 0;
    // Takes whatever arguments come, so one lambda serves as both blocks. It counts over the whole
    // test, which is why the later checks still expect 1.
    auto count = [&](auto&&...) { ++calls; };
    api::Request first = HTTPManager::my_plans({}, count, count);
    api::Request second = HTTPManager::my_plans({}, count, count);
    EXPECT_NE(first.id(), 0u);
    EXPECT_NE(first.id(), second.id());
    EXPECT_TRUE(first.isUnderWay());
    // Cancelling the first must leave the second alone, although both are for the same endpoint
    // and have the same parameters.
    first.cancel();
    EXPECT_TRUE(first.isCancelled());
    // Both answers have the same delay, so by the time the second request is done, the first would
    // normally have been answered too.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return second.isFinished(); }, tallyo::test::kPageWait));
    EXPECT_EQ(calls, 1) << "the cancelled request called a block";

    // Refused before sending (no picture to upload): cancelled before the main loop ran.
    api::Request unsent = HTTPManager::upload_avatar({{"imageName", "missing.png"}}, count, count);
    // The refusal is handed over through the main loop, so there is a gap between the method's
    // return and the block in which a caller can still cancel.
    unsent.cancel();
    // A cancelled request must still become finished, otherwise code that waits for it would hang.
    core::RunLoop::main().runUntil([&] { return unsent.isFinished(); }, 5);
    EXPECT_EQ(calls, 1);

    {
        // The inner scope ends the set's life while its two requests wait for the delayed answer,
        // so its destructor does the cancelling.
        net::RequestSet held;
        held.add(HTTPManager::my_plans({}, count, count));
        held.add(HTTPManager::my_plans({}, count, count));
        EXPECT_EQ(held.underWayCount(), 2u);
    }
    // Waits until the shared client has nothing active, so that a block from the cancelled
    // requests would have had its chance to run before the count is checked.
    core::RunLoop::main().runUntil([&] { return net::HttpClient::shared().activeCount() == 0; }, 15);
    EXPECT_EQ(calls, 1) << "a request of a set that went called a block";
}

TEST_F(HTTPManagerTest, RefusedConnectionAndTimeOut) {
    core::Settings::shared().set("api.mainBase", tallyo::test::refusedUrl());
    EXPECT_TRUE(matches(call("geturl"), {"fail", true, kAnyText}));
    // The status endpoint adds its 9 for "no answer" before the text; geturl above has no such
    // value.
    EXPECT_TRUE(matches(call("certification"), {"fail", true, 9, kAnyText}));

    core::Settings::shared().set("api.mainBase", server.baseUrl());
    // The client is shared by the whole process, so its default is saved before it is shortened.
    const double timeout = net::HttpClient::shared().defaultTimeout();
    net::HttpClient::shared().setDefaultTimeout(0.3);
    // Three seconds against a time limit of 0.3, so the limit runs out well before the answer.
    answer("my_plans", LoopReply::json(Json{{"code", 0}}).delayed(3));
    EXPECT_TRUE(matches(call("my_plans"), {"fail", true, kAnyText}));
    net::HttpClient::shared().setDefaultTimeout(timeout);  // later tests' requests keep theirs
}

// Walks the whole endpoint table twice, once accepted and once refused, and relies on call() for
// the "exactly one block" part. The expected target comes from HTTPManager::address itself, so
// this proves that requests go where address() says; the literal targets are pinned in
// AddressesFollowTheirBases.
TEST_F(HTTPManagerTest, EveryEndpointCallsExactlyOneBlockOnTheRightAddress) {
    for (const api::Endpoint& e : HTTPManager::endpoints()) {
        for (int code : {0, 1}) {
            server.reset();
            // A fallback instead of a route, so that a request to a wrong address is still
            // answered and then fails on the target comparison, not on a time-out.
            server.otherwise([&](const ReceivedRequest&) {
                // Carries message, tips and msg together, so each endpoint finds its text
                // whichever field it reads.
                return LoopReply::json({{"code", code}, {"message", "m"}, {"tips", "t"}, {"msg", "g"}, {"data", {{"a", 1}}}});
            });
            Json parameters = {{"userid", "42"}, {"action", "list"}};
            // Single-picture uploads are refused before sending when the picture is missing, which
            // would leave the request count at 0. The file is written again for each round.
            if (e.verb == api::Verb::UploadOne) {
                writePicture("tempSelectedImage.png");
                parameters["imageName"] = "tempSelectedImage.png";
            }
            Json result = call(e.name, parameters);
            ASSERT_EQ(server.requestCount(), 1u) << e.name;
            ReceivedRequest request = server.lastRequest();
            EXPECT_EQ(request.method, e.verb == api::Verb::Get ? "GET" : "POST") << e.name;
            // Cuts the base off the full address but keeps its last slash: with a base of 22
            // characters the target starts at index 21.
            std::string expectedTarget = HTTPManager::address(e).substr(server.baseUrl().size() - 1);
            if (e.verb == api::Verb::Get) {
                // The parameters were given as userid, action but are expected as action, userid,
                // since the JSON object keeps its keys sorted.
                EXPECT_EQ(request.target, expectedTarget + "action=list&userid=42") << e.name;
            } else {
                // A POST must not repeat its parameters in the target; they are looked up in the
                // request below.
                EXPECT_EQ(request.target, expectedTarget) << e.name;
                EXPECT_EQ(request.param("userid"), "42") << e.name;
            }
        }
    }
}

// Pins the targets as literal text, because method names and paths do not follow from each other:
// v6_apply_diamond goes to applyDiamond and rindex_Wxpaymentorder to a path ending in 2. Every row
// gets the same parameters, yet just login shows them in its target, with the space as %20. The
// others are POSTs and keep a closing question mark if their path has one.
TEST_F(HTTPManagerTest, AddressesFollowTheirBases) {
    struct Case {
        const char* method;
        const char* target;
    } cases[] = {
        {"login", "/login?account=13800000000&password=a%20b"},
        {"geturl", "/geturl?"},
        {"realname_certification", "/realname_certification"},
        {"v6_hot_agent_arrondi", "/v6_hot_agent_arrondi"},
        {"liker_add", "//api/liker/add?"},
        {"showPlanbook_check", "//api/showPlanbook/check?"},
        {"comment_add", "/api/comment/add?"},
        {"rww_one2one", "/rest.php?r=rww/one2one"},
        {"rindex_Wxpaymentorder", "/rest.php?r=rindex/Wxpaymentorder2"},
        {"zhifu", "/zhifu?"},
        {"v6_apply_diamond", "/applyDiamond?"},
    };
    server.otherwise([](const ReceivedRequest&) { return LoopReply::json({{"code", 0}}); });
    for (const Case& c : cases) {
        call(c.method, {{"account", "13800000000"}, {"password", "a b"}});
        ReceivedRequest request = server.lastRequest();
        EXPECT_EQ(request.target, c.target) << c.method;
        if (request.method == "POST") {
            // The form value is compared after decoding, so the space must survive the round trip.
            EXPECT_EQ(request.formValue("password"), "a b") << c.method;
        }
    }
}

// The model identifier "iPhone4,1" has to appear under its readable name, "iPhone 4S". Both
// requests must fit the same pattern and yet differ, and the identifier in the fifth part is what
// can change between them.
TEST_F(HTTPManagerTest, UserAgentNamesTheAppAndANewDeviceIdEachTime) {
    core::Settings::shared().set("device.model", "iPhone4,1");
    server.otherwise([](const ReceivedRequest&) { return LoopReply::json({{"code", 0}}); });
    call("login_vcode", {{"phone", "13800000000"}});
    call("my_plans");
    std::vector<ReceivedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    std::regex form("helper/" + core::Bundle::shortVersion() +
                    "/iPhone/9\\.3/iPhone 4S/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/channelIOS");
    // regex_match needs the whole header to fit, so extra text before or after the pattern fails
    // too.
    for (const ReceivedRequest& r : requests) EXPECT_TRUE(std::regex_match(r.header("User-Agent"), form)) << r.header("User-Agent");
    EXPECT_NE(requests[0].header("User-Agent"), requests[1].header("User-Agent"));

    core::Settings::shared().set("device.systemVersion", "10");
    // A system version without a minor part is completed: "10" becomes "10.0".
    EXPECT_NE(HTTPManager::requestUserAgent().find("/iPhone/10.0/"), std::string::npos);
}

TEST_F(HTTPManagerTest, UploadOfSeveralPicturesDeletesThemOnceAnswered) {
    struct Case {
        const char* label;
        LoopReply reply;
        Json expected;
        // Pictures go once a readable answer arrived, even a refusal. After an unreadable answer
        // or an HTTP error they stay on disk, so they are still there for another attempt.
        bool deleted;
    } cases[] = {
        {"accepted", LoopReply::json({{"code", 0}, {"message", 3}, {"data", {{"a", 1}}}}), {"done", true, "3", nullptr}, true},
        {"refused", LoopReply::json({{"code", 1}, {"message", "no"}}), {"fail", true, "no"}, true},
        {"not JSON", LoopReply::text("OK"), {"fail", true, api::kUnreadableAnswer}, false},
        {"status 500", LoopReply::withStatus(500), {"fail", true, net::statusErrorText(500)}, false},
    };
    for (Case& c : cases) {
        server.reset();
        answer("ufiles", c.reply);
        // Written anew in every round, because an accepted or refused upload deletes them.
        Json paths = {writePicture("a.png"), writePicture("b.jpg", false), writePicture("c.PNG"), writePicture("noext"),
                      writePicture("d.x.png")};
        EXPECT_TRUE(matches(call("ufiles", {{"file", paths}, {"userid", "42"}}), c.expected)) << c.label;
        ReceivedRequest request = server.lastRequest();
        EXPECT_EQ(request.formValue("userid"), "42");
        EXPECT_FALSE(request.formValue("file[]").has_value()) << "local paths stay on the device";
        auto files = request.filesNamed("file[]");
        // Stops the test on a wrong count, since the loop below indexes five files.
        ASSERT_EQ(files.size(), 5u) << c.label;
        const char* names[] = {"a.png", "b.jpg", "c.PNG", "noext", "d.x.png"};
        // The type follows from the name, and just "a.png" counts as PNG. Capital letters
        // ("c.PNG"), no extension ("noext") and a second dot ("d.x.png") all lead to image/jpg.
        const char* types[] = {"image/png", "image/jpg", "image/jpg", "image/jpg", "image/jpg"};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(files[i].filename, names[i]);
            EXPECT_EQ(files[i].contentType, types[i]) << names[i];
            // Bytes 1 to 3 of a PNG file spell "PNG". Three of the files hold PNG data but are
            // sent as image/jpg, so this shows that their content was encoded again to fit the
            // declared type.
            EXPECT_EQ(files[i].content.substr(1, 3) == "PNG", std::string(types[i]) == "image/png") << names[i];
        }
        for (const Json& path : paths) EXPECT_EQ(fs::exists(path.get<std::string>()), !c.deleted) << c.label << path;
    }
}

TEST_F(HTTPManagerTest, UploadsReadOnlyPicturesInTmp) {
    // Both endpoints would accept, so a picture that slipped through would show up as a "done"
    // call and a counted request.
    answer("ufiles", LoopReply::json({{"code", 0}}));
    answer("upload_avatar", LoopReply::json({{"code", 0}}));
    fs::path outside = core::AppHome::documents() / "secret.png";
    fs::create_directories(outside.parent_path());
    // A real, readable picture, so its refusal can come only from where it lies, not from what it
    // holds.
    fs::copy_file(writePicture("x.png"), outside);
    fs::path notPicture = core::AppHome::tmp() / "notapicture.png";
    // The opposite case: the right directory and a .png name, but content that is no picture.
    std::ofstream(notPicture) << "junk";
    struct Case {
        const char* method;
        Json parameters;
    } cases[] = {
        {"ufiles", {{"file", {outside.string()}}}},
        {"ufiles", {{"file", {(core::AppHome::tmp() / ".." / "Documents" / "secret.png").string()}}}},
        {"ufiles", {{"file", {(core::AppHome::tmp() / "missing.png").string()}}}},
        {"ufiles", {{"file", {notPicture.string()}}}},
        {"upload_avatar", {{"imageName", "../Documents/secret.png"}}},
        {"upload_avatar", {{"imageName", "/etc/passwd"}}},
        {"upload_avatar", {{"imageName", "missing.png"}}},
        {"upload_avatar", Json::object()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.method, c.parameters), (Json{"fail", true, "无法读取要上传的图片"})) << c.parameters;
        // The server is not reset between the rows, so this count covers all the rows so far.
        EXPECT_EQ(server.requestCount(), 0u) << c.parameters;
    }
    // The refused file must also survive, as uploads of several pictures delete their files once
    // answered.
    EXPECT_TRUE(fs::exists(outside));
}

// Unlike the upload of several pictures, this one leaves the file in place whatever the answer.
// The uploade_images rows show that data of the wrong kind is dropped: [1] becomes null, while an
// object is passed on.
TEST_F(HTTPManagerTest, UploadOfOnePictureSendsTheFormAndKeepsThePicture) {
    struct Case {
        const char* method;
        LoopReply reply;
        Json expected;
    } cases[] = {
        {"upload_avatar", LoopReply::json({{"code", 0}, {"message", "好"}}), {"done", true, "好"}},
        {"upload_avatar", LoopReply::text("OK"), {"fail", true, api::kUnreadableAnswer}},
        {"uploade_images", LoopReply::json({{"code", 0}, {"message", "m"}, {"data", {1}}}), {"done", true, "m", nullptr}},
        {"uploade_images", LoopReply::json({{"code", 0}, {"message", "m"}, {"data", {{"url", "u"}}}}),
         {"done", true, "m", {{"url", "u"}}}},
        {"rhelper_Certificate_updateImg", LoopReply::json({{"code", 1}, {"msg", "g"}, {"message", "m"}}), {"fail", true, "g"}},
    };
    // Written once, before the loop: every later round needs the picture to have survived the one
    // before it.
    std::string path = writePicture("tempSelectedImage.png");
    for (Case& c : cases) {
        server.reset();
        answer(c.method, c.reply);
        // "imageName" picks the picture and is also sent as a field. "file" holds a local path
        // that has to give way to the picture part of the same name. The title checks that text
        // outside ASCII arrives intact.
        Json parameters = {{"imageName", "tempSelectedImage.png"}, {"file", path}, {"title", "标题"}};
        EXPECT_EQ(call(c.method, parameters), c.expected) << c.method;
        ReceivedRequest request = server.lastRequest();
        EXPECT_EQ(request.formValue("title"), "标题");
        EXPECT_EQ(request.formValue("imageName"), "tempSelectedImage.png");
        EXPECT_FALSE(request.formValue("file").has_value()) << "the local path stays on the device";
        ASSERT_EQ(request.filesNamed("file").size(), 1u);
        EXPECT_EQ(request.filesNamed("file")[0].filename, "tempSelectedImage.png");
        EXPECT_EQ(request.filesNamed("file")[0].contentType, "image/png");
        EXPECT_TRUE(fs::exists(path));
    }
    // Without a "file" list the upload of several pictures sends its fields alone.
    server.reset();
    answer("v6_jokes_add", LoopReply::json({{"code", 0}, {"message", "m"}, {"data", {1}}}));
    EXPECT_EQ(call("v6_jokes_add", {{"jok_content", "c"}}), (Json{"done", true, "m", {1}}));
    EXPECT_TRUE(server.lastRequest().files.empty());
    EXPECT_EQ(server.lastRequest().formValue("jok_content"), "c");
}

// The block gets the data as the server sent it, while the stored copy has nulls directly inside
// data replaced by "". Nulls deeper down stay, and so do nulls in data that is an array. If data
// is missing, an empty object is stored for it.
TEST_F(HTTPManagerTest, LoginAnswersAreStoredWithTopLevelNullsCleaned) {
    Json data = {{"avatar", nullptr}, {"name", "王"}, {"nested", {{"a", nullptr}}}};
    Json accepted = {{"code", 0}, {"message", "m"}, {"data", data}};
    struct Case {
        const char* method;
        Json answer;
        Json expected;
        // What the defaults hold after the call. The rows build on each other: the refused
        // forget_password stores nothing, so it expects the value that register_ left, and the
        // order must stay.
        Json stored;
    } cases[] = {
        {"login", accepted, {"done", true, "m", data},
         {{"code", 0}, {"message", "m"}, {"data", {{"avatar", ""}, {"name", "王"}, {"nested", {{"a", nullptr}}}}}}},
        {"register_", {{"code", 0}}, {"done", true, nullptr, nullptr}, {{"code", 0}, {"data", Json::object()}}},
        {"forget_password", {{"code", 1}, {"message", "no"}, {"data", {{"x", 1}}}}, {"fail", true, "no"},
         {{"code", 0}, {"data", Json::object()}}},
        {"login", {{"code", 0}, {"data", {nullptr, 1}}}, {"done", true, nullptr, {nullptr, 1}},
         {{"code", 0}, {"data", {nullptr, 1}}}},
    };
    for (Case& c : cases) {
        server.reset();
        answer(c.method, LoopReply::json(c.answer));
        EXPECT_EQ(call(c.method), c.expected) << c.method;
        // Read right after the block has run, so the answer must be stored by then.
        EXPECT_EQ(core::UserDefaults::standard().objectForKey("login_result_dict"), c.stored) << c.method;
    }
}
