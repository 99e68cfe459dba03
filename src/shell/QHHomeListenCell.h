#pragma once
// The home's block of daily lessons: up to four title lines with the line of the lesson on the
// handed stream marked, one play button for the whole block and a summary of count and minutes;
// without lessons, an empty picture with a reload button. It only shows: both buttons go to its
// delegate, which starts, stops or replaces streams.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace audio {
class AudioStream;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

class QHHomeListenCellDelegate {
public:
    virtual ~QHHomeListenCellDelegate() = default;
    // The play button, already flipped by the block.
    virtual void didClickPlayBtn() {}
    // The reload button of the empty block.
    virtual void didClickRetryBtn() {}
};

class QHHomeListenCell : public ui::TableViewCell {
public:
    QHHomeListenCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHHomeListenCell"; }

    static double cellForHeight() { return 150; }
    // Three lines fill the 100-point line area.
    static constexpr double kLineHeight = 100.0 / 3.0;

    // Inputs; none of them redraws. The owner calls updateData after setting them.
    Json dataArray = Json::array();
    std::shared_ptr<audio::AudioStream> audioStream;
    std::weak_ptr<QHHomeListenCellDelegate> delegate;

    // Redraws the block from dataArray and audioStream.
    void updateData();

    void playBtnClick();
    void reTryBtnClick();

    ui::ViewPtr bgView;
    std::shared_ptr<ui::ImageView> noDataImg;
    std::shared_ptr<ui::Button> reTryBtn;
    std::shared_ptr<ui::ScrollView> bgScrollView;
    std::shared_ptr<ui::Button> playBtn;
    std::shared_ptr<ui::Label> txtLabel;
};
