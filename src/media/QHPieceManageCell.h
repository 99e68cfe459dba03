#pragma once
// The row of one's own piece: the text folded to 75 points with "展开全部" / "收起", up to three
// pictures in one line, and a footer: the like count (my pieces) or the verdict "审核失败，不予显示"
// with a delete button (pieces that failed review).
#include <cstdint>
#include <memory>
#include <vector>

#include "media/QHMenuLabel.h"
#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHPieceManageCellDelegate {
public:
    virtual ~QHPieceManageCellDelegate() = default;
    virtual void reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) = 0;
};

class QHPieceManageCell : public ui::TableViewCell {
public:
    static constexpr double kFoldHeight = 75;
    QHPieceManageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, int64_t type);
    const char* className() const override { return "QHPieceManageCell"; }

    std::vector<std::shared_ptr<ui::ImageView>> imgs;
    std::shared_ptr<ui::Label> lbl;
    std::shared_ptr<ui::Button> unflodBtn;
    std::shared_ptr<ui::ImageView> flagImgv;
    ui::ViewPtr hLine;
    Json dict;
    std::shared_ptr<ui::Button> deleteBtn;
    int64_t pieceManageType = 0;
    std::weak_ptr<QHPieceManageCellDelegate> delegate;
    ui::IndexPath idxPath;
    std::shared_ptr<QHMenuLabel> contentLbl;

    void updateData();
    static double cellForHeight(const Json& record);
    void unflodBtnClick();
    static double pictureWidth();
};
