/*
 * Draws one 50-point menu row with an icon, a title, a grey value and an arrow. The constructor
 * builds the fixed parts, topMenuRow and listRow translate an index path into icon name, title and
 * value, and show puts that row into the views and places the value label. Two menus share the
 * cell: updateData serves one and updateListData the other, each with its own table of rows and
 * its own value width.
 */
#include "microsite/QHVemoManageCell.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "microsite/MicrositeSupport.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kHeight = 50;

}  // namespace

QHVemoManageCell::QHVemoManageCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    const double width = ui::Screen::size().width;
    auto sample = render::Image::named("home_qhbq");
    // The size of one sample icon fixes the icon frame for every row, so all titles start at the
    // same x. With the 20-point fallback that is 20 + 20 + 10 = 50.
    const ui::Size iconSize = sample ? sample->size() : ui::Size{20, 20};
    iconImg = std::make_shared<ui::ImageView>(ui::Rect{20, (kHeight - iconSize.height) / 2, iconSize.width, iconSize.height});
    contentView()->addSubview(iconImg);
    titleLabel = std::make_shared<ui::Label>(ui::Rect{20 + iconSize.width + 10, 0, 80, kHeight});
    titleLabel->setTextColor(UIColor::colorWithRedi(35, 35, 35));
    titleLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    contentView()->addSubview(titleLabel);
    valueLabel = std::make_shared<ui::Label>();
    valueLabel->setTextAlignment(ui::TextAlignment::Right);
    valueLabel->setTextColor(UIColor::colorWithRedi(153, 153, 153));
    valueLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    contentView()->addSubview(valueLabel);
    auto arrowImage = render::Image::named("common_arrow_83");
    const ui::Size arrowSize = arrowImage ? arrowImage->size() : ui::Size{8, 13};
    arrow_ = std::make_shared<ui::ImageView>(arrowImage);
    arrow_->setFrame({width - 10 - arrowSize.width, (kHeight - arrowSize.height) / 2, arrowSize.width, arrowSize.height});
    contentView()->addSubview(arrow_);
    auto line = std::make_shared<ui::View>(ui::Rect{0, kHeight - 0.5, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    contentView()->addSubview(line);
}

// Joins the tags stored under a key that ends in the user's id, so each account has its own list.
// Without a stored array the text is empty.
std::string QHVemoManageCell::tagsText() {
    const Json tags =
        core::UserDefaults::standard().arrayForKey("myInsureTags_" + currentUser()->userid.value_or(""));
    std::string text;
    if (!tags.is_array()) return text;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (!tags[i].is_string()) continue;
        // The slash depends on the text so far and not on the index, so a skipped entry leaves no
        // stray separator: "a", 5, "b" gives "a/b".
        if (!text.empty()) text += "/";
        text += tags[i].get<std::string>();
    }
    return text;
}

QHVemoManageCell::Row QHVemoManageCell::topMenuRow(const ui::IndexPath& indexPath) {
    auto user = currentUser();
    // Section 1 has a single entry, so the row number is not looked at.
    if (indexPath.section == 1) return {"home_eCode", "电子名片", ""};
    switch (indexPath.row) {
        case 0: return {"home_myVemo", "查看微站", std::to_string(user->um_pv) + "次浏览"};
        case 1: return {"home_wzgl", "微站管理", ""};
        // Any row past 1 lands here and shows the name of the user's current skin.
        default: return {"home_qhskin", "微站皮肤", user->skin_name};
    }
}

QHVemoManageCell::Row QHVemoManageCell::listRow(const ui::IndexPath& indexPath) {
    if (indexPath.section == 1) {
        if (indexPath.row == 0) return {"home_hdgl", "活动管理", ""};
        return {"home_zpgl", "招聘管理", ""};
    }
    switch (indexPath.row) {
        case 0: return {"home_qhtbjy", "个性签名", "展示在分享的文章,微站中"};
        case 1: return {"home_grfc", "个人风采", ""};
        case 2: return {"home_gsys", "公司优势", ""};
        case 3: return {"home_qhcpgl", "产品管理", "管理微站中的产品"};
        // The tags are read from the defaults each time the row is filled, so a refill shows
        // changes made since.
        case 4: return {"home_qhbq", "保险标签", tagsText()};
        default: return {"home_tqhz", "投保须知", ""};
    }
}

void QHVemoManageCell::updateData(const ui::IndexPath& indexPath) { show(topMenuRow(indexPath), 170, true); }

void QHVemoManageCell::updateListData(const ui::IndexPath& indexPath) { show(listRow(indexPath), 150, true); }

// The third argument picks between a label centred at its measured height and one as tall as the
// row.
void QHVemoManageCell::show(const Row& row, double valueWidthLess, bool centreValue) {
    iconImg->setImage(render::Image::named(row.icon));
    titleLabel->setText(row.title);
    valueLabel->setText(row.value);
    const double width = ui::Screen::size().width;
    const double labelWidth = width - valueWidthLess;
    // The text has to be set before this, since the height is measured from it.
    const double labelHeight = valueLabel->sizeThatFits({labelWidth, kHeight}).height;
    // Works back from the right edge: margin, arrow, gap, label. On a 320-point screen with an
    // 8-point arrow and 170 taken off, the label is 150 wide and starts at 320 - 10 - 8 - 10 - 150
    // = 142.
    const double x = width - 10 - arrow_->frame().width - 10 - labelWidth;
    valueLabel->setFrame({x, centreValue ? (kHeight - labelHeight) / 2 : 0, labelWidth, centreValue ? labelHeight : kHeight});
}
