#pragma once
// The privilege lists of the certification pages: a read-only text in grey at 15 points with
// wide lines and letter spacing, inset 12 points on either side. On a 375-point screen the lines
// wrap more than the phone's font did: callers leave room for that.
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace ui {
class TextView;
}

std::shared_ptr<ui::TextView> privilegeTextView(const ui::Rect& frame, const std::string& text);
