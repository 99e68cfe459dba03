/*
 * Draws a grid of titled icon buttons inside one table cell and reports taps by title. The owner
 * fills the title list and calls updateData, which discards the old content and builds new
 * buttons. The title is also the tool's key: it picks the icon, and buttonClick reads it back from
 * the tapped button's label to hand it to the delegate.
 */
#include "shell/QHCommonToolsCell.h"

#include <map>

#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr int kColumns = 4;
constexpr double kIconSize = 48;
constexpr double kIconTop = 15;
constexpr double kTitleGap = 9;
constexpr double kTitleHeight = 13;
constexpr double kTopMargin = 15;
constexpr double kBottomMargin = 12;
constexpr double kLineHeight = 0.5;

}  // namespace

QHCommonToolsCell::QHCommonToolsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(ui::Color::clear());
    const double width = ui::Screen::size().width;
    auto line = std::make_shared<ui::View>(ui::Rect{0, cellForHeight() - kLineHeight, width, kLineHeight});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    contentView()->addSubview(line);
}

std::string QHCommonToolsCell::getImageName(const std::string& title) {
    // Titles must match these keys exactly, as the lookup compares whole texts.
    static const std::map<std::string, std::string> icons{
        {"计划书", "home_v6_jhs"},     {"保险产品", "home_v6_bxcp"}, {"同行交流", "home_v6_thjl"},
        {"个人微站", "home_v6_grwz"},  {"热门视频", "home_v6_rmsp"}, {"精英训练营", "home_v6_jyxly"},
        {"客户管理", "home_v6_khgl"},  {"每日任务", "home_v6_mrrw"},
    };
    auto found = icons.find(title);
    return found == icons.end() ? std::string() : found->second;
}

void QHCommonToolsCell::updateData() {
    // Walks a copy of the list, because removing a subview changes the original.
    for (const auto& subview : std::vector<ui::ViewPtr>(contentView()->subviews())) subview->removeFromSuperview();
    if (array.empty()) return;

    const double width = ui::Screen::size().width / kColumns;
    // The height is shared by two rows, which gives room for eight titles: (197 - 15 - 12) / 2 =
    // 85, just the icon top, icon, gap and title together (15 + 48 + 9 + 13). The second row
    // starts at 85 and is 100 tall, ending at 185, 12 above the cell's bottom.
    const double height = (cellForHeight() - kTopMargin - kBottomMargin) / 2;
    std::weak_ptr<QHCommonToolsCell> weak = std::static_pointer_cast<QHCommonToolsCell>(shared_from_this());
    for (size_t i = 0; i < array.size(); ++i) {
        // Index 5 falls in column 1 of row 1, so it sits one button width from the left and 85
        // down.
        const double x = static_cast<double>(i % kColumns) * width;
        const double y = static_cast<double>(i / kColumns) * height;
        // The second row reaches down to the row's bottom margin.
        const double buttonHeight = i / kColumns == 1 ? height + kTopMargin : height;
        auto button = std::make_shared<ui::Button>(ui::Rect{x, y, width, buttonHeight});
        button->setBackgroundColor(ui::Color::white());
        // The cell owns the button through its content view, so a strong capture would form a
        // cycle and neither would be freed.
        button->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->buttonClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);

        auto icon = std::make_shared<ui::ImageView>(ui::Rect{(width - kIconSize) / 2, kIconTop, kIconSize, kIconSize});
        icon->setBackgroundColor(ui::Color::clear());
        const std::string imageName = getImageName(array[i]);
        // A title without an icon still gets its button, with the icon place left blank, and can
        // be tapped.
        if (!imageName.empty()) icon->setImage(render::Image::named(imageName));
        button->addSubview(icon);

        auto title = std::make_shared<ui::Label>(ui::Rect{0, kIconTop + kIconSize + kTitleGap, width, kTitleHeight});
        title->setBackgroundColor(ui::Color::clear());
        title->setTextAlignment(ui::TextAlignment::Center);
        title->setFont(ui::Font::named(UIFont::kAppFontName, 12));
        title->setTextColor(UIColor::black95());
        // buttonClick finds the label by this tag; without it a tap would report nothing.
        title->setTag(kTitleTag);
        title->setText(array[i]);
        button->addSubview(title);

        contentView()->addSubview(button);
    }
}

void QHCommonToolsCell::buttonClick(ui::Button& sender) {
    auto label = std::dynamic_pointer_cast<ui::Label>(sender.viewWithTag(kTitleTag));
    if (!label) return;
    // A tap after the delegate is gone is dropped.
    if (auto target = delegate.lock()) target->commonToolsButtonClick(label->text());
}
