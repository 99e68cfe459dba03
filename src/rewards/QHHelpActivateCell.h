#pragma once
// A payment-method row: icon, method name and hint, and the radio button on the right. Row 1 of
// its section is the Alipay row, any other the WeChat Pay row.
#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHHelpActivateCell : public ui::TableViewCell {
public:
    explicit QHHelpActivateCell(std::string reuseIdentifier = {});
    const char* className() const override { return "QHHelpActivateCell"; }
    static double cellForHeight() { return 60; }

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> hintLabel;
    std::shared_ptr<ui::Button> selectBtn;

    void updateData(const ui::IndexPath& indexPath);
};
