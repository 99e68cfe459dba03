// JoDes against cipher texts made independently with `openssl enc -des-cbc` (key = IV).
#include <gtest/gtest.h>

#include <string>

#include "web/JoDes.h"

namespace {

// Runs JoDes through its layers: the cipher with its Base64 text, the sign substitutions, and URL
// escaping. The first test takes each known vector both ways, through doCipher for plain Base64
// and through encode and decode for the substituted text. The tests after it feed decode unusable
// input, then check the Base64, substitution and escaping functions apart from the cipher. No test
// changes shared state, so they can run in any order.
struct Vector {
    const char* name;
    std::string plain;
    std::string key;
    std::string base64;   // openssl's Base64 of the cipher bytes
    std::string encoded;  // JoDes text: "+" as "$$", "/" as "@@"
};

// Plain texts of 5 bytes fill one 8-byte block, which is 12 Base64 characters; 8 bytes grow to two
// blocks and 24 characters. The last two rows share one cipher text because only the first 8 key
// bytes count.
const Vector kVectors[] = {
    {"empty text is one block of padding", "", "5902k315", "4IgKcNiQNrw=", "4IgKcNiQNrw="},
    {"8 bytes get a whole block of padding", "12345678", "5902k315", "bDfVl0Uxll+ao6irboxObw==",
     "bDfVl0Uxll$$ao6irboxObw=="},
    {"device message", R"({"devicetype":"iPhone 6s","system_version":"9.3","nettype":"WIFI"})", "5902k315",
     "Ya5nskr3yHWYkPqjL672d4ZL5nLmCvidPvQ8YkCtt6qTsT2agREzlvsUomgg4lTrHRa1+7FiPZjQcWj7IE+QqFJeUQcg0eNo",
     "Ya5nskr3yHWYkPqjL672d4ZL5nLmCvidPvQ8YkCtt6qTsT2agREzlvsUomgg4lTrHRa1$$7FiPZjQcWj7IE$$QqFJeUQcg0eNo"},
    {"Chinese over its UTF-8 bytes", "保险代理人", "5902k315", "0VHSmwXip9OssWXqyGpyiw==", "0VHSmwXip9OssWXqyGpyiw=="},
    {"slash becomes @@", "hello", "5902k315", "3/KcxKtUYE4=", "3@@KcxKtUYE4="},
    {"short key is zero-filled", "hello", "abc", "+4kov6T/cOs=", "$$4kov6T@@cOs="},
    {"long key is cut after 8 bytes", "hello", "abcdefghXYZ", "DGOaHDNuRm8=", "DGOaHDNuRm8="},
    {"8-byte key as given", "hello", "abcdefgh", "DGOaHDNuRm8=", "DGOaHDNuRm8="},
};

TEST(JoDesTest, EncodesAndDecodesKnownVectors) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.name);
        // The last argument picks the direction: 0 encrypts to Base64, 1 takes Base64 back to
        // plain text.
        EXPECT_EQ(JoDes::doCipher(v.plain, v.key, 0), v.base64);
        EXPECT_EQ(JoDes::encode(v.plain, v.key), v.encoded);
        EXPECT_EQ(JoDes::decode(v.encoded, v.key), v.plain);
        EXPECT_EQ(JoDes::doCipher(v.base64, v.key, 1), v.plain);
        EXPECT_EQ(JoDes::encode(v.plain, v.key).find_first_of("+/"), std::string::npos);
    }
}

TEST(JoDesTest, DecodingWithAnotherKeyOrBrokenTextGivesNoPlainText) {
    struct Case {
        const char* name;
        std::string text;
        std::string key;
    };
    // "3@@KcxKtUY" becomes 9 Base64 characters, which hold 6 whole bytes, less than one 8-byte
    // cipher block.
    const Case cases[] = {
        {"another key", "bDfVl0Uxll$$ao6irboxObw==", "other-ke"},
        {"not whole blocks", "3@@KcxKtUY", "5902k315"},
        {"nothing", "", "5902k315"},
        {"non-ASCII text", "3@@KcxKtUYE4＝保", "5902k315"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plain = JoDes::decode(c.text, c.key);
        // Either no text (bytes that are not UTF-8) or the empty text; never the original.
        EXPECT_TRUE(!plain || plain->empty()) << *plain;
    }
}

TEST(JoDesTest, Base64LengthsAndLenientReading) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The explicit length 4 keeps the zero byte; built from the literal alone, the string would
    // end before it.
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {std::string("\xff\xfe\xfd\x00", 4), "//79AA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoDes::encodeBase64WithData(c.bytes), c.text);
        EXPECT_EQ(JoDes::decodeBase64WithString(c.text), c.bytes);
    }
    // The character is three UTF-8 bytes, E4 BF 9D, hence exactly four Base64 characters and no
    // "=".
    EXPECT_EQ(JoDes::encodeBase64WithString("保"), "5L+d");
    // Blanks, line breaks, "=" anywhere and signs outside the alphabet are skipped.
    EXPECT_EQ(JoDes::decodeBase64WithString("Y W\nJ=j$@"), "abc");
    EXPECT_EQ(JoDes::decodeBase64WithString("YWJjZ"), "abc");  // a last lone character gives nothing
    EXPECT_EQ(JoDes::decodeBase64WithString("YWJj保"), "");    // any non-ASCII character: no bytes
}

TEST(JoDesTest, SubstitutionsCoverFullWidthSignsAndRunInOrder) {
    struct Case {
        std::string in;
        std::string formatted;
    };
    const Case format[] = {
        {"a+b/c", "a$$b@@c"}, {"++//", "$$$$@@@@"}, {"a＋b／c", "a$$b@@c"}, {"$@", "$@"}, {"", ""},
    };
    for (const auto& c : format) {
        // The function edits its argument in place, so it gets a copy and the table row stays
        // intact for the message.
        std::string text = c.in;
        JoDes::formatSpecialCharacters(text);
        EXPECT_EQ(text, c.formatted) << c.in;
    }
    // Pairs are taken from the left: "$$$" gives "+" and leaves one "$". A pair may mix a
    // full-width and an ASCII sign.
    const Case reformat[] = {
        {"a$$b@@c", "a+b/c"}, {"$$$", "+$"}, {"＄＄＠＠", "+/"}, {"$＄@＠", "+/"}, {"@", "@"},
    };
    for (const auto& c : reformat) {
        std::string text = c.in;
        JoDes::reformatSpecialCharacters(text);
        EXPECT_EQ(text, c.formatted) << c.in;
    }
}

TEST(JoDesTest, UrlEncodeEscapesWhatAnAddressCannotHoldAndPlusAndSlash) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"abc-._~", "abc-._~"},
        {"a b", "a%20b"},
        {"a+b/c", "a%2Bb%2Fc"},
        {"x=1&y=2?#", "x=1&y=2?#"},
        {"100%", "100%25"},
        {"保", "%E4%BF%9D"},
        {"\"<>", "%22%3C%3E"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoDes::urlEncode(c.in), c.out) << c.in;
}

}  // namespace
