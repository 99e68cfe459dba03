#pragma once
// The week chart of the ranking page: the visits of each day as a polyline over a tiled
// background, each point with its value, the last one flagged, and the days under the axis
// ("今天", "昨天", "前天" for the last three).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class QHChatLine : public ui::View {
public:
    explicit QHChatLine(const ui::Rect& frame);
    const char* className() const override { return "QHChatLine"; }

    // The owner sets both before the chart is drawn; they are meant to be of equal length
    // (a longer one is drawn only as far as the shorter goes).
    const std::vector<std::string>& valueArray() const { return valueArray_; }
    void setValueArray(std::vector<std::string> values);
    const std::vector<std::string>& timeArray() const { return timeArray_; }
    void setTimeArray(std::vector<std::string> times);

    // Worked out by the last drawing.
    int64_t maxValue() const { return maxValue_; }
    double unitHeight() const { return unitHeight_; }

    // The image redrawn into a bitmap of its size times `scale`; null for no image.
    static ui::ImagePtr scaleImage(const ui::ImagePtr& image, double scale);
    // A value as the chart reads it: the leading integer of its text ("12.8" is 12, "" is 0).
    static int64_t integerValue(const std::string& value);

    // Where everything of the chart goes for a view of `size`: what drawing uses and tests read.
    struct Label {
        std::string text;
        ui::Rect frame;
        ui::Color colour;
    };
    struct Geometry {
        int64_t maxValue = 0;
        double unitHeight = 0;
        double baseline = 0;  // y of the horizontal axis
        double step = 0;      // between two days
        std::vector<ui::Point> points;
        std::vector<ui::Rect> pointMarks;  // "mine_rank_green_point", centred on each point
        std::vector<Label> valueLabels;
        std::vector<ui::Rect> ticks;
        std::vector<Label> dateLabels;
        std::optional<ui::Rect> flag;  // "mine_rank_flag" at the last point
    };
    Geometry geometry(ui::Size size) const;

    // ui::View
    void drawContent(render::Canvas& canvas, const ui::Rect& bounds) const override;

private:
    std::vector<std::string> valueArray_;
    std::vector<std::string> timeArray_;
    ui::ImagePtr tile_;
    mutable int64_t maxValue_ = 0;
    mutable double unitHeight_ = 0;
};
