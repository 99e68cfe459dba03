#include "platform/ui/Pickers.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"

namespace ui {

// --- Date picker

DatePicker::DatePicker() : DatePicker(Rect{0, 0, 320, 216}) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(core::now()) {}

double DatePicker::clamp(double seconds) const {
    if (minimumDate_ && seconds < *minimumDate_) seconds = *minimumDate_;
    if (maximumDate_ && seconds > *maximumDate_) seconds = *maximumDate_;
    return seconds;
}

void DatePicker::setDate(double seconds, bool) {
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
    if (date_ != before) sendActions(ValueChanged);
}

// --- Picker view

PickerView::PickerView() : PickerView(Rect{0, 0, 320, 216}) {}

PickerView::PickerView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

int64_t PickerView::numberOfComponents() {
    auto ds = dataSource.lock();
    return ds ? std::max<int64_t>(0, ds->numberOfComponents(*this)) : 0;
}

int64_t PickerView::numberOfRows(int64_t component) {
    auto ds = dataSource.lock();
    if (!ds || component < 0 || component >= numberOfComponents()) return 0;
    return std::max<int64_t>(0, ds->numberOfRows(*this, component));
}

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
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->didSelectRow(*this, row, component);
}

}  // namespace ui
