/*
 * Builds a button that carries two centred labels of equal size and lets callers fill them and
 * change their order. The labels are created in make, not in the constructor, so the setters and
 * the exchange need a button that came from make.
 */
#include "profile/LabValueButton.h"

#include "platform/ui/Label.h"

LabValueButton::LabValueButton(const ui::Rect& frame) : ui::Button(frame) {}

std::shared_ptr<LabValueButton> LabValueButton::make(const ui::Rect& frame) {
    auto button = std::make_shared<LabValueButton>(frame);
    // Half of what two 20-high labels and the gap of 8 leave over: a height of 88 gives 20, so the
    // labels start at 20 and 48.
    button->space = (frame.height - 40 - 8) / 2;
    auto label = [&](double y) {
        auto made = std::make_shared<ui::Label>(ui::Rect{0, y, frame.width, 20});
        made->setTextAlignment(ui::TextAlignment::Center);
        made->setBackgroundColor(ui::Color::clear());
        // Keeps the labels out of touch handling, so a tap on the text counts for the button.
        made->setUserInteractionEnabled(false);
        button->addSubview(made);
        return made;
    };
    button->nameLabel = label(button->space);
    button->valueLabel = label(button->space + 20 + 8);
    return button;
}

void LabValueButton::setName(const std::string& text, const ui::Color& color, const ui::Font& font) {
    nameLabel->setText(text);
    nameLabel->setTextColor(color);
    nameLabel->setFont(font);
}

void LabValueButton::setValue(const std::string& text, const ui::Color& color, const ui::Font& font) {
    valueLabel->setText(text);
    valueLabel->setTextColor(color);
    valueLabel->setFont(font);
}

// Positions come from the stored margin, not from a swap, so a second call changes nothing: with a
// margin of 20 the value stays at 20 and the name at 48.
void LabValueButton::exchangeNameValueFrame() {
    auto value = valueLabel->frame();
    value.y = space;
    valueLabel->setFrame(value);
    auto name = nameLabel->frame();
    name.y = value.y + value.height + 8;
    nameLabel->setFrame(name);
}
