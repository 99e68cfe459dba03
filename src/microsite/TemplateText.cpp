/*
 * Puts a fixed lead before a template's text, colours it by its position at the start, and
 * measures the result at the width the labels are made with.
 */
#include "microsite/TemplateText.h"

#include <limits>

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr const char* kLead = "职位描述";

// Shared by the label and its measuring, so both wrap alike: 355 on a screen 375 wide.
double textWidth() { return ui::Screen::size().width - 20; }

}  // namespace

std::string templateText(std::string body, const std::string& gap) {
    // `body` is a copy, so the caller's text keeps its tabs.
    std::erase(body, '\t');
    return std::string(kLead) + gap + body;
}

ui::AttributedString templateAttributed(const std::string& text) {
    ui::AttributedString attributed(text);
    ui::TextAttributes lead;
    lead.foregroundColor = ui::Color::white();
    lead.backgroundColor = UIColor::green();
    // The lead is 4 UTF-16 units, so units 0 to 3 are marked, whatever gap follows.
    attributed.addAttributes(lead, {0, ui::utf16Length(kLead)});
    return attributed;
}

std::shared_ptr<ui::Label> makeTemplateLabel(double y, double fontSize) {
    auto label = std::make_shared<ui::Label>(ui::Rect{10, y, textWidth(), 0});
    label->setNumberOfLines(0);
    label->setFont(ui::Font::named(UIFont::kAppFontName, fontSize));
    label->setTextColor(ui::Color::black());
    return label;
}

// The text must be in the label already; the label's frame is not changed here.
double templateTextHeight(ui::Label& label) {
    return label.sizeThatFits({textWidth(), std::numeric_limits<double>::max()}).height;
}
