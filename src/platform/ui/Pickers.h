#pragma once
// Wheels to choose a date or rows from columns.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace ui {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

// Chooses a moment (seconds since 1970, as the run-loop clock counts). A date outside the
// minimum or maximum moves to the nearest bound.
class DatePicker : public Control {
public:
    DatePicker();
    explicit DatePicker(const Rect& frame);
    const char* className() const override { return "UIDatePicker"; }

    DatePickerMode datePickerMode = DatePickerMode::DateAndTime;
    double date() const { return date_; }
    // In code: no ValueChanged.
    void setDate(double seconds, bool animated = false);
    const std::optional<double>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<double> date);
    const std::optional<double>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<double> date);
    int minuteInterval = 1;
    // A locale identifier ("zh_CN"); empty: the device's.
    std::string locale;
    double countDownDuration = 0;

    // The user turning the wheels to `seconds`: clamped, then ValueChanged when it moved.
    void userSetDate(double seconds);

private:
    double clamp(double seconds) const;
    double date_;
    std::optional<double> minimumDate_;
    std::optional<double> maximumDate_;
};

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int64_t numberOfComponents(PickerView& picker) = 0;
    virtual int64_t numberOfRows(PickerView& picker, int64_t component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView& picker, int64_t row, int64_t component) {
        return std::nullopt;
    }
    // A view for the row instead of a title (null: use the title).
    virtual ViewPtr viewForRow(PickerView& picker, int64_t row, int64_t component, ViewPtr reusing) {
        return nullptr;
    }
    virtual void didSelectRow(PickerView& picker, int64_t row, int64_t component) {}
    virtual double rowHeight(PickerView& picker, int64_t component) { return 32; }
    virtual double widthForComponent(PickerView& picker, int64_t component) { return 0; }
};

// Columns of rows; one row selected per column.
class PickerView : public View {
public:
    PickerView();
    explicit PickerView(const Rect& frame);
    const char* className() const override { return "UIPickerView"; }

    std::weak_ptr<PickerViewDataSource> dataSource;
    std::weak_ptr<PickerViewDelegate> delegate;
    bool showsSelectionIndicator = true;

    int64_t numberOfComponents();
    int64_t numberOfRows(int64_t component);
    // Asks the data source again; selections are kept within the new row counts.
    void reloadAllComponents();
    void reloadComponent(int64_t component);
    // In code: no delegate call. Out-of-range rows are ignored.
    void selectRow(int64_t row, int64_t component, bool animated = false);
    // -1 when the column has no rows.
    int64_t selectedRow(int64_t component) const;
    std::optional<std::string> titleForRow(int64_t row, int64_t component);

    // The user spinning column `component` to `row`: selects it and tells the delegate.
    void userSelectRow(int64_t row, int64_t component);

private:
    void syncSelections();
    std::vector<int64_t> selected_;
};

}  // namespace ui
