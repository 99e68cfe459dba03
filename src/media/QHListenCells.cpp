/*
 * Builds three table rows for one lesson record: a title, the text with its source line, and an
 * inline player. A row is given its record in dict and then needs updateData to show it; the
 * heights of the two text rows come from the same path run on a temporary cell. In the player row
 * a first start makes the row's stream the shared one, and its samples return through the main
 * queue to move the slider and the time. QHVoiceCenter makes and keeps one stream for the process.
 */
#include "media/QHListenCells.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "media/MediaCommon.h"
#include "platform/core/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

double rowWidth() { return ui::Screen::size().width - 20; }

ui::AttributedString spaced(const std::string& text) {
    ui::TextAttributes attributes;
    attributes.lineSpacing = 3;
    return ui::AttributedString(text, attributes);
}

// Sized to fit its one line, then given the row width.
void fit(ui::Label& label) {
    label.sizeToFit();
    auto frame = label.frame();
    frame.width = rowWidth();
    label.setFrame(frame);
}

// The height starts at 0 and fit supplies it once there is text, so a label stays flat until
// updateData has run.
std::shared_ptr<ui::Label> makeLabel(double size, const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 10, rowWidth(), 0});
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(UIFont::regular(size));
    label->setTextColor(colour);
    return label;
}

}  // namespace

// ---- Title

QHListenTitleCell::QHListenTitleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    titleLabel = makeLabel(18, UIColor::colorWithRedi(53, 53, 53));
    contentView()->addSubview(titleLabel);
}

void QHListenTitleCell::updateData() {
    titleLabel->setAttributedText(spaced(strValue(dict, "ld_title", "")));
    fit(*titleLabel);
}

// Fills a temporary cell, so the height follows the same font and spacing as the row on screen.
// The 20 is the label's offset of 10 plus 10 below: a title 22 high gives 42.
double QHListenTitleCell::cellForHeight(const Json& record) {
    if (!record.is_object()) return 0;
    auto cell = std::make_shared<QHListenTitleCell>();
    cell->dict = record;
    cell->updateData();
    return cell->titleLabel->frame().height + 20;
}

// ---- Text

QHListenContentCell::QHListenContentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentLabel = makeLabel(16, UIColor::black35());
    fromLabel = makeLabel(15, UIColor::black95());
    contentView()->addSubview(contentLabel);
    contentView()->addSubview(fromLabel);
}

void QHListenContentCell::updateData() {
    // The text as it came, markup included.
    contentLabel->setAttributedText(spaced(strValue(dict, "ld_content", "")));
    fit(*contentLabel);
    auto frame = fromLabel->frame();
    frame.y = contentLabel->frame().maxY() + 10;
    fromLabel->setFrame(frame);
    fromLabel->setText("文章来源:" + strValue(dict, "ld_source", "") + "    讲述人:" + strValue(dict, "ld_author", ""));
    fit(*fromLabel);
}

// The 30 is 10 above the text, 10 between the labels and 10 below. Heights of 100 and 18 put the
// second label at 120 to 138 and give 148.
double QHListenContentCell::cellForHeight(const Json& record) {
    if (!record.is_object()) return 0;
    auto cell = std::make_shared<QHListenContentCell>();
    cell->dict = record;
    cell->updateData();
    return cell->contentLabel->frame().height + cell->fromLabel->frame().height + 30;
}

// ---- Player

QHListenVoiceCell::QHListenVoiceCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(UIColor::randomColor());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = rowWidth();
    bgView = std::make_shared<ui::View>(ui::Rect{10, 10, width, 40});
    bgView->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
    contentView()->addSubview(bgView);

    actionBtn = std::make_shared<ui::Button>(ui::Rect{0, 0, 40, 40});
    actionBtn->setBackgroundColor(UIColor::orange());
    actionBtn->setTitle("播放");
    actionBtn->setTitle("暂停", ui::ControlStateSelected);
    // The controls live in the row and go with it.
    actionBtn->addTarget([this](ui::Control&) { actionBtnClick(); }, ui::TouchUpInside);
    bgView->addSubview(actionBtn);

    // The button takes 40, the time 80 and the slider the rest: in a strip 300 wide it runs from
    // 40 to 220, where the time label begins.
    voiceSlider = std::make_shared<ui::Slider>(ui::Rect{40, 0, width - 120, 40});
    voiceSlider->setMinimumValue(0);
    // The slider carries progress as a fraction both ways: updateVoice seeks to its value and the
    // sample callback sets it.
    voiceSlider->setMaximumValue(1);
    voiceSlider->setValue(0);
    voiceSlider->minimumTrackTintColor = UIColor::orange();
    voiceSlider->maximumTrackTintColor = ui::Color::white();
    voiceSlider->addTarget([this](ui::Control&) { updateVoice(voiceSlider->value()); }, ui::ValueChanged);
    bgView->addSubview(voiceSlider);

    timeLabel = std::make_shared<ui::Label>(ui::Rect{width - 80, 0, 80, 40});
    timeLabel->setBackgroundColor(ui::Color::clear());
    timeLabel->setFont(UIFont::regular(11));
    timeLabel->setTextColor(UIColor::black35());
    timeLabel->setTextAlignment(ui::TextAlignment::Center);
    bgView->addSubview(timeLabel);
}

