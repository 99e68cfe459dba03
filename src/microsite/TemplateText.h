#pragma once
// How the template choosers (activities, recruiting posts) show a template's text: the lead
// "职位描述" white on green, then the text itself without its tabs, in a label of any number of
// lines 10 in from each side of the screen.
#include <memory>
#include <string>

#include "platform/ui/Text.h"

namespace ui {
class Label;
}

// The lead, `gap`, then `body` with its tabs taken out.
std::string templateText(std::string body, const std::string& gap);
// `text` (from templateText) with its lead marked.
ui::AttributedString templateAttributed(const std::string& text);
// An empty label for that text with its top at `y`, in the app font at `fontSize`.
std::shared_ptr<ui::Label> makeTemplateLabel(double y, double fontSize);
// The height the label's text needs at its width.
double templateTextHeight(ui::Label& label);
