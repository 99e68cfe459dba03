#pragma once
// A picture row of the older branch: a two-line title that greys once the article was read, the
// first tag in a badge, the view count with an eye icon, and a play mark for videos.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHHotShareCell : public ui::TableViewCell {
public:
    QHHotShareCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHHotShareCell"; }

    Json dict;
    std::shared_ptr<ui::ImageView> iconImg;
    std::shared_ptr<ui::ImageView> videoImgv;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> tagLabel;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<ui::ImageView> flagImg;

    void updateData();
    static double cellForHeight() { return 91.5; }
};
