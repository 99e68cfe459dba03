#pragma once
// "添加日程安排" / "编辑日程安排": a planned visit to a customer: a description of at most 200
// characters, a visit time picked as a date and then a time of day, and a reminder one day or
// three hours ahead. The server keeps the schedule and reminds; the care list reloads on a save.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/RecordForm.h"
#include "foundation/DataPickerView.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

class QHAddCalendarViewController : public QHBaseViewController,
                                    public QHScreenValues,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::TextViewDelegate,
                                    public DataPickerViewDelegate {
public:
    static constexpr size_t kMaxCharacters = 200;
    static constexpr const char* kPlaceholder = "添加日程详情";
    static constexpr customers::DescriptionRules kDescription{kPlaceholder, kMaxCharacters};
    static constexpr int64_t kReminderAlertTag = 200;
    const char* className() const override { return "QHAddCalendarViewController"; }

    Json userDict = Json::object();
    std::optional<Json> dict;
    // The request's parameters and the form's whole state.
    Json dictionary = Json::object();
    // The visit time being put together: the date, then the time of day.
    std::string timeString;
    bool isTimeOK = false;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<DataPickerView> dataView;

    std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }
    bool isSaving() const { return saving_; }

    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void getTalkInfo();
    // Row 2's tap: a new two-step pick.
    void startTimePick();
    // Row 3's tap: the reminder alert.
    void chooseReminder();

    void viewDidLoad() override;
    // QHScreenValues: "userDict", "dict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return 4; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    // DataPickerViewDelegate
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;

private:
    std::shared_ptr<QHAddCalendarViewController> self();
    void slideDateSheet(bool up, std::function<void()> done = {});
    std::weak_ptr<ui::TextView> textView_;
    std::vector<core::Observer> observers_;
    bool saving_ = false;
};
