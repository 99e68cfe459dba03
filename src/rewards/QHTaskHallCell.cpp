/*
 * Lays out one fixed 50-point task row and fills it from a Json record the caller has put on the
 * cell. The constructor creates all the views once; updateData then picks the record by section
 * and row and rewrites them, so the data must be set before that call. The claim button and the
 * state word share one frame and are shown in turn by status. No tap handler is attached here, so
 * the cell's user has to add one to resultBtn.
 */
#include "rewards/QHTaskHallCell.h"

#include <iterator>
#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, double size, const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::named(UIFont::kAppFontName, size));
    label->setTextColor(colour);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

}  // namespace

QHTaskHallCell::QHTaskHallCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    // Positions are worked out once from the screen width; nothing here lays the row out again if
    // the width changes later.
    const double w = ui::Screen::size().width;
    const double h = cellForHeight();

    // This picture only supplies the size of the icon's frame, with 30 by 30 if it can't be
    // loaded. The icon itself is set in updateData.
    const auto iconImage = render::Image::named("home_task");
    const ui::Size icon = iconImage ? iconImage->size() : ui::Size{30, 30};
    iconImgView = std::make_shared<ui::ImageView>(ui::Rect{10, (h - icon.height) / 2, icon.width, icon.height});
    contentView()->addSubview(iconImgView);

    // With an icon 30 wide the text column starts at 50.
    const double textX = 10 + icon.width + 10;
    titleLabel = rowLabel({textX, 8, w - textX - 90, 18}, 13, ui::Color::rgb255(30, 30, 30));
    contentView()->addSubview(titleLabel);

    shellImgView = std::make_shared<ui::ImageView>(render::Image::named("common_shell"));
    const ui::Size shell = shellImgView->frame().size();
    // The centre at 35 matches the middle of the count label, which starts at 28 and is 14 high.
    shellImgView->setCenter({textX + shell.width / 2, 35});
    contentView()->addSubview(shellImgView);
    countLabel = rowLabel({textX + shell.width + 4, 28, 80, 14}, 10, ui::Color::rgb255(254, 158, 72));
    contentView()->addSubview(countLabel);

    flagImgView = std::make_shared<ui::ImageView>(ui::Rect{w - 15 - 60 - 25, (h - 16) / 2, 16, 16});
    contentView()->addSubview(flagImgView);

    // One rectangle serves both the button and the label, so only one of them should be visible at
    // a time.
    const ui::Rect result{w - 15 - 60, (h - 25) / 2, 60, 25};
    resultBtn = std::make_shared<ui::Button>(result);
    resultBtn->setBackgroundColor(ui::Color::rgb255(75, 136, 204));
    resultBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    resultBtn->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, 13));
    resultBtn->setCornerRadius(8);
    resultBtn->setHidden(true);
    contentView()->addSubview(resultBtn);
    resultLabel = rowLabel(result, 13, ui::Color::rgb255(155, 155, 155));
    resultLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(resultLabel);

    // The half-point line sits inside the row's bottom edge, from 49.5 to 50.
    auto line = std::make_shared<ui::View>(ui::Rect{0, h - 0.5, w, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(229, 229, 229));
    contentView()->addSubview(line);
}

std::string QHTaskHallCell::getImageName(const ui::IndexPath& indexPath) {
    // The position in this table is the row number, so its order has to follow the order of the
    // tasks in dataArray.
    static const char* const names[] = {"toolBox_shareRead", "toolBox_collect", "toolBox_thzx", "toolBox_wzgl",
                                        "toolBox_everyDay",  "toolBox_khzx",    "common_gzjh",  "common_gzzj"};
    const int64_t row = indexPath.row;
    return row >= 0 && row < int64_t(std::size(names)) ? names[row] : "";
}

void QHTaskHallCell::updateData(const ui::IndexPath& indexPath) {
    Json record;
    std::string icon;
    if (indexPath.section == 0) {
        record = dataDict;
        icon = "home_xsrw";
    } else {
        // A row outside the array leaves the record null instead of reading past the end.
        if (dataArray.is_array() && indexPath.row >= 0 && size_t(indexPath.row) < dataArray.size())
            record = dataArray[size_t(indexPath.row)];
        icon = getImageName(indexPath);
    }
    // Without an icon name the picture is cleared, since a reused cell would otherwise keep the
    // one from its previous row.
    iconImgView->setImage(icon.empty() ? nullptr : render::Image::named(icon));
    titleLabel->setText(strValue(record, "title", ""));
    countLabel->setText("x " + std::to_string(intValue(record, "value")));
    taskStatus = int32_t(intValue(record, "status"));
    // Each of the three states sets the visibility of both views, and the two worded ones also set
    // the colour, because a reused cell still carries what its last row left behind.
    switch (taskStatus) {
    case 0:
        resultBtn->setHidden(true);
        resultLabel->setHidden(false);
        resultLabel->setText("未达成");
        resultLabel->setTextColor(ui::Color::rgb255(155, 155, 155));
        break;
    case 1:
        resultBtn->setHidden(false);
        resultBtn->setTitle("领取", ui::ControlStateNormal);
        resultLabel->setHidden(true);
        break;
    case 2:
        resultBtn->setHidden(true);
        resultLabel->setHidden(false);
        resultLabel->setText("已完成");
        resultLabel->setTextColor(ui::Color::rgb255(76, 138, 202));
        break;
    default: break;
    }
}
