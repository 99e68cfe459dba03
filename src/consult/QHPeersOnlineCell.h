#pragma once
// The row of one same-city peer post: avatar, name, the post time with the author's city beside
// a pin (or "全国"), the author's marks, the post's category tag at the top right, the whole
// post text and the answer count. The agent's own post row builds on it.
#include <memory>
#include <string>

#include "consult/QHMineIconView.h"
#include "platform/core/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QHPeersOnlineCell : public ui::TableViewCell {
public:
    QHPeersOnlineCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHPeersOnlineCell"; }

    // The post shown; set before updateData.
    Json dict;
    // Fills the row from `dict`.
    virtual void updateData();
    // The post text's fitted height at W − 20 + 125.
    static double cellForHeight(const Json& post);

    // The tag colour of a category text ("Tallyo官方发布" blue, "转让保单" and "人才招聘" pink,
    // every other text orange); nothing for an empty text (no tag).
    static std::optional<std::string> tagColourHex(const std::optional<std::string>& tags);
    // "全国" for province 0, else the name of the city `cityCode` in the province's region list;
    // empty when the list has no such city.
    static std::string locationText(int64_t provinceCode, int64_t cityCode);

    ui::LabelPtr contentLabel;

protected:
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Button> avatarBtn;
    std::shared_ptr<ui::Button> onLineBtn;
    ui::LabelPtr nameLabel;
    ui::LabelPtr timeLabel;
    ui::ImageViewPtr locationImg;
    ui::LabelPtr locationLabel;
    std::shared_ptr<QHMineIconView> iconView;
    std::shared_ptr<ui::Button> replyBtn;
};
