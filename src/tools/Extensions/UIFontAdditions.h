#pragma once
// The app's fonts by role and size.
#include <string>
#include <vector>

#include "platform/ui/Font.h"

namespace UIFont {

inline constexpr const char* kAppFontName = "FZLanTingHeiS-R-GB";

ui::Font regular(double size);
// The app's glyph font ("iconfont"): its characters are the small pictures of buttons and rows.
ui::Font iconFont(double size);
ui::Font bold(double size);  // the same face as regular
ui::Font h1();
ui::Font h2();
ui::Font h3();
ui::Font h4();
ui::Font h5();
ui::Font h6();
ui::Font h7();
ui::Font b1();
ui::Font b2();
ui::Font b3();
ui::Font b4();
ui::Font b5();
ui::Font b6();
ui::Font b7();
ui::Font b25();
ui::Font regularNumber(double size, bool italic = false);
ui::Font nh1();
ui::Font nh2();
ui::Font songTypefaceFontOfSize(double size);
ui::Font microsoftYaHeiFontOfSize(double size);
ui::Font boldMicrosoftYaHeiFontOfSize(double size);
ui::Font customFontNamedDroidSansFallbackWithFontOfSize(double size);
// Every installed font family and its faces, as "Family: %s \n" and "\tFont: %s \n" lines;
// showAllFonts prints them to standard output.
std::string allFontsText();
void showAllFonts();

}  // namespace UIFont
