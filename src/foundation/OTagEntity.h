#pragma once
// One tag of the tag layout views (customer tags, insurance tags, search keywords): its id,
// name and font, and the place the layout view gives it.
#include <cstdint>
#include <string>

#include "platform/ui/Font.h"

class OTagEntity {
public:
    int32_t tagId = 0;
    std::string tagName;
    ui::Font font = ui::Font::system(14);
    double x = 0;
    double y = 0;

    // The width the layout gives the tag: its name's width in its font plus 35 of margin.
    double bestWidth() const;
};
