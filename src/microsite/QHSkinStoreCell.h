#pragma once
// One row of the skin grids: three skins side by side, each with its thumbnail (600 × 1070
// shape), name, price or state, and the membership-grade tag on the thumbnail's corner.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/Color.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// What a skin record shows in the store: the status text and colour and the grade tag.
struct SkinMarks {
    std::string status;
    ui::Color statusColor;
    std::optional<std::string> level;
};

class QHSkinStoreCell : public ui::TableViewCell {
public:
    // One column's parts.
    struct Column {
        std::shared_ptr<ui::Button> view;  // the tap target over the whole column
        std::shared_ptr<ui::ImageView> icon;
        std::shared_ptr<ui::Label> name;
        std::shared_ptr<ui::Label> status;
        std::shared_ptr<ui::Label> levelLabel;
    };

    explicit QHSkinStoreCell(const std::string& reuseIdentifier = "QHSkinStoreCell");
    const char* className() const override { return "QHSkinStoreCell"; }

    // Fills column 0, 1 or 2 with a record; columns 1 and 2 hide without one.
    virtual void updateData(int column, const Json& record);
    void updateFirstData(const Json& record) { updateData(0, record); }
    void updateSecondData(const Json& record) { updateData(1, record); }
    void updateThirdData(const Json& record) { updateData(2, record); }

    // The column width and the thumbnail height for the screen's width.
    static double columnWidth();
    static double thumbnailHeight();
    static double cellForHeight();

    // The status and tag a record shows to a user of that membership level.
    static SkinMarks marksFor(const Json& record, int64_t userlevel);

    std::array<Column, 3> columns;
};

// The row of My skins: the store's columns with the skin's validity in place of the price, no
// grade tags, and a use button under each column with a check on the skin in use.
class QHMySkinCell : public QHSkinStoreCell {
public:
    QHMySkinCell();
    const char* className() const override { return "QHMySkinCell"; }

    void updateData(int column, const Json& record) override;
    static double cellForHeight();

    // Selected while the column's skin is in use; the tag holds its "theme_id".
    std::array<std::shared_ptr<ui::Button>, 3> actionBtns;
    std::array<std::shared_ptr<ui::ImageView>, 3> flagImgs;
};
