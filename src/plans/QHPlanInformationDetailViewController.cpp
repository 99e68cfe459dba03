/*
 * Lists clause records as a grouped table, one section with a single row for each entry of
 * dataArray, and puts a note on the data's source under the last one. The table callbacks read
 * dataArray directly and nothing here reloads the table, so the array should be in place before
 * the table first asks for its sections. The cell's static height repeats the arithmetic of its
 * layout, so a change to one needs the same change in the other.
 */
#include "plans/QHPlanInformationDetailViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kLineSpacing = 3;

// Leaves 10 points on each side. Measuring and label frames both use it, so names wrap as they
// were measured.
double textWidth() { return ui::Screen::size().width - 20; }

}  // namespace

// ---- QHPlanInfomationDetailCell

double QHPlanInfomationDetailCell::cellForHeight(const Json& record) {
    // 115 is 20 above the name, 10 below it, two steps of 25, a last line of 15 and 20 at the
    // bottom. A name 34 points high gives lines at 64, 89 and 114 and a row of 149.
    return plans::measuredHeight(plans::textOf(record, "clausename"), 14, textWidth(), kLineSpacing) + 115;
}

std::optional<int64_t> QHPlanInfomationDetailCell::yearPremium(const Json& record) {
    int64_t product = 0;
    // The builtin returns true on overflow and leaves a wrapped number in product, which must not
    // be shown. 3 shares at 1200 give 3600.
    if (__builtin_mul_overflow(longValue(record, "insurecount"), longValue(record, "yearprice"), &product))
        return std::nullopt;
    return product;
}

QHPlanInfomationDetailCell::QHPlanInfomationDetailCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::white());
    const auto grey = UIColor::colorWithRedi(51, 51, 51);
    auto make = [&](double size) {
        // The position and height are provisional; updataData places each label once the name's
        // height is known.
        auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, textWidth(), 15});
        label->setFont(UIFont::regular(size));
        label->setTextColor(grey);
        contentView()->addSubview(label);
        return label;
    };
    nameLabel = make(14);
    nameLabel->setNumberOfLines(0);
    payperiodLabel = make(13);
    insurecountLabel = make(13);
    yearpriceLabel = make(13);
}

// Sets every frame again on each call, because a reused cell may come from a record whose name had
// another height.
void QHPlanInfomationDetailCell::updataData(const Json& record) {
    const std::string name = plans::textOf(record, "clausename");
    nameLabel->setAttributedText(plans::lineSpaced(name, kLineSpacing));
    const double nameHeight = plans::measuredHeight(name, 14, textWidth(), kLineSpacing);
    nameLabel->setFrame({10, 20, textWidth(), nameHeight});
    double y = 20 + nameHeight + 10;
    payperiodLabel->setText("缴费期限      " + plans::textOf(record, "payperiod"));
    payperiodLabel->setFrame({10, y, textWidth(), 15});
    // 15 points of label plus a gap of 10.
    y += 25;
    insurecountLabel->setText("投保份数      " + plans::textOf(record, "insurecount"));
    insurecountLabel->setFrame({10, y, textWidth(), 15});
    y += 25;
    const auto premium = yearPremium(record);
    // When the product does not fit, the wording stays and the amount is left blank.
    yearpriceLabel->setText("年缴保费      " + (premium ? std::to_string(*premium) : std::string()));
    yearpriceLabel->setFrame({10, y, textWidth(), 15});
}

// ---- QHPlanInformationDetailViewController

void QHPlanInformationDetailViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("详细投保信息");
    const auto screen = ui::Screen::size();
    // Starts 64 points down and is shorter by the same amount, so its lower edge meets the
    // screen's.
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    // shared_from_this needs the controller to be owned by a shared_ptr already. The table gets
    // weak pointers because the controller owns the table.
    auto self = std::static_pointer_cast<QHPlanInformationDetailViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(table);
}

int64_t QHPlanInformationDetailViewController::numberOfSections(ui::TableView&) {
    // dataArray is public and can be set without the check in setScreenValue. Reporting no
    // sections for a non-array keeps the row callbacks from indexing it by number.
    return dataArray.is_array() ? static_cast<int64_t>(dataArray.size()) : 0;
}

// With one row in each section, the section and not the row is the index into dataArray.
int64_t QHPlanInformationDetailViewController::numberOfRows(ui::TableView&, int64_t) { return 1; }

ui::TableViewCellPtr QHPlanInformationDetailViewController::cellForRow(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHPlanInfomationDetailCell>(tableView.dequeueReusableCell("QHPlanInfomationDetailCell"));
    // The cast gives null when no cell is waiting. A new cell's default identifier is the one
    // asked for above, so it can be reused later.
    if (!cell) cell = std::make_shared<QHPlanInfomationDetailCell>();
    cell->updataData(dataArray[indexPath.section]);
    return cell;
}

double QHPlanInformationDetailViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHPlanInfomationDetailCell::cellForHeight(dataArray[indexPath.section]);
}

double QHPlanInformationDetailViewController::heightForHeader(ui::TableView&, int64_t section) {
    // The tiny height stands for none: in UIKit's grouped tables, 0 asks for the default spacing
    // instead.
    return section == 0 ? 10 : 0.01;
}

double QHPlanInformationDetailViewController::heightForFooter(ui::TableView& tableView, int64_t section) {
    // Must pick the same section as viewForFooter. With three records, sections 0 and 1 get 0.01
    // and section 2 gets the 40 points the note fills; an empty list has no section and so no
    // note.
    return section == numberOfSections(tableView) - 1 ? 40 : 0.01;
}

ui::ViewPtr QHPlanInformationDetailViewController::viewForFooter(ui::TableView& tableView, int64_t section) {
    if (section != numberOfSections(tableView) - 1) return nullptr;
    const double width = ui::Screen::size().width;
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, 40});
    footer->setBackgroundColor(ui::Color::white());
    auto note = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 20, 40});
    note->setText("数据来源于客户挑选条款数据");
    note->setTextAlignment(ui::TextAlignment::Center);
    note->setFont(UIFont::regular(12));
    note->setTextColor(UIColor::colorWithRedi(119, 119, 119));
    footer->addSubview(note);
    return footer;
}

void QHPlanInformationDetailViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
}
