#pragma once
// An RGBA colour with components from 0 to 1.
#include <cstdint>

namespace ui {

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    // 0xRRGGBB with an alpha from 0 to 1.
    static Color rgb(uint32_t hex, double alpha = 1.0) {
        return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
    }
    // Components from 0 to 255, as screens often write them.
    static Color rgb255(double red, double green, double blue, double alpha = 1.0) {
        return {red / 255.0, green / 255.0, blue / 255.0, alpha};
    }
    static Color gray(double white, double alpha = 1.0) { return {white, white, white, alpha}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color lightGray() { return gray(2.0 / 3.0); }
    static Color darkGray() { return gray(1.0 / 3.0); }

    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    bool operator==(const Color&) const = default;
};

}  // namespace ui
