#include "platform/render/ViewContent.h"

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

namespace render {

namespace {

// The system bars' own look: a light translucent grey with a hairline toward the content.
const ui::Color kBarDefault = ui::Color::rgb(0xf7f7f7, 0.97);
const ui::Color kHairline = ui::Color::black().withAlpha(0.3);

void drawBarBackground(const ui::Rect& bounds, const render::ImagePtr& background, const std::optional<ui::Color>& tint,
                       const render::ImagePtr& shadow, bool hairlineAtTop, Canvas& canvas) {
    if (background) {
        canvas.drawImage(*background, bounds);
    } else {
        canvas.fillRect(bounds, tint.value_or(kBarDefault));
    }
    double y = hairlineAtTop ? bounds.y - (shadow ? shadow->size().height : 0.5) : bounds.maxY();
    if (shadow) {
        canvas.drawImage(*shadow, {bounds.x, y, bounds.width, shadow->size().height});
    } else {
        canvas.fillRect({bounds.x, y, bounds.width, 0.5}, kHairline);
    }
}

}  // namespace

void drawKnownContent(const ui::View& view, Canvas& canvas) {
    if (auto* bar = dynamic_cast<const ui::NavigationBar*>(&view)) {
        drawBarBackground(view.bounds(), bar->backgroundImage, bar->barTintColor, bar->shadowImage, false, canvas);
    } else if (auto* tabs = dynamic_cast<const ui::TabBar*>(&view)) {
        drawBarBackground(view.bounds(), tabs->backgroundImage, tabs->barTintColor, tabs->shadowImage, true, canvas);
    }
}

}  // namespace render
