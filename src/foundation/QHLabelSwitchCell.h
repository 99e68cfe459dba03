#pragma once
// A settings row of 45 points: label and switch.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class Switch;
}  // namespace ui

class QHLabelSwitchCell : public ui::TableViewCell {
public:
    explicit QHLabelSwitchCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    const char* className() const override { return "QHLabelSwitchCell"; }

    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::Switch> onSwitch;
};
