#pragma once
// How a company strength's text is shown in its rows: up to 3 lines, line spacing 5, the row as
// high as the text plus 20.
#include <memory>
#include <string>

namespace ui {
class Label;
}

// A label for a strength's text at (10, 10), `width` wide.
std::shared_ptr<ui::Label> makeStrengthLabel(double width);
// Fills the label with `text` and sizes it to fit its width.
void showStrengthText(ui::Label& label, const std::string& text, double width);
// The row height for `text` at `width`: the fitted label's height + 20.
double strengthRowHeight(const std::string& text, double width);
