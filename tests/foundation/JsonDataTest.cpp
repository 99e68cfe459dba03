/*
 * Checks two ways of reading JSON that share one promise: a missing or unsuitable value gives the
 * caller's default instead of an error. JsonData parses text into a tree and walks paths such as
 * "data.list@1", where "@" picks an array element. The free readers take a Json value directly and
 * split keys at "." alone, collecting from every element when they meet an array. Refused text
 * leaves a JsonData without a node, and its getters still answer with defaults. The last test
 * feeds damaged copies of the shared record through both.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "foundation/JsonData.h"

namespace {

// The blank key shows that an empty path part is skipped and not looked up: otherwise
// "data..list@1" would land on "blank-key" instead of 20. The key "a@b" is there to show that "@"
// cannot be part of a key.
const char* kRecord = R"({
  "code": 0, "message": "ok",
  "data": {"list": [10, 20, 30], "user": {"name": "王", "age": "42abc"},
           "rows": [{"name": "a", "n": 1}, {"name": "b"}, {"x": 2}],
           "empty": "", "nothing": null, "": "blank-key", "a@b": 5},
  "text": "plain", "list": [10, 20, 30], "nested": [[1, 2], [3, 4]]
})";

// Keeps a missing value, printed as nil, apart from a stored JSON null, printed as null.
std::string show(const Json* value) { return value ? value->dump() : "nil"; }

}  // namespace

TEST(JsonDataPathTest, KeyPathsFollowObjectsAndIndexedArrays) {
    JsonData data{std::string(kRecord)};
    ASSERT_TRUE(data.valid());
    struct Case {
        std::optional<std::string> path;
        std::string expected;
    } cases[] = {
        {"code", "0"},
        {"data.list@0", "10"},
        {"list@2", "30"},
        {"list@3", "nil"},           // past the end
        {"list@-1", "nil"},          // negative
        {"list@x", "10"},            // no digits: index 0
        {"list@", "10"},
        {"list@1@2", "20"},          // only the first "@" counts
        {"list@ 1", "20"},           // leading blank before the digits is skipped
        {"nested@1", "[3,4]"},
        {"nested@1.@0", "3"},        // an array part must start with "@"
        {"nested@1.0", "nil"},
        {"text.more", "\"plain\""},  // a part on a text is passed over
        {"text.more.deeper@3", "\"plain\""},
        {"x.y", "nil"},
        {"data..list@1", "20"},      // empty parts are passed over
        {"data.rows@1.name", "\"b\""},
        {"data.rows@2.name", "nil"},
        {"data.a@b", "nil"},         // "@" splits the key: key "a" is missing
        {"data.user@1", "{\"age\":\"42abc\",\"name\":\"王\"}"},  // "@n" on an object stays
        {"data.nothing", "null"},
        {"@2", "nil"},               // on an object, "@2" asks for the key ""
        {"", "root"},                // a single empty part is passed over
        {std::nullopt, "root"},
    };
    for (const auto& c : cases) {
        std::string got = show(data.objFor(c.path));
        if (c.expected == "root") {
            // Compares pointers, so the path has to lead to the root itself and not to an equal
            // copy.
            EXPECT_EQ(data.objFor(c.path), data.node());
            continue;
        }
        EXPECT_EQ(got, c.expected) << "path " << c.path.value_or("(nil)");
    }
}

TEST(JsonDataPathTest, ArrayRootTakesIndexParts) {
    JsonData data{std::string(R"([{"id": 1}, {"id": 2}, "three"])")};
    EXPECT_EQ(show(data.objFor("@2")), "\"three\"");
    EXPECT_EQ(data.intValue("@1.id"), 2);
    // A plain key on an array finds nothing. Unlike the free readers, JsonData does not collect
    // the key from the elements.
    EXPECT_EQ(data.objFor("id"), nullptr);
    EXPECT_EQ(data.objFor("@3"), nullptr);
}

// Text always converts, by its leading digits: "42abc" gives 42, while "王" and the empty text give
// 0 and not the default. The default of -7 is kept for null, lists, objects and missing paths.
TEST(JsonDataPathTest, TypedGettersConvertOrFallBack) {
    JsonData data{std::string(kRecord)};
    struct Case {
        std::string path;
        int64_t intResult;
        std::optional<std::string> text;
    } cases[] = {
        {"code", 0, "0"},
        {"data.list@1", 20, "20"},
        {"data.user.age", 42, "42abc"},
        {"data.user.name", 0, "王"},
        {"data.empty", 0, ""},
        {"data.nothing", -7, std::nullopt},  // null is a value of the wrong kind
        {"data.list", -7, std::nullopt},
        {"data.user", -7, std::nullopt},
        {"missing.key", -7, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(data.intValue(c.path, -7), c.intResult) << c.path;
        EXPECT_EQ(data.strValue(c.path), c.text) << c.path;
        EXPECT_EQ(data.strValue(c.path, "dflt"), c.text.value_or("dflt")) << c.path;
    }
    EXPECT_EQ(data.intValue("missing"), 0);
    EXPECT_EQ(data.dictValue("data.user").dump(), R"({"age":"42abc","name":"王"})");
    // Asking for the wrong kind of container gives null, with no attempt to convert.
    EXPECT_TRUE(data.dictValue("data.list").is_null());
    EXPECT_EQ(data.arrayValue("data.list").size(), 3u);
    EXPECT_TRUE(data.arrayValue("data.user").is_null());
}

// Values beyond the 32-bit range stop at its limits, whether stored as a number or as text.
// Fractions are cut toward zero, so -3.9 gives -3 and not -4.
TEST(JsonDataPathTest, IntegerGetterSaturatesAtThirtyTwoBits) {
    JsonData data{std::string(R"({"big": 9999999999, "neg": "-9999999999", "f": -3.9, "t": true})")};
    EXPECT_EQ(data.intValue("big"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(data.intValue("neg"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(data.intValue("f"), -3);
    EXPECT_EQ(data.intValue("t"), 1);
}

TEST(JsonDataPathTest, DataForSharesTheValuesAndOutlivesItsParent) {
    JsonData inner;
    {
        JsonData data{std::string(kRecord)};
        inner = data.dataFor("data.rows@0");
        // The same pointer on both sides shows that the inner object refers to the parent's tree.
        // It must also keep that tree alive, since the parent is gone when the reads below run.
        EXPECT_EQ(inner.node(), data.objFor("data.rows@0"));
    }
    EXPECT_EQ(inner.strValue("name"), "a");
    // Having a node is not enough to be valid: that mark belongs to an object that parsed its own
    // text.
    EXPECT_FALSE(inner.valid());
    // A path that leads nowhere still gives an object, so calls can be chained without a check in
    // between.
    EXPECT_EQ(inner.dataFor("no.such").node(), nullptr);
    EXPECT_EQ(inner.dataFor("no.such").intValue("x", 3), 3);
}

TEST(JsonDataParseTest, OnlyObjectsAndArraysWithinThirtyTwoLevelsParse) {
    // Builds a given number of empty arrays inside one another: 2 gives "[[]]".
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"{}", true},
        {"[1,2]", true},
        {" {\"a\": \"[[[[\"} ", true},  // brackets inside texts do not count
        {"42", false},
        {"\"text\"", false},
        {"null", false},
        {"", false},
        {"{\"a\":", false},
        {"not json", false},
        {"{\"a\":1} trailing", false},
        {"{\"bad\":\"\xff\"}", false},  // not UTF-8
        {nested(32), true},
        {nested(33), false},
        {nested(100000), false},
    };
    // The limit of 32 levels is inclusive. The case with 100,000 levels has to be refused without
    // using up the stack.
    for (const auto& c : cases) {
        JsonData data(c.text);
        EXPECT_EQ(data.valid(), c.valid) << c.text.substr(0, 40);
        if (!c.valid) {
            EXPECT_EQ(data.node(), nullptr);
            EXPECT_EQ(data.intValue("a", 9), 9);
            EXPECT_EQ(data.strValue("a"), std::nullopt);
            EXPECT_TRUE(data.arrayValue("a").is_null());
        }
    }
    // Wrapping a ready Json value does not count as a successful parse, yet reading from it works.
    EXPECT_FALSE(JsonData(Json::object({{"a", 1}})).valid());
    EXPECT_EQ(JsonData(Json::object({{"a", 1}})).intValue("a"), 1);
}

TEST(JsonDataWriteTest, CompactTextOfObjectsAndArraysOnly) {
    Json deep = Json::array();
    // The starting empty array is level one and each pass adds one around it. The inner element
    // deep[0] therefore has exactly 32 levels and is still written, while deep itself is refused.
    for (int i = 0; i < 32; ++i) deep = Json::array({deep});  // 33 levels
    struct Case {
        Json value;
        std::optional<std::string> text;
    } cases[] = {
        {Json::object({{"k", "v"}}), R"({"k":"v"})"},
        {Json::array({1, 2.5, "三", nullptr}), R"([1,2.5,"三",null])"},
        {Json::object(), "{}"},
        {Json("plain"), std::nullopt},
        {Json(5), std::nullopt},
        {Json(), std::nullopt},
        {Json::array({std::string("\xff")}), std::nullopt},
        {deep, std::nullopt},
        {deep[0], std::string(32, '[') + std::string(32, ']')},
    };
    // The failure message replaces broken bytes, because dump() in its default strict mode throws
    // on the "\xff" case. The writer under test has to turn that same text into nullopt.
    for (const auto& c : cases) EXPECT_EQ(JsonData::jsonStringForObj(c.value), c.text) << c.value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Integer readers stop at the first character that cannot belong to a whole number, and the float
// reader goes on: "1.5e3x" is 1 for the first and 1500 for the second. Each type saturates on its
// own, so 99999999999 is clamped as an int but fits a long, and 1e300 becomes infinity as a float.
TEST(DictionaryReaderTest, NumbersAndTextsConvertEverythingElseGivesTheDefault) {
    Json record = Json::parse(R"({
      "int": 7, "float": 3.9, "negFloat": -3.9, "text": " 42abc", "minus": "-5", "letters": "abc",
      "plus": "+8", "big": "99999999999", "bigNum": 99999999999, "true": true, "false": false,
      "null": null, "list": [1], "dict": {"a": 1}, "exp": "1.5e3x", "point": ".5", "whole": 5.0,
      "frac": 0.1, "empty": "", "huge": 1e300
    })");
    struct Case {
        std::string key;
        // No case converts to 11, so a result of 11 can only be the default, whereas a 0 comes
        // from a conversion.
        int32_t asInt;         // default 11
        int64_t asLong;        // default 11
        float asFloat;         // default 11
        // Texts come back unchanged, leading blank included. Numbers are printed in short form,
        // 5.0 as "5", and booleans as "1" or "0".
        std::optional<std::string> asText;
    } cases[] = {
        {"int", 7, 7, 7, "7"},
        {"float", 3, 3, 3.9f, "3.9"},
        {"negFloat", -3, -3, -3.9f, "-3.9"},
        {"text", 42, 42, 42, " 42abc"},
        {"minus", -5, -5, -5, "-5"},
        {"letters", 0, 0, 0, "abc"},
        {"plus", 8, 8, 8, "+8"},
        {"big", std::numeric_limits<int32_t>::max(), 99999999999, 99999999999.0f, "99999999999"},
        {"bigNum", std::numeric_limits<int32_t>::max(), 99999999999, 99999999999.0f, "99999999999"},
        {"true", 1, 1, 1, "1"},
        {"false", 0, 0, 0, "0"},
        {"exp", 1, 1, 1500, "1.5e3x"},
        {"point", 0, 0, 0.5f, ".5"},
        {"whole", 5, 5, 5, "5"},
        {"frac", 0, 0, 0.1f, "0.1"},
        {"empty", 0, 0, 0, ""},
        {"huge", std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max(),
         std::numeric_limits<float>::infinity(), "1e+300"},
        {"null", 11, 11, 11, std::nullopt},
        {"list", 11, 11, 11, std::nullopt},
        {"dict", 11, 11, 11, std::nullopt},
        {"missing", 11, 11, 11, std::nullopt},
        {"int.deeper", 11, 11, 11, std::nullopt},  // a path through a number is missing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(intValue(record, c.key, 11), c.asInt) << c.key;
        EXPECT_EQ(longValue(record, c.key, 11), c.asLong) << c.key;
        // Float comparison allows a few units of rounding, and two infinities of the same sign
        // count as equal.
        EXPECT_FLOAT_EQ(floatValue(record, c.key, 11), c.asFloat) << c.key;
        EXPECT_EQ(strValue(record, c.key), c.asText) << c.key;
        EXPECT_EQ(strValue(record, c.key, "dflt"), c.asText.value_or("dflt")) << c.key;
    }
    EXPECT_EQ(intValue(record, "missing"), 0);
}

TEST(DictionaryReaderTest, KeyPathsThroughObjectsAndArrays) {
    Json record = Json::parse(R"({
      "user": {"name": "王", "company": {"id": "12"}},
      "rows": [{"id": 1, "tag": {"t": "x"}}, {"id": 2}, "text", [{"id": 3}]],
      "a.b": 1
    })");
    EXPECT_EQ(strValue(record, "user.name"), "王");
    EXPECT_EQ(intValue(record, "user.company.id"), 12);
    EXPECT_EQ(intValue(record, "user.missing.id", 4), 4);
    EXPECT_EQ(intValue(record, "a.b", 4), 4);  // "." always splits
    // Passing through an array collects the rest of the path from every element.
    EXPECT_EQ(arrayValue(record, "rows.id").dump(), "[1,2,null,[3]]");
    // The result keeps one slot per element. The first row gives "x", the second has no tag, the
    // text has no keys, and the inner array is searched the same way, giving [null].
    EXPECT_EQ(arrayValue(record, "rows.tag.t").dump(), R"(["x",null,null,[null]])");
    // A collected list is no text or number, so these readers fall back even though the path
    // matched something.
    EXPECT_EQ(strValue(record, "rows.id"), std::nullopt);
    EXPECT_EQ(intValue(record, "rows.id", 9), 9);
    EXPECT_EQ(dictionaryValue(record, "user.company").dump(), R"({"id":"12"})");
    EXPECT_TRUE(dictionaryValue(record, "rows").is_null());
    EXPECT_TRUE(arrayValue(record, "user").is_null());
    // Whatever the receiver is, readers give the default.
    for (const Json& notADictionary : {Json(), Json(3), Json("text"), Json::array({1})}) {
        EXPECT_EQ(intValue(notADictionary, "a", 5), 5);
        EXPECT_EQ(strValue(notADictionary, "a"), std::nullopt);
        EXPECT_TRUE(arrayValue(notADictionary, "a").is_null());
    }
    int iterations = 0;
    // A null Json has equal begin and end iterators, so callers can loop over a missing list
    // without testing it first.
    for (const auto& row : arrayValue(record, "missing")) {
        (void)row;
        ++iterations;
    }
    EXPECT_EQ(iterations, 0);  // a nil list iterates as empty
}

// This is narrower than a whitespace check: a newline or tab alone counts as content, and so does
// the text "0".
TEST(NotEmptyTest, OnlySpacesCountAsNothing) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {
        {"", false}, {" ", false}, {"   ", false}, {"  a", true}, {"\n", true}, {"\t", true}, {"中", true},
    };
    for (const auto& c : cases) EXPECT_EQ(notEmpty(c.text), c.expected) << "[" << c.text << "]";
    EXPECT_FALSE(notEmpty(std::optional<std::string>()));
    EXPECT_TRUE(notEmpty(std::optional<std::string>("0")));
}

TEST(JsonDataFuzzTest, MangledTextsAndPathsNeverCrashTheReaders) {
    // Deterministic mutations of a real record and paths made of the path syntax's own characters.
    std::mt19937 random(20261212);
    const std::string base = kRecord;
    // These letters can spell "data" and "list", so some paths may reach real values instead of
    // all failing at the first key.
    const std::string pathAlphabet = "datlis.@0123-x ";
    for (int round = 0; round < 2000; ++round) {
        std::string text = base;
        int edits = 1 + static_cast<int>(random() % 6);
        // The check for empty text protects the modulo below from dividing by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = random() % text.size();
            switch (random() % 3) {
                // The count may run past the end of the text, and std::string::erase then stops at
                // the end.
                case 0: text.erase(at, 1 + random() % 8); break;
                // The literal holds twelve characters, and index 12 is its terminating zero, so a
                // NUL byte can be inserted too.
                case 1: text.insert(at, 1, "{}[]\",:@.\\0\xff"[random() % 13]); break;
                default: text[at] = static_cast<char>(random() % 256); break;
            }
        }
        std::string path;
        size_t length = random() % 20;
        for (size_t i = 0; i < length; ++i) path += pathAlphabet[random() % pathAlphabet.size()];

        JsonData data(text);
        (void)data.objFor(path);
        (void)data.intValue(path, 1);
        (void)data.strValue(path);
        (void)data.dictValue(path);
        (void)data.arrayValue(path);
        (void)data.dataFor(path).strValue("name");
        // Text that did not parse has no node to dereference, so the writer and the free readers
        // run only on rounds that did.
        if (data.node()) {
            (void)JsonData::jsonStringForObj(*data.node());
            (void)intValue(*data.node(), path);
            (void)floatValue(*data.node(), path);
            (void)strValue(*data.node(), path);
            (void)arrayValue(*data.node(), path);
        }
        (void)json_convert::leadingDouble(text.substr(0, 30));
    }
    // No result is compared, since the outcome of a damaged record is not known in advance. The
    // test passes by getting here without a crash or an escaped exception.
    SUCCEED();
}
