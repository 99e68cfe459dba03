#pragma once
// The app's colour vocabulary: colours from hexadecimal texts and the named palette.
#include <cstdint>
#include <string_view>

#include "platform/ui/Color.h"

namespace UIColor {

// Opaque colour from bits 16-23 (red), 8-15 (green) and 0-7 (blue); higher bits are ignored.
ui::Color colorWithRGB(uint32_t rgb);
// Reads a hexadecimal number right after the first "#" (or from the start when there is none);
// a text without hexadecimal digits there gives black.
ui::Color colorWithHexString(std::string_view text);
// Two-digit red, green and blue at characters 0-1, 2-3 and 4-5 (no "#"); black when the text
// is shorter than six characters or not hexadecimal there.
ui::Color colorWithHexColorString(std::string_view text, double alpha = 1.0);
ui::Color colorWithRed(double red, double green, double blue);
ui::Color colorWithRedi(int red, int green, int blue, int alpha = 255);
ui::Color randomColor();

ui::Color black05();
ui::Color black35();
ui::Color black95();
ui::Color grayf6();
ui::Color g1();
ui::Color g2();
ui::Color g3();
ui::Color g4();
ui::Color g5();
ui::Color blue();
ui::Color blue2();
ui::Color red();
ui::Color orange();
ui::Color pink();
ui::Color green();
ui::Color barItemCancel();
// The light grey behind grouped tables and forms.
ui::Color groupedBackground();
// The app's own blue ("0088fb"): action buttons, selected marks, links.
ui::Color brandBlue();

}  // namespace UIColor

namespace NSRandom {
// a + (b - a) * (rand() / 2147483647).
double valueBoundary(double a, double b);
}
