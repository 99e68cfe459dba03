#include "customers/RecordForm.h"

#include <optional>

#include "customers/CustomerRecords.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace customers {

namespace {
constexpr double kSheetHeight = 256;
constexpr double kNavigationBottom = 64;
}  // namespace

void takeRecordFormValue(const std::string& key, const Json& value, Json& userDict, std::optional<Json>& dict) {
    if (key == "userDict" && value.is_object()) userDict = value;
    else if (key == "dict" && value.is_object()) dict = value;
}

void showNotice(const std::string& message) {
    HdMsgBox::sharedInstance()->showAlertTitle("提示", message, {}, std::nullopt, "确定");
}

ui::Rect dateSheetFrame(bool up) {
    const auto screen = ui::Screen::size();
    return {0, up ? screen.height - kSheetHeight : screen.height, screen.width, kSheetHeight};
}

std::shared_ptr<DataPickerView> addDateSheet(ui::ViewController& host, std::weak_ptr<DataPickerViewDelegate> delegate) {
    auto sheet = DataPickerView::make(dateSheetFrame(false));
    sheet->datePicker->datePickerMode = ui::DatePickerMode::Date;
    sheet->setBackgroundColor(ui::Color::white());
    sheet->datePicker->setBackgroundColor(ui::Color::white());
    sheet->delegate = std::move(delegate);
    host.view()->addSubview(sheet);
    return sheet;
}

std::shared_ptr<ui::TableView> addFormTable(ui::ViewController& host, std::weak_ptr<ui::TableViewDataSource> dataSource,
                                            std::weak_ptr<ui::TableViewDelegate> delegate, ui::TableViewStyle style) {
    const auto screen = ui::Screen::size();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect{0, kNavigationBottom, screen.width, screen.height - kNavigationBottom}, style);
    table->setDataSource(std::move(dataSource));
    table->setDelegate(std::move(delegate));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    host.view()->addSubview(table);
    return table;
}

ui::Point liftRowOfField(ui::TableView& table, ui::TextField& field) {
    const ui::Point before = table.contentOffset();
    auto cell = QHBaseViewController::findTableViewCell(field.shared_from_this());
    if (!cell) return before;
    auto path = table.indexPathForCell(*cell);
    if (!path) return before;
    const ui::Rect row = table.rectForRow(*path);
    if (row.y + 50 - before.y > 200) table.setContentOffset({0, row.y - 150}, true);
    return before;
}

ui::TableViewCellPtr customerNameCell(const Json& customer, const std::string& reuseIdentifier) {
    const double width = ui::Screen::size().width;
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto name = std::make_shared<ui::Label>(ui::Rect{20, 0, width - 40, 49});
    name->setFont(UIFont::regular(18));
    name->setTextColor(UIColor::brandBlue());
    name->setText(text(customer, "name"));
    cell->contentView()->addSubview(name);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 49, width, 1});
    line->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
    cell->contentView()->addSubview(line);
    return cell;
}

void DescriptionRules::begin(ui::TextView& view) const {
    if (view.text() == placeholder) view.setText("");
    view.setTextColor(UIColor::colorWithRedi(43, 43, 43));
}

void DescriptionRules::end(ui::TextView& view) const {
    if (notEmpty(view.text())) return;
    view.setText(placeholder);
    view.setTextColor(UIColor::colorWithRedi(153, 153, 153));
}

bool DescriptionRules::accepts(ui::TextView& view, ui::TextRange range, const std::string& replacement) const {
    if (replacement == "\n") {
        view.resignFirstResponder();
        return false;
    }
    if (range.length == 0 && core::utf16Length(view.text()) + core::utf16Length(replacement) > limit) {
        showNotice("最多只能输入" + std::to_string(limit) + "个字符");
        return false;
    }
    return true;
}

std::string DescriptionRules::take(ui::TextView& view) const {
    const std::string typed = view.text();
    if (core::utf16Length(typed) <= limit) return typed;
    // Cut at whole characters: a pair split at the limit goes as a whole.
    const std::string kept = core::utf16Prefix(typed, limit);
    view.setText(kept);
    showNotice("最多只能输入" + std::to_string(limit) + "个字符");
    return kept;
}

}  // namespace customers
