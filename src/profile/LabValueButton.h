#pragma once
// A tappable counter of a row of counters: a name and a value stacked and centred.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"

namespace ui {
class Label;
}

class LabValueButton : public ui::Button {
public:
    // Both labels as wide as the button and 20 high; the name on top, the value 8 below it.
    static std::shared_ptr<LabValueButton> make(const ui::Rect& frame);
    explicit LabValueButton(const ui::Rect& frame);
    const char* className() const override { return "LabValueButton"; }

    // The top margin: (height − 40 − 8) / 2, taken once from the frame.
    double space = 0;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> valueLabel;

    void setName(const std::string& text, const ui::Color& color, const ui::Font& font);
    void setValue(const std::string& text, const ui::Color& color, const ui::Font& font);
    // Puts the value on top and the name 8 below it.
    void exchangeNameValueFrame();
};
