/*
 * Shows a short list of audio titles with a play button and a total, or a placeholder with a retry
 * button when there is nothing to list. The owner sets dataArray and audioStream and then calls
 * updateData, which redraws everything from those two. The cell never starts or stops the audio
 * itself: taps go to the weak delegate, and a later updateData brings the play button back in line
 * with the stream.
 */
#include "shell/QHHomeListenCell.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "foundation/ListHelpers.h"
#include "platform/audio/AudioStream.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
// Tag of the title lines in the line area (nothing else there carries it).
constexpr int64_t kLineTag = 8104;
}  // namespace

// Builds the fixed views once; the title lines are left to updateData because their number depends
// on the data.
QHHomeListenCell::QHHomeListenCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, cellForHeight()});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());

    bgView = std::make_shared<ui::View>(ui::Rect{0, 0, width, cellForHeight() - 10});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);

    // Covers exactly the area of bgView, on top of it. updateData hides one of the two, so the
    // content and the placeholder are not seen together.
    noDataImg = std::make_shared<ui::ImageView>(bgView->frame());
    noDataImg->setBackgroundColor(ui::Color::white());
    noDataImg->setImage(render::Image::named("voice_noData"));
    noDataImg->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The retry button sits inside this picture, which therefore has to accept touches for the
    // button to receive them.
    noDataImg->setUserInteractionEnabled(true);
    contentView()->addSubview(noDataImg);

    reTryBtn = std::make_shared<ui::Button>(ui::Rect{(width - 150) / 2, 20, 150, 30});
    reTryBtn->setBackgroundColor(UIColor::brandBlue());
    reTryBtn->setCornerRadius(15);
    reTryBtn->setTitle("点击重新加载");
    reTryBtn->setTitleColor(ui::Color::white());
    reTryBtn->titleLabel()->setFont(UIFont::regular(15));
    // The buttons live inside the cell and go with it.
    reTryBtn->addTarget([this](ui::Control&) { reTryBtnClick(); }, ui::TouchUpInside);
    noDataImg->addSubview(reTryBtn);

    // Together with the play button this fills the row: on a 375-point screen the lines take 10 to
    // 275 and the button 275 to 375.
    bgScrollView = std::make_shared<ui::ScrollView>(ui::Rect{10, 10, width - 110, 100});
    bgScrollView->setBackgroundColor(ui::Color::clear());
    bgScrollView->setPagingEnabled(true);
    bgScrollView->setBounces(false);
    // The user cannot scroll the titles; the list moves only when updateData shifts it.
    bgScrollView->setScrollEnabled(false);
    bgView->addSubview(bgScrollView);

    playBtn = std::make_shared<ui::Button>(ui::Rect{bgScrollView->frame().maxX(), 10, 100, 100});
    playBtn->setBackgroundColor(ui::Color::clear());
    playBtn->setImage(render::Image::named("voice_circle_play"));
    // The selected state stands for playing, so the button then offers the pause picture.
    playBtn->setImage(render::Image::named("voice_circle_pause"), ui::ControlStateSelected);
    playBtn->addTarget([this](ui::Control&) { playBtnClick(); }, ui::TouchUpInside);
    bgView->addSubview(playBtn);

    txtLabel = std::make_shared<ui::Label>(
        ui::Rect{bgScrollView->frame().x, bgScrollView->frame().maxY(), bgScrollView->frame().width, 20});
    txtLabel->setFont(UIFont::regular(13));
    txtLabel->setTextColor(UIColor::colorWithRedi(153, 153, 153));
    bgView->addSubview(txtLabel);
}

// Redraws the cell from dataArray and audioStream. Old title lines are removed first, so repeated
// calls on a reused cell do not stack them.
void QHHomeListenCell::updateData() {
    const auto shown = bgScrollView->subviews();  // a copy: removing changes the list
    for (const auto& line : shown)
        if (line->tag() == kLineTag) line->removeFromSuperview();
    // A value that is not an array counts as no records and leads to the placeholder.
    const size_t count = dataArray.is_array() ? dataArray.size() : 0;
    const double lineWidth = bgScrollView->frame().width;
    bgScrollView->setContentSize({lineWidth, static_cast<double>(count) * kLineHeight});

    noDataImg->setHidden(count > 0);
    bgView->setHidden(count == 0);

    // Taken once before the loop; each record's address is compared with it to find the line to
    // mark.
    const std::string playing = audioStream ? audioStream->url() : std::string();
    int64_t totalSeconds = 0;
    for (size_t i = 0; i < count; ++i) {
        const Json& record = objectAtIndexSafe(dataArray, i);
        // A button is used for its picture beside the title and its selected look; no action is
        // attached to it here.
        auto line = std::make_shared<ui::Button>(ui::Rect{0, static_cast<double>(i) * kLineHeight, lineWidth, kLineHeight});
        line->setTag(kLineTag);
        line->setBackgroundColor(ui::Color::clear());
        line->setTitle("  " + strValue(record, "ld_title").value_or(""));
        line->titleLabel()->setFont(UIFont::regular(15));
        line->titleLabel()->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
        line->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        line->setTitleColor(UIColor::colorWithRedi(53, 53, 53));
        line->setTitleColor(UIColor::orange(), ui::ControlStateSelected);
        line->setImage(render::Image::named("voice_list_unSelect"));
        line->setImage(render::Image::named("voice_pause"), ui::ControlStateSelected);
        // Marked by the address alone: a paused or stopped stream still marks its line.
        const bool marked = audioStream && playing == strValue(record, "ld_filesrc").value_or("");
        line->setSelected(marked);
        bgScrollView->addSubview(line);
        // The block shows three lines; a marked fourth line moves up into view.
        if (marked && count == 4 && i == count - 1) {
            ui::animate(0.35, [this] { bgScrollView->setContentOffset({0, kLineHeight}, false); });
        }
        totalSeconds += intValue(record, "ld_lentime");
    }

    // Unlike the line's mark, this follows actual playback: with a paused stream the line stays
    // marked while the button shows the play picture.
    playBtn->setSelected(audioStream && audioStream->isPlaying());
    // Whole minutes, rounded down: lengths of 100 and 79 seconds add up to 179 and read as 2
    // minutes.
    txtLabel->setText("共" + std::to_string(count) + "条," + std::to_string(totalSeconds / 60) + "分钟");
}

void QHHomeListenCell::playBtnClick() {
    // Switches the picture at once, ahead of the owner's reaction; the next updateData sets it
    // again from the stream.
    playBtn->setSelected(!playBtn->isSelected());
    if (auto owner = delegate.lock()) owner->didClickPlayBtn();
}

// The retry is passed on to the owner, which holds the data; the placeholder stays until
// updateData runs with records.
void QHHomeListenCell::reTryBtnClick() {
    if (auto owner = delegate.lock()) owner->didClickRetryBtn();
}
