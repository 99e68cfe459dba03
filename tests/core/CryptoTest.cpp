/*
 * Compares the digest, DES and Base64 functions with fixed expected values, then feeds them
 * malformed input. Binary data travels in std::string, so zero bytes count as data and lengths are
 * explicit. The DES cases pass through Base64 for comparison and are then decrypted back to the
 * plain text. Strict decoding reports failure through a result, whereas the lenient decoder
 * returns whatever bytes it can recover.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Crypto.h"

using namespace std::string_literals;

namespace {

// Reads two digits per byte and drops an odd last digit; stoi throws if a pair does not start with
// a hex digit.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

TEST(CryptoTest, DigestsMatchPublishedValues) {
    struct Case {
        std::string text, md5, sha1;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07", "7be2d2d20c106eee0836c9bc2b939890a78e8fb3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::md5Hex(c.text), c.md5) << c.text;
        EXPECT_EQ(core::sha1Hex(c.text), c.sha1) << c.text;
    }
}

TEST(CryptoTest, DesCbcMatchesKnownCipherTexts) {
    // The classic DES example: with a zero vector the first CBC block is the ECB block.
    std::string block = core::desCbcEncrypt(fromHex("133457799BBCDFF1"), std::string(8, '\0'), fromHex("0123456789ABCDEF"));
    // PKCS7 adds a whole block when the input already fills one, so 8 bytes become 16 and just the
    // first 8 belong to the example.
    EXPECT_EQ(block.size(), 16u);
    EXPECT_EQ(block.substr(0, 8), fromHex("85E813540F0AB405"));

    // Key used as its own vector, PKCS7 padding (cross-checked with another DES implementation).
    const std::pair<std::string, std::string> cases[] = {
        {"", "4IgKcNiQNrw="},
        {"abcdefgh", "WFknMwn/3j7JDR/UY0EZGg=="},
        {R"({"devicetype":"iPhone 6s"})", "Ya5nskr3yHWYkPqjL672d4ZL5nLmCvidZz3wtPk22NI="},
        {"中文测试", "F/kT2Gj6zoohZf8dDTX7OQ=="},
    };
    for (const auto& [plain, cipher] : cases) {
        std::string encrypted = core::desCbcEncrypt("5902k315", "5902k315", plain);
        EXPECT_EQ(core::base64Encode(encrypted), cipher) << plain;
        auto decrypted = core::desCbcDecrypt("5902k315", "5902k315", encrypted);
        ASSERT_TRUE(decrypted.ok()) << plain;
        EXPECT_EQ(decrypted.value(), plain);
    }
}

TEST(CryptoTest, DesKeysAreEightBytesAndBadInputIsRefused) {
    EXPECT_EQ(core::desCbcEncrypt("5902k315-longer", "5902k315-longer", "x"), core::desCbcEncrypt("5902k315", "5902k315", "x"));
    // A short key is filled with zero bytes. The s suffix keeps those zeros in the literal;
    // without it both sides would be plain "abc".
    EXPECT_EQ(core::desCbcEncrypt("abc", "abc", "x"), core::desCbcEncrypt("abc\0\0\0\0\0"s, "abc\0\0\0\0\0"s, "x"));

    std::string cipher = core::desCbcEncrypt("5902k315", "5902k315", "hello");
    EXPECT_FALSE(core::desCbcDecrypt("5902k315", "5902k315", "").ok());
    // Seven bytes are not a whole DES block.
    EXPECT_FALSE(core::desCbcDecrypt("5902k315", "5902k315", cipher.substr(0, 7)).ok());
    auto wrongKey = core::desCbcDecrypt("other-k1", "other-k1", cipher);
    // A wrong key can by chance leave valid-looking padding, so success is accepted as long as the
    // text differs.
    EXPECT_TRUE(!wrongKey.ok() || wrongKey.value() != "hello");
}

TEST(CryptoTest, Base64EncodesAndDecodesTheStandardVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\0"s, "//4A"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(core::base64Encode(bytes), text);
        auto decoded = core::base64Decode(text);
        ASSERT_TRUE(decoded.ok()) << text;
        EXPECT_EQ(decoded.value(), bytes);
    }
}

TEST(CryptoTest, Base64DecodingToleratesLayoutButNotJunk) {
    // Whitespace and absent padding are accepted: "Zm8" decodes like "Zm8=".
    const std::pair<const char*, const char*> accepted[] = {
        {"Zm9v\nYmFy", "foobar"}, {" Zm9vYg", "foob"}, {"Zm8", "fo"}, {"Zm9vYg==\r\n", "foob"},
    };
    for (const auto& [text, bytes] : accepted) {
        auto decoded = core::base64Decode(text);
        ASSERT_TRUE(decoded.ok()) << text;
        EXPECT_EQ(decoded.value(), bytes);
    }
    // A lone "Z" carries 6 bits, too few for a byte; the others have a foreign character or
    // misplaced or surplus padding.
    const char* refused[] = {"Zm9v$", "Z", "Zg===", "Zg=a", "Zm9v=", "Zm9vY===", "中文"};
    for (const char* text : refused) EXPECT_FALSE(core::base64Decode(text).ok()) << text;

    // Foreign characters and inner "=" are skipped, and leftover bits are dropped: "Zm9vY" gives
    // "foo" and loses the 6 bits of its last "Y".
    const std::pair<const char*, const char*> lenient[] = {
        {"Zm$$9v@@", "foo"}, {"Z=g=", "f"}, {"Zm9vY", "foo"}, {"\xe4\xb8\xadZm9v", "foo"}, {"", ""},
        {"Zm\n9vYmFyYm\r\n E", "foobarba"},
    };
    for (const auto& [text, bytes] : lenient) EXPECT_EQ(core::base64DecodeLenient(text), bytes) << text;
}
