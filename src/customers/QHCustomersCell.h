#pragma once
// The customer row: round picture, name, the prospect or signed mark and the grade. Also the
// row of the customer search and the base of the prospect row.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHCustomersCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHCustomersCell";

    explicit QHCustomersCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = kReuseIdentifier);
    const char* className() const override { return "QHCustomersCell"; }
    static double cellForHeight() { return 60; }

    // The mark glyph and its colour for an "is_signed" value ("" for neither), and the grade text.
    static std::string markText(const Json& record);
    static std::string gradeText(const Json& record);

    Json dict;
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> typeLabel;
    std::shared_ptr<ui::Label> levelLabel;
    std::shared_ptr<ui::View> line;

    // Fills the row from `dict`.
    virtual void updateData();

protected:
    // The row height the name is centred in (subclasses with taller rows give theirs).
    virtual double rowHeight() const { return cellForHeight(); }
};
