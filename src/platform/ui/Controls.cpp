/*
 * Turns finished taps and drags into changes of value for the small controls, and keeps each value
 * inside its range. Setters called from code clamp or check the new value and ask for a redraw but
 * send no event. The user's paths (tapped, userSetValue, userSelect) change the same fields and
 * then send ValueChanged. Control::touchesEnded calls tapped before it sends TouchUpInside, so
 * ValueChanged actions run first; the slider overrides the touch methods instead, to follow the
 * finger.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

namespace ui {

// --- Switch

Switch::Switch() : Switch(Rect{0, 0, 51, 31}) {}

// Only the origin of the frame is used: {10, 20, 200, 60} becomes {10, 20, 51, 31}.
Switch::Switch(const Rect& frame) : Control(Rect{frame.x, frame.y, 51, 31}) {}

void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::tapped(const Touch&) {
    on_ = !on_;
    setNeedsDisplay();
    sendActions(ValueChanged);
}

// --- Slider

Slider::Slider() = default;

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setMinimumValue(double v) {
    min_ = v;
    // Pushing the maximum along keeps min_ <= max_, which std::clamp requires. From 0 to 1, a
    // minimum of 5 gives the range 5 to 5 and the value 5.
    if (max_ < min_) max_ = min_;
    value_ = std::clamp(value_, min_, max_);
    setNeedsDisplay();
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    value_ = std::clamp(value_, min_, max_);
    setNeedsDisplay();
}

void Slider::setValue(double value, bool) {
    // NaN compares false with both bounds, so std::clamp would let it through into value_.
    if (std::isnan(value)) return;
    value_ = std::clamp(value, min_, max_);
    setNeedsDisplay();
}

void Slider::userSetValue(double value) {
    if (!isEnabled()) return;
    double before = value_;
    setValue(value);
    // Compared after clamping, so dragging on past an end of the track sends nothing more.
    if (value_ != before) sendActions(ValueChanged);
}

// The centre stays half a thumb inside each end. With bounds from x 0, width 128, range 0 to 1 and
// value 0.25, it is 14 + 100 * 0.25 = 39. An empty range puts it at the left end rather than
// dividing by zero.
double Slider::thumbCenterX() const {
    double thumb = 28;
    double track = std::max(0.0, bounds().width - thumb);
    double t = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    return bounds().x + thumb / 2 + track * t;
}

double Slider::valueAt(double x) const {
    double thumb = 28;
    // The inverse of thumbCenterX; at least 1 here, because the track is a divisor.
    double track = std::max(1.0, bounds().width - thumb);
    double t = std::clamp((x - bounds().x - thumb / 2) / track, 0.0, 1.0);
    return min_ + (max_ - min_) * t;
}

void Slider::touchesBegan(const Touch& touch) {
    Control::touchesBegan(touch);
    // Read after the base call, since a TouchDown action may have disabled the slider.
    dragging_ = isEnabled();
}

void Slider::touchesMoved(const Touch& touch) {
    Control::touchesMoved(touch);
    if (!dragging_) return;
    // A continuous slider reports each move as the person's choice; another only where it ends.
    if (continuous)
        userSetValue(valueAt(touch.locationIn(this).x));
    else
        setValue(valueAt(touch.locationIn(this).x));
}

void Slider::touchesEnded(const Touch& touch) {
    if (dragging_) {
        dragging_ = false;
        // When not continuous, the moves have already stored the value silently, so userSetValue
        // often sees no change here and the event has to be sent below.
        const double before = value_;
        userSetValue(valueAt(touch.locationIn(this).x));
        // A slider that reports only at the end reports then, even when the value came back.
        if (!continuous && value_ == before) sendActions(ValueChanged);
    }
    Control::touchesEnded(touch);
}

// --- Segmented control

SegmentedControl::SegmentedControl() : Control(Rect{0, 0, 0, 29}) {}

SegmentedControl::SegmentedControl(const std::vector<std::string>& items) : Control(Rect{0, 0, 0, 29}) {
    for (auto& item : items) insertSegment(item, titles_.size());
}

std::string SegmentedControl::titleForSegment(size_t index) const {
    return index < titles_.size() ? titles_[index] : std::string();
}

void SegmentedControl::setTitle(const std::string& title, size_t index) {
    if (index < titles_.size()) titles_[index] = title;
    setNeedsDisplay();
}

ImagePtr SegmentedControl::imageForSegment(size_t index) const {
    return index < images_.size() ? images_[index] : nullptr;
}

void SegmentedControl::setImage(ImagePtr image, size_t index) {
    if (index < images_.size()) images_[index] = std::move(image);
    setNeedsDisplay();
}

// The three vectors run in parallel and must change together. An index past the end appends.
void SegmentedControl::insertSegment(const std::string& title, size_t index) {
    index = std::min(index, titles_.size());
    titles_.insert(titles_.begin() + index, title);
    images_.insert(images_.begin() + index, nullptr);
    enabled_.insert(enabled_.begin() + index, true);
    // Keeps the same segment selected: with 1 selected, inserting at 0 or 1 makes it 2, inserting
    // at 2 leaves it. kNoSegment is negative and never shifts.
    if (selected_ >= int64_t(index)) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegment(size_t index) {
    if (index >= titles_.size()) return;
    titles_.erase(titles_.begin() + index);
    images_.erase(images_.begin() + index);
    enabled_.erase(enabled_.begin() + index);
    if (selected_ == int64_t(index))
        selected_ = kNoSegment;
    else if (selected_ > int64_t(index))
        --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    images_.clear();
    enabled_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegment(size_t index) const { return index < enabled_.size() && enabled_[index]; }

void SegmentedControl::setEnabledForSegment(bool enabled, size_t index) {
    if (index < enabled_.size()) enabled_[index] = enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int64_t index) {
    // A disabled segment can be selected from code; only userSelect refuses it.
    selected_ = (index >= 0 && index < int64_t(titles_.size())) ? index : kNoSegment;
    setNeedsDisplay();
}

// Any state without the selected bit, highlighted or disabled included, shares the normal look.
void SegmentedControl::setTitleTextAttributes(const TitleLook& look, uint32_t state) {
    (state & ControlStateSelected ? selectedLook_ : normalLook_) = look;
    setNeedsDisplay();
}

SegmentedControl::TitleLook SegmentedControl::titleTextAttributes(uint32_t state) const {
    return state & ControlStateSelected ? selectedLook_ : normalLook_;
}

Rect SegmentedControl::segmentRect(size_t index) const {
    if (titles_.empty()) return {};
    double w = bounds().width / double(titles_.size());
    return {bounds().x + w * double(index), bounds().y, w, bounds().height};
}

void SegmentedControl::userSelect(size_t index) {
    if (!isEnabled() || index >= titles_.size() || !enabled_[index]) return;
    bool changes = selected_ != int64_t(index);
    selected_ = int64_t(index);
    setNeedsDisplay();
    if (changes || momentary) sendActions(ValueChanged);
    // Cleared only after the actions have run, so they can still read which segment was tapped.
    if (momentary) selected_ = kNoSegment;
}

void SegmentedControl::tapped(const Touch& touch) {
    Point p = touch.locationIn(this);
    for (size_t i = 0; i < titles_.size(); ++i)
        if (segmentRect(i).contains(p)) {
            userSelect(i);
            return;
        }
}

// --- Page control

PageControl::PageControl() = default;

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int64_t pages) {
    pages_ = std::max<int64_t>(0, pages);
    // Going from 5 pages to 3 while on page 4 lands on page 2; with no pages the current page is
    // 0.
    current_ = std::clamp<int64_t>(current_, 0, std::max<int64_t>(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int64_t page) {
    current_ = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, pages_ - 1));
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int64_t pages) const {
    return {pages > 0 ? double(pages) * 16 - 9 + 14 : 0, 37};
}

bool PageControl::isEffectivelyHidden() const { return isHidden() || (hidesForSinglePage && pages_ <= 1); }

void PageControl::tapped(const Touch& touch) {
    // A tap on the left half goes back a page, on the right half forward.
    int64_t before = current_;
    // setCurrentPage clamps, so a tap on the left half at page 0 changes nothing and sends
    // nothing.
    setCurrentPage(touch.locationIn(this).x < bounds().midX() ? current_ - 1 : current_ + 1);
    if (current_ != before) sendActions(ValueChanged);
}

// --- Activity indicator

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    setUserInteractionEnabled(false);
    // The size depends on style_, already set by the initializer; the argument is ignored.
    Size s = sizeThatFits({});
    setFrame({0, 0, s.width, s.height});
    setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // Works both ways: turning this off while stopped brings the still wheel into view.
    setHidden(hides && !animating_);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

}  // namespace ui
