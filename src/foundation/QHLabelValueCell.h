#pragma once
// A row with a label, a right-aligned value and an arrow the screen may show.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHLabelValueCell : public ui::TableViewCell {
public:
    explicit QHLabelValueCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    const char* className() const override { return "QHLabelValueCell"; }
    static double cellForHeight() { return 50; }

    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::Label> valueLabel;
    std::shared_ptr<ui::ImageView> arrowImg;
    std::shared_ptr<ui::View> line;
};
