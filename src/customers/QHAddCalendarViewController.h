#pragma once
// "添加日程安排" / "编辑日程安排": a planned visit to a customer: a description of at most 200
// characters, a visit time picked as a date and then a time of day, and a reminder one day or
// three hours ahead. The server keeps the schedule and reminds; the care list reloads on a save.
#include <cstdint>
#include <optional>
#include <string>

#include "customers/CustomerRecordForm.h"

class QHAddCalendarViewController : public CustomerRecordForm {
public:
    static constexpr size_t kMaxCharacters = 200;
    static constexpr const char* kPlaceholder = "添加日程详情";
    static constexpr customers::DescriptionRules kDescription{kPlaceholder, kMaxCharacters};
    static constexpr int64_t kReminderAlertTag = 200;

    QHAddCalendarViewController();
    const char* className() const override { return "QHAddCalendarViewController"; }

    // The visit time being put together: the date, then the time of day.
    std::string timeString;
    bool isTimeOK = false;

    // Row 2's tap: a new two-step pick.
    void startTimePick();
    // Row 3's tap: the reminder alert.
    void chooseReminder();

    // ui::ViewController: a new schedule is for now, to the second.
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return 4; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // DataPickerViewDelegate: the date, then the time of day.
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;

protected:
    // CustomerRecordForm
    std::optional<std::string> checkBeforeSave() override;
    void recordSaved(const Json& data) override;
};
