#pragma once
// The white card the consultation list and the peer post lists share: a 50-point author band
// (avatar, name, a line under the name, the time at the right), a divider, up to two lines of
// text and a bottom line with the answer count and "我来说两句". The two rows fill and arrange
// the parts their own way; the height rule is this card's.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class PostCardCell : public ui::TableViewCell {
public:
    PostCardCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    // The row height for a text: its two fitted lines + 117, or 102 without text (the bottom
    // line then sits right under the author band).
    static double heightForText(const std::optional<std::string>& text);

    ui::ViewPtr bgView;
    ui::ImageViewPtr icon;
    ui::LabelPtr namelabel;
    ui::LabelPtr cityCompanyLabel;
    ui::LabelPtr timeLabel;
    ui::ViewPtr line;
    ui::LabelPtr contentLabel;
    ui::ImageViewPtr commentIV;
    ui::LabelPtr commentLabel;
    ui::ImageViewPtr sayIV;
    ui::LabelPtr sayLabel;

protected:
    // Shows the avatar (placeholder "common_default_person" meanwhile).
    void showAvatar(const std::optional<std::string>& address);
    // Lays out the text, puts the bottom line 15 under it with the count, and sizes the card.
    void layoutBody(const std::optional<std::string>& text, const std::string& count);
};
