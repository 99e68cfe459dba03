/*
 * Builds a dimming view the size of the screen and lays one guide picture over it, chosen by kind
 * and scaled to the full width.
 */
#include "foundation/QHMaskView.h"

#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

// The Passkey type is private, so only the class can create one, yet std::make_shared can still
// call this public constructor.
QHMaskView::QHMaskView(Passkey) : View(ui::Screen::bounds()) {
    setBackgroundColor(ui::Color::black().withAlpha(0.65));
}

std::string QHMaskView::imageNameForType(int32_t type) {
    switch (type) {
        case 0: return "QHMaskType_Customer";
        case 1: return "QHMaskType_Mine";
        case 2: return "QHMaskType_Team";
        case 3: return "QHMaskType_AddCustomer";
        default: return "";
    }
}

// Only the y of frame is used; the picture starts at x = 0 and spans the screen.
std::shared_ptr<QHMaskView> QHMaskView::make(const ui::Rect& frame, int32_t type) {
    auto mask = std::make_shared<QHMaskView>(Passkey{});
    const std::string name = imageNameForType(type);
    auto image = name.empty() ? nullptr : render::Image::named(name);
    const double w = ui::Screen::size().width;
    const ui::Size size = ui::imageSize(image);
    // Keeps the picture's proportions: 750 by 1000 on a 375-point screen gives a height of 500.
    // The width test avoids dividing by zero when there is no picture.
    const double h = size.width > 0 ? w * size.height / size.width : 0;
    mask->guideView_ = std::make_shared<ui::ImageView>(ui::Rect{0, frame.y, w, h});
    mask->guideView_->setImage(image);
    mask->guideView_->setUserInteractionEnabled(true);
    mask->addSubview(mask->guideView_);
    return mask;
}
