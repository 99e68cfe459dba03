#pragma once
// The small controls: switch, slider, segmented control, page control and activity indicator.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace ui {

// An on/off toggle, 51 x 31; a tap flips it and sends ValueChanged.
class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);
    const char* className() const override { return "UISwitch"; }

    bool isOn() const { return on_; }
    // In code: no ValueChanged.
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor;
    std::optional<Color> thumbTintColor;

protected:
    void tapped(const Touch& touch) override;

private:
    bool on_ = false;
};

// A value between a minimum and a maximum chosen with a thumb.
class Slider : public Control {
public:
    Slider();
    explicit Slider(const Rect& frame);
    const char* className() const override { return "UISlider"; }

    double value() const { return value_; }
    // In code (clamped to the range): no ValueChanged.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool continuous = true;
    std::optional<Color> minimumTrackTintColor;
    std::optional<Color> maximumTrackTintColor;
    ImagePtr thumbImage;
    ImagePtr minimumTrackImage;
    ImagePtr maximumTrackImage;
    // The user dragging the thumb to `value`: sends ValueChanged (and TouchUpInside when done).
    void userSetValue(double value);
    // The thumb's centre x for the current value, in bounds coordinates.
    double thumbCenterX() const;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;

private:
    double valueAt(double x) const;
    double value_ = 0;
    double min_ = 0;
    double max_ = 1;
    bool dragging_ = false;
};

// A row of segments, one selected; a tap on another sends ValueChanged.
class SegmentedControl : public Control {
public:
    static constexpr int64_t kNoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(const std::vector<std::string>& items);
    const char* className() const override { return "UISegmentedControl"; }

    size_t numberOfSegments() const { return titles_.size(); }
    std::string titleForSegment(size_t index) const;
    void setTitle(const std::string& title, size_t index);
    ImagePtr imageForSegment(size_t index) const;
    void setImage(ImagePtr image, size_t index);
    void insertSegment(const std::string& title, size_t index);
    void removeSegment(size_t index);
    void removeAllSegments();
    bool isEnabledForSegment(size_t index) const;
    void setEnabledForSegment(bool enabled, size_t index);

    int64_t selectedSegmentIndex() const { return selected_; }
    // In code: no ValueChanged. Out-of-range indexes select nothing.
    void setSelectedSegmentIndex(int64_t index);
    bool momentary = false;
    // Title look per state (ControlStateNormal / ControlStateSelected).
    struct TitleLook {
        std::optional<Font> font;
        std::optional<Color> color;
    };
    void setTitleTextAttributes(const TitleLook& look, uint32_t state);
    TitleLook titleTextAttributes(uint32_t state) const;
    ImagePtr dividerImage;
    ImagePtr backgroundImage;
    ImagePtr selectedBackgroundImage;

    // The user tapping segment `index`.
    void userSelect(size_t index);
    Rect segmentRect(size_t index) const;

protected:
    void tapped(const Touch& touch) override;

private:
    std::vector<std::string> titles_;
    std::vector<ImagePtr> images_;
    std::vector<bool> enabled_;
    int64_t selected_ = kNoSegment;
    TitleLook normalLook_;
    TitleLook selectedLook_;
};

// Dots for the pages of a pager.
class PageControl : public Control {
public:
    PageControl();
    explicit PageControl(const Rect& frame);
    const char* className() const override { return "UIPageControl"; }

    int64_t numberOfPages() const { return pages_; }
    void setNumberOfPages(int64_t pages);
    int64_t currentPage() const { return current_; }
    // Clamped to the pages.
    void setCurrentPage(int64_t page);
    bool hidesForSinglePage = false;
    std::optional<Color> pageIndicatorTintColor;
    std::optional<Color> currentPageIndicatorTintColor;
    Size sizeForNumberOfPages(int64_t pages) const;
    // Hidden when there is nothing to page (one page and hidesForSinglePage).
    bool isEffectivelyHidden() const;

protected:
    void tapped(const Touch& touch) override;

private:
    int64_t pages_ = 0;
    int64_t current_ = 0;
};

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// The spinning wheel.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    const char* className() const override { return "UIActivityIndicatorView"; }

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    std::optional<Color> color;
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    Size sizeThatFits(Size size) const override;

private:
    ActivityIndicatorStyle style_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace ui
