/*
 * Builds the shared pieces of the account forms as free functions that keep no state. A caller
 * stacks rows by passing the bottom that addRow returns as the next y, then places the button
 * below them. The row and button helpers attach their views to the given parent, while the alert
 * shows itself.
 */
#include "shell/AccountForm.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace account_form {

ui::Color blue() { return UIColor::colorWithRedi(29, 137, 206); }

double addRow(const ui::ViewPtr& parent, double y, const std::string& label, double labelWidth,
              const ui::Color& labelColor, const std::shared_ptr<ui::TextField>& field, double width) {
    auto title = std::make_shared<ui::Label>(ui::Rect{0, y, labelWidth, 50});
    title->setText(label);
    title->setTextAlignment(ui::TextAlignment::Right);
    title->setFont(UIFont::regular(15));
    title->setTextColor(labelColor);
    parent->addSubview(title);

    // With a width of 320 and a label of 80, the field starts at 90 and is 320 - 80 - 10 = 230
    // wide, ending at the right edge.
    field->setFrame({labelWidth + 10, y, width - labelWidth - 10, 50});
    field->setFont(UIFont::regular(15));
    field->returnKeyType = ui::ReturnKeyType::Done;
    // The handler works on the sender it is given and captures nothing, so the field holds no
    // reference to itself.
    field->addTarget([](ui::Control& sender) { sender.resignFirstResponder(); }, ui::EditingDidEndOnExit);
    parent->addSubview(field);

    auto line = std::make_shared<ui::View>();
    line->setFrame({10, y + 50, width - 20, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    parent->addSubview(line);
    // A row at y = 0 returns 50.5: 50 for the row and 0.5 for the line.
    return line->frame().maxY();
}

std::shared_ptr<ui::Button> addNextButton(const ui::ViewPtr& parent, double y, double width,
                                          std::function<void()> action) {
    auto button = std::make_shared<ui::Button>();
    button->setFrame({10, y, width - 20, 40});
    button->setTitle("下一步");
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(UIFont::regular(14));
    button->setBackgroundColor(blue());
    button->setCornerRadius(4);
    button->setClipsToBounds(true);
    // The button owns the action from here on. It must not be empty, since calling an empty
    // std::function throws, and a strong capture of whatever owns the button would keep both
    // alive.
    button->addTarget([action = std::move(action)](ui::Control&) { action(); }, ui::TouchUpInside);
    parent->addSubview(button);
    return button;
}

ui::AlertViewPtr showAlert(const std::string& message, std::weak_ptr<ui::AlertViewDelegate> delegate) {
    auto alert = std::make_shared<ui::AlertView>("提示", message, std::move(delegate), std::nullopt,
                                                 std::vector<std::string>{"确定"});
    alert->show();
    return alert;
}

}  // namespace account_form
