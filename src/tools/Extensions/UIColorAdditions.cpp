/*
 * Builds colours from packed numbers, hexadecimal text, separate channels and random draws. The
 * palette functions hold no state and make their colour anew on each call, through colorWithRGB or
 * colorWithRedi. The two text readers differ: colorWithHexString scans one number of free length,
 * while colorWithHexColorString reads pairs at fixed positions. Neither reports bad text; what
 * cannot be read counts as zero.
 */
#include "tools/Extensions/UIColorAdditions.h"

#include <cctype>
#include <cstdlib>

namespace UIColor {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads hexadecimal digits as a scanner does: leading blanks and an optional "0x" are
// skipped, an overflow saturates.
uint32_t scanHex(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The prefix is skipped when a hexadecimal digit follows it. A bare "0x" is read as the digit
    // 0 and stops at the "x".
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigit(text[i + 2]) >= 0)
        i += 2;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = hexDigit(text[i]);
        if (d < 0) break;
        value = value * 16 + static_cast<uint64_t>(d);
        // Clamping at each digit keeps the 64-bit product from overflowing, however long the text
        // is. "100000000" saturates at its ninth digit, and colorWithRGB then masks it to white.
        if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

ui::Color colorWithRGB(uint32_t rgb) { return ui::Color::rgb(rgb & 0xFFFFFF); }

// Short forms are not expanded: "#fff" is the number 0x000FFF, so red is 0, green 15 and blue 255.
// With eight digits the first two fall to the mask.
ui::Color colorWithHexString(std::string_view text) {
    auto hash = text.find('#');
    return colorWithRGB(scanHex(hash == std::string_view::npos ? text : text.substr(hash + 1)));
}

ui::Color colorWithHexColorString(std::string_view text, double alpha) {
    if (text.size() < 6) return ui::Color::black().withAlpha(alpha);
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        // A bad pair zeroes its own channel and leaves the others: "12zz34" gives 18, 0 and 52.
        parts[i] = (hi < 0 || lo < 0) ? 0 : hi * 16 + lo;
    }
    return ui::Color::rgb255(parts[0], parts[1], parts[2], alpha);
}

ui::Color colorWithRed(double red, double green, double blue) { return {red, green, blue, 1.0}; }

ui::Color colorWithRedi(int red, int green, int blue, int alpha) {
    return ui::Color::rgb255(red, green, blue, alpha / 255.0);
}

ui::Color randomColor() {
    return colorWithRed(NSRandom::valueBoundary(0, 1), NSRandom::valueBoundary(0, 1), NSRandom::valueBoundary(0, 1));
}

ui::Color black05() { return colorWithRGB(0x050505); }
ui::Color black35() { return colorWithRGB(0x353535); }
ui::Color black95() { return colorWithRGB(0x959595); }
ui::Color grayf6() { return colorWithRGB(0xF6F6F9); }
ui::Color g1() { return colorWithRGB(0xCCCCCC); }
ui::Color g2() { return colorWithRGB(0x999999); }
ui::Color g3() { return colorWithRGB(0x666666); }
ui::Color g4() { return colorWithRGB(0x333333); }
ui::Color g5() { return colorWithRGB(0x000000); }
ui::Color blue() { return colorWithRGB(0x0494FF); }
ui::Color brandBlue() { return colorWithRGB(0x0088FB); }
ui::Color blue2() { return colorWithRGB(0x3366CC); }
// The top byte 0x0E is dropped by the mask in colorWithRGB, so the colour is 0xFF3543 and opaque.
ui::Color red() { return colorWithRGB(0x0EFF3543); }
ui::Color orange() { return colorWithRGB(0xFDA912); }
ui::Color pink() { return colorWithRGB(0xFD9095); }
ui::Color green() { return colorWithRedi(92, 187, 25); }
ui::Color barItemCancel() { return colorWithRedi(80, 178, 220); }
ui::Color groupedBackground() { return colorWithRGB(0xEFEFF4); }

}  // namespace UIColor

namespace NSRandom {
// The divisor is a double on purpose of the fraction: an integer division would give 0 for nearly
// every draw. Both a and b can be returned.
double valueBoundary(double a, double b) { return a + (b - a) * (std::rand() / 2147483647.0); }
}  // namespace NSRandom