void QHListenVoiceCell::updateData() {
    auto shared = media::sharedStream();
    // The shared stream is adopted with the handlers and delegate it has, so playback is not
    // disturbed.
    if (media::holdsLesson(shared, dict)) {
        voiceStream = shared;
        return;
    }
    // Showing a lesson never stops what plays elsewhere; the button does that.
    voiceStream = audio::AudioStream::make(strValue(dict, "ld_filesrc", ""));
    voiceStream->setFailureHandler([](const std::string&) {});
    voiceStream->setStateHandler([](audio::StreamState) {});
    voiceStream->setCompletionHandler([] {});
    // shared_from_this needs a cell owned by a shared_ptr, so updateData can't be called from the
    // constructor.
    voiceStream->setSampleDelegate(std::static_pointer_cast<audio::AudioSampleDelegate>(
        std::static_pointer_cast<QHListenVoiceCell>(shared_from_this())));
    voiceStream->setVolume(1.0);
}

// The flip comes first, so isSelected below is the state the tap asks for: selected to play,
// unselected to pause.
void QHListenVoiceCell::actionBtnClick() {
    actionBtn->setSelected(!actionBtn->isSelected());
    auto shared = media::sharedStream();
    if (!actionBtn->isSelected()) {
        // pause() works as a toggle, hence the check: on a paused stream it would start the sound
        // again.
        if (shared && !shared->isPaused()) shared->pause();
        return;
    }
    if (!voiceStream) return;
    // Progress above 0 means the lesson was begun, so the shared stream is resumed by the toggle;
    // at 0 the code below starts the row's own stream.
    if (voiceStream->currentTime().progress > 0) {
        dispatch::main([] {
            auto stream = media::sharedStream();
            if (stream && stream->isPaused()) stream->pause();
        });
        return;
    }
    // Another stream is stopped before this one takes its place, so that two lessons don't sound
    // together.
    if (shared && shared != voiceStream) shared->stop();
    media::setSharedStream(voiceStream);
    std::weak_ptr<audio::AudioStream> weak = voiceStream;
    dispatch::main([weak] {
        if (auto stream = weak.lock()) stream->play();
    });
}

void QHListenVoiceCell::updateVoice(double value) {
    if (voiceStream) voiceStream->seek(value);
}

// Runs on the player's thread, so the controls are left to the main queue. The weak references let
// a late sample for a released row or stream be dropped.
void QHListenVoiceCell::audioStreamDidOutputSamples(audio::AudioStream& stream) {
    std::weak_ptr<audio::AudioStream> weakStream = stream.weak_from_this();
    std::weak_ptr<QHListenVoiceCell> weak = std::static_pointer_cast<QHListenVoiceCell>(shared_from_this());
    dispatch::main([weak, weakStream] {
        auto self = weak.lock();
        auto stream = weakStream.lock();
        if (!self || !stream) return;
        const auto current = stream->currentTime();
        self->timeLabel->setText(media::playTimeText(current, stream->totalTime()));
        self->voiceSlider->setValue(current.progress, true);
    });
}

// ---- The process-wide stream

std::shared_ptr<QHVoiceCenter> QHVoiceCenter::sharedInstance() {
    // The lock covers the test and the creation together, so two threads asking first at the same
    // moment get the same object.
    static std::mutex lock;
    static std::shared_ptr<QHVoiceCenter> instance;
    std::lock_guard guard(lock);
    if (!instance) instance = std::make_shared<QHVoiceCenter>();
    return instance;
}

std::shared_ptr<audio::AudioStream> QHVoiceCenter::getAudioStream() {
    // One stream for the process, whichever instance asks.
    static std::mutex lock;
    static std::shared_ptr<audio::AudioStream> stream;
    std::lock_guard guard(lock);
    if (!stream) stream = audio::AudioStream::make();
    return stream;
}
