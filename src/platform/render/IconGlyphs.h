#pragma once
// Internal to render: the "iconfont" face. Its private-use code points are not in any installed
// font; each is drawn from resources/fonts/iconfont/<hex code point>.svg as a square glyph one
// font size wide, in the text's colour.
#include <pango/pangocairo.h>

#include <string>

namespace render::icons {

bool isPrivateUse(gunichar c);

// Adds one shape attribute per private-use character of `text` (UTF-8, valid) to `list`.
void addShapes(PangoAttrList* list, const std::string& text, double size);

// Lets layouts on `context` draw those shapes.
void installRenderer(PangoContext* context);

// True when a glyph file exists for the code point.
bool hasGlyph(gunichar c);

}  // namespace render::icons
