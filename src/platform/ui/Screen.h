#pragma once
// The device's main screen: its size in points (375 x 667 unless a test sets another, e.g.
// 320 x 480 for a 3.5-inch phone) and its scale.
#include "platform/ui/Geometry.h"

namespace ui {

class Screen {
public:
    static Size size();
    static Rect bounds() { return {0, 0, size().width, size().height}; }
    static double scale();
    // The current mode's size in pixels (points times scale).
    static Size pixelSize() { return {size().width * scale(), size().height * scale()}; }
    // New windows take this size; windows already made keep theirs.
    static void setSize(Size size);
    static void setScale(double scale);
};

}  // namespace ui
