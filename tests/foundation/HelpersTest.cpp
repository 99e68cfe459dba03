// Text, list and time helpers: pinyin initials, safe list reads, relative times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "foundation/ListHelpers.h"
#include "foundation/Pinyin.h"
#include "foundation/TimeHelpers.h"
#include "platform/core/RunLoop.h"

// A character with several readings has one fixed letter: 长 gives 'z', not 'c'. The table ends at
// 0x9FA5, and 0x9FA6 gives 0. Units below the table are cut to their low byte, so 0x3042 becomes
// 0x42, 'B', and 0x00E9 turns negative as an int8_t.
TEST(Pinyin, InitialsOfChineseAndOtherUnits) {
    struct Case {
        char16_t unit;
        int8_t initial;
    } cases[] = {
        {u'一', 'y'}, {u'丁', 'd'}, {u'七', 'q'}, {u'不', 'b'}, {u'张', 'z'}, {u'王', 'w'},
        {u'李', 'l'}, {u'陈', 'c'}, {u'黄', 'h'}, {u'曾', 'c'}, {u'单', 'd'}, {u'长', 'z'},
        {u'重', 'z'}, {u'解', 'j'}, {u'区', 'q'}, {u'乐', 'l'}, {0x9FA5, 'y'}, {0x9FA6, 0},
        {u'A', 'A'}, {u'7', '7'}, {0x3042, 'B'}, {0x00E9, static_cast<int8_t>(0xE9)},
    };
    for (const Case& c : cases) EXPECT_EQ(pinyinInitial(c.unit), c.initial) << std::hex << int(c.unit);
}

TEST(Pinyin, EveryTableCharacterHasALetterWithoutIUV) {
    // Covers all 20,902 units from 0x4E00 to 0x9FA5. No pinyin syllable starts with i, u or v, so
    // one of those would mean a damaged table.
    for (char16_t unit = 0x4E00; unit < 0x9FA6; ++unit) {
        int8_t letter = pinyinInitial(unit);
        ASSERT_TRUE(letter >= 'a' && letter <= 'z') << std::hex << int(unit);
        ASSERT_TRUE(letter != 'i' && letter != 'u' && letter != 'v') << std::hex << int(unit);
    }
}

TEST(ListHelpers, SafeReadAndSetOperations) {
    Json list = Json::parse(R"([{"a":1}, null, 3])");
    EXPECT_EQ(objectAtIndexSafe(list, 0), Json::parse(R"({"a":1})"));
    // A stored null and an index past the end both read as null, so a caller cannot tell them
    // apart.
    EXPECT_TRUE(objectAtIndexSafe(list, 1).is_null());
    EXPECT_TRUE(objectAtIndexSafe(list, 3).is_null());
    // The largest index is what -1 becomes when converted to unsigned, and it must not wrap back
    // into the list.
    EXPECT_TRUE(objectAtIndexSafe(list, UINT64_MAX).is_null());
    // An object is not a list, even when it has a key that looks like the index.
    EXPECT_TRUE(objectAtIndexSafe(Json::parse(R"({"0":1})"), 0).is_null());

    EXPECT_EQ(string(Json::parse("[1,2,3]")), "1,2,3");
    EXPECT_EQ(string(Json::parse(R"(["a","b"])")), "a,b");
    EXPECT_EQ(string(Json::array()), "");

    // Duplicates do not count, only which values occur.
    EXPECT_TRUE(compareIgnoreObjectOrderWithArray(Json::parse("[1,2,2,3]"), Json::parse("[3,1,2]")));
    EXPECT_FALSE(compareIgnoreObjectOrderWithArray(Json::parse("[1,2]"), Json::parse("[1,2,4]")));
    // The result keeps the order and repeats of the first list, so both 2s survive.
    EXPECT_EQ(arrayForIntersectionWithOtherArray(Json::parse("[1,2,2,5]"), Json::parse("[2,5]")),
              Json::parse("[2,2,5]"));
    // An empty or null side gives null here, not an empty array, whereas subtracting null below
    // returns the first list unchanged.
    EXPECT_TRUE(arrayForIntersectionWithOtherArray(Json::array(), Json::parse("[1]")).is_null());
    EXPECT_TRUE(arrayForIntersectionWithOtherArray(Json::parse("[1]"), nullptr).is_null());
    // Every occurrence of a removed value goes, not just the first.
    EXPECT_EQ(arrayForMinusWithOtherArray(Json::parse("[1,2,1,3]"), Json::parse("[1]")), Json::parse("[2,3]"));
    EXPECT_EQ(arrayForMinusWithOtherArray(Json::parse("[1,2]"), nullptr), Json::parse("[1,2]"));
}

class RelativeTime : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Asia/Shanghai", 1);
        // The C library has to reread TZ, because the expected days and hours are Shanghai local
        // time.
        tzset();
        // 2026-06-15 12:00:00 in Shanghai.
        core::RunLoop::main().useVirtualClock(1781496000.0);
    }
    static double now() { return core::now(); }
};

// Units are cut, not rounded: 3599 seconds is 59 minutes and 71 hours is 2 days. A time in the
// future counts as just now. From three days on a date is shown, with the year once it differs
// from the current one.
TEST_F(RelativeTime, FromSeconds) {
    struct Case {
        double age;
        const char* text;
    } cases[] = {
        {0, "刚刚"},          {59, "刚刚"},           {-3600, "刚刚"},
        {61, "1分钟前"},      {3599, "59分钟前"},     {3600, "1小时前"},
        {3 * 3600 + 300, "3小时前"}, {86399, "23小时前"}, {86400, "1天前"},
        {71 * 3600, "2天前"}, {259199, "2天前"},      {4 * 86400, "06-11"},
        {200 * 86400, "2025-11-27"},
    };
    for (const Case& c : cases) EXPECT_EQ(relativeTimeFromSeconds(now() - c.age), c.text) << c.age;
}

// Days are calendar days, not spans of 24 hours: midnight of the 14th is 36 hours back and still
// yesterday. Text that is missing or does not parse completely is treated as the current time, and
// February 30 is refused, not rolled over into March.
TEST_F(RelativeTime, FromDateString) {
    struct Case {
        std::optional<std::string> text;
        const char* result;
    } cases[] = {
        {"2026-06-15 09:05:00", "今天09:05"},
        {"2026-06-15 23:59:59", "今天23:59"},
        {"2026-06-14 00:00:00", "昨天00:00"},
        {"2026-06-13 18:30:00", "前天18:30"},
        {"2026-06-12 18:30:00", "06-12 18:30"},
        {"2026-01-01 08:00:00", "01-01 08:00"},
        {"2025-12-31 23:00:00", "2025-12-31"},
        {std::nullopt, "今天12:00"},
        {"", "今天12:00"},
        {"not a date", "今天12:00"},
        {"2026-02-30 10:00:00", "今天12:00"},
        {"2026-06-14 10:00:00 extra", "今天12:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(relativeTimeFromDateString(c.text), c.result) << c.text.value_or("nil");
}
