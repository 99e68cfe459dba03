#pragma once
// The row of the reading lists: the picture with a play mark for videos, the title in up to two
// lines (grey once the article was opened), the first tag in an outlined badge, and the view and
// comment counts at the bottom right.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

class QHImgVideoCell : public ui::TableViewCell {
public:
    // `type` 0 for article lists, 1 for video lists; the play mark follows each record anyway.
    QHImgVideoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, int64_t type);
    const char* className() const override { return "QHImgVideoCell"; }

    std::shared_ptr<ui::ImageView> thumbnail;
    std::shared_ptr<ui::ImageView> videoImgv;
    std::shared_ptr<ui::Label> titleLbl;
    std::shared_ptr<ui::Label> tagLbl;
    std::shared_ptr<ui::Label> scanLabel;
    std::shared_ptr<ui::Label> commentLabel;

    // Fills every part again from an article record.
    void updateData(const Json& record);
    // A row of `tableView` filled from `record`: a reused one, or a new one of `type`.
    static std::shared_ptr<QHImgVideoCell> rowFor(ui::TableView& tableView, const Json& record, int64_t type = 0);
    // 91.5 on every screen.
    static double cellForHeight() { return 91.5; }
};
