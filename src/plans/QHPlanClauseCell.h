#pragma once
// A rider row of the clause picker: the category word on its colour, the clause name and the
// select button.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHPlanClauseCell : public ui::TableViewCell {
public:
    explicit QHPlanClauseCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = "QHPlanClauseCell");
    const char* className() const override { return "QHPlanClauseCell"; }
    static double cellForHeight() { return 45; }
    // The colour ("RRGGBB") of a category word; "" for a word outside the table.
    static std::string getHEXColorStringBy(const std::string& category);

    Json dict;
    std::shared_ptr<ui::Button> selectBtn;
    std::shared_ptr<ui::Label> keywordLabel;
    std::shared_ptr<ui::Label> titleLabel;

    void updateData();
};
