/*
 * Builds a row of three skin columns once, in the constructor, and refills it record by record
 * through updateData. The column measures all derive from the screen width, so the views and the
 * row height agree. marksFor turns a record and a membership level into status text, colour and
 * grade tag without touching a view, and updateData copies the result into the column's labels.
 * The row for owned skins stretches each column, adds a button and a check mark, and runs the
 * store's updateData before writing its own values over the result.
 */
#include "microsite/QHSkinStoreCell.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeSupport.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kTop = 10;
constexpr double kNameHeight = 25;
constexpr double kStatusHeight = 20;
constexpr double kActionWidth = 80;
constexpr double kActionHeight = 30;
constexpr double kMySkinExtra = 40;

ui::Color grey() { return UIColor::colorWithRed(0.6, 0.6, 0.6); }

}  // namespace

// The 40 is four gaps of 10: one at each edge and two between the columns. A 320-point screen
// gives (320 - 40) / 3, about 93.3.
double QHSkinStoreCell::columnWidth() { return (ui::Screen::size().width - 40) / 3; }
// The multiplication comes first and is done in double, so 1070 / 600 is never cut to 1 by integer
// division. A width of 93.3 gives a height of about 166.4.
double QHSkinStoreCell::thumbnailHeight() { return columnWidth() * 1070 / 600; }
double QHSkinStoreCell::cellForHeight() { return thumbnailHeight() + kTop + kNameHeight + kStatusHeight; }

QHSkinStoreCell::QHSkinStoreCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const double w = columnWidth();
    const double height = cellForHeight();
    for (int i = 0; i < 3; ++i) {
        auto& c = columns[size_t(i)];
        // For a column width of 93.3 the columns start at 10, 113.3 and 216.7.
        const double x = 10 + i * (10 + w);
        c.view = std::make_shared<ui::Button>(ui::Rect{x, 0, w, height});
        c.icon = std::make_shared<ui::ImageView>(ui::Rect{0, kTop, w, thumbnailHeight()});
        c.icon->setClipsToBounds(true);
        // The picture lets touches through, so a tap on it reaches the button that covers the
        // whole column.
        c.icon->setUserInteractionEnabled(false);
        c.view->addSubview(c.icon);
        c.name = std::make_shared<ui::Label>(ui::Rect{0, kTop + thumbnailHeight(), w, kNameHeight});
        c.name->setFont(ui::Font::named(UIFont::kAppFontName, 14));
        c.name->setTextColor(ui::Color::black());
        c.view->addSubview(c.name);
        c.status = std::make_shared<ui::Label>(ui::Rect{0, kTop + thumbnailHeight() + kNameHeight, w, kStatusHeight});
        c.status->setFont(ui::Font::system(13));
        c.view->addSubview(c.status);
        c.levelLabel = std::make_shared<ui::Label>(ui::Rect{0, kTop, 30, 20});
        c.levelLabel->setBackgroundColor(UIColor::colorWithHexString("ff4500"));
        c.levelLabel->setTextColor(ui::Color::white());
        c.levelLabel->setFont(ui::Font::named(UIFont::kAppFontName, 10));
        c.levelLabel->setTextAlignment(ui::TextAlignment::Center);
        c.levelLabel->setHidden(true);
        c.view->addSubview(c.levelLabel);
        contentView()->addSubview(c.view);
        // Columns 1 and 2 stay hidden until updateData brings them a record, so a last row with
        // one skin shows no empty columns.
        if (i > 0) c.view->setHidden(true);
    }
}

// Later rules overwrite earlier ones: the grade tag is worked out first, then the price decides
// the status, then the in-use state replaces that status. The grade4_isfree field is looked at
// only when grade3_isfree is not 0, so a record with both at 0 shows no tag to a user of level 2.
SkinMarks QHSkinStoreCell::marksFor(const Json& record, int64_t userlevel) {
    SkinMarks marks;
    if (intValue(record, "grade3_isfree") == 0) {
        if (userlevel < 2) marks.level = "钻石";
    } else if (intValue(record, "grade4_isfree") == 0) {
        if (userlevel < 3) marks.level = "高钻";
    }
    // The contains check must come before the lookup, because operator[] on a const object
    // requires the key to exist.
    if (centsOf(record.is_object() && record.contains("price") ? record["price"] : Json()) <= 0) {
        marks.status = "免费";
        marks.statusColor = UIColor::blue();
        // A free skin drops the tag that the grade fields may have set above.
        marks.level.reset();
    } else {
        marks.status = "¥ " + strValue(record, "price", "") + "元";
        marks.statusColor = UIColor::colorWithHexString("ff9000");
        // The bought state replaces the price text only in this branch, so a free skin keeps its
        // free label whatever its themetype is.
        if (intValue(record, "themetype") == 2) {
            marks.status = "已购买";
            marks.statusColor = grey();
        }
    }
    // Tested last so that it wins over the free, priced and bought texts. It leaves the grade tag
    // as it is.
    if (intValue(record, "isdefault") == 1) {
        marks.status = "正在使用";
        marks.statusColor = grey();
    }
    return marks;
}

