/*
 * Checks the colour helpers by turning each colour back into a 24-bit number, and the font roles
 * by comparing them with fonts built by name and size.
 */
#include <gtest/gtest.h>

#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

uint32_t hexOf(const ui::Color& c) {
    // Adding 0.5 rounds to the nearest step; a channel stored as n / 255 may multiply back to just
    // under n, and truncation would then give n - 1.
    auto byte = [](double v) { return static_cast<uint32_t>(v * 255.0 + 0.5); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

}  // namespace

TEST(UIColorAdditionsTest, HexStringsReadLikeTheScannerReadsThem) {
    // Reading starts after a # if there is one, so the abc before it is not taken as digits, and
    // stops at the first character that is not hex: 12zz gives 0x12. Text without digits gives
    // black, and overlong input still gives a colour. Alpha stays 1 throughout, even when eight
    // digits are given.
    struct Case {
        const char* text;
        uint32_t rgb;
    } cases[] = {
        {"0088fb", 0x0088FB},   {"#0088fb", 0x0088FB}, {"#0088FB", 0x0088FB}, {"  f6f6f9", 0xF6F6F9},
        {"0x1c89cc", 0x1C89CC}, {"abc#1c89cc", 0x1C89CC}, {"", 0},           {"#", 0},
        {"zzzz", 0},            {"12zz", 0x12},        {"ff3543 trailing", 0xFF3543},
        {"0EFF3543", 0xFF3543},  // bits above 23 are ignored
        {"ffffffffffffffffff", 0xFFFFFF},
    };
    for (const auto& c : cases) {
        auto colour = UIColor::colorWithHexString(c.text);
        EXPECT_EQ(hexOf(colour), c.rgb) << c.text;
        EXPECT_DOUBLE_EQ(colour.a, 1.0) << c.text;
    }
}

TEST(UIColorAdditionsTest, PaletteAndIntegerColours) {
    EXPECT_EQ(hexOf(UIColor::red()), 0xFF3543u);
    EXPECT_EQ(hexOf(UIColor::green()), 0x5CBB19u);
    EXPECT_EQ(hexOf(UIColor::grayf6()), 0xF6F6F9u);
    EXPECT_EQ(hexOf(UIColor::barItemCancel()), 0x50B2DCu);
    // The top byte AB is dropped, not read as alpha.
    EXPECT_EQ(hexOf(UIColor::colorWithRGB(0xAB123456)), 0x123456u);
    EXPECT_EQ(hexOf(UIColor::colorWithHexColorString("1c89cc", 0.5)), 0x1C89CCu);
    EXPECT_DOUBLE_EQ(UIColor::colorWithHexColorString("1c89cc", 0.5).a, 0.5);
    EXPECT_EQ(hexOf(UIColor::colorWithHexColorString("1c8")), 0u);  // too short: black, no crash
    // The colours are random, so several draws are checked for range, not for value.
    for (int i = 0; i < 20; ++i) {
        auto c = UIColor::randomColor();
        EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
    }
}

TEST(UIFontAdditionsTest, RolesMapToTheAppFontAndSizes) {
    EXPECT_EQ(UIFont::h7(), ui::Font::named("FZLanTingHeiS-R-GB", 18));
    EXPECT_EQ(UIFont::b25(), ui::Font::named("FZLanTingHeiS-R-GB", 25));
    EXPECT_EQ(UIFont::nh1(), ui::Font::named("Avenir-Heavy", 20));
    // The second argument selects the oblique face.
    EXPECT_EQ(UIFont::regularNumber(12, true).name, "Avenir-HeavyOblique");
    EXPECT_NE(UIFont::allFontsText().find("Family: "), std::string::npos);
}
