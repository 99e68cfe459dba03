#pragma once
// The earlier, 50-point task row: an icon, the task's title, its shells and either a "领取"
// button or the word for its state. The hall now uses QHTaskHallCommonCell; this row is kept for
// lists that still show tasks the older way.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHTaskHallCell : public ui::TableViewCell {
public:
    explicit QHTaskHallCell(const std::string& reuseIdentifier = "QHTaskHallCell");
    const char* className() const override { return "QHTaskHallCell"; }
    static double cellForHeight() { return 50; }

    std::shared_ptr<ui::ImageView> iconImgView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> shellImgView;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<ui::ImageView> flagImgView;
    std::shared_ptr<ui::Button> resultBtn;
    std::shared_ptr<ui::Label> resultLabel;
    int32_t taskStatus = 0;

    // The tasks of the sections after the first, by row.
    Json dataArray = Json::array();
    // The one task of section 0.
    Json dataDict = Json::object();

    // Fills the row for `indexPath`: section 0 shows dataDict, the others dataArray at the row.
    void updateData(const ui::IndexPath& indexPath);
    // The icon of a row outside section 0, by its row; empty past the known rows.
    static std::string getImageName(const ui::IndexPath& indexPath);
};