void QHSkinStoreCell::updateData(int column, const Json& record) {
    if (column < 0 || column > 2) return;
    auto& c = columns[size_t(column)];
    const bool has = record.is_object();
    // Set both ways, because a reused cell may have hidden or shown the column for its previous
    // row. Column 0 keeps its visibility here.
    if (column > 0) c.view->setHidden(!has);
    if (!has) return;
    const std::string thumbnail = strValue(record, "valuem", "");
    // Clears the picture left by the previous record when the cell is reused.
    if (thumbnail.empty()) c.icon->setImage(nullptr);
    else c.icon->setImageWithURL(thumbnail);
    c.name->setText(strValue(record, "name", ""));
    const SkinMarks marks = marksFor(record, currentUser()->userlevel);
    c.levelLabel->setHidden(!marks.level);
    c.levelLabel->setText(marks.level.value_or(""));
    c.status->setText(marks.status);
    c.status->setTextColor(marks.statusColor);
}

// ---- My skins

double QHMySkinCell::cellForHeight() { return QHSkinStoreCell::cellForHeight() + kMySkinExtra; }

QHMySkinCell::QHMySkinCell() : QHSkinStoreCell("QHMySkinCell") {
    const double w = columnWidth();
    const double storeHeight = QHSkinStoreCell::cellForHeight();
    auto flag = render::Image::named("mine_selected");
    const ui::Size flagSize = flag ? flag->size() : ui::Size{20, 20};
    for (size_t i = 0; i < 3; ++i) {
        auto& c = columns[i];
        auto frame = c.view->frame();
        // Here cellForHeight is this class's own, 40 points taller than the store's. The tap
        // target has to grow with it, or the button below would lie outside its parent's bounds
        // and get no touches.
        frame.height = cellForHeight();
        c.view->setFrame(frame);

        // Sits right under the store's part of the column. Its 30 points of height leave 10 free
        // of the 40 added.
        auto button = std::make_shared<ui::Button>(ui::Rect{0, storeHeight, kActionWidth, kActionHeight});
        button->setBackgroundColor(ui::Color::white());
        button->setCornerRadius(4);
        button->setBorderWidth(0.5);
        button->setBorderColor(grey());
        button->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, 13));
        button->setTitle("使用", ui::ControlStateNormal);
        button->setTitleColor(UIColor::blue(), ui::ControlStateNormal);
        button->setTitle("正在使用", ui::ControlStateSelected);
        button->setTitleColor(grey(), ui::ControlStateSelected);
        c.view->addSubview(button);
        actionBtns[i] = button;

        auto mark = std::make_shared<ui::ImageView>(flag);
        // Places the check 5 points from the column's right edge and 10 above the thumbnail's
        // bottom.
        mark->setFrame({w - 5 - flagSize.width, kTop + thumbnailHeight() - 10 - flagSize.height, flagSize.width,
                        flagSize.height});
        mark->setBackgroundColor(ui::Color::white());
        mark->setCornerRadius(flagSize.width / 2);
        mark->setHidden(true);
        c.view->addSubview(mark);
        flagImgs[i] = mark;
    }
}

void QHMySkinCell::updateData(int column, const Json& record) {
    // Must run first: it writes the store's status and may show the grade tag, and the lines below
    // replace the one and hide the other.
    QHSkinStoreCell::updateData(column, record);
    if (column < 0 || column > 2) return;
    // My skins shows neither grades nor prices.
    for (auto& c : columns) c.levelLabel->setHidden(true);
    // The store's version leaves column 0's visibility alone, so it is set here in both
    // directions.
    if (column == 0) columns[0].view->setHidden(!record.is_object());
    if (!record.is_object()) return;
    auto& c = columns[size_t(column)];
    c.status->setText(strValue(record, "validity", ""));
    c.status->setTextColor(grey());
    const bool inUse = intValue(record, "isdefault") == 1;
    // The selected state alone switches the button to its in-use title and grey colour, both set
    // up in the constructor.
    actionBtns[size_t(column)]->setSelected(inUse);
    actionBtns[size_t(column)]->setTag(longValue(record, "theme_id"));
    flagImgs[size_t(column)]->setHidden(!inUse);
}
