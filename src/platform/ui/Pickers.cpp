/*
 * Turns touches, scrolling and keys into whole-row turns of a picker's columns, and supplies a
 * date picker and a general picker built on that. Drags, flicks, taps, scrolling and the Up and
 * Down keys all end in `turnBy`, which limits the turn to `wheelRange` and passes it to the
 * picker's `turnWheel`. The date picker holds one moment and works out its rows by turning that
 * moment, while the general picker holds a selected row per column and asks its data source for
 * the counts. A touch has to begin on a column before its later moves and its end have an effect.
 * Columns are asked for again at each step of a gesture, because their number may change while it
 * runs.
 */
#include "platform/ui/Pickers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

namespace {

// A flick: the speed over the last moments before the finger lifts carries the wheel on by
// speed times kFlickCarry, when it moved fast enough, over long enough to measure, and had
// not stopped before lifting.
constexpr double kFlickWindow = 0.1;
constexpr double kFlickMinimumSpan = 0.02;
// In points per second. A lift at 600 with rows 32 high carries 600 * 0.15 / 32, about 2.8 rows,
// and kFlickMostRows caps faster ones at five.
constexpr double kFlickSpeed = 300;
constexpr double kFlickCarry = 0.15;
constexpr double kFlickMostRows = 5;
// Rows a wrapping column can turn: more than anyone turns.
constexpr int64_t kEndless = 100000;
// Caps how many columns `PickerView::wheelColumns` lays out; selections are still kept for the
// components beyond it.
constexpr size_t kMostColumns = 20;

// The remainder in C++ takes the sign of the dividend, so count is added and the remainder taken
// again to land in 0 to count - 1: wrap(-1, 12) goes from -1 to 11. A count of zero or less gives
// 0 instead of dividing by it.
int64_t wrap(int64_t value, int64_t count) { return count <= 0 ? 0 : ((value % count) + count) % count; }

}  // namespace

// --- Turning the wheels

double PickerWheels::wheelDrag(size_t column) const { return touched_ == column ? drag_ : 0; }

std::optional<size_t> PickerWheels::columnAt(Point point, const std::vector<WheelColumn>& columns) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].frame.contains(point)) return i;
    return std::nullopt;
}

// A turn past the end stops at the last row. A turn that comes to zero rows does not reach
// `turnWheel`, so nobody is told of a change.
void PickerWheels::turnBy(size_t column, int64_t rows) {
    auto [first, last] = wheelRange(column);
    rows = std::clamp(rows, first, last);
    if (rows != 0) turnWheel(column, rows);
}

void PickerWheels::wheelTouchBegan(Point point, double time) {
    // Old state is cleared before the checks, so a touch that is refused or lands outside the
    // columns leaves touched_ empty and its later events return at once.
    touched_.reset();
    drag_ = 0;
    moved_ = false;
    samples_.clear();
    if (!acceptsWheelInput()) return;
    touched_ = columnAt(point, wheelColumns());
    if (!touched_) return;
    focused_ = *touched_;
    touchStart_ = point;
    samples_.push_back({time, point.y});
}

void PickerWheels::wheelTouchMoved(Point point, double time) {
    if (!touched_) return;
    auto columns = wheelColumns();
    // The column may have gone since the touch began, for instance after a reload with fewer
    // components.
    if (*touched_ >= columns.size()) return wheelTouchCancelled();
    // Once set this stays set for the touch, so a finger that drags away and comes back to its
    // start is not taken for a tap.
    if (std::hypot(point.x - touchStart_.x, point.y - touchStart_.y) >= kTapSlop) moved_ = true;
    // The rows follow the finger, as far as the column has rows.
    const double rowHeight = columns[*touched_].rowHeight;
    auto [first, last] = wheelRange(*touched_);
    // Moving down brings earlier rows to the middle, so the signs swap: with a range of {-2, 5}
    // and rows 32 high, the drag stays between -160 and 64.
    drag_ = std::clamp(point.y - touchStart_.y, -double(last) * rowHeight, -double(first) * rowHeight);
    // The finger's own position is kept, not the limited drag. Samples older than the flick window
    // are dropped, but the newest two stay.
    samples_.push_back({time, point.y});
    while (samples_.size() > 2 && samples_.front().time < time - kFlickWindow) samples_.erase(samples_.begin());
    wheelsNeedDisplay();
}

