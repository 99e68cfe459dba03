#pragma once
// The lesson page: loads one daily lesson by id, plays it on the app's one shared stream and
// follows it (play/pause, seek slider, time), shows its title, text and source, and offers the
// previous and next lesson, the play-list panel, favourite and share.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "foundation/QHShareButtonsView.h"
#include "media/MediaCommon.h"
#include "media/QHListenListView.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/MessageComposer.h"

namespace ui {
class Button;
class Label;
class ScrollView;
class Slider;
}  // namespace ui

class QHListenDetailViewController : public QHBaseViewController,
                                     public QHScreenValues,
                                     public audio::AudioSampleDelegate,
                                     public QHListenListViewDelegate,
                                     public QHShareButtonsViewDelegate,
                                     public services::MessageComposeViewControllerDelegate {
public:
    static constexpr int64_t kListTag = 100;
    static constexpr int64_t kPreviousTag = 101;
    static constexpr int64_t kNextTag = 102;

    const char* className() const override { return "QHListenDetailViewController"; }

    // The lesson to load when the page opens (screen value "id_").
    int64_t id_ = 0;
    // The current lesson answer {"item", "previtem", "nextitem", "list"}.
    Json dataDict;
    std::shared_ptr<ui::Button> actionBtn;
    // The stream of the lesson on show; the shared stream itself when that holds the lesson.
    std::shared_ptr<audio::AudioStream> voiceStream;
    Json dictionary;
    media::ShareFlow share{5};

    std::shared_ptr<ui::Button> favBtn;
    std::shared_ptr<ui::ScrollView> bgScrollView;
    std::shared_ptr<ui::Label> titleLabel;
    ui::ViewPtr voiceView;
    std::shared_ptr<ui::Slider> voiceSlider;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::Label> fromLabel;

    // The play-list panel, made at the first call from the play list shown then.
    std::shared_ptr<QHListenListView> listView();
    bool hasListView() const { return listView_ != nullptr; }

    void loadDetailData(int64_t lessonId);
    void updateScrollViewData();
    void setShareData();
    void actionBtnClick();
    void updateVoice(double value);
    void buttonClick(int64_t tag);
    void favBtnClick();
    void collectWithYesOrNo(bool selected);
    // The lesson record on show ("item" of dataDict).
    Json item() const;

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // QHBaseViewController
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // audio::AudioSampleDelegate (the player's thread)
    void audioStreamDidOutputSamples(audio::AudioStream& stream) override;
    // QHListenListViewDelegate
    void didSelectedItemWith(const Json& lesson) override;
    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override;
    void dismissShareButtonsView() override;
    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

private:
    std::weak_ptr<QHListenDetailViewController> weakSelf();
    void initBgScrollView();
    void initBottomView();
    void showTime(const std::shared_ptr<audio::AudioStream>& stream);
    // Follows the shared stream's time when it holds the lesson on show.
    void followSharedStream();
    // Puts the page's handlers on voiceStream for the lesson `record`.
    void bindStream(const Json& record);
    std::shared_ptr<QHListenListView> listView_;
    std::weak_ptr<QHListenDetailViewController> weak_;
    core::Observer voiceObserver_;
};
