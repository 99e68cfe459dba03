#pragma once
// What a person sees and touches in a desktop window, as GTK composes and routes it: the
// drawing and the pages' engine widgets together, not the view tree alone.
#include <cstdint>
#include <vector>

#include "platform/ui/Geometry.h"

namespace desktop {
class Window;
}
namespace ui {
class Window;
class WebView;
}

namespace tallyo::test {

// Redraws the window now and returns once GTK has shown the frame (pages placed as drawn).
void showNextFrame(desktop::Window& window);

// Pixels as 0xAARRGGBB, a row after another, one a window point.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The window as GTK composes it for the screen: the drawing over the pages it leaves clear.
Picture composedPicture(const desktop::Window& window);
// The view tree as the window's drawing paints it, pages left clear (alpha 0 there).
Picture drawnPicture(ui::Window& window);
// Whether a colour matches another within `tolerance` units a channel (the two paths may round
// differently).
bool sameColour(uint32_t a, uint32_t b, int tolerance = 8);
// How many pixels of `area` (window points) the drawing paints opaque that the window does not
// show, within `tolerance` a channel: what a page's widget hides of what is drawn over it.
int hiddenPixels(const Picture& drawn, const Picture& seen, const ui::Rect& area, int tolerance = 8);

// Which of the window's widgets takes the pointer at `point` (window points), by GTK's own
// pick, the one that routes X events.
enum class PointerTaker { Drawing, Page, Other };
PointerTaker pointerTakerAt(const desktop::Window& window, ui::Point point);
// As above, telling which page: true when `web`'s engine widget takes the pointer there.
bool pageTakesPointerAt(const desktop::Window& window, const ui::WebView& web, ui::Point point);

}  // namespace tallyo::test
