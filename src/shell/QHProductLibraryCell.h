#pragma once
// The row of one insurance product: picture with its main-clause or rider mark, name with the
// hot and new badges, insurable ages and a one-line feature. Used by the home's hot products and
// by the product library.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHProductLibraryCell : public ui::TableViewCell {
public:
    QHProductLibraryCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHProductLibraryCell"; }

    // Fills every text, mark and badge from a product record, so a reused row keeps nothing
    // of its last record.
    void updateData(const Json& record);
    static double cellForHeight() { return 94; }

    ui::ViewPtr bgView;
    std::shared_ptr<ui::ImageView> productImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> ageLabel;
    std::shared_ptr<ui::Label> shortNameLabel;
    ui::ViewPtr line;
    std::shared_ptr<ui::Label> hotlabel;
    std::shared_ptr<ui::Label> newLabel;
    std::shared_ptr<ui::Label> zhuLabel;

    // The name's widest line: the row keeps 54 points at its right for the two badges.
    static double nameMaxWidth();
};
