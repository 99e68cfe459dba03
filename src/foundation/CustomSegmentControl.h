#pragma once
// A row of segments drawn by the control itself (titles, or per-segment pictures), the touched
// segment worked out from the touch position, a change reported as ValueChanged, and an
// indicator picture that slides under the selected segment.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace ui {
class ImageView;
}

class CustomSegmentControl : public ui::Control {
    struct Passkey {};

public:
    // Style 0 draws the titles; any other style draws the pictures only. The frame is zero
    // until the caller sets it.
    static std::shared_ptr<CustomSegmentControl> make(const std::vector<std::string>& items, int32_t stype);
    CustomSegmentControl(Passkey, const std::vector<std::string>& items, int32_t stype);

    const char* className() const override { return "CustomSegmentControl"; }

    const std::vector<std::string>& items() const { return items_; }
    void setItems(const std::vector<std::string>& items);
    size_t numberOfSegments() const { return items_.size(); }
    int32_t segmentedType() const { return segmentedType_; }
    void setSegmentedType(int32_t type);
    int64_t selectedSegmentIndex() const { return selectedSegmentIndex_; }
    // In code: redraws, leaves the indicator where it is and sends nothing.
    void setSelectedSegmentIndex(int64_t index);

    const ui::Font& font() const { return font_; }
    void setFont(const ui::Font& font);
    const ui::Color& selectedItemColor() const { return selectedItemColor_; }
    void setSelectedItemColor(const ui::Color& color);
    const ui::Color& unselectedItemColor() const { return unselectedItemColor_; }
    void setUnselectedItemColor(const ui::Color& color);

    // Pictures per segment; a list shorter than the segments repeats its last picture.
    std::vector<ui::ImagePtr> normalImageItems;
    std::vector<ui::ImagePtr> highlightImageItems;
    // Replace an entry and redraw; index 0 and indexes past the segments are ignored.
    void setNormalImage(ui::ImagePtr image, size_t index);
    void setHighlightedImage(ui::ImagePtr image, size_t index);

    bool showIndicator() const { return showIndicator_; }
    void setShowIndicator(bool show);
    const ui::ImagePtr& indicatorImage() const { return indicatorImage_; }
    // Sizes the indicator to one segment's width (of the frame as it is now) and the picture's height.
    void setIndicatorImage(ui::ImagePtr image);
    double indicatorMarginTop() const { return indicatorMarginTop_; }
    void setIndicatorMarginTop(double top);
    double indicatorMarginLeft() const { return indicatorMarginLeft_; }
    void setIndicatorMarginLeft(double left);
    // Hides the indicator when it is not to be shown; else moves it there (over 0.4 s when animated).
    void moveIndicatorAnimation(bool animated, const ui::Rect& rect);
    const std::shared_ptr<ui::ImageView>& indicatorView() const { return indicatorView_; }
    // The indicator's frame centred under a segment (its y and size as they are).
    ui::Rect indicatorFrameForSegment(int64_t index) const;

    // Touching the selected segment again reports a change again.
    bool touchWhenSelected = false;
    // Kept for callers; nothing draws a badge.
    bool showBadge = false;
    // Kept in a view that follows the bounds; not shown.
    const ui::ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ui::ImagePtr image);

    // The segment under x (bounds coordinates), or -1 without segments or width.
    int64_t segmentIndexAt(double x) const;
    // Where a segment's title is drawn for the bounds.
    ui::Rect titleRect(size_t index, const ui::Rect& bounds) const;

    // ui::View
    void setFrame(const ui::Rect& frame) override;
    void drawContent(render::Canvas& canvas, const ui::Rect& bounds) const override;
    // ui::Responder: a segment is chosen when the finger goes down.
    void touchesBegan(const ui::Touch& touch) override;

private:
    void build();
    // One segment's width: the width over the segments, rounded to a whole number.
    double segmentWidth(double width) const;
    void redraw() { setNeedsDisplay(); }

    std::vector<std::string> items_;
    int32_t segmentedType_;
    int64_t selectedSegmentIndex_ = 0;
    ui::Font font_ = ui::Font::boldSystem(14);
    ui::Color selectedItemColor_ = ui::Color::white();
    ui::Color unselectedItemColor_ = ui::Color::white();
    bool showIndicator_ = true;
    ui::ImagePtr indicatorImage_;
    double indicatorMarginTop_ = 45;
    double indicatorMarginLeft_ = 0;
    ui::ImagePtr backgroundImage_;
    std::shared_ptr<ui::ImageView> indicatorView_;
    std::shared_ptr<ui::ImageView> backgroundView_;
};
