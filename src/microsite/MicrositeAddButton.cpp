/*
 * Builds the micro-site's blue buttons with their look and their tap action. The add bar is placed
 * and attached to the given view here, while the rounded button is only returned and its caller
 * places it, as makeMicrositeFormFooter does for the forms.
 */
#include "microsite/MicrositeAddButton.h"

#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

std::shared_ptr<ui::Button> addMicrositeAddButton(ui::View& view, std::function<void()> action) {
    const auto screen = ui::Screen::size();
    // A view that has not been laid out yet has height 0, which would put the bar at -40, above
    // the visible area; the screen's height stands in then. In a view 627 tall the bar starts at
    // 587.
    const double height = view.frame().height > 0 ? view.frame().height : screen.height;
    auto button = std::make_shared<ui::Button>(
        ui::Rect{0, height - kMicrositeAddButtonHeight, screen.width, kMicrositeAddButtonHeight});
    button->setBackgroundColor(UIColor::brandBlue());
    button->setTitle(std::string("  添加"), ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, 16));
    button->setImage(render::Image::named("common_white_add"), ui::ControlStateNormal);
    button->addTarget([action = std::move(action)](ui::Control&) {
        // Calling an empty std::function throws, so a button made without an action simply ignores
        // the tap.
        if (action) action();
    }, ui::TouchUpInside);
    view.addSubview(button);
    return button;
}

std::shared_ptr<ui::Button> makeMicrositeBlueButton(const ui::Rect& frame, const std::string& title,
                                                    std::function<void()> action, double fontSize) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(UIColor::brandBlue());
    button->setCornerRadius(4);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, fontSize));
    button->addTarget([action = std::move(action)](ui::Control&) {
        if (action) action();
    }, ui::TouchUpInside);
    return button;
}

std::shared_ptr<ui::View> makeMicrositeFormFooter(const std::string& title, std::function<void()> action) {
    const double width = ui::Screen::size().width;
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, 60});
    // The 10 points above and below the 40 point button make up the strip's 60.
    footer->addSubview(makeMicrositeBlueButton({10, 10, width - 20, 40}, title, std::move(action)));
    return footer;
}
