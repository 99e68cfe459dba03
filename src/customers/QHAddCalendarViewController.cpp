/*
 * Builds the four-row form for a planned visit on top of CustomerRecordForm, which receives its
 * titles, save call and description rules through the constructor. Rows are drawn from
 * `dictionary`; a choice writes its key there and reloads the table. The visit time takes two
 * passes through one sheet: startTimePick resets `timeString` and `isTimeOK`, the first answer
 * supplies the date, and the second supplies the time of day and writes `can_time`.
 */
#include "customers/QHAddCalendarViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHTextViewCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Pickers.h"

namespace {

// Values other than 1 and 2 give the prompt text, so a row without a chosen reminder still tells
// the user what to do.
std::string reminderText(const Json& parameters) {
    switch (intValue(parameters, "type_id")) {
        case 1: return "提前一天提醒我";
        case 2: return "提前三小时提醒我";
        default: return "设置提醒时间";
    }
}
}  // namespace

QHAddCalendarViewController::QHAddCalendarViewController()
    : CustomerRecordForm({.addTitle = "添加日程安排",
                          .editTitle = "编辑日程安排",
                          .save = &HTTPManager::address_book_plan,
                          .description = kDescription}) {}

void QHAddCalendarViewController::viewDidLoad() {
    CustomerRecordForm::viewDidLoad();
    // Only a form without `dict` starts at the current time; otherwise the time already in the
    // record stays.
    if (!dict) dictionary["can_time"] = core::formatDate(core::now(), "yyyy-MM-dd HH:mm:ss");
    table->setTableFooterView(std::make_shared<ui::View>());
}

double QHAddCalendarViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.row == 1 ? QHTextViewCell::cellForHeight() : 50;
}

ui::TableViewCellPtr QHAddCalendarViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0: return customerCell();
        case 1: return descriptionCell(tableView, "日程详情");
        case 2: return timeCell("拜访时间");
        default: return valueCell("设置提醒", reminderText(dictionary), true);
    }
}

void QHAddCalendarViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.row == 2) startTimePick();
    else if (indexPath.row == 3) chooseReminder();
}

// --- The visit time

void QHAddCalendarViewController::startTimePick() {
    view()->endEditing(true);
    // Both are reset together, or a date left from an unfinished pick would stand in front of the
    // new one.
    isTimeOK = false;
    timeString.clear();
    dataView->datePicker->setDate(core::now());
    dataView->datePicker->datePickerMode = ui::DatePickerMode::Date;
    slideDateSheet(true);
}

void QHAddCalendarViewController::dataPickerViewSelectDate(const std::string& date) {
    // The flag tells the two answers apart. With "2024-05-01" and then "09:30", `can_time` becomes
    // "2024-05-01 09:30:00", the layout viewDidLoad uses too.
    if (!isTimeOK) {
        timeString += date;
        dataView->datePicker->datePickerMode = ui::DatePickerMode::Time;
        isTimeOK = true;
        return;
    }
    timeString += " " + date + ":00";
    dictionary["can_time"] = timeString;
    table->reloadData();
    isTimeOK = false;
    slideDateSheet(false, guarded([this] {
        // A new pick started meanwhile keeps what it has put together.
        if (!isTimeOK) timeString.clear();
    }));
}

void QHAddCalendarViewController::dataPickerViewcancelBtnClick() {
    isTimeOK = false;
    timeString.clear();
    slideDateSheet(false);
}

// --- The reminder

void QHAddCalendarViewController::chooseReminder() {
    view()->endEditing(true);
    auto shown = std::make_shared<ui::AlertView>("设置提醒", "", std::weak_ptr<ui::AlertViewDelegate>(), std::string("取消"),
                                                 std::vector<std::string>{"提前一天提醒我", "提前三小时提醒我"});
    shown->setTag(kReminderAlertTag);
    shown->onClick = guarded([this](ui::AlertView& alert, int64_t index) {
        if (index == alert.cancelButtonIndex()) return;
        // Cancel has already returned, so index 1 is the first reminder button. The numbers stored
        // must match the cases in reminderText.
        dictionary["type_id"] = index == 1 ? 1 : 2;
        table->reloadData();
    });
    shown->show();
}

// --- Save

std::optional<std::string> QHAddCalendarViewController::checkBeforeSave() {
    if (descriptionIsBlank()) return "请输入日程详情描述";
    return std::nullopt;
}

void QHAddCalendarViewController::recordSaved(const Json&) {
    core::NotificationCenter::defaultCenter().post("NSNotification_RemindCare_ShouldUpdate");
}
