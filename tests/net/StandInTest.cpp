// Runs the stand-in server binary on an ephemeral port against a fixtures folder of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "support/StandIn.h"
#include "support/TestHome.h"

namespace fs = std::filesystem;
using net::Method;
using tallyo::test::StandIn;

namespace {

// Creates the missing folders first, since ofstream creates only the file. The temporary stream is
// closed at the end of its statement, so the whole text is on disk when write returns, before a
// server is started on the folder. Binary mode keeps the bytes as given, which the exact body
// comparisons rely on.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Makes the asynchronous send a blocking call: the callback copies its result into the local
// optional, and the main run loop turns until the optional is filled or the limit of 10 is
// reached. With nothing received the caller gets a failed result reading "no result", so tests
// need only check ok().
core::Result<net::Response> roundTrip(net::Request request) {
    std::optional<core::Result<net::Response>> result;
    net::HttpClient::shared().send(std::move(request), [&](const core::Result<net::Response>& r) { result = r; });
    core::RunLoop::main().runUntil([&] { return result.has_value(); }, 10);
    return result.value_or(core::fail("no result"));
}

}  // namespace

// One server answers a table of requests, and each row names the fixture it must reach. The rows
// cover how a file is picked: by route, by the action or from field, by the r parameter of
// rest.php, and for pages by the leading part of the address.
TEST(StandInTest, AnswersFromFixturesByPathRouteAndAction) {
    fs::path root = core::AppHome::tmp() / "stand-in-fixtures";
    write(root / "stand-in/vcode/_.json", R"({"code":0,"message":"验证码已发送"})");
    write(root / "stand-in/address_book/_.json", R"({"code":0,"data":[]})");
    write(root / "stand-in/address_book/add.json", R"({"code":0,"message":"added"})");
    write(root / "stand-in/rest.php/rww/one2one/_.json", R"({"code":0,"msg":"legacy"})");
    write(root / "stand-in/api/liker/add/_.json", R"({"code":0,"message":"liked"})");
    write(root / "pages/about.html", "<html>about</html>");
    write(root / "stand-in/getthemelist/mytheme.json", R"({"code":0,"data":["mine"]})");
    write(root / "stand-in/getthemelist/_.json", R"({"code":0,"data":["all"]})");
    write(root / "stand-in/rest.php/rhelper/Certificate/upload_img.json", R"({"code":0,"msg":"uploaded"})");
    write(root / "pages/site.html", "<html>site</html>");
    write(root / "pages/helper/levelinfo/step.html", "<html>step</html>");
    write(root / "pages/product-1.html", "<html>product</html>");
    write(root / "secret.json", R"({"code":0,"message":"outside the fixtures"})");
    // The fixtures name the stand-in at its usual port; it serves its own address instead.
    write(root / "stand-in/getcards/_.json", R"({"a":"http://127.0.0.1:8765/pages/a.svg","b":"http://127.0.0.1:8765"})");
    write(root / "pages/invite.html", R"(<img src="http://127.0.0.1:8765/pages/a.svg">)");
    write(root / "push/activity-401.json", R"({"type":401,"articleUrl":"http://127.0.0.1:8765/pages/a.html"})");
    fs::path log = core::AppHome::tmp() / "stand-in.log";
    // Started after the fixtures are written. An empty baseUrl means that the server did not
    // start, so it is checked before any address is built from it.
    StandIn standIn(root, log);
    ASSERT_FALSE(standIn.baseUrl().empty()) << "the stand-in did not start";
    std::string base = standIn.baseUrl();

    struct Case {
        const char* name;
        net::Request request;
        std::string body;  // exact body, or the message of the 404 envelope
        std::string mediaType;
    };
    // base ends in a slash. That is why base + "/api/liker/add?" has a doubled one, and why the
    // own-address row cuts the last character to match the fixture's address written without a
    // slash. For pages, site/kvt77/ must reach pages/site.html, helper/levelinfo/step/3 must reach
    // pages/helper/levelinfo/step.html, and product-1_77.html and product-1_.html must both reach
    // product-1.html.
    std::vector<Case> cases = {
        {"GET with password in the query", {Method::Get, base + "vcode?", {{"phone", "1"}, {"password", "pw-7731"}}},
         R"({"code":0,"message":"验证码已发送"})", "application/json"},
        {"action file", {Method::Post, base + "address_book?", {{"action", "add"}, {"password", "pw-7731"}}},
         R"({"code":0,"message":"added"})", "application/json"},
        {"unknown action falls back", {Method::Post, base + "address_book?", {{"action", "del"}}},
         R"({"code":0,"data":[]})", "application/json"},
        {"legacy route", {Method::Post, base + "rest.php?r=rww/one2one", {{"userid", "7"}}},
         R"({"code":0,"msg":"legacy"})", "application/json"},
        {"doubled slash", {Method::Post, base + "/api/liker/add?"}, R"({"code":0,"message":"liked"})",
         "application/json"},
        {"static page", {Method::Get, base + "pages/about.html"}, "<html>about</html>", "text/html"},
        {"unknown route", {Method::Post, base + "no/such/thing?"}, "stand-in has no answer for /no/such/thing",
         "application/json"},
        {"chosen by from", {Method::Post, base + "getthemelist?", {{"page", "1"}, {"from", "mytheme"}}},
         R"({"code":0,"data":["mine"]})", "application/json"},
        {"from without a file", {Method::Post, base + "getthemelist?", {{"from", "theme"}}},
         R"({"code":0,"data":["all"]})", "application/json"},
        {"multipart action", {Method::Multipart, base + "rest.php?r=rhelper/Certificate", {{"action", "upload_img"}},
                              {{"file", "a.png", "image/png", "png-bytes"}}},
         R"({"code":0,"msg":"uploaded"})", "application/json"},
        {"page of a longer route", {Method::Get, base + "site/kvt77/"}, "<html>site</html>", "text/html"},
        {"page of the longest leading part", {Method::Get, base + "helper/levelinfo/step/3"}, "<html>step</html>",
         "text/html"},
        {"page with the user's id", {Method::Get, base + "pages/product-1_77.html"}, "<html>product</html>", "text/html"},
        {"page signed out", {Method::Get, base + "pages/product-1_.html"}, "<html>product</html>", "text/html"},
        {"own address in an answer", {Method::Post, base + "getcards?"},
         R"({"a":")" + base + R"(pages/a.svg","b":")" + base.substr(0, base.size() - 1) + R"("})", "application/json"},
        {"own address in a page file", {Method::Get, base + "pages/invite.html"},
         R"(<img src=")" + base + R"(pages/a.svg">)", "text/html"},
        {"own address in a push sample", {Method::Get, base + "push/activity-401.json"},
         R"({"type":401,"articleUrl":")" + base + R"(pages/a.html"})", "application/json"},
        {"escape by action", {Method::Post, base + "address_book?", {{"action", "../../secret"}}},
         R"({"code":0,"data":[]})", "application/json"},
        {"escape by route", {Method::Post, base + "rest.php?r=../../secret"},
         "stand-in has no answer for /rest.php/../../secret", "application/json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = roundTrip(c.request);
        // An ASSERT, because the lines below call value(), which a failed result does not have.
        ASSERT_TRUE(result.ok()) << result.error();
        // Holds for the unknown routes as well: their 404 stands in the JSON code, not in the HTTP
        // status.
        EXPECT_EQ(result.value().status, 200);
        EXPECT_EQ(result.value().mediaType(), c.mediaType);
        if (c.body.rfind("stand-in", 0) == 0) {
            auto envelope = nlohmann::json::parse(result.value().body);
            EXPECT_EQ(envelope["code"], 404);
            EXPECT_EQ(envelope["message"].get<std::string>().rfind(c.body, 0), 0u) << envelope.dump();
        } else {
            EXPECT_EQ(result.value().body, c.body);
        }
    }

    // One line per request, and never a password.
    auto logged = core::readFile(log);
    // The server is still running here, so its log lines must reach the file without waiting for
    // it to stop.
    ASSERT_TRUE(logged.ok());
    EXPECT_NE(logged.value().find("POST /address_book action=add -> add.json"), std::string::npos) << logged.value();
    // pw-7731 was sent both in a GET query and among the fields of a POST, so neither way may leak
    // into the log.
    EXPECT_EQ(logged.value().find("pw-7731"), std::string::npos) << logged.value();
}

namespace {

// Pictures uploaded in a run are served back, pieces published head the own pieces, answers can
// follow a request field, and server pages answer their deeper addresses.
TEST(StandInTest, KeepsWhatTheRunPublished) {
    // The requests below build on each other within one server: what is uploaded, published or
    // turned by one is read back by a later one, so their order is part of the test.
    fs::path root = core::AppHome::tmp() / "stand-in-published";
    write(root / "stand-in/api/jokes/person/_.json", R"({"code":0,"data":[{"jok_id":"1"}]})");
    // A file named field-value answers requests carrying that field: type=1 reads type-1.json, and
    // ld_id=302 reads ld_id-302.json.
    write(root / "stand-in/api/jokes/person/type-1.json", R"({"code":0,"data":[{"jok_id":"failed"}]})");
    write(root / "stand-in/api/listenDaily/item/ld_id-302.json", R"({"code":0,"data":["302"]})");
    write(root / "pages/weiyuedu_info.html", "<html>video</html>");
    write(root / "stand-in/MrFavq/_.json", R"({"code":0,"message":"","data":{"isCollected":"1"}})");
    write(root / "stand-in/MyMrfavq/_.json", R"({"code":0,"data":[{"a_id":1002},{"a_id":"1004"}]})");
    write(root / "stand-in/v6_read_search/_.json", R"({"code":0,"data":[{"a_id":7,"a_title":"七"}]})");
    StandIn standIn(root, core::AppHome::tmp() / "stand-in-published.log");
    ASSERT_FALSE(standIn.baseUrl().empty());
    const std::string base = standIn.baseUrl();

    net::Request upload{Method::Multipart, base + "ufiles?", {{"userid", "7"}}};
    // Both files use the field name file[], so the server must keep them apart by position. The
    // second one is fetched below, which would fail if only the first or the last-written content
    // were kept under both.
    upload.files = {{"file[]", "selectImg-0.jpg", "image/jpg", "first"}, {"file[]", "selectImg-1.jpg", "image/jpg", "second"}};
    auto uploaded = roundTrip(upload);
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    auto records = nlohmann::json::parse(uploaded.value().body)["data"];
    // Checked before records[1] is used.
    ASSERT_EQ(records.size(), 2u);
    // The url is requested just as it came, so the server has to return a full address and not a
    // path.
    auto picture = roundTrip({Method::Get, records[1]["url"].get<std::string>()});
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.value().body, "second");

    // Publishes a piece without a picture. The table after it looks for the piece at the head of
    // the own pieces.
    net::Request add{Method::Multipart, base + "api/jokes/add?", {{"jok_content", "新段子"}, {"jok_pic", "[]"}}};
    ASSERT_TRUE(roundTrip(add).ok());
    struct Case {
        net::Request request;
        std::string first;  // the first record's jok_id, or the whole data
    };
    // The new piece may head only the first page of the plain list: page 2 still begins with the
    // fixture's "1", and the list for type 1 still begins with "failed". The ids are compared as
    // text, so a number 90000 would not match.
    const Case cases[] = {
        {{Method::Post, base + "api/jokes/person?", {{"page", "1"}}}, "90000"},
        {{Method::Post, base + "api/jokes/person?", {{"page", "2"}}}, "1"},
        {{Method::Post, base + "api/jokes/person?", {{"type", "1"}, {"page", "1"}}}, "failed"},
    };
    for (const auto& c : cases) {
        auto result = roundTrip(c.request);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(nlohmann::json::parse(result.value().body)["data"][0]["jok_id"], c.first);
    }
    // This route has no _.json, so there is nothing to fall back on if ld_id is not used to choose
    // the file.
    auto lesson = roundTrip({Method::Post, base + "api/listenDaily/item", {{"ld_id", "302"}}});
    ASSERT_TRUE(lesson.ok());
    EXPECT_EQ(nlohmann::json::parse(lesson.value().body)["data"][0], "302");
    // The last two parts of the address have to be dropped to arrive at pages/weiyuedu_info.html.
    auto page = roundTrip({Method::Get, base + "weiyuedu_info/701/7"});
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.value().body, "<html>video</html>");

    // A favourite turns with each request: the articles of the favourites list start as ones,
    // and the list follows the turns, a new favourite first (its record from another answer).
    auto listed = [&] {
        auto result = roundTrip({Method::Post, base + "MyMrfavq?", {{"userid", "77"}, {"page", "1"}}});
        EXPECT_TRUE(result.ok());
        std::vector<std::string> ids;
        // Kept in a variable because the loop below runs over a reference into it. Looping
        // straight over parse(...)["data"] would, before C++23, read a value that is already
        // destroyed.
        const auto envelope = nlohmann::json::parse(result.value().body);
        // The fixtures write a_id both as a number and as text. dump() turns the number 1002 into
        // 1002, but would leave quotes around a text, hence the two ways to one plain string.
        for (const auto& record : envelope["data"])
            ids.push_back(record["a_id"].is_string() ? record["a_id"].get<std::string>() : record["a_id"].dump());
        return ids;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(listed(), (Ids{"1002", "1004"}));
    // One turn per row, each starting from the list the row before left. 1002 is in the list at
    // the start, so its first turn gives "0" although the MrFavq fixture says "1"; its second
    // gives "1" and puts it at the head. 7 is not in the list fixture, so turning it on needs its
    // record from v6_read_search. The last row leaves the list empty.
    struct Turn {
        const char* aid;
        const char* collected;
        Ids listed;
    } turns[] = {{"1002", "0", {"1004"}},  {"1002", "1", {"1002", "1004"}}, {"1004", "0", {"1002"}},
                 {"7", "1", {"7", "1002"}}, {"7", "0", {"1002"}},             {"1002", "0", {}}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.aid);
        auto result = roundTrip({Method::Post, base + "MrFavq?", {{"userid", "77"}, {"aid", turn.aid}}});
        ASSERT_TRUE(result.ok());
        const auto envelope = nlohmann::json::parse(result.value().body);
        EXPECT_EQ(envelope["code"], 0);
        EXPECT_EQ(envelope["data"]["isCollected"], turn.collected);
        // Asked again after each turn, so the reply and the list cannot drift apart unnoticed.
        EXPECT_EQ(listed(), turn.listed);
    }
}

// What the app sends is shown again where its screens show it: the skin applied is the one in use
// in both skin lists, and a message sent into a conversation ends that conversation's newest
// messages, in no other conversation and on no older page.
TEST(StandInTest, KeepsTheSkinAppliedAndTheMessagesSentWhereTheyShowAgain) {
    fs::path root = core::AppHome::tmp() / "stand-in-kept";
    // No login request is made in this test, yet the sent messages must carry this name and
    // avatar, so the server has to take them from this file.
    write(root / "stand-in/login/_.json", R"({"code":0,"data":{"userid":"77","realname":"张晓明","avatar":"a77.jpg"}})");
    write(root / "stand-in/setmytheme/_.json", R"({"code":0,"message":"设置成功","data":null})");
    // Both lists get the same two records, so one expected result fits both. theme_id is a number
    // in the first and text in the second, as the server must cope with either.
    for (const char* from : {"theme", "mytheme"})
        write(root / "stand-in/getthemelist" / (std::string(from) + ".json"),
              R"({"code":0,"data":[{"theme_id":1,"isdefault":1},{"theme_id":"3","isdefault":0}]})");
    write(root / "stand-in/rest.php/rww/getqa/_.json", R"({"code":0,"data":[{"u_id":"5100","content":"您好","create_date":1}]})");
    for (const char* route : {"rest.php/rqa/answer", "rest.php/rqa/addqa"})
        write(root / "stand-in" / route / "_.json", R"({"code":0,"msg":"回答成功"})");
    write(root / "stand-in/getchat/_.json", R"({"code":0,"data":[{"u_id":"405","content":"在吗","create_date":1}]})");
    write(root / "stand-in/addchat/_.json", R"({"code":0,"message":"发送成功"})");
    StandIn standIn(root, core::AppHome::tmp() / "stand-in-kept.log");
    ASSERT_FALSE(standIn.baseUrl().empty());
    const std::string base = standIn.baseUrl();
    // Posts the user's id and the given fields and returns the answer's data. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value. After a failed request the
    // result is a JSON null, over which the loops below run zero times, so the comparison fails
    // instead of the test crashing.
    auto data = [&](const std::string& path, const std::map<std::string, std::string>& fields) {
        net::Request request{Method::Post, base + path, {{"userid", "77"}}};
        for (const auto& field : fields) request.fields.push_back(field);
        auto result = roundTrip(request);
        EXPECT_TRUE(result.ok());
        return result.ok() ? nlohmann::json::parse(result.value().body)["data"] : nlohmann::json();
    };

    using Marks = std::vector<int>;
    auto inUse = [&](const char* from) {
        Marks marks;
        // data() returns by value, so the loop itself keeps the records alive while it reads them.
        for (const auto& record : data("getthemelist?", {{"from", from}, {"page", "1"}})) marks.push_back(record["isdefault"]);
        return marks;
    };
    EXPECT_EQ(inUse("mytheme"), (Marks{1, 0})) << "as the fixture has it until one is applied";
    // Applying theme 3 has to set its mark and also clear the one of theme 1, turning {1, 0} into
    // {0, 1}.
    data("setmytheme?", {{"theme_id", "3"}});
    EXPECT_EQ(inUse("mytheme"), (Marks{0, 1}));
    EXPECT_EQ(inUse("theme"), (Marks{0, 1}));

    // The steps run in order against one server. A consultation is known by its qid, and a first
    // answer sent without aid must show when the list is asked with aid 0. A peer chat is known by
    // ri_id and ria_id together: 12 with 35 is another chat than 12 with 34. Sent messages show at
    // offset 0 and on pages 0 and 1, but not at offset 3 or on page 2.
    struct Step {
        const char* what;
        const char* path;  // a send, or a list whose contents are checked
        std::map<std::string, std::string> fields;
        std::vector<std::string> contents;  // of the list
    } steps[] = {
        {"a first answer, sent without aid", "rest.php?r=rqa/answer", {{"qid", "3001"}, {"content", "第一条"}, {"qa", "2"}}},
        {"the consultation", "rest.php?r=rww/getqa", {{"qid", "3001"}, {"aid", "0"}, {"offset", "0"}}, {"您好", "第一条"}},
        {"another answer", "rest.php?r=rqa/addqa", {{"qid", "3001"}, {"aid", "0"}, {"content", "第二条"}, {"qa", "2"}}},
        {"the consultation again", "rest.php?r=rww/getqa", {{"qid", "3001"}, {"aid", "0"}, {"offset", "0"}},
         {"您好", "第一条", "第二条"}},
        {"its older messages", "rest.php?r=rww/getqa", {{"qid", "3001"}, {"aid", "0"}, {"offset", "3"}}, {"您好"}},
        {"another consultation", "rest.php?r=rww/getqa", {{"qid", "3002"}, {"aid", "0"}, {"offset", "0"}}, {"您好"}},
        {"a peer chat message", "addchat?", {{"ri_id", "12"}, {"ria_id", "34"}, {"content", "你好"}, {"ra", "1"}}},
        {"the peer chat", "getchat?", {{"ri_id", "12"}, {"ria_id", "34"}, {"page", "0"}}, {"在吗", "你好"}},
        {"its newest page", "getchat?", {{"ri_id", "12"}, {"ria_id", "34"}, {"page", "1"}}, {"在吗", "你好"}},
        {"its second page", "getchat?", {{"ri_id", "12"}, {"ria_id", "34"}, {"page", "2"}}, {"在吗"}},
        {"another peer chat", "getchat?", {{"ri_id", "12"}, {"ria_id", "35"}, {"page", "0"}}, {"在吗"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto records = data(step.path, step.fields);
        // A step with no contents is a send, whose effect shows only in the lists that follow. A
        // list expected to be empty could therefore not be written as a step.
        if (step.contents.empty()) continue;
        std::vector<std::string> contents;
        for (const auto& record : records) contents.push_back(record["content"]);
        EXPECT_EQ(contents, step.contents);
        // Goes on only where the last message was sent by this run: 您好 and 在吗 are the fixtures'
        // own. The size is tested first, which keeps contents.back() and the index size() - 2
        // below within range.
        if (records.size() < 2 || contents.back() == "您好" || contents.back() == "在吗") continue;
        // The sent message reads as the user's, later than what came before it.
        const auto& sent = records.back();
        EXPECT_EQ(sent["u_id"], "77");
        EXPECT_EQ(sent["u_nick"], "张晓明");
        EXPECT_EQ(sent["ue_avatar"], "a77.jpg");
        // In "the consultation again" both of the last two messages were sent by this run, shortly
        // after each other, and still the second must have the greater create_date; equal times
        // would fail.
        EXPECT_GT(sent["create_date"].get<int64_t>(), records[records.size() - 2]["create_date"].get<int64_t>());
        // Consultation messages carry qa and peer chat messages ra. They are sent as the texts "2"
        // and "1" but must come back as numbers.
        EXPECT_EQ(sent.contains("qa") ? sent["qa"] : sent["ra"], sent.contains("qa") ? 2 : 1);
    }
}

// Whether the stand-in served something for a request: a 2xx answer that is not its envelope
// for a route it has no answer for.
bool served(const core::Result<net::Response>& result) {
    if (!result.ok() || result.value().status < 200 || result.value().status > 299) return false;
    // The envelope is JSON, so for a page or a picture the status alone decides.
    if (result.value().mediaType() != "application/json") return true;
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no object
    // and so counts as served. The endpoint test checks separately that the body parses.
    auto envelope = nlohmann::json::parse(result.value().body, nullptr, false);
    // Both the code and the start of the message must fit, so a sample answer with a 404 of its
    // own still counts as served.
    return !(envelope.is_object() && envelope.value("code", nlohmann::json()) == 404 &&
             envelope.value("message", std::string()).rfind("stand-in has no answer", 0) == 0);
}

// Reads the file unchanged; stream buffer iterators do not skip whitespace as formatted reading
// would. A file that cannot be opened gives an empty text.
std::string textOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample data `./dev run` serves a new user: every endpoint the app calls has an answer, and
// every link in a sample page, answer or push leads to something the stand-in serves.
TEST(StandInTest, TheSampleDataAnswersEveryEndpointAndEachOfItsLinksIsServed) {
    // Unlike the tests above, this one runs on the real fixtures folder, so a sample added there
    // is checked without a change here.
    const fs::path fixtures = tallyo::test::fixturePath("");
    StandIn standIn(fixtures, core::AppHome::tmp() / "stand-in-samples.log");
    ASSERT_FALSE(standIn.baseUrl().empty()) << "the stand-in did not start";
    const std::string base = standIn.baseUrl();  // http://127.0.0.1:PORT/

    struct Endpoint {
        const char* name;
        const char* verb;
        const char* base;
        const char* path;
    };
    // Endpoints.def is expanded with ENDPOINT defined as a table row, so each endpoint listed
    // there becomes a row by itself. The # operator turns the arguments into text, which is why
    // verb and base are compared as strings below; reply and mods are dropped.
    static const Endpoint endpoints[] = {
#define ENDPOINT(method, verb, base, path, reply, mods) {#method, #verb, #base, path},
#include "api/Endpoints.def"
#undef ENDPOINT
    };
    // Where the stand-in chooses an endpoint's answer by a field, the field as the screens that
    // call it send it.
    const std::map<std::string, net::Fields> chosenBy = {
        {"address_book", {{"action", "list"}}},
        {"add_address_book", {{"action", "add"}}},
        {"del_address_book", {{"action", "del"}}},
        {"getcards", {{"action", "list"}}},
        {"sendCard", {{"action", "add"}}},
        {"address_bookv5", {{"action", "list"}}},
        {"address_book_baodan", {{"action", "add"}}},
        {"address_book_record", {{"action", "list"}}},
        {"address_book_plan", {{"action", "add"}}},
        {"v6_read_info", {{"action", "list"}}},
        {"team", {{"action", "my_team"}}},
        {"exhibition_industry", {{"action", "list"}}},
        {"exhibition_industry_my", {{"action", "mylist"}}},
        {"getthemelist", {{"from", "theme"}}},
        {"getMyRed", {{"page", "1"}}},
        {"activate_account", {{"action", "activation"}}},
        {"rhelper_Certificate", {{"action", "list"}}},
        {"rhelper_Certificate_delete", {{"action", "delete"}}},
        {"rhelper_Certificate_updateImg", {{"action", "upload_img"}}},
        {"companyodds", {{"action", "mylist"}}},
        {"companyodds_add", {{"action", "add"}}},
        {"companyodds_delete", {{"action", "delmylist"}}},
        {"recruitmentManage", {{"action", "list"}}},
        {"recruitmentManage_edit", {{"action", "add"}}},
        {"recruitmentManage_delete", {{"action", "delete"}}},
        {"user_articleList", {{"action", "list"}}},
        {"user_article_delete", {{"action", "delete"}}},
        {"get_activityList", {{"action", "list"}}},
        {"get_activity_delete", {{"action", "delete"}}},
        {"get_activity_template", {{"action", "template"}}},
        {"get_activity_add", {{"action", "add"}}},
    };
    for (const auto& endpoint : endpoints) {
        SCOPED_TRACE(endpoint.name);
        // A Legacy path goes into the r parameter, as in rest.php?r=rww/getqa. A Pay path is
        // joined directly to "zhifu", so any separator has to be part of the path itself. The
        // std::string makes each comparison one of text and not of pointers.
        const std::string where = endpoint.base == std::string("Legacy") ? base + "rest.php?r=" + endpoint.path
                                  : endpoint.base == std::string("Pay")  ? base + "zhifu" + endpoint.path
                                                                         : base + endpoint.path;
        const std::string verb = endpoint.verb;
        // Verbs other than Get and Post are sent as multipart uploads and get one small file
        // below, under file[] for UploadMany and under file otherwise.
        net::Request request{verb == "Get" ? Method::Get : verb == "Post" ? Method::Post : Method::Multipart, where};
        if (auto fields = chosenBy.find(endpoint.name); fields != chosenBy.end()) request.fields = fields->second;
        if (request.method == Method::Multipart)
            request.files = {{verb == "UploadMany" ? "file[]" : "file", "a.png", "image/png", "png-bytes"}};
        const auto answer = roundTrip(request);
        EXPECT_TRUE(served(answer)) << where << ": " << (answer.ok() ? answer.value().body : answer.error());
        if (answer.ok()) {
            // Stricter than served(), which would accept an HTML page: an endpoint must answer
            // with a JSON object.
            EXPECT_EQ(answer.value().mediaType(), "application/json") << where;
            EXPECT_TRUE(nlohmann::json::parse(answer.value().body, nullptr, false).is_object()) << where;
        }
    }

    // The links: the stand-in's own addresses wherever they are written (also inside texts that
    // hold JSON), and in pages every href, src and action; a relative one from where the page is
    // opened, under /pages/ or, for a page that answers a route, at that route. Every other
    // scheme (tel:, kvthelper:, javascript:) opens no page.
    const std::regex own(R"(http://127\.0\.0\.1:8765(/[^"'\\\s<>)]*)?)");
    // The whitespace required before the name keeps out attributes such as data-src, which merely
    // end in one of the three.
    const std::regex attribute(R"re(\s(?:href|src|action)\s*=\s*["']([^"']*)["'])re");
    // A key that begins with a slash is a path on the server. A key that begins with a question
    // mark packs the two possible targets of a relative link, divided by a bar.
    std::map<std::string, std::set<std::string>> links;  // link → files holding it (for a failure's message)
    auto addOwn = [&](const std::string& text, const std::string& file) {
        // An address with no path after it leaves the group unmatched and is recorded as "/".
        for (std::sregex_iterator it(text.begin(), text.end(), own), end; it != end; ++it)
            links[(*it)[1].matched ? (*it)[1].str() : "/"].insert(file);
    };
    std::vector<std::string> outside;
    for (const char* folder : {"stand-in", "push", "pages"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fixtures / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".json" && ext != ".html")) continue;
            const std::string file = fs::relative(entry.path(), fixtures).generic_string();
            const std::string text = textOf(entry.path());
            addOwn(text, file);
            if (ext != ".html") continue;
            // The page's own markup; what its scripts build they also check.
            std::string markup = text;
            // After an erase the following text moves up to open, so the search goes on from the
            // same position. The 9 is the length of the closing tag, and a script that is never
            // closed is cut to the end of the page.
            for (size_t open = markup.find("<script"); open != std::string::npos; open = markup.find("<script", open)) {
                const size_t close = markup.find("</script>", open);
                markup.erase(open, close == std::string::npos ? std::string::npos : close + 9 - open);
            }
            // Where the page is opened: its file under /pages/, and the route it answers.
            const std::string page = fs::relative(entry.path(), fixtures / "pages").generic_string();
            // Drops ".html": helper/levelinfo/step.html answers the route helper/levelinfo/step.
            const std::string route = page.substr(0, page.size() - 5);
            // For that page the folders are /pages/helper/levelinfo/ and /helper/levelinfo/. For a
            // page at the top, rfind gives npos, npos + 1 wraps to 0, and the folders are /pages/
            // and /.
            const std::string folders[] = {"/pages/" + page.substr(0, page.rfind('/') + 1),
                                           "/" + route.substr(0, route.rfind('/') + 1)};
            for (std::sregex_iterator it(markup.begin(), markup.end(), attribute), end; it != end; ++it) {
                std::string link = (*it)[1].str();
                // Each search resumes after the ampersand just written, so a link is decoded once
                // only.
                for (size_t at = link.find("&amp;"); at != std::string::npos; at = link.find("&amp;", at + 1))
                    link.replace(at, 5, "&");
                link = link.substr(0, link.find('#'));
                if (link.empty() || link.rfind("http://127.0.0.1:8765", 0) == 0) continue;
                const size_t colon = link.find(':');
                // A colon marks a scheme only before the first slash or question mark: tel:1 has
                // one, a/b?t=1:2 has none. If neither character occurs, find_first_of gives npos,
                // which is greater than the position of the colon.
                const bool hasScheme = colon != std::string::npos && colon < link.find_first_of("/?");
                if (hasScheme) {
                    if (link.rfind("http:", 0) == 0 || link.rfind("https:", 0) == 0) outside.push_back(file + ": " + link);
                    continue;
                }
                if (link.front() == '/') {
                    links[link].insert(file);
                    continue;
                }
                // Relative: it must reach something from one of the places the page is opened.
                links["?" + folders[0] + link + "|" + folders[1] + link].insert(file);
            }
        }
    }
    EXPECT_TRUE(outside.empty()) << "links that leave the stand-in: " << testing::PrintToString(outside);
    // Without links the loop below would pass without checking anything.
    ASSERT_FALSE(links.empty());
    for (const auto& [link, files] : links) {
        SCOPED_TRACE(link + " in " + *files.begin());
        std::vector<std::string> candidates;
        // For example "?/pages/a.svg|/a.svg" splits into /pages/a.svg and /a.svg. The other keys
        // begin with a slash, so the mark cannot be mistaken.
        if (link.front() == '?') {
            const size_t bar = link.find('|');
            candidates = {link.substr(1, bar - 1), link.substr(bar + 1)};
        } else {
            candidates = {link};
        }
        bool reached = false;
        // Once one candidate is served, the next is not requested. base already ends in a slash,
        // so the candidate's own is cut off.
        for (const auto& candidate : candidates)
            reached = reached || served(roundTrip({Method::Get, base + candidate.substr(1)}));
        EXPECT_TRUE(reached) << testing::PrintToString(candidates) << " in " << testing::PrintToString(files);
    }
}

// A second stand-in on a port already listened on says so and stops, instead of sharing the
// port and taking some of the first one's requests.
TEST(StandInTest, RefusesAPortAlreadyListenedOn) {
    fs::path root = core::AppHome::tmp() / "stand-in-port";
    write(root / "stand-in/vcode/_.json", R"({"code":0})");
    // Stays alive until the test ends, so its port is still taken when the second one starts.
    StandIn first(root, core::AppHome::tmp() / "stand-in-first.log");
    ASSERT_FALSE(first.baseUrl().empty());
    const std::string base = first.baseUrl();  // http://127.0.0.1:PORT/
    const std::string port = base.substr(base.rfind(':') + 1, base.size() - base.rfind(':') - 2);

    fs::path log = core::AppHome::tmp() / "stand-in-second.log";
    // Given the first one's port explicitly, and a log of its own so that the message found below
    // can come only from this server.
    StandIn second(root, log, port);
    EXPECT_TRUE(second.baseUrl().empty());
    auto logged = core::readFile(log);
    ASSERT_TRUE(logged.ok());
    EXPECT_NE(logged.value().find("cannot listen on 127.0.0.1:" + port), std::string::npos) << logged.value();
}

}  // namespace
