#pragma once
// A form row: label, centred text field and a unit label at the right.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class TextField;
}  // namespace ui

class QHTextFiledCell : public ui::TableViewCell {
public:
    explicit QHTextFiledCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    const char* className() const override { return "QHTextFiledCell"; }
    static double cellForHeight() { return 45; }

    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::TextField> editField;
    std::shared_ptr<ui::Label> unitLabel;
    std::shared_ptr<ui::View> line;
};
