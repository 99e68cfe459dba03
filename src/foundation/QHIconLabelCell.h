#pragma once
// A row with an icon, a label, a right-aligned value and an arrow.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHIconLabelCell : public ui::TableViewCell {
public:
    explicit QHIconLabelCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    const char* className() const override { return "QHIconLabelCell"; }
    static double cellForHeight() { return 50; }

    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::ImageView> arrowImageView;
    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::Label> valueLabel;
    std::shared_ptr<ui::View> line;
};
