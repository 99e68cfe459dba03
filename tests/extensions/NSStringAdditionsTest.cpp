/*
 * Checks the string and date helpers: digests, pattern captures, range replacement, image
 * addresses, timestamps, folders and random text. The fixture fixes the time zone and puts the
 * main run loop on a virtual clock, so results that depend on today come out the same on any day
 * and machine. Tests about today or yesterday must call setNow before the helper they check.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "tools/Extensions/NSDateAdditions.h"
#include "tools/Extensions/NSStringAdditions.h"

class NSStringAdditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Asia/Shanghai", 1);
        core::RunLoop::main().useVirtualClock();
    }
    // Sets the clock to a moment written in Shanghai time.
    void setNow(const std::string& text) {
        // The text is read in the zone set by SetUp. A text that does not parse fails here and
        // leaves the clock unchanged, but the assertion ends only this helper, not the calling
        // test.
        auto moment = core::parseDate(text, "yyyy-MM-dd HH:mm");
        ASSERT_TRUE(moment);
        core::RunLoop::main().useVirtualClock(*moment);
    }
};

TEST_F(NSStringAdditionsTest, DigestsOverUtf8Bytes) {
    EXPECT_EQ(NSString::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(NSString::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(NSString::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // ASCII text has the same bytes in many encodings; the Chinese text does not, so this case
    // pins the digest to UTF-8.
    EXPECT_EQ(NSString::md5("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST_F(NSStringAdditionsTest, PatternCaptures) {
    // Both values come back although the second key is in capitals, so matching ignores case.
    // Group 1 keeps just the digits.
    auto all = NSString::itemsForPattern("id=12&ID=7&x=1", "id=(\\d+)", 1);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (std::vector<std::string>{"12", "7"}));
    // A valid pattern that finds nothing gives an empty string, while a pattern that cannot be
    // compiled gives no value at all.
    EXPECT_EQ(NSString::itemForPattern("abc", "x(\\d)", 1), std::optional<std::string>(""));
    EXPECT_EQ(NSString::itemForPattern("abc", "(", 0), std::nullopt);
    EXPECT_EQ(NSString::itemsForPattern("abc", "b", 3), std::nullopt);  // no such group
}

TEST_F(NSStringAdditionsTest, RangeReplacementCountsUtf16Units) {
    using R = NSString::Range;
    EXPECT_EQ(NSString::replaceCharactersAtIndexes("hello world", {R{0, 1}, R{6, 5}}, "X"), "Xello X");
    // Each of these characters is one UTF-16 unit but three UTF-8 bytes, so counting bytes would
    // cut into the first character.
    EXPECT_EQ(NSString::replaceCharactersAtIndexes("手机号码", {R{1, 2}}, "**"), "手**码");
    // A range running past the end is cut to what is there: only the c is replaced.
    EXPECT_EQ(NSString::replaceCharactersAtIndexes("abc", {R{2, 50}}, "!"), "ab!");
    EXPECT_EQ(NSString::replaceCharactersAtIndexes("abc", {R{1, 1}, R{0, 1}}, "-"), "a-c");  // out of order skipped
}

TEST_F(NSStringAdditionsTest, ImageAddressVariants) {
    EXPECT_EQ(NSString::imageSmall(std::string("http://h.cn/a/b.jpg")), std::optional<std::string>("http://h.cn/a/b_60_60.jpg"));
    // The folder name has a dot too; the size goes before the last dot, the one of the file
    // extension.
    EXPECT_EQ(NSString::imageMiddle(std::string("https://h.cn/p.x/b.png")),
              std::optional<std::string>("https://h.cn/p.x/b_120_120.png"));
    EXPECT_EQ(NSString::imageSmall(std::string("")), std::optional<std::string>(""));
    EXPECT_EQ(NSString::imageSmall(std::nullopt), std::nullopt);
}

TEST_F(NSStringAdditionsTest, TimestampsAgainstToday) {
    setNow("2016-03-03 12:00");
    // Today and yesterday get a word in place of the date, and older moments the full date. The
    // last row has today's day and month in another year, so a comparison without the year would
    // fail.
    struct Case {
        const char* moment;
        const char* text;
    } cases[] = {
        {"2016-03-03 09:05", "今天 09:05"},
        {"2016-03-02 09:05", "昨天 09:05"},
        {"2016-03-01 09:05", "2016-03-01 09:05"},
        {"2015-03-03 09:05", "2015-03-03 09:05"},
    };
    for (const auto& c : cases) {
        auto moment = core::parseDate(c.moment, "yyyy-MM-dd HH:mm");
        ASSERT_TRUE(moment);
        EXPECT_EQ(NSString::timestampWithSeconds(static_cast<int64_t>(*moment)), c.text) << c.moment;
    }
    EXPECT_EQ(NSString::timeIntervalFromString("not a date", "yyyy-MM-dd"), 0);
    double parsed = NSString::timeIntervalFromString("2016-03-01", "yyyy-MM-dd");
    // The two readings of the same text differ by Shanghai's offset from UTC, 8 hours or 28800
    // seconds.
    EXPECT_EQ(NSString::localTimeIntervalFromString("2016-03-01", "yyyy-MM-dd") - parsed, 8 * 3600);
}

TEST_F(NSStringAdditionsTest, DatesOfTodayYesterdayAndDifferences) {
    setNow("2016-03-01 12:00");
    auto at = [](const char* text) { return *core::parseDate(text, "yyyy-MM-dd HH:mm"); };
    EXPECT_TRUE(NSDate::isToday(at("2016-03-01 00:01")));
    EXPECT_FALSE(NSDate::isYesToday(at("2016-02-29 23:00")));  // the previous month never counts
    EXPECT_TRUE(NSDate::isThisYear(at("2016-12-31 23:00")));
    // 2016 is a leap year, so 27 February to 1 March is 3 days by way of the 29th. The rest is 2
    // hours 30 minutes, and the minutes are dropped because only days and hours are asked for.
    auto diff = NSDate::dateComponents(NSDate::Day | NSDate::Hour, at("2016-02-27 10:00"), at("2016-03-01 12:30"));
    EXPECT_EQ(diff.day, 3);
    EXPECT_EQ(diff.hour, 2);
    EXPECT_EQ(NSDate::timestamp(1456804800.4), "1456804800");
}

TEST_F(NSStringAdditionsTest, TrimFoldersAndRandomTexts) {
    EXPECT_EQ(NSString::trim(" \t a b \n"), "a b");
    auto made = NSString::createSubFolder(NSString::cachesFolder(), "thumbs");
    ASSERT_TRUE(made);
    EXPECT_TRUE(std::filesystem::is_directory(*made));
    // A name must be one plain path component: empty, dot and nested names are refused.
    for (const char* bad : {"", "..", "a/b", "."}) EXPECT_EQ(NSString::createSubFolder(NSString::cachesFolder(), bad), std::nullopt) << bad;
    EXPECT_EQ(NSString::RandomString(12).size(), 12u);
    // The cast matters: isalpha is undefined for negative values, which a plain char can hold.
    for (char c : NSString::RandomStringWithNoSpace(200)) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c)));
    EXPECT_LE(NSString::RandomString().size(), 57u);
    // Floats of this size lie 128 apart and this number falls midway between two, so a float would
    // be off by 64.
    EXPECT_DOUBLE_EQ(NSString::date("1457000000"), 1457000000.0);  // full precision, not a float
}
