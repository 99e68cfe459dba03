#pragma once
// The "  添加" bar along the bottom of the micro-site's lists (showcase, strengths, recruiting
// posts, activities): 40 points, full width, "0088fb", with the white plus.
#include <functional>
#include <memory>

namespace ui {
class Button;
class View;
}  // namespace ui

constexpr double kMicrositeAddButtonHeight = 40;

// Adds the bar to the bottom of `view` (its height decides where) and returns it.
std::shared_ptr<ui::Button> addMicrositeAddButton(ui::View& view, std::function<void()> action);