void PickerWheels::wheelTouchEnded(Point point, double time) {
    if (!touched_) return;
    // The touch is copied and cleared first, so `wheelDrag` already gives 0 when `turnWheel` runs
    // and the rows are not shifted twice.
    const size_t column = *touched_;
    const double drag = drag_;
    touched_.reset();
    drag_ = 0;
    wheelsNeedDisplay();
    auto columns = wheelColumns();
    if (column >= columns.size()) return;
    const WheelColumn& c = columns[column];
    if (!moved_) {
        // A tap on a row above or below the middle chooses it.
        double offset = std::round((point.y - c.frame.midY()) / c.rowHeight);
        auto [first, last] = wheelRange(column);
        // The range is compared as doubles before the cast, and a row without a title cannot be
        // chosen. With the middle at 108 and rows 32 high, a tap at 150 is 42 / 32 = 1.3, so one
        // row on.
        if (offset >= double(first) && offset <= double(last) && wheelTitle(column, int64_t(offset)))
            turnBy(column, int64_t(offset));
        return;
    }
    // Dragging up is negative and turns toward later rows. A drag of -70 over rows 32 high is
    // 2.1875 rows; lifting at -600 points per second adds 2.8125, so the column turns 5.
    double rows = -drag / c.rowHeight;
    samples_.push_back({time, point.y});
    // A finger that rested longer than the window before lifting leaves just the sample added
    // above, so there is no speed to measure and no flick.
    std::erase_if(samples_, [&](const Sample& s) { return s.time < time - kFlickWindow; });
    if (samples_.size() >= 2) {
        const Sample &from = samples_.front(), &to = samples_.back();
        const double span = to.time - from.time;
        // Too short a span counts as no speed, which also avoids dividing by zero when two samples
        // share a time.
        const double speed = span >= kFlickMinimumSpan ? (to.y - from.y) / span : 0;
        if (std::abs(speed) >= kFlickSpeed)
            rows += std::clamp(-speed * kFlickCarry / c.rowHeight, -kFlickMostRows, kFlickMostRows);
    }
    samples_.clear();
    turnBy(column, int64_t(std::round(rows)));
}

void PickerWheels::wheelTouchCancelled() {
    if (touched_) wheelsNeedDisplay();
    touched_.reset();
    drag_ = 0;
    samples_.clear();
}

bool PickerWheels::wheelScrolled(Point point, const WheelMove& move) {
    if (!acceptsWheelInput() || std::isnan(move.dy)) return false;
    if (move.dy == 0) {
        // A touchpad's gesture ends (wherever the pointer is then): its part of a row goes.
        if (!move.ended || !scrolled_) return false;
        scrolled_.reset();
        scrollRemainder_ = 0;
        return true;
    }
    auto columns = wheelColumns();
    auto column = columnAt(point, columns);
    if (!column) return false;
    focused_ = *column;
    // Part of a row gathered over one column must not count toward another.
    if (scrolled_ != column) scrollRemainder_ = 0;
    scrolled_ = column;
    // A notch turns a row; a touchpad turns a row for each row height it moves.
    scrollRemainder_ += move.dy / (move.steps ? kWheelStep : columns[*column].rowHeight);
    // Whole rows are taken out and the rest waits for the next event. Two touchpad moves of 20
    // over rows 32 high give 0.625, no turn, then 1.25, one row with 0.25 left. Truncating toward
    // zero treats both directions alike.
    const double rows = std::trunc(scrollRemainder_);
    scrollRemainder_ -= rows;
    if (move.ended) {
        scrolled_.reset();
        scrollRemainder_ = 0;
    }
    // Limited before the cast, since converting a double too large for int64_t is undefined.
    turnBy(*column, int64_t(std::clamp(rows, double(-kEndless), double(kEndless))));
    return true;
}

