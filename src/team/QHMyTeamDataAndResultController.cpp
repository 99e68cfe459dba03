/*
 * Shows five activity figures, one table section each, for the period chosen in a segmented strip,
 * and unfolds a figure into a list of names and values. loadData puts the answer into dataDic,
 * which also carries the open flags. Drawing and row height are both computed from that record, so
 * they have to apply the same rules. A tap flips a flag in dataDic and reloads the section, and a
 * request counter keeps late answers from replacing newer ones.
 */
#include "team/QHMyTeamDataAndResultController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIColorAdditions.h"

using team::label;

namespace {
double width() { return ui::Screen::size().width; }

}  // namespace

// The table's section number is the index into this list, so reordering the entries reorders the
// cards on screen. An index outside 0 to 4, such as 7, gets the first entry, so the reference is
// valid for any argument.
const QHMyTeamDataAndResultCell::Figure& QHMyTeamDataAndResultCell::figure(int64_t index) {
    static const Figure figures[] = {
        {"mf_num", "个 面访", "mf_list", "mf_strecth"},
        {"mb_num", "个 陌拜", "mb_list", "mb_strecth"},
        {"kd_num", "个 开单客户", "kd_list", "kd_strecth"},
        {"zy_num", "个 增员", "zy_list", "zy_strecth"},
        {"gt_num", "个 客户沟通记录", "gt_list", "gt_strecth"},
    };
    return figures[index >= 0 && index < 5 ? index : 0];
}

QHMyTeamDataAndResultCell::QHMyTeamDataAndResultCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<QHMyTeamDataAndResultCell> QHMyTeamDataAndResultCell::make() {
    auto cell = std::make_shared<QHMyTeamDataAndResultCell>();
    const double w = width();
    const double b = w - 20;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    cell->contentView()->setBackgroundColor(ui::Color::clear());
    cell->bgView = std::make_shared<ui::View>(ui::Rect{10, 0, b, 50});
    cell->bgView->setBackgroundColor(ui::Color::white());
    cell->bgView->setCornerRadius(3);
    cell->contentView()->addSubview(cell->bgView);
    cell->countLabel = label({10, 10, 80, 30}, team::grey(51), 18);
    cell->contentLabel = label({95, 10, 100, 30}, team::grey(51), 13);
    cell->stretchLabel = label({w - 120, 10, 100, 30}, ui::Color::white(), 13, ui::TextAlignment::Center);
    cell->stretchLabel->setBackgroundColor(UIColor::brandBlue());
    cell->stretchLabel->setCornerRadius(3);
    cell->stretchLabel->setClipsToBounds(true);
    // The label draws the pill and this clear button of the same frame takes the taps; it is added
    // after the label so that it lies on top.
    cell->stretchBtn = std::make_shared<ui::Button>(cell->stretchLabel->frame());
    cell->stretchBtn->setBackgroundColor(ui::Color::clear());
    // Stands in until updateData, which removes it and puts a new list view in its place.
    cell->stretchBgView = std::make_shared<ui::View>(ui::Rect{0, 50, b, 0});
    for (const auto& part : {ui::ViewPtr(cell->countLabel), ui::ViewPtr(cell->contentLabel), ui::ViewPtr(cell->stretchLabel),
                             ui::ViewPtr(cell->stretchBtn), cell->stretchBgView})
        cell->bgView->addSubview(part);
    return cell;
}

void QHMyTeamDataAndResultCell::updateData(const Json& figures, int64_t index) {
    const Figure& f = figure(index);
    const double b = width() - 20;
    countLabel->setText(strValue(figures, f.count).value_or(""));
    contentLabel->setText(f.unit);
    const bool open = intValue(figures, f.open) != 0;
    const Json list = arrayValue(figures, f.list);
    const size_t n = list.is_array() ? list.size() : 0;

    // Discards the old list view with its rows, so a reused cell shows no names from another
    // figure.
    stretchBgView->removeFromSuperview();
    stretchBgView = std::make_shared<ui::View>(ui::Rect{0, countLabel->frame().maxY() + 10, b, 0});
    stretchBgView->setBackgroundColor(ui::Color::clear());
    bgView->addSubview(stretchBgView);
    ui::AttributedString pill(std::string("查看贡献值 ") + (open ? team::kGlyphUnfold : team::kGlyphFold));
    // Only the glyph, the last character, gets the icon font. The range relies on the glyph
    // counting as one unit of the text's length.
    pill.addAttributes(ui::TextAttributes{.font = UIFont::iconFont(15)}, ui::TextRange{pill.length() - 1, 1});
    stretchLabel->setAttributedText(pill);
    if (!open) {
        stretchBgView->setHidden(true);
    } else {
        stretchBgView->setHidden(false);
        // The list starts at 50, 10 below the count label that ends at 40, and takes 35 for each
        // entry: three entries make it 105 high.
        stretchBgView->setFrame({0, countLabel->frame().maxY() + 10, b, 35.0 * double(n)});
        if (n > 0) {
            auto top = std::make_shared<ui::View>(ui::Rect{0, 0, b, 0.5});
            top->setBackgroundColor(team::grey(229));
            stretchBgView->addSubview(top);
        }
        for (size_t k = 0; k < n; ++k) {
            auto row = std::make_shared<ui::View>(ui::Rect{0, 35.0 * double(k), b, 35});
            auto name = label({40, 0, 100, 35}, team::grey(119), 12);
            name->setText(strValue(list[k], "name").value_or(""));
            auto value = label({b - 140, 0, 100, 35}, team::grey(119), 12, ui::TextAlignment::Right);
            value->setText(strValue(list[k], "value").value_or(""));
            row->addSubview(name);
            row->addSubview(value);
            if (k + 1 < n) {
                // Lies on the row's bottom edge, inset by 20 at both sides; the last row has none
                // because the card ends there.
                auto separator = std::make_shared<ui::View>(ui::Rect{20, 35, b - 40, 0.5});
                separator->setBackgroundColor(team::grey(229));
                row->addSubview(separator);
            }
            stretchBgView->addSubview(row);
        }
    }
    // The card is 10 shorter than its row, which leaves the gap to the next card. Closed it is 60
    // - 10 = 50 high; open with three entries it is 165 - 10 = 155, the 50 of the head plus 105 of
    // list.
    bgView->setFrame({10, 0, b, cellForHeight(figures, index) - 10});
}

