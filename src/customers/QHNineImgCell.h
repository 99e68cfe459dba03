#pragma once
// The photo row of records: the record's photos as square thumbnails, three to a line, with a
// fold button under them. Photos and the fold state live in the owner's record ("photos",
// "isOff"); the row computes its height from the record and reports taps to its owner.
#include <cstdint>
#include <memory>

#include "foundation/QHNineGridImgView.h"
#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
}

class QHNineImgCellDelegate {
public:
    virtual ~QHNineImgCellDelegate() = default;
    // A copy of the record with the new fold flag.
    virtual void didChangeItemWithState(const Json& record) {}
    virtual void didSelectedImageAtIndex(int64_t index, const Json& images) {}
    virtual void deleteImageAtIndex(int64_t index, const Json& images) {}
};

class QHNineImgCell : public ui::TableViewCell, public QHNineGridImgViewDelegate {
    struct Passkey {};

public:
    static constexpr const char* kReuseIdentifier = "QHNineImgCell";
    static constexpr int64_t kFoldLabelTag = 999;

    static std::shared_ptr<QHNineImgCell> make(const std::string& reuseIdentifier = kReuseIdentifier);
    QHNineImgCell(Passkey, const std::string& reuseIdentifier);
    const char* className() const override { return "QHNineImgCell"; }

    // The thumbnail side and the grid's height for `count` photos, for the screen's width.
    static double itemSide();
    static double gridHeight(size_t count);
    // The row height for a record: 40 folded, else the grid's height plus 40.
    static double cellForHeight(const Json& record);
    // Whether the record's "isOff" reads as the integer 1 (true, 1 or a text reading 1).
    static bool isOff(const Json& record);

    Json dict;
    std::weak_ptr<QHNineImgCellDelegate> delegate;
    std::shared_ptr<ui::Button> moreBtn;
    std::shared_ptr<QHNineGridImgView> gridImgView;

    // Lays the row out for `dict`, with delete marks on the thumbnails when asked.
    void updateDataWithCanDelete(bool canDelete);
    void moreBtnClick();

    // QHNineGridImgViewDelegate
    void didSelectedImageAtIndex(int64_t index) override;
    void deleteImageAtIndex(int64_t index) override;

private:
    void build();
};
