#pragma once
// The pieces the account screens (code step, phone step, name, password, registration) are
// made of: a labelled row with its field and line, the blue "下一步" button, and the plain
// "提示" alert with its one button "确定".
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Alert.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

namespace account_form {

// The label (right-aligned, `labelWidth` wide, 50 high at `y`), the field from the label's
// right edge + 10 to the right edge (return key Done, which only makes it resign) and the
// grey line under them. Returns the line's bottom.
double addRow(const ui::ViewPtr& parent, double y, const std::string& label, double labelWidth,
              const ui::Color& labelColor, const std::shared_ptr<ui::TextField>& field, double width);

// The "下一步" button at `y`: white on blue, corners of 4.
std::shared_ptr<ui::Button> addNextButton(const ui::ViewPtr& parent, double y, double width,
                                          std::function<void()> action);

// "提示" / `message` with the one button "确定" (not a cancel button).
ui::AlertViewPtr showAlert(const std::string& message, std::weak_ptr<ui::AlertViewDelegate> delegate = {});

// The blue of links and of the "下一步" button.
ui::Color blue();

}  // namespace account_form