// Must use the same open flag, list and 35 per entry as updateData, or the rows would be cut off
// or leave a hole. The 60 is the 50 of the closed card plus the gap of 10; a list that is not an
// array adds nothing.
double QHMyTeamDataAndResultCell::cellForHeight(const Json& figures, int64_t index) {
    const Figure& f = figure(index);
    if (intValue(figures, f.open) == 0) return 60;
    const Json list = arrayValue(figures, f.list);
    return 60 + 35.0 * double(list.is_array() ? list.size() : 0);
}

void QHMyTeamDataAndResultController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(title());
    dictionary = mustParameters();
    // The strip and the table are created before loadData, whose callbacks use both.
    initTopView();
    table = team::addTable(*this, true, 124);
    loadData(0);
    table->reloadData();
}

void QHMyTeamDataAndResultController::initTopView() {
    std::weak_ptr<QHMyTeamDataAndResultController> weak =
        std::static_pointer_cast<QHMyTeamDataAndResultController>(shared_from_this());
    segmentedControl = team::addPeriodStrip(*this, [weak] {
        if (auto screen = weak.lock()) screen->segmentedControlClick();
    });
}

void QHMyTeamDataAndResultController::segmentedControlClick() {
    const int64_t index = segmentedControl->selectedSegmentIndex();
    // Any index outside the three periods, such as -1 for no selection, starts no request.
    if (index >= 0 && index <= 2) loadData(index);
}

void QHMyTeamDataAndResultController::loadData(int64_t period) {
    dictionary["action"] = action();
    dictionary["date"] = period == 2 ? "month" : period == 1 ? "week" : "today";
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // Answers name no period: only the latest request's answer fills the table and ends the
    // spinner; earlier ones are dropped.
    const uint64_t request = ++lastRequest_;
    std::weak_ptr<QHMyTeamDataAndResultController> weak =
        std::static_pointer_cast<QHMyTeamDataAndResultController>(shared_from_this());
    team::load(
        std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
        [weak, period](const Json&, const Json& record) {
            auto screen = weak.lock();
            if (!screen) return;
            // Replaces the whole record, including the open flags set by taps, so what is unfolded
            // afterwards depends on the new answer.
            screen->dataDic = record;
            // Changes only together with dataDic and so names the figures on screen: if the week
            // was loaded and the month then fails, it is still 1 and the switch returns there.
            screen->shownPeriod_ = period;
            screen->table->reloadData();
        },
        [weak] {
            // The switch goes back to the period whose figures stay on screen.
            if (auto screen = weak.lock()) screen->segmentedControl->setSelectedSegmentIndex(screen->shownPeriod_);
        },
        [weak, request] {
            auto screen = weak.lock();
            // If the week is requested as number 2 and the month as number 3, the week's answer
            // compares 2 with 3 and is refused. A screen that is gone refuses too.
            return screen && request == screen->lastRequest_;
        });
}

void QHMyTeamDataAndResultController::stretchBtnClick(ui::Control& sender) {
    // Cells are reused, so the button does not know its figure; the section is looked up from the
    // cell's place in the table at the time of the tap.
    auto cell = findTableViewCell(sender.shared_from_this());
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    if (!path || path->section < 0 || path->section > 4) return;
    const char* key = QHMyTeamDataAndResultCell::figure(path->section).open;
    // The flag is kept in dataDic and not in the cell, so it survives reuse, and the section
    // reload below picks it up for both the height and the drawing.
    dataDic[key] = intValue(dataDic, key) == 1 ? 0 : 1;
    (void)table->reloadSections({path->section}, ui::TableViewRowAnimation::Automatic);
}

ui::TableViewCellPtr QHMyTeamDataAndResultController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHMyTeamDataAndResultCell>(
        tableView.dequeueReusableCell(QHMyTeamDataAndResultCell::kReuseIdentifier));
    if (!cell) cell = QHMyTeamDataAndResultCell::make();
    // Each section has a single row, so the section alone selects the figure.
    cell->updateData(dataDic, path.section);
    if (!showsContributions()) {
        // The agent's own figures show the counts only.
        cell->stretchBtn->setHidden(true);
        cell->stretchLabel->setHidden(true);
        return cell;
    }
    team::wireRowButton(*cell->stretchBtn, std::static_pointer_cast<QHMyTeamDataAndResultController>(shared_from_this()),
                        &QHMyTeamDataAndResultController::stretchBtnClick);
    return cell;
}

// Computed from the record alone, so the table can ask for a height before the cell exists.
double QHMyTeamDataAndResultController::heightForRow(ui::TableView&, const ui::IndexPath& path) {
    return QHMyTeamDataAndResultCell::cellForHeight(dataDic, path.section);
}
