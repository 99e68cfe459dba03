/*
 * Keeps one size and one scale for the whole process; setters ignore values not above zero, so
 * both stay positive.
 */
#include "platform/ui/Screen.h"

namespace ui {

namespace {
Size currentSize{375, 667};
double currentScale = 2;
}  // namespace

Size Screen::size() { return currentSize; }
double Screen::scale() { return currentScale; }
void Screen::setSize(Size size) {
    if (size.width > 0 && size.height > 0) currentSize = size;
}
void Screen::setScale(double scale) {
    if (scale > 0) currentScale = scale;
}

}  // namespace ui
