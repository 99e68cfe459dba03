#pragma once
// The micro-site's blue buttons: the "  添加" bar along the bottom of its lists (showcase,
// strengths, recruiting posts, activities): 40 points, full width, "0088fb", with the white plus;
// and the rounded buttons of its forms.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace ui {
class Button;
class View;
}  // namespace ui

constexpr double kMicrositeAddButtonHeight = 40;

// Adds the bar to the bottom of `view` (its height decides where) and returns it.
std::shared_ptr<ui::Button> addMicrositeAddButton(ui::View& view, std::function<void()> action);

// The forms' rounded "0088fb" button with its white title in the app font at `fontSize`.
std::shared_ptr<ui::Button> makeMicrositeBlueButton(const ui::Rect& frame, const std::string& title,
                                                    std::function<void()> action, double fontSize = 16);

// The foot of the micro-site's forms (activity, recruiting post): a full-width strip 60 points
// tall holding that button, 40 tall and 10 in from each side.
std::shared_ptr<ui::View> makeMicrositeFormFooter(const std::string& title, std::function<void()> action);