bool PickerWheels::wheelKey(const KeyPress& press) {
    if (!acceptsWheelInput() || press.control) return false;
    const size_t count = wheelColumns().size();
    if (count == 0) return false;
    // The column count may have shrunk since the focus was set. Left and Right at the edge columns
    // report the key as unused, while Up and Down count as used even when the column cannot turn.
    focused_ = std::min(focused_, count - 1);
    switch (press.key) {
        case Key::Up: turnBy(focused_, -1); return true;
        case Key::Down: turnBy(focused_, 1); return true;
        case Key::Left:
            if (focused_ == 0) return false;
            --focused_;
            return true;
        case Key::Right:
            if (focused_ + 1 >= count) return false;
            ++focused_;
            return true;
        default: return false;
    }
}

// The casts also match classes derived from these three; other kinds of recognizer may still
// begin.
bool PickerWheels::ancestorMayTake(const GestureRecognizer& recognizer) {
    return !dynamic_cast<const TapGestureRecognizer*>(&recognizer) &&
           !dynamic_cast<const PanGestureRecognizer*>(&recognizer) &&
           !dynamic_cast<const SwipeGestureRecognizer*>(&recognizer);
}

// --- Date picker

DatePicker::DatePicker() : DatePicker(Rect{0, 0, 320, 216}) {}

DatePicker::DatePicker(const Rect& frame) : WheelPicker(frame), date_(core::now()) {}

// The maximum is applied last, so it wins if the minimum lies above it.
double DatePicker::clamp(double seconds) const {
    if (minimumDate_ && seconds < *minimumDate_) seconds = *minimumDate_;
    if (maximumDate_ && seconds > *maximumDate_) seconds = *maximumDate_;
    return seconds;
}

void DatePicker::setDate(double seconds, bool) {
    // Comparisons with NaN are false, so it would pass through `clamp` unchanged and be stored.
    if (std::isnan(seconds)) return;
    date_ = clamp(seconds);
    setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<double> date) {
    minimumDate_ = date;
    date_ = clamp(date_);
}

void DatePicker::setMaximumDate(std::optional<double> date) {
    maximumDate_ = date;
    date_ = clamp(date_);
}

void DatePicker::userSetDate(double seconds) {
    if (!isEnabled() || std::isnan(seconds)) return;
    double before = date_;
    setDate(seconds);
    // Compared after clamping: turning further past a bound the date already sits on sends
    // nothing.
    if (date_ != before) sendActions(ValueChanged);
}

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month counts from 0, as tm_mon does, so 1 is February.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && isLeapYear(year) ? 29 : days[wrap(month, 12)];
}

