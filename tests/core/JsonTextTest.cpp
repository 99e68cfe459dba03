// JSON text from outside read with bounded nesting, and values written without throwing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/JsonText.h"

namespace {

// Repeats the opening and closing text once per level around the inside, so nested(2, "[", "1",
// "]") gives [[1]]. A pair such as [{"k": opens two levels each time.
std::string nested(int levels, const std::string& open, const std::string& inside, const std::string& close) {
    std::string text;
    text.reserve(levels * (open.size() + close.size()) + inside.size());
    for (int i = 0; i < levels; ++i) text += open;
    text += inside;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

}  // namespace

TEST(JsonTextTest, ReadsJsonAndRefusesNestingPastTheLimit) {
    const int limit = core::kMaxJsonDepth;
    // Twice the limit in brackets but only two levels deep, which a reader counting brackets
    // instead of depth would refuse.
    std::string siblings = "[";
    for (int i = 0; i < 2 * limit; ++i) siblings += i ? ",[]" : "[]";
    siblings += "]";
    // The mixed case opens two levels per round, so limit / 2 + 1 rounds pass the limit whether it
    // is even or odd: 10 gives 12 levels, 11 gives 12. The login answer is 255 levels deep, 254
    // arrays inside one object.
    struct Case {
        const char* label;
        std::string text;
        bool readable;
    } cases[] = {
        {"an answer", R"({"code":0,"message":"好","data":[1,2.5,null,{"a":"b"}]})", true},
        {"a bare value", "\"text\"", true},
        {"arrays at the limit", nested(limit, "[", "", "]"), true},
        {"arrays one past the limit", nested(limit + 1, "[", "", "]"), false},
        {"objects at the limit", nested(limit, "{\"a\":", "1", "}"), true},
        {"objects one past the limit", nested(limit + 1, "{\"a\":", "1", "}"), false},
        {"arrays and objects mixed past the limit", nested(limit / 2 + 1, "[{\"k\":", "0", "}]"), false},
        // Stored as it came, it would be as deep as the user defaults file is read back with.
        {"a login answer with a null 254 levels down", R"({"code":0,"data":)" + nested(254, "[", "null", "]") + "}", false},
        {"a million nested arrays", nested(1000000, "[", "", "]"), false},
        {"a million arrays never closed", std::string(1000000, '['), false},
        {"brackets inside a text do not nest", "[\"" + std::string(2 * limit, '[') + "\"]", true},
        {"many siblings at one level", siblings, true},
        {"not JSON", "<html>502</html>", false},
        {"trailing bytes", "{} x", false},
        {"cut short", R"({"code":0,"data":[1,)", false},
        {"empty", "", false},
        {"invalid UTF-8 in a text", "[\"\xff\"]", false},
    };
    for (const Case& c : cases) {
        Json value = core::parseJson(c.text);
        EXPECT_EQ(!value.is_discarded(), c.readable) << c.label;
        // The unbounded parse is the reference only for readable texts, as it throws on malformed
        // ones where parseJson returns a discarded value.
        if (c.readable) {
            EXPECT_EQ(value, Json::parse(c.text)) << c.label;
        }
        Json copy = value;  // a copy recurses once per level: fine for all that was read
        EXPECT_EQ(copy.is_discarded(), value.is_discarded()) << c.label;
    }
    EXPECT_TRUE(core::parseJson("[[[1]]]", 2).is_discarded()) << "a lower limit of the caller's";
    EXPECT_EQ(core::parseJson("[[1]]", 2), Json::parse("[[1]]"));
}

TEST(JsonTextTest, WritesAnyValueWithoutThrowing) {
    // Bytes that are not UTF-8 come out as U+FFFD, written here as ef bf bd. The two stray bytes
    // cd f5 give two of them, while e7 8e, the start of one three-byte character, gives a single
    // one. Keys come out sorted, so "n" stands before "name".
    struct Case {
        const char* label;
        Json value;
        std::string text;
    } cases[] = {
        {"text and numbers", Json{{"name", "王明"}, {"n", 1}}, R"({"n":1,"name":"王明"})"},
        {"a name that is not UTF-8", Json::array({Json{{"name", "\xcd\xf5"}, {"phone", {"138"}}}}),
         "[{\"name\":\"\xef\xbf\xbd\xef\xbf\xbd\",\"phone\":[\"138\"]}]"},
        {"a key that is not UTF-8", Json{{"a\xff", "b"}}, "{\"a\xef\xbf\xbd\":\"b\"}"},
        {"a cut character", Json("\xe7\x8e"), "\"\xef\xbf\xbd\""},
    };
    for (const Case& c : cases) EXPECT_EQ(core::dumpJson(c.value), c.text) << c.label;
}
