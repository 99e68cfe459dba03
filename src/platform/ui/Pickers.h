#pragma once
// Wheels to choose a date or rows from columns.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/DesktopInput.h"
#include "platform/ui/Font.h"

namespace ui {

// One column of a wheel picker: where it is (in the picker's bounds) and how tall its rows are.
struct WheelColumn {
    Rect frame;
    double rowHeight = 32;
};

// How a person turns a picker's columns: a drag turns the column under the finger (the rows
// follow it, settle on a row when it lifts, and a flick carries a few rows on), a tap above or
// below the middle chooses that row, a wheel notch turns the column under the pointer a row,
// Up/Down turn the column last touched and Left/Right move between columns. The picker says
// what its columns are and what turning one means; drawing and touches both use `wheelColumns`.
class PickerWheels {
public:
    virtual ~PickerWheels() = default;

    // The columns' frames and row heights, as drawn and as touches find them.
    virtual std::vector<WheelColumn> wheelColumns() = 0;
    // The title `offset` rows from the column's chosen row (0: the chosen one); none past the ends.
    virtual std::optional<std::string> wheelTitle(size_t column, int64_t offset) = 0;
    // False for a row that choosing would not keep (past a minimum or maximum): drawn faded.
    virtual bool wheelRowAllowed(size_t column, int64_t offset) { return true; }
    // How far the column can turn from its chosen row: {rows toward the start (<= 0), toward the
    // end (>= 0)}. A column that wraps around can turn without end.
    virtual std::pair<int64_t, int64_t> wheelRange(size_t column) = 0;

    // Points a finger that has not lifted yet has moved `column` by (positive: rows moved down).
    double wheelDrag(size_t column) const;
    // The column Up/Down turn: the one last touched or turned (the first at the start).
    size_t focusedWheel() const { return focused_; }

protected:
    // The person turned `column` by `rows` (negative: toward its first rows), once it settled.
    virtual void turnWheel(size_t column, int64_t rows) = 0;
    virtual bool acceptsWheelInput() const { return true; }
    virtual void wheelsNeedDisplay() = 0;

    // The picker's view hands its input here, in its own coordinates.
    void wheelTouchBegan(Point point, double time);
    void wheelTouchMoved(Point point, double time);
    void wheelTouchEnded(Point point, double time);
    void wheelTouchCancelled();
    bool wheelScrolled(Point point, const WheelMove& move);
    bool wheelKey(const KeyPress& press);
    // False for an ancestor's tap, drag or swipe: a picker turns under those itself.
    static bool ancestorMayTake(const GestureRecognizer& recognizer);

private:
    struct Sample {
        double time;
        double y;
    };
    std::optional<size_t> columnAt(Point point, const std::vector<WheelColumn>& columns) const;
    void turnBy(size_t column, int64_t rows);
    std::optional<size_t> touched_;  // the column under the finger while it is down
    Point touchStart_;
    double drag_ = 0;
    bool moved_ = false;  // moved far enough to be a drag rather than a tap
    std::vector<Sample> samples_;
    size_t focused_ = 0;
    std::optional<size_t> scrolled_;  // the column the wheel remainder belongs to
    double scrollRemainder_ = 0;      // in rows
};

// A view whose own input turns its wheels: its touches, the wheel and the keys go to the
// wheels, and ancestors' taps, drags and swipes leave its touches alone.
template <class Base>
class WheelPicker : public Base, public PickerWheels {
public:
    using Base::Base;

    void touchesBegan(const Touch& touch) override { wheelTouchBegan(touch.locationIn(this), touch.timestamp); }
    void touchesMoved(const Touch& touch) override { wheelTouchMoved(touch.locationIn(this), touch.timestamp); }
    void touchesEnded(const Touch& touch) override { wheelTouchEnded(touch.locationIn(this), touch.timestamp); }
    void touchesCancelled(const Touch&) override { wheelTouchCancelled(); }
    bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override {
        return ancestorMayTake(recognizer);
    }
    bool scrollWheel(Point point, const WheelMove& move) override { return wheelScrolled(point, move); }
    bool keyPressed(const KeyPress& press) override { return wheelKey(press); }

protected:
    void wheelsNeedDisplay() override { this->setNeedsDisplay(); }
};

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

// Chooses a moment (seconds since 1970, as the run-loop clock counts). A date outside the
// minimum or maximum moves to the nearest bound.
class DatePicker : public WheelPicker<Control> {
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

    // The wheels of the mode: year, month and day; hour and minute; day, hour and minute; or the
    // countdown's hours and minutes. Month, day, hour and minute wrap around; turning the month
    // or the year keeps the day within the month (31 January turned to February is its last day).
    enum class Wheel { Year, Month, Day, Hour, Minute, DayOfYear, CountDownHours, CountDownMinutes };
    std::vector<Wheel> wheels() const;
    std::vector<WheelColumn> wheelColumns() override;
    std::optional<std::string> wheelTitle(size_t column, int64_t offset) override;
    bool wheelRowAllowed(size_t column, int64_t offset) override;
    std::pair<int64_t, int64_t> wheelRange(size_t column) override;
    // The moment the wheels show with `column` turned by `rows` (before the minimum and maximum).
    double dateTurned(size_t column, int64_t rows) const;

protected:
    void turnWheel(size_t column, int64_t rows) override;
    bool acceptsWheelInput() const override { return isEnabled(); }

private:
    double clamp(double seconds) const;
    int interval() const;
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
class PickerView : public WheelPicker<View> {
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

    // Columns take the delegate's widths (the rest share what is left; a narrower set is
    // centred) and row heights.
    std::vector<WheelColumn> wheelColumns() override;
    std::optional<std::string> wheelTitle(size_t column, int64_t offset) override;
    std::pair<int64_t, int64_t> wheelRange(size_t column) override;

protected:
    void turnWheel(size_t column, int64_t rows) override;

private:
    void syncSelections();
    std::vector<int64_t> selected_;
};

}  // namespace ui
