#pragma once
// The compact article row of the newest-article and must-see lists: the title in up to two lines
// (the search keyword in red), a coloured tag badge and the view count under it, the picture at
// the right. QHReadSearchCommonCell is the same row drawn as an outlined card, its right-hand
// parts 20 points further in.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHReadCommonCell : public ui::TableViewCell {
public:
    QHReadCommonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHReadCommonCell"; }

    // The article record shown ("a_image", "a_title", "a_view_count", "a_tag").
    Json dict;
    // Marked red in the title wherever it occurs; empty for no marking.
    std::string keyword;

    // Fills the row from dict and keyword, which the list sets first.
    void updateData();
    // 90, always.
    static double cellForHeight() { return 90; }

    // The badge's colour for a raw "a_tag" (hexadecimal text, as the lists' palette reads it).
    static std::string tagColorHex(const std::string& tag);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // The tag badge.
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::ImageView>& eyeImg() const { return eyeImg_; }
    const std::shared_ptr<ui::ImageView>& iconImgView() const { return iconImgView_; }

protected:
    // The card variant moves its right-hand parts `inset` further in.
    QHReadCommonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, double inset);

private:
    double inset_ = 0;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::Label> countLabel_;
    std::shared_ptr<ui::ImageView> eyeImg_;
    std::shared_ptr<ui::ImageView> iconImgView_;
};

class QHReadSearchCommonCell : public QHReadCommonCell {
public:
    QHReadSearchCommonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHReadSearchCommonCell"; }
};
