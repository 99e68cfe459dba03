/*
 * Checks the text and date helpers: lengths and cuts counted in UTF-16 units although the strings
 * are UTF-8, whole-text regular expressions, and dates formatted, parsed and split in the device's
 * time zone. The text tests are tables of inputs and expected results. The date tests share one
 * fixed moment, kMorning, and a fixture that sets TZ and puts it back, because the expected texts
 * hold in one zone only.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Text.h"

namespace {

// Dates are read in the device's time zone; these tests pin it.
class DeviceZone : public ::testing::Test {
protected:
    // The optional tells a TZ that was unset from one that was empty, so TearDown can restore
    // either.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "Asia/Shanghai", 1);
    }
    void TearDown() override {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
    }
    std::optional<std::string> saved_;
};

// 2016-03-01 09:05:00 in Shanghai (UTC+8), a Tuesday.
constexpr double kMorning = 1456794300;

}  // namespace

TEST(TextTest, LengthsCountUtf16Units) {
    // A character outside the basic plane, such as the emoji, takes two units. In the ill-formed
    // rows a cut-off but valid start counts once, while bytes that can start or continue nothing
    // count one by one: E4 B8 gives 1, ED A0 80 gives 3. The last literal is split so that its b
    // is not read as part of the hex escape.
    const std::pair<const char*, size_t> cases[] = {
        {"", 0}, {"abc", 3}, {"中文", 2}, {"😀", 2}, {"a😀b", 4}, {"\xff", 1},
        // Eight ASCII bytes at a time, then what follows them.
        {"abcdefgh中", 9}, {"abcdefghi😀", 11},
        // Ill-formed: one U+FFFD for each maximal part, as the conversion to UTF-16 makes them.
        {"\xe4\xb8", 1}, {"\xf0\x9f\x98", 1}, {"\xc0\x80", 2}, {"\xed\xa0\x80", 3}, {"\xf4\x90\x80\x80", 4},
        {"a\xe4\xb8" "b", 3},
    };
    for (const auto& [text, units] : cases) EXPECT_EQ(core::utf16Length(text), units) << text;
}

TEST(TextTest, CutsNeverSplitASurrogatePair) {
    // Each row gives the result of utf16Substring. That function keeps surrogate pairs whole but
    // may cut inside a joined emoji, where utf16Prefix backs up to the last complete character.
    struct Case {
        const char* text;
        size_t start, length;
        const char* expected;
        const char* prefix = nullptr;  // what a cut from the start keeps, when not `expected`
    };
    // In "a😀b" the emoji holds units 1 and 2 and b is unit 3. For "😀😀" from 1 with length 2, the
    // start moves on to 2 and the end at 3 falls inside the second emoji, so nothing is left. In
    // the family row the limit of 6 reaches the end of the second person, and the prefix falls
    // back to "a"; the whole family ends at 9.
    const Case cases[] = {
        {"a😀b", 0, 1, "a"},
        {"a😀b", 0, 2, "a"},  // the cut falls inside the pair: the pair goes
        {"a😀b", 0, 3, "a😀"},
        {"a😀b", 0, 99, "a😀b"},
        {"中文字符测试", 0, 4, "中文字符"},
        {"abc", 0, 0, ""},
        {"a😀b", 1, 2, "😀"},
        {"a😀b", 2, 2, "b"},  // a start inside the pair moves past it
        {"a😀b", 9, 2, ""},
        {"😀😀", 1, 2, ""},
        // A limit cuts between whole characters: a joined emoji, a flag, a letter with its marks
        // and CR LF go whole.
        {"a👨\u200d👩\u200d👧b", 0, 6, "a👨\u200d👩", "a"},
        {"a👨\u200d👩\u200d👧b", 0, 4, "a👨\u200d", "a"},
        {"a👨\u200d👩\u200d👧b", 0, 9, "a👨\u200d👩\u200d👧", "a👨\u200d👩\u200d👧"},
        {"🇨🇳🇺🇸", 0, 6, "🇨🇳🇺", "🇨🇳"},
        {"e\u0301e\u0301", 0, 3, "e\u0301e", "e\u0301"},
        {"a\r\nb", 0, 2, "a\r", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + "+" + std::to_string(c.length));
        EXPECT_EQ(core::utf16Substring(c.text, c.start, c.length), c.expected);
        // utf16Prefix has no start argument, so only rows that begin at 0 can be compared with it.
        if (c.start == 0) {
            EXPECT_EQ(core::utf16Prefix(c.text, c.length), c.prefix ? c.prefix : c.expected);
        }
    }
}

TEST(TextTest, RegexMustMatchTheWholeText) {
    // The class after 15 shuts out 4, the comma and all that is not a digit, so 159 is accepted
    // and 154 is not. Three leading digits and eight more make 11 in all.
    const std::string phone = R"(^((13[0-9])|(14[5,7])|(15[^4,\D])|(18[0-9])|(17[0-9]))\d{8}$)";
    // Two alternatives, one of 15 digits and one of 18 characters whose last may be X. A text of
    // 17 digits fits neither, and month 13 fails because a month is 0 and a digit, or 10 to 12.
    const std::string card =
        R"(^(^[1-9]\d{7}((0\d)|(1[0-2]))(([0|1|2]\d)|3[0-1])\d{3}$)|(^[1-9]\d{5}[1-9]\d{3}((0\d)|(1[0-2]))(([0|1|2]\d)|3[0-1])((\d{4})|\d{3}[Xx])$)$)";
    struct Case {
        std::string pattern;
        std::string text;
        bool matches;
    };
    // The dot does not match a line break. Ranges work on characters, not bytes: 张三 counts as two.
    // A pattern that does not compile, such as "([", matches nothing instead of throwing.
    const Case cases[] = {
        {phone, "13800138000", true},
        {phone, "14512345678", true},
        {phone, "15912345678", true},
        {phone, "15412345678", false},
        {phone, "12012345678", false},
        {phone, "1381234567", false},
        {phone, "138123456789", false},
        {".{6,20}", "12345", false},
        {".{6,20}", "123456", true},
        {".{6,20}", std::string(20, 'x'), true},
        {".{6,20}", std::string(21, 'x'), false},
        {".{6,20}", "abc\ndef", false},
        {".{6,20}", "密码密码密码", true},
        {card, "11010519491231002X", true},
        {card, "11010519491231002x", true},
        {card, "110105491231002", true},
        {card, "11010519491231002", false},
        {card, "110105194913310021", false},
        {"[\\u4e00-\\u9fa5]{2,4}", "张三", true},
        {"[\\u4e00-\\u9fa5]{2,4}", "张三abc", false},
        {"abc", "xabcx", false},
        {"([", "([", false},
    };
    for (const auto& c : cases) EXPECT_EQ(core::regexFullMatch(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

TEST_F(DeviceZone, DatesFormatInTheDeviceTimeZone) {
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-MM-dd HH:mm", "2016-03-01 09:05"},
        {"HH:mm", "09:05"},
        {"yyyy年MM月dd日", "2016年03月01日"},
        {"MM-dd", "03-01"},
        {"yyyy-MM-dd HH:mm:ss", "2016-03-01 09:05:00"},
    };
    for (const auto& [pattern, text] : cases) EXPECT_EQ(core::formatDate(kMorning, pattern), text) << pattern;
    EXPECT_EQ(core::deviceTimeZoneId(), "Asia/Shanghai");
    // The offset is in seconds and positive east of Greenwich.
    EXPECT_EQ(core::timeZoneOffset(kMorning), 8 * 3600);

    // The zone changes in the middle of the test, and the next calls must follow it, so a zone
    // remembered from the earlier calls would fail here.
    setenv("TZ", "UTC", 1);
    EXPECT_EQ(core::formatDate(kMorning, "yyyy-MM-dd HH:mm"), "2016-03-01 01:05");
    EXPECT_EQ(core::timeZoneOffset(kMorning), 0);
}

TEST_F(DeviceZone, ParsingReadsTheWholeTextOrNothing) {
    EXPECT_EQ(core::parseDate("2016-03-01 09:05", "yyyy-MM-dd HH:mm"), kMorning);
    // A pattern without a time gives midnight in the device's zone, which is 9 hours and 5 minutes
    // before kMorning.
    EXPECT_EQ(core::parseDate("2016-03-01", "yyyy-MM-dd"), kMorning - 9 * 3600 - 5 * 60);
    // Text left over after the pattern is refused, and so are days and months that do not exist:
    // 30 February is not carried over into March.
    const std::pair<const char*, const char*> refused[] = {
        {"2016-02-30", "yyyy-MM-dd"},
        {"2016-03-01 09:05 later", "yyyy-MM-dd HH:mm"},
        {"yesterday", "yyyy-MM-dd"},
        {"", "yyyy-MM-dd"},
        {"2016-13-01", "yyyy-MM-dd"},
    };
    for (const auto& [text, pattern] : refused) EXPECT_FALSE(core::parseDate(text, pattern)) << text;
}

TEST_F(DeviceZone, CalendarFieldsAndBack) {
    core::DateParts parts = core::dateParts(kMorning);
    EXPECT_EQ(parts.year, 2016);
    EXPECT_EQ(parts.month, 3);
    EXPECT_EQ(parts.day, 1);
    EXPECT_EQ(parts.hour, 9);
    EXPECT_EQ(parts.minute, 5);
    // Tuesday is 3, so the week is counted from Sunday as 1.
    EXPECT_EQ(parts.weekday, 3);
    EXPECT_EQ(core::dateFromParts(parts), kMorning);

    // Day 0 of March is the last day of February (a leap year).
    core::DateParts rolled{2016, 3, 0, 0, 0, 0, 0};
    // Unlike parseDate, dateFromParts accepts a day out of range and carries it into the
    // neighbouring month.
    EXPECT_EQ(core::formatDate(core::dateFromParts(rolled), "yyyy-MM-dd"), "2016-02-29");
}
