#pragma once
// A compact row of the older branch: the picture, a two-line title and the line
// "分享%d次，阅读%d次".
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHMicroReadCell : public ui::TableViewCell {
public:
    QHMicroReadCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHMicroReadCell"; }

    Json dict;
    std::shared_ptr<ui::ImageView> iconImgView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> countLabel;

    void updateData();
    static double cellForHeight() { return 80; }
};
