/*
 * Draws one rider row and maps a category word to its colour. The constructor builds the fixed
 * layout once; for each record the owner sets dict and then calls updateData, which fills the
 * labels from it. The select button's state and tap handler are left to the owner, so a reused
 * cell needs its tick set again.
 */
#include "plans/QHPlanClauseCell.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

// Only an exact match counts: "重疾险" gives "ff735e", while "重疾" alone gives "". The clause list
// uses the same table for its section headers.
std::string QHPlanClauseCell::getHEXColorStringBy(const std::string& category) {
    static const std::pair<const char*, const char*> kColours[] = {
        {"寿险", "efb23d"}, {"终身", "fd3636"}, {"旅游", "18afe8"}, {"健康", "8ecb5d"}, {"投连", "fd3636"},
        {"万能", "efb23d"}, {"分红", "fd3636"}, {"养老", "ff735e"}, {"重疾险", "ff735e"}, {"医疗", "03bc91"},
        {"意外险", "ff735e"}, {"儿童", "8ecb5d"}, {"女性", "ff5591"}, {"年金", "efb23d"}, {"两全", "18afe8"},
    };
    for (const auto& [word, colour] : kColours)
        if (category == word) return colour;
    return "";
}

QHPlanClauseCell::QHPlanClauseCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(UIColor::colorWithHexString("f8f8f8"));
    contentView()->setBackgroundColor(UIColor::colorWithHexString("f8f8f8"));

    keywordLabel = std::make_shared<ui::Label>(ui::Rect{20, 10, 45, 25});
    keywordLabel->setFont(UIFont::regular(13));
    keywordLabel->setTextColor(ui::Color::white());
    keywordLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(keywordLabel);

    selectBtn = std::make_shared<ui::Button>(ui::Rect{width - 45, 0, 45, 45});
    selectBtn->setBackgroundColor(ui::Color::clear());
    selectBtn->setImage(render::Image::named("commn_complex_unselected"));
    selectBtn->setImage(render::Image::named("commn_complex_selected"), ui::ControlStateSelected);
    // The insets leave a 21 by 21 picture inside a 45 by 45 tap area.
    selectBtn->setImageEdgeInsets({12, 15, 12, 9});
    contentView()->addSubview(selectBtn);

    // The title starts at 20 + 45 + 5 = 70 and stops where the button begins, so it is 205 wide on
    // a width of 320.
    const double titleX = keywordLabel->frame().maxX() + 5;
    titleLabel = std::make_shared<ui::Label>(ui::Rect{titleX, 0, width - 45 - titleX, 45});
    titleLabel->setFont(UIFont::regular(13));
    titleLabel->setTextColor(ui::Color::black());
    titleLabel->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(titleLabel);
}

void QHPlanClauseCell::updateData() {
    titleLabel->setText(plans::textOf(dict, "productname"));
    const std::string tag = plans::textOf(dict, "tag");
    // Set both ways each time, because a reused cell may come from a record with or without a tag.
    keywordLabel->setHidden(!notEmpty(tag));
    if (notEmpty(tag)) {
        keywordLabel->setText(tag);
        keywordLabel->setBackgroundColor(UIColor::colorWithHexString(getHEXColorStringBy(tag)));
    }
}
