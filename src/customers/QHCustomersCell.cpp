/*
 * Builds the row's views once with fixed frames and refills them from `dict` at each updateData
 * call, so a reused cell shows its new record. The caller sets `dict` first, then calls
 * updateData. The mark and the grade share the second text line: the mark's measured width decides
 * where the grade starts, and when both are empty the name takes the height of both lines.
 */
#include "customers/QHCustomersCell.h"

#include "customers/CustomerRecords.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr char32_t kProspectGlyph = 0xE615;
constexpr char32_t kSignedGlyph = 0xE63A;
}  // namespace

QHCustomersCell::QHCustomersCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const auto& content = contentView();

    avatar = std::make_shared<ui::ImageView>(ui::Rect{20, 10, 40, 40});
    // Half the 40 point side, which with the clipping makes the picture a circle.
    avatar->setCornerRadius(20);
    avatar->setClipsToBounds(true);
    avatar->setImage(render::Image::named("common_default_person"));
    content->addSubview(avatar);

    const auto grey = UIColor::colorWithRedi(43, 43, 43);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{70, 10, 200, 20});
    nameLabel->setFont(UIFont::regular(15));
    nameLabel->setTextColor(grey);
    content->addSubview(nameLabel);

    typeLabel = std::make_shared<ui::Label>(ui::Rect{70, 30, 20, 20});
    typeLabel->setFont(UIFont::iconFont(16));
    content->addSubview(typeLabel);

    levelLabel = std::make_shared<ui::Label>(ui::Rect{90, 30, 100, 20});
    levelLabel->setFont(UIFont::regular(12));
    levelLabel->setTextColor(grey);
    content->addSubview(levelLabel);

    // The static height puts the line at y 59.5 of a 60 point row; a virtual rowHeight() call in
    // this constructor would not reach a subclass's override.
    line = std::make_shared<ui::View>(ui::Rect{20, cellForHeight() - 0.5, width - 40, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    content->addSubview(line);
}

std::string QHCustomersCell::markText(const Json& record) {
    switch (intValue(record, "is_signed")) {
        case 1: return customers::glyph(kProspectGlyph);
        case 2: return customers::glyph(kSignedGlyph);
        default: return "";
    }
}

std::string QHCustomersCell::gradeText(const Json& record) {
    switch (intValue(record, "type_id")) {
        case 1: return " A类";
        case 2: return " B类";
        case 3: return " C类";
        case 4: return " D类";
        default: return "";
    }
}

void QHCustomersCell::updateData() {
    const auto placeholder = render::Image::named("common_default_person");
    const std::string url = customers::firstPhotoUrl(dict);
    // Without an address the placeholder is set outright, or a reused cell would keep the last
    // customer's picture.
    if (url.empty()) avatar->setImage(placeholder);
    else avatar->setImageWithURL(url, placeholder);

    const std::string mark = markText(dict);
    typeLabel->setText(mark);
    typeLabel->setTextColor(intValue(dict, "is_signed") == 2 ? UIColor::green() : UIColor::orange());
    auto markFrame = typeLabel->frame();
    // An empty mark collapses to width 0, so the grade moves to x 70; a mark measured 16 wide puts
    // it at 86.
    markFrame.width = mark.empty() ? 0 : typeLabel->sizeThatFits({200, 20}).width;
    typeLabel->setFrame(markFrame);

    const std::string grade = gradeText(dict);
    levelLabel->setText(grade);
    auto gradeFrame = levelLabel->frame();
    gradeFrame.x = markFrame.maxX();
    levelLabel->setFrame(gradeFrame);

    nameLabel->setText(customers::text(dict, "name"));
    auto nameFrame = nameLabel->frame();
    // With no second line the name gets 60 - 20 = 40 points from y 10, which centres it in the
    // row.
    nameFrame.height = (mark.empty() && grade.empty()) ? rowHeight() - 20 : 20;
    nameLabel->setFrame(nameFrame);
}
