#pragma once
// A form row with a label and a bordered multi-line text area.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class TextView;
}  // namespace ui

class QHTextViewCell : public ui::TableViewCell {
public:
    explicit QHTextViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    const char* className() const override { return "QHTextViewCell"; }
    static double cellForHeight() { return 100; }

    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::View> line;
};