std::tm localFields(double seconds) {
    // Rounded down rather than cut toward zero, so a moment before 1970 falls in the right second:
    // -0.5 belongs to second -1.
    const time_t t = static_cast<time_t>(std::floor(seconds));
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

std::string twoDigits(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

}  // namespace

int DatePicker::interval() const {
    // The phone takes an interval that divides an hour, and 1 otherwise.
    return minuteInterval >= 1 && minuteInterval <= 30 && 60 % minuteInterval == 0 ? minuteInterval : 1;
}

std::vector<DatePicker::Wheel> DatePicker::wheels() const {
    switch (datePickerMode) {
        case DatePickerMode::Date: return {Wheel::Year, Wheel::Month, Wheel::Day};
        case DatePickerMode::Time: return {Wheel::Hour, Wheel::Minute};
        case DatePickerMode::DateAndTime: return {Wheel::DayOfYear, Wheel::Hour, Wheel::Minute};
        case DatePickerMode::CountDownTimer: return {Wheel::CountDownHours, Wheel::CountDownMinutes};
    }
    return {};
}

// The shares must match `wheels` in number and order for each mode, because a column's index here
// is used there to find its kind.
std::vector<WheelColumn> DatePicker::wheelColumns() {
    std::vector<double> shares;
    switch (datePickerMode) {
        case DatePickerMode::Date: shares = {0.4, 0.3, 0.3}; break;
        case DatePickerMode::DateAndTime: shares = {0.5, 0.25, 0.25}; break;
        default: shares = {0.5, 0.5}; break;
    }
    const Rect& b = bounds();
    std::vector<WheelColumn> columns;
    double x = b.x;
    for (double share : shares) {
        columns.push_back({{x, b.y, b.width * share, b.height}, 32});
        x += b.width * share;
    }
    return columns;
}

std::pair<int64_t, int64_t> DatePicker::wheelRange(size_t column) {
    auto kinds = wheels();
    if (column >= kinds.size()) return {0, 0};
    if (kinds[column] == Wheel::Year) {
        // Keeps the year from 1 to 9999: for 2024 the range is {-2023, 7975}. The other wheels
        // wrap or run on, so they get a range nobody reaches.
        const int64_t year = localFields(date_).tm_year + 1900;
        return {1 - year, 9999 - year};
    }
    return {-kEndless, kEndless};
}

// Splits the date into local calendar fields, changes the field of the turned wheel and joins them
// again. It stores nothing, so titles and row checks use it to look ahead.
double DatePicker::dateTurned(size_t column, int64_t rows) const {
    auto kinds = wheels();
    if (column >= kinds.size()) return date_;
    std::tm t = localFields(date_);
    const double fraction = date_ - std::floor(date_);
    // What the minute wheel shows is what a turn keeps.
    const int step = interval();
    t.tm_min -= t.tm_min % step;
    switch (kinds[column]) {
        // The month wraps without carrying into the year: December turned by one is January of the
        // same year. 29 February 2024 turned one year on becomes 28 February 2025.
        case Wheel::Year:
        case Wheel::Month:
            if (kinds[column] == Wheel::Year)
                t.tm_year += int(std::clamp<int64_t>(rows, -kEndless, kEndless));
            else
                t.tm_mon = int(wrap(t.tm_mon + rows, 12));
            // A day the new month lacks becomes its last day.
            t.tm_mday = std::min(t.tm_mday, daysInMonth(t.tm_year + 1900, t.tm_mon));
            break;
        case Wheel::Day:
            t.tm_mday = int(wrap(t.tm_mday - 1 + rows, daysInMonth(t.tm_year + 1900, t.tm_mon))) + 1;
            break;
        // Not wrapped: `mktime` carries the extra days over, so 31 January plus one is day 32,
        // which becomes 1 February.
        case Wheel::DayOfYear: t.tm_mday += int(std::clamp<int64_t>(rows, -kEndless, kEndless)); break;
        case Wheel::Hour: t.tm_hour = int(wrap(t.tm_hour + rows, 24)); break;
        // Counted in steps: with an interval of 15, minute 45 is step 3, and one more wraps to 0
        // while the hour stays.
        case Wheel::Minute: t.tm_min = int(wrap(t.tm_min / step + rows, 60 / step)) * step; break;
        default: return date_;
    }
    // Lets `mktime` work out daylight saving for the new date; the old flag could shift the hour
    // when a turn crosses a change.
    t.tm_isdst = -1;
    const time_t moved = std::mktime(&t);
    return moved == time_t(-1) ? date_ : double(moved) + fraction;
}

std::optional<std::string> DatePicker::wheelTitle(size_t column, int64_t offset) {
    auto kinds = wheels();
    if (column >= kinds.size()) return std::nullopt;
    const int step = interval();
    // Held under 24 hours so the hours reach at most 23, then cut to whole minutes: 5400 seconds
    // is 90, shown as 1 hour and 30 minutes.
    const int64_t total = static_cast<int64_t>(std::max(0.0, std::min(countDownDuration, 86399.0))) / 60;
    switch (kinds[column]) {
        case Wheel::CountDownHours: return std::to_string(wrap(total / 60 + offset, 24)) + " 小时";
        case Wheel::CountDownMinutes:
            return std::to_string(wrap(total % 60 / step + offset, 60 / step) * step) + " 分钟";
        default: break;
    }
    auto [first, last] = wheelRange(column);
    if (offset < first || offset > last) return std::nullopt;
    const std::tm t = localFields(dateTurned(column, offset));
    switch (kinds[column]) {
        case Wheel::Year: return std::to_string(t.tm_year + 1900) + "年";
        case Wheel::Month: return std::to_string(t.tm_mon + 1) + "月";
        case Wheel::Day: return std::to_string(t.tm_mday) + "日";
        case Wheel::DayOfYear: return std::to_string(t.tm_mon + 1) + "月" + std::to_string(t.tm_mday) + "日";
        case Wheel::Hour: return twoDigits(t.tm_hour);
        case Wheel::Minute: return twoDigits(t.tm_min);
        default: return std::nullopt;
    }
}

bool DatePicker::wheelRowAllowed(size_t column, int64_t offset) {
    auto kinds = wheels();
    if (offset == 0 || column >= kinds.size() || kinds[column] == Wheel::CountDownHours ||
        kinds[column] == Wheel::CountDownMinutes)
        return true;
    const double turned = dateTurned(column, offset);
    // A row is allowed when the bounds would leave its moment as it is. A faded row can still be
    // turned to; `setDate` then moves the date to the bound.
    return clamp(turned) == turned;
}

void DatePicker::turnWheel(size_t column, int64_t rows) {
    auto kinds = wheels();
    if (column >= kinds.size()) return;
    if (kinds[column] == Wheel::CountDownHours || kinds[column] == Wheel::CountDownMinutes) {
        if (!isEnabled()) return;
        const int step = interval();
        const int64_t total = static_cast<int64_t>(std::max(0.0, std::min(countDownDuration, 86399.0))) / 60;
        int64_t hours = total / 60, minutes = total % 60 / step * step;
        if (kinds[column] == Wheel::CountDownHours)
            hours = wrap(hours + rows, 24);
        else
            minutes = wrap(minutes / step + rows, 60 / step) * step;
        const double before = countDownDuration;
        // Rebuilt from the two wheels, so odd seconds and minutes between steps drop out. The
        // wheels wrap apart: 1 hour 45 with an interval of 15, turned one minute row, is 1 hour 0,
        // or 3600 seconds.
        countDownDuration = double(hours * 3600 + minutes * 60);
        setNeedsDisplay();
        if (countDownDuration != before) sendActions(ValueChanged);
        return;
    }
    userSetDate(dateTurned(column, rows));
}


// --- Picker view

PickerView::PickerView() : PickerView(Rect{0, 0, 320, 216}) {}

PickerView::PickerView(const Rect& frame) : WheelPicker(frame) { setBackgroundColor(Color::white()); }

int64_t PickerView::numberOfComponents() {
    auto ds = dataSource.lock();
    return ds ? std::max<int64_t>(0, ds->numberOfComponents(*this)) : 0;
}

int64_t PickerView::numberOfRows(int64_t component) {
    auto ds = dataSource.lock();
    if (!ds || component < 0 || component >= numberOfComponents()) return 0;
    return std::max<int64_t>(0, ds->numberOfRows(*this, component));
}

// Fits the selections to the data source's present counts: row 7 of a column now 5 rows long
// becomes 4, an empty column gets -1, and a new or refilled one starts at row 0.
void PickerView::syncSelections() {
    int64_t components = numberOfComponents();
    selected_.resize(size_t(components), 0);
    for (int64_t c = 0; c < components; ++c) {
        int64_t rows = numberOfRows(c);
        auto& s = selected_[size_t(c)];
        s = rows == 0 ? -1 : std::clamp<int64_t>(s < 0 ? 0 : s, 0, rows - 1);
    }
}

void PickerView::reloadAllComponents() {
    syncSelections();
    setNeedsDisplay();
}

void PickerView::reloadComponent(int64_t) { reloadAllComponents(); }

void PickerView::selectRow(int64_t row, int64_t component, bool) {
    syncSelections();
    if (component < 0 || component >= int64_t(selected_.size())) return;
    if (row < 0 || row >= numberOfRows(component)) return;
    selected_[size_t(component)] = row;
    setNeedsDisplay();
}

// Answers from the last sync without asking the data source.
int64_t PickerView::selectedRow(int64_t component) const {
    if (component < 0 || component >= int64_t(selected_.size())) return -1;
    return selected_[size_t(component)];
}

std::optional<std::string> PickerView::titleForRow(int64_t row, int64_t component) {
    auto d = delegate.lock();
    if (!d || row < 0 || row >= numberOfRows(component)) return std::nullopt;
    return d->titleForRow(*this, row, component);
}

void PickerView::userSelectRow(int64_t row, int64_t component) {
    syncSelections();
    if (component < 0 || component >= int64_t(selected_.size())) return;
    if (row < 0 || row >= numberOfRows(component)) return;
    selected_[size_t(component)] = row;
    setNeedsDisplay();
    // Keeps the picker alive through the delegate call, even if the delegate lets go of it. The
    // row is stored beforehand, so the delegate reads the new selection.
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->didSelectRow(*this, row, component);
}

std::vector<WheelColumn> PickerView::wheelColumns() {
    // The phone loads its columns when it lays them out; rows are read again here too.
    syncSelections();
    const size_t count = std::min(selected_.size(), kMostColumns);
    auto d = delegate.lock();
    std::vector<double> widths(count, 0);
    double given = 0;
    size_t open = 0;
    for (size_t c = 0; c < count; ++c) {
        double w = d ? d->widthForComponent(*this, int64_t(c)) : 0;
        // Written as a negated test so that NaN counts as no width too.
        if (!(w > 0) || !std::isfinite(w)) {
            w = 0;
            ++open;
        }
        widths[c] = w;
        given += w;
    }
    const Rect& b = bounds();
    // In a width of 320, one column given 100 leaves 110 for each of two open ones. With just two
    // columns of 100 and none open, the set starts 60 in. Widths that overflow leave open columns
    // nothing and start at the left edge.
    const double share = open ? std::max(0.0, b.width - given) / double(open) : 0;
    double x = b.x + std::max(0.0, (b.width - given - share * double(open)) / 2);
    std::vector<WheelColumn> columns;
    for (size_t c = 0; c < count; ++c) {
        const double width = widths[c] > 0 ? widths[c] : share;
        double rowHeight = d ? d->rowHeight(*this, int64_t(c)) : 32;
        // Gestures divide by the row height, so it must be positive and finite.
        if (!(rowHeight > 0) || !std::isfinite(rowHeight)) rowHeight = 32;
        columns.push_back({{x, b.y, width, b.height}, rowHeight});
        x += width;
    }
    return columns;
}

std::optional<std::string> PickerView::wheelTitle(size_t column, int64_t offset) {
    const int64_t selected = selectedRow(int64_t(column));
    if (selected < 0) return std::nullopt;
    return titleForRow(selected + offset, int64_t(column));
}

std::pair<int64_t, int64_t> PickerView::wheelRange(size_t column) {
    const int64_t selected = selectedRow(int64_t(column));
    if (selected < 0) return {0, 0};
    // With 10 rows and row 3 selected this is {-3, 6}.
    return {-selected, numberOfRows(int64_t(column)) - 1 - selected};
}

void PickerView::turnWheel(size_t column, int64_t rows) {
    userSelectRow(selectedRow(int64_t(column)) + rows, int64_t(column));
}


}  // namespace ui
