#pragma once
// Turns a fragment of server HTML into attributed text for a label: paragraphs and line breaks
// become line ends, bold and headings take the bold face, entities are decoded, and everything
// else (scripts, styles, pictures, links, frames, forms) contributes its text at most. Nothing is
// loaded or run: the parser has no network and no entity files, and only text leaves it.
#include <string>

#include "platform/ui/Text.h"

namespace ui {

// `base` gives the font, colour and line spacing of ordinary text.
AttributedString attributedStringFromHTML(const std::string& html, const TextAttributes& base);

}  // namespace ui
