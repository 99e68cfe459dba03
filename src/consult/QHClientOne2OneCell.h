#pragma once
// The row of the one-to-one client list: avatar, the client's nick name over the question title
// and an arrow, 70 points high whatever the title.
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QHClientOne2OneCell : public ui::TableViewCell {
public:
    QHClientOne2OneCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHClientOne2OneCell"; }

    void updateData(const Json& record);
    static double cellForHeight() { return 70; }

    ui::ImageViewPtr icon;
    ui::LabelPtr titleLabel;
    ui::LabelPtr detailLabel;
    ui::ImageViewPtr arrowImageView;
    ui::ViewPtr line;
};
