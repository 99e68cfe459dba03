#pragma once
// The row of the agent's comment lists: a white card with the article's title, the comment, and
// a bottom strip with the like count (or the note that the comment failed review) and a delete
// button. It measures its own height from the two texts.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHCommentCell : public ui::TableViewCell {
public:
    // Row modes: a published comment shows its likes, one that failed review the note.
    static constexpr int32_t kPublished = 0;
    static constexpr int32_t kFailedReview = 1;

    QHCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHCommentCell"; }

    // The comment record shown, set before updateData.
    Json dict;
    // The list gives it its action.
    std::shared_ptr<ui::Button> deleteBtn;
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    ui::ViewPtr hLine;
    std::shared_ptr<ui::ImageView> flagImg;
    std::shared_ptr<ui::Label> countLabel;

    // Lays the row out for dict in `mode`; another mode leaves the icon and the bottom text.
    void updateData(int32_t mode);
    // Both text heights + 86 (the card, its strip and the 12-point gap below it).
    static double cellForHeight(const Json& record);
};
