#pragma once
// The "头像" row: a label and the circular avatar button at the right.
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
}  // namespace ui

class QHAvatarCell : public ui::TableViewCell {
public:
    explicit QHAvatarCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = {});
    const char* className() const override { return "QHAvatarCell"; }
    static double cellForHeight() { return 80; }
    static constexpr double kAvatarSide = 68;  // the avatar button's side, in points

    std::shared_ptr<ui::Button> avatarBtn;
};
