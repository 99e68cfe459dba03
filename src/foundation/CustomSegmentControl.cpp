/*
 * Places equal segments by arithmetic: one rounded width positions the pictures, titles and
 * indicator, while touches are mapped by the exact ratio. Setters for titles, fonts, colours and
 * pictures store a value and ask for a redraw, and drawContent reads that state. A touch that
 * changes the segment runs from segmentIndexAt through setSelectedSegmentIndex and
 * moveIndicatorAnimation to the ValueChanged action. The indicator is a subview with its own
 * frame, so a redraw alone does not move it.
 */
#include "foundation/CustomSegmentControl.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

namespace {
constexpr double kIndicatorDuration = 0.4;
constexpr const char* kIndicatorImageName = "topbtn_line";
}  // namespace

std::shared_ptr<CustomSegmentControl> CustomSegmentControl::make(const std::vector<std::string>& items,
                                                                   int32_t stype) {
    auto control = std::make_shared<CustomSegmentControl>(Passkey{}, items, stype);
    // The indicator and background views exist only after this call, and setters such as
    // setShowIndicator use them without a check.
    control->build();
    return control;
}

CustomSegmentControl::CustomSegmentControl(Passkey, const std::vector<std::string>& items, int32_t stype)
    : Control(ui::Rect{}), items_(items), segmentedType_(stype) {
    setBackgroundColor(ui::Color::clear());
}

void CustomSegmentControl::build() {
    indicatorView_ = std::make_shared<ui::ImageView>();
    indicatorView_->setUserInteractionEnabled(false);
    addSubview(indicatorView_);
    backgroundView_ = std::make_shared<ui::ImageView>(bounds());
    setIndicatorImage(render::Image::named(kIndicatorImageName));
}

double CustomSegmentControl::segmentWidth(double width) const {
    if (items_.empty()) return 0;
    // Segment edges fall on whole numbers, so the sum can differ from the width: 320 over 3
    // segments gives 107 each, 321 in all.
    return std::round(width / double(items_.size()));
}

ui::Rect CustomSegmentControl::indicatorFrameForSegment(int64_t index) const {
    const double w = segmentWidth(bounds().width);
    ui::Rect r = indicatorView_->frame();
    // Centres the indicator in its segment: with segments 80 wide and an indicator 40 wide, index
    // 2 gives 20 + 160 = 180.
    r.x = (w - r.width) * 0.5 + w * double(index);
    return r;
}

void CustomSegmentControl::setFrame(const ui::Rect& frame) {
    Control::setFrame(frame);
    // Centres x again and takes y from the stored margin; the indicator's width and height stay as
    // setIndicatorImage left them.
    if (indicatorView_) {
        ui::Rect r = indicatorFrameForSegment(selectedSegmentIndex_);
        r.y = indicatorMarginTop_;
        indicatorView_->setFrame(r);
    }
    if (backgroundView_) backgroundView_->setFrame(bounds());
}

void CustomSegmentControl::setItems(const std::vector<std::string>& items) {
    // The selected index and the indicator's frame are kept, so a caller that changes the number
    // of segments updates both.
    items_ = items;
    redraw();
}

void CustomSegmentControl::setSegmentedType(int32_t type) {
    if (type == segmentedType_) return;
    segmentedType_ = type;
    redraw();
}

void CustomSegmentControl::setSelectedSegmentIndex(int64_t index) {
    // The index is not checked: one outside the segments, such as -1, leaves them all drawn as
    // unselected. To bring the indicator along, pass indicatorFrameForSegment(index) to
    // moveIndicatorAnimation.
    selectedSegmentIndex_ = index;
    redraw();
}

void CustomSegmentControl::setFont(const ui::Font& font) {
    font_ = font;
    redraw();
}

void CustomSegmentControl::setSelectedItemColor(const ui::Color& color) {
    selectedItemColor_ = color;
    redraw();
}

void CustomSegmentControl::setUnselectedItemColor(const ui::Color& color) {
    unselectedItemColor_ = color;
    redraw();
}

void CustomSegmentControl::setNormalImage(ui::ImagePtr image, size_t index) {
    // The list must already have an entry at this index, as the call replaces pictures and never
    // lengthens the list.
    if (index == 0 || index >= items_.size() || index >= normalImageItems.size()) return;
    normalImageItems[index] = std::move(image);
    redraw();
}

void CustomSegmentControl::setHighlightedImage(ui::ImagePtr image, size_t index) {
    if (index == 0 || index >= items_.size() || index >= highlightImageItems.size()) return;
    highlightImageItems[index] = std::move(image);
    redraw();
}

void CustomSegmentControl::setShowIndicator(bool show) {
    showIndicator_ = show;
    indicatorView_->setHidden(!show);
}

