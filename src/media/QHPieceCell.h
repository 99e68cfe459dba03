#pragma once
// The piece feed's row: the author's avatar and name plate, the like button with its count, the
// text folded to 62 points with "展开全部" / "收起" when it is longer, and up to three pictures.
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

class QHPieceCellDelegate {
public:
    virtual ~QHPieceCellDelegate() = default;
    // The row's record changed (its fold state); the owner stores it and redraws the row.
    virtual void reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) = 0;
    // Picture `index` of `photos` (all the piece's addresses) was tapped.
    virtual void clickPhotoAtIndex(int64_t index, const std::vector<std::string>& photos) = 0;
};

class QHPieceCell : public ui::TableViewCell {
public:
    static constexpr double kFoldHeight = 62;
    static constexpr int64_t kPictureTagBase = 999;

    explicit QHPieceCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                         const std::string& reuseIdentifier = "Cell");
    const char* className() const override { return "QHPieceCell"; }

    std::shared_ptr<ui::ImageView> avatarImgv;
    std::shared_ptr<ui::Label> nameLbl;
    std::shared_ptr<ui::Button> flagBtn;
    std::shared_ptr<QHMenuLabel> contentLbl;
    std::shared_ptr<ui::Button> unflodBtn;
    std::vector<std::shared_ptr<ui::Button>> imgBtns;
    Json dict;
    ui::IndexPath idxPath;
    std::weak_ptr<QHPieceCellDelegate> delegate;

    void updateData();
    static double cellForHeight(const Json& record);
    void unflodBtnClick();
    void imgBtnClick(ui::Button& sender);

    // The picture side for the screen width.
    static double pictureSide();
};
