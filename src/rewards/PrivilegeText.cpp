/*
 * Builds a text view with its look fixed, leaving the frame and the wording to the caller.
 */
#include "rewards/PrivilegeText.h"

#include "platform/ui/TextView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

std::shared_ptr<ui::TextView> privilegeTextView(const ui::Rect& frame, const std::string& text) {
    auto view = std::make_shared<ui::TextView>(frame);
    view->setEditable(false);
    view->setBackgroundColor(ui::Color::clear());
    view->setTextContainerInset({0, 12, 0, 12});
    ui::TextAttributes style;
    style.font = ui::Font::named(UIFont::kAppFontName, 15);
    style.foregroundColor = UIColor::black95();
    style.lineSpacing = 8;
    style.kern = 1.5;
    // The style goes in with the text, since spacing and kern belong to the attributed string and
    // not to the view.
    view->setAttributedText(ui::AttributedString(text, style));
    return view;
}
