#pragma once
// A daily lesson shown as table rows: its title, its text with source and narrator, and an
// inline player on the app's shared stream; and the process-wide holder of one stream.
#include <memory>
#include <mutex>

#include "platform/audio/AudioStream.h"
#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
class Slider;
}  // namespace ui

class QHListenTitleCell : public ui::TableViewCell {
public:
    explicit QHListenTitleCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               const std::string& reuseIdentifier = "QHListenTitleCell");
    const char* className() const override { return "QHListenTitleCell"; }
    Json dict;
    std::shared_ptr<ui::Label> titleLabel;
    void updateData();
    // 0 without a record; else the one-line title's height + 20.
    static double cellForHeight(const Json& record);
};

class QHListenContentCell : public ui::TableViewCell {
public:
    explicit QHListenContentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 const std::string& reuseIdentifier = "QHListenContentCell");
    const char* className() const override { return "QHListenContentCell"; }
    Json dict;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> fromLabel;
    void updateData();
    // 0 without a record; else both labels' heights + 30.
    static double cellForHeight(const Json& record);
};

class QHListenVoiceCell : public ui::TableViewCell, public audio::AudioSampleDelegate {
public:
    explicit QHListenVoiceCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               const std::string& reuseIdentifier = "QHListenVoiceCell");
    const char* className() const override { return "QHListenVoiceCell"; }
    Json dict;
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Button> actionBtn;
    std::shared_ptr<ui::Slider> voiceSlider;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<audio::AudioStream> voiceStream;

    // Takes the shared stream when it holds the lesson, else prepares a stream of its own; the
    // shared stream is left alone until the button starts the row's lesson.
    void updateData();
    static double cellForHeight(const Json&) { return 60; }
    void actionBtnClick();
    void updateVoice(double value);
    // audio::AudioSampleDelegate (the player's thread)
    void audioStreamDidOutputSamples(audio::AudioStream& stream) override;
};

// One stream for the whole process, made on first request.
class QHVoiceCenter {
public:
    static std::shared_ptr<QHVoiceCenter> sharedInstance();
    std::shared_ptr<audio::AudioStream> getAudioStream();
};