void CustomSegmentControl::setIndicatorImage(ui::ImagePtr image) {
    indicatorImage_ = std::move(image);
    indicatorView_->setImage(indicatorImage_);
    // Uses the frame as it is now and puts the indicator back at 0, 0. Set the control's frame
    // first, then the picture, then the indicator's position.
    const double width = items_.empty() ? 0 : frame().width / double(items_.size());
    indicatorView_->setFrame({0, 0, width, ui::imageSize(indicatorImage_).height});
}

void CustomSegmentControl::setIndicatorMarginTop(double top) {
    indicatorMarginTop_ = top;
    // While the indicator is hidden the margin is only stored; the next setFrame applies it.
    if (!showIndicator_) return;
    ui::Rect r = indicatorView_->frame();
    r.y = top;
    indicatorView_->setFrame(r);
}

void CustomSegmentControl::setIndicatorMarginLeft(double left) {
    indicatorMarginLeft_ = left;
    if (!showIndicator_) return;
    ui::Rect r = indicatorView_->frame();
    // This x lasts until setFrame or a touch that changes the segment centres the indicator again.
    r.x = left;
    indicatorView_->setFrame(r);
}

void CustomSegmentControl::moveIndicatorAnimation(bool animated, const ui::Rect& rect) {
    if (!showIndicator_) {
        indicatorView_->setHidden(true);
        return;
    }
    indicatorView_->setHidden(false);
    // The closure shares ownership of the indicator view, so it stays valid for as long as the
    // animation holds the closure, even if the control is gone.
    auto indicator = indicatorView_;
    auto move = [indicator, rect] { indicator->setFrame(rect); };
    if (animated)
        ui::animate(kIndicatorDuration, move);
    else
        move();
}

void CustomSegmentControl::setBackgroundImage(ui::ImagePtr image) {
    backgroundImage_ = std::move(image);
    backgroundView_->setImage(backgroundImage_);
    redraw();
}

int64_t CustomSegmentControl::segmentIndexAt(double x) const {
    const double width = bounds().width;
    if (items_.empty() || !(width > 0)) return -1;
    const auto n = int64_t(items_.size());
    // Uses the unrounded ratio: with 3 segments over 320, x = 213 gives 1.99 and so index 1. At x
    // = 320 the result is 3, which the clamp below brings back to 2.
    auto index = int64_t(std::floor(x * double(n) / width));
    // A finger on the very edge still means the segment beside it.
    return std::clamp<int64_t>(index, 0, n - 1);
}

ui::Rect CustomSegmentControl::titleRect(size_t index, const ui::Rect& bounds) const {
    const double w = segmentWidth(bounds.width);
    // An index past the segments measures an empty title. The conditional yields a temporary
    // string, which the const reference keeps alive to the end of the method.
    const std::string& title = index < items_.size() ? items_[index] : std::string();
    const double h = render::measureText(title, font_).height;
    return {w * double(index), (bounds.height - h) * 0.5, w, h};
}

void CustomSegmentControl::drawContent(render::Canvas& canvas, const ui::Rect& bounds) const {
    if (items_.empty()) return;
    const double w = segmentWidth(bounds.width);
    for (size_t i = 0; i < items_.size(); ++i) {
        const bool selected = int64_t(i) == selectedSegmentIndex_;
        const double x = w * double(i);
        const auto& images = selected ? highlightImageItems : normalImageItems;
        if (!images.empty()) {
            // A null entry draws nothing for its segment; it does not fall back to the last
            // picture.
            const auto& image = i < images.size() ? images[i] : images.back();
            if (image) {
                // The picture is stretched to the segment's width but keeps its own height,
                // centred: 30 high in bounds of 50 starts at y = 10.
                const double ih = image->size().height;
                canvas.drawImage(*image, {x, (bounds.height - ih) * 0.5, w, ih});
            }
        }
        // Titles are drawn after the picture, so in style 0 they lie on top of it.
        if (segmentedType_ == 0) {
            render::TextBlock block;
            block.alignment = render::TextAlignment::Center;
            block.lineBreak = render::LineBreak::WordWrap;
            block.numberOfLines = 0;
            canvas.drawText(items_[i], titleRect(i, bounds), font_,
                            selected ? selectedItemColor_ : unselectedItemColor_, block);
        }
    }
}

void CustomSegmentControl::touchesBegan(const ui::Touch& touch) {
    Control::touchesBegan(touch);
    const int64_t index = segmentIndexAt(touch.locationIn(this).x);
    if (index < 0) return;
    if (index == selectedSegmentIndex_ && !touchWhenSelected) return;
    // The index and the indicator's target are set before the action is sent, so a listener that
    // reads selectedSegmentIndex gets the new value.
    setSelectedSegmentIndex(index);
    moveIndicatorAnimation(true, indicatorFrameForSegment(index));
    auto keep = shared_from_this();  // an action may release the control's screen
    sendActions(ui::ValueChanged);
}
