#pragma once
// The row of the two micro-site menus: an icon, a title, a grey value text on the right and a
// disclosure arrow, with its own bottom line.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHVemoManageCell : public ui::TableViewCell {
public:
    explicit QHVemoManageCell(const std::string& reuseIdentifier = "QHVemoManageCell");
    const char* className() const override { return "QHVemoManageCell"; }

    // What a row shows: icon, title and value (empty for none).
    struct Row {
        std::string icon;
        std::string title;
        std::string value;
    };
    // The rows of the top menu and of the management list, read from the current user now.
    static Row topMenuRow(const ui::IndexPath& indexPath);
    static Row listRow(const ui::IndexPath& indexPath);
    // The stored tags joined with "/".
    static std::string tagsText();

    void updateData(const ui::IndexPath& indexPath);
    void updateListData(const ui::IndexPath& indexPath);
    static double cellForHeight() { return 50; }

    std::shared_ptr<ui::ImageView> iconImg;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> valueLabel;

private:
    void show(const Row& row, double valueWidthLess, bool centreValue);
    std::shared_ptr<ui::ImageView> arrow_;
};
