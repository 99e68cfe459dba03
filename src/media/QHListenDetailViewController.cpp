/*
 * Shows one lesson as a page: title, player, HTML text and source line in a scroll view, above a
 * bar for the list and the neighbouring lessons. loadDetailData fetches a record into dataDict,
 * and its answer drives updateScrollViewData, which follows the shared stream or starts a new one;
 * previous, next and the list come back to loadDetailData with another id. Playback reports return
 * through the stream's handlers, the sample delegate and a notification. Callbacks hold the page
 * by weak_, which viewDidLoad has to set before it builds the views.
 */
#include "media/QHListenDetailViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/core/Dispatch.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Taken off the screen above and below the scroll view: on a screen 568 high it gets 568 - 64 - 40
// = 464.
constexpr double kBarHeight = 64;
constexpr double kBottomHeight = 40;
constexpr const char* kZeroTime = "00:00 / 00:00";

ui::AttributedString spaced(const std::string& text, const ui::Font& font, const ui::Color& colour, double spacing) {
    ui::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = colour;
    attributes.lineSpacing = spacing;
    return ui::AttributedString(text, attributes);
}

// Sizes a label to its text at the page width, then gives it that width.
void fit(const std::shared_ptr<ui::Label>& label, double width) {
    auto frame = label->frame();
    frame.width = width;
    label->setFrame(frame);
    const auto size = label->sizeThatFits({width, 0});
    label->setFrame({frame.x, frame.y, width, size.height});
}

}  // namespace

std::weak_ptr<QHListenDetailViewController> QHListenDetailViewController::weakSelf() {
    return std::static_pointer_cast<QHListenDetailViewController>(shared_from_this());
}

// Has to run before viewDidLoad, which loads id_. Other keys are ignored, and a value that doesn't
// convert to a number gives 0.
void QHListenDetailViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "id_") id_ = json_convert::toInt64(value).value_or(0);
}

// Returns a copy of the lesson's record, or null when the answer is no object or has no item. The
// contains test matters because operator[] on a const Json must not be given a missing key.
// Changes to the copy don't reach dataDict, so collectWithYesOrNo writes there itself.
Json QHListenDetailViewController::item() const {
    return dataDict.is_object() && dataDict.contains("item") ? dataDict["item"] : Json();
}

void QHListenDetailViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // Set before the views and the observer below, as their handlers copy it; a copy taken earlier
    // would be empty and the callbacks would do nothing.
    weak_ = weakSelf();
    const double width = ui::Screen::size().width;
    setNavigationBarRightButtonImage("read_share");

    favBtn = std::make_shared<ui::Button>(ui::Rect{width - 110, 20, 70, 44});
    favBtn->setBackgroundColor(ui::Color::clear());
    favBtn->setImage(render::Image::named("dialogue_uncollection"));
    favBtn->setImage(render::Image::named("dialogue_collection"), ui::ControlStateSelected);
    auto weak = weak_;
    favBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->favBtnClick();
    }, ui::TouchUpInside);
    navView->addSubview(favBtn);
    // The bar's title stays centred and ends where the favourite button begins.
    const double titleInset = width - favBtn->frame().x;
    // The inset applies at both sides: the button at width - 110 gives 110, so a page 320 wide
    // keeps a title of 100.
    ui::Rect title = titleView->frame();
    titleView->setFrame({titleInset, title.y, width - 2 * titleInset, title.height});
    // Qualified because plain titleLabel is the page's own label, which initBgScrollView makes
    // later.
    QHBaseViewController::titleLabel->setFrame({0, 0, width - 2 * titleInset, QHBaseViewController::titleLabel->frame().height});

    dictionary = mustParameters();
    share.makePanel(std::static_pointer_cast<QHShareButtonsViewDelegate>(weak_.lock()));

    initBgScrollView();
    initBottomView();

    // Tells the page of a start made elsewhere, so it can take over that stream if it holds this
    // lesson.
    voiceObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        media::kVoiceStartNotification, [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->followSharedStream();
        });
    loadDetailData(id_);
}

// The positions here are provisional: text and heights arrive with the record, when
// updateScrollViewData stacks the views anew.
void QHListenDetailViewController::initBgScrollView() {
    const auto screen = ui::Screen::size();
    const double width = screen.width - 20;
    bgScrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight - kBottomHeight});
    bgScrollView->setBackgroundColor(ui::Color::clear());
    view()->addSubview(bgScrollView);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, width, 0});
    titleLabel->setFont(UIFont::regular(18));
    titleLabel->setTextColor(UIColor::colorWithRedi(53, 53, 53));
    titleLabel->setNumberOfLines(0);
    bgScrollView->addSubview(titleLabel);

    voiceView = std::make_shared<ui::View>(ui::Rect{10, 20, width, 40});
    voiceView->setBackgroundColor(UIColor::colorWithRedi(223, 223, 223));
    voiceView->setHidden(true);
    bgScrollView->addSubview(voiceView);

    auto weak = weak_;
    actionBtn = std::make_shared<ui::Button>(ui::Rect{0, 0, 40, 40});
    actionBtn->setImage(render::Image::named("voice_play"));
    actionBtn->setImage(render::Image::named("voice_pause"), ui::ControlStateSelected);
    actionBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->actionBtnClick();
    }, ui::TouchUpInside);
    voiceView->addSubview(actionBtn);

    voiceSlider = std::make_shared<ui::Slider>(ui::Rect{40, 0, width - 120, 40});
    voiceSlider->setMinimumValue(0);
    voiceSlider->setMaximumValue(1);
    voiceSlider->setValue(0);
    voiceSlider->minimumTrackTintColor = UIColor::orange();
    voiceSlider->maximumTrackTintColor = ui::Color::white();
    voiceSlider->addTarget([weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->updateVoice(static_cast<ui::Slider&>(sender).value());
    }, ui::ValueChanged);
    voiceView->addSubview(voiceSlider);

    timeLabel = std::make_shared<ui::Label>(ui::Rect{width - 80, 0, 80, 40});
    timeLabel->setFont(UIFont::regular(11));
    timeLabel->setTextColor(UIColor::black35());
    timeLabel->setTextAlignment(ui::TextAlignment::Center);
    voiceView->addSubview(timeLabel);

    contentLabel = std::make_shared<ui::Label>(ui::Rect{10, 70, width, 0});
    contentLabel->setFont(UIFont::regular(16));
    contentLabel->setTextColor(UIColor::black35());
    contentLabel->setNumberOfLines(0);
    bgScrollView->addSubview(contentLabel);

    fromLabel = std::make_shared<ui::Label>(ui::Rect{10, 90, width, 0});
    fromLabel->setFont(UIFont::regular(15));
    fromLabel->setTextColor(UIColor::black95());
    fromLabel->setNumberOfLines(0);
    bgScrollView->addSubview(fromLabel);
}

void QHListenDetailViewController::initBottomView() {
    const auto screen = ui::Screen::size();
    auto bar = std::make_shared<ui::View>(ui::Rect{0, screen.height - kBottomHeight, screen.width, kBottomHeight});
    bar->setBackgroundColor(ui::Color::white());
    view()->addSubview(bar);
    const char* images[] = {"voice_list", "voice_previous", "voice_next"};
    const double width = screen.width / 3;
    auto weak = weak_;
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{i * width, 0, width, kBottomHeight});
        // Tags count up from kListTag, so the order of the images has to agree with kPreviousTag
        // and kNextTag, which buttonClick compares with.
        button->setTag(kListTag + i);
        button->setImage(render::Image::named(images[i]));
        button->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->buttonClick(sender.tag());
        }, ui::TouchUpInside);
        bar->addSubview(button);
    }
}

// Also the way to change lessons in place: dictionary keeps its other parameters and ld_id is
// replaced. On success dataDict is stored first, as the title, the views and the share content
// read it through item().
void QHListenDetailViewController::loadDetailData(int64_t lessonId) {
    dictionary["ld_id"] = lessonId;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    auto weak = weak_;
    track(HTTPManager::listenDaily_item(
        dictionary,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->dataDict = data;
            self->setTitleString(strValue(self->item(), "ld_title", ""));
            self->updateScrollViewData();
            self->setShareData();
        },
        [weak](bool, const api::Message& message) {
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        }));
}

// Gives the stream this page's handlers, even if it was the shared one and bound elsewhere. The
// state handler keeps its own copy of the record, so its notification names the lesson the stream
// was bound for, even after the page has moved on.
void QHListenDetailViewController::bindStream(const Json& record) {
    auto weak = weak_;
    voiceStream->setFailureHandler([](const std::string&) {});
    voiceStream->setStateHandler([record](audio::StreamState state) {
        if (state == audio::StreamState::Playing || state == audio::StreamState::Stopped)
            core::NotificationCenter::defaultCenter().post(media::kVoiceStartNotification, record);
    });
    voiceStream->setCompletionHandler([weak] {
        if (auto self = weak.lock()) self->actionBtn->setSelected(false);
    });
    voiceStream->setSampleDelegate(std::static_pointer_cast<audio::AudioSampleDelegate>(weak_.lock()));
    voiceStream->setVolume(1.0);
}

// Fills the page from the record and settles which stream it plays. A shared stream playing this
// lesson at progress 0.4 is kept and not restarted; for another lesson a new stream, with no
// progress yet, replaces the shared one and is started through the main queue.
void QHListenDetailViewController::updateScrollViewData() {
    const Json record = item();
    const double width = ui::Screen::size().width - 20;
    favBtn->setSelected(intValue(record, "is_collected") != 0);

    titleLabel->setAttributedText(spaced(strValue(record, "ld_title", ""), UIFont::regular(18),
                                         UIColor::colorWithRedi(53, 53, 53), 3));
    fit(titleLabel, width);
    voiceView->setHidden(false);
    voiceView->setFrame({10, titleLabel->frame().maxY() + 10, width, 40});

    auto shared = media::sharedStream();
    if (shared) showTime(shared);
    else {
        timeLabel->setText(media::playTimeText({}, {}));
        voiceSlider->setValue(0, true);
    }

    voiceStream = media::holdsLesson(shared, record) ? shared : audio::AudioStream::make();
    bindStream(record);

    if (voiceStream->currentTime().progress <= 0) {
        if (shared) shared->stop();
        // The page's stream is the shared one from this pass on, so a stream stopped above
        // (the home's, say) sees itself replaced and starts nothing of its own.
        media::setSharedStream(voiceStream);
        auto weak = weak_;
        auto stream = voiceStream;
        dispatch::main([weak, stream] {
            auto self = weak.lock();
            // By the time this runs the page may show another lesson, whose pass put a different
            // object in voiceStream; then this start is dropped.
            if (!self || self->voiceStream != stream) return;
            const std::string address = strValue(self->item(), "ld_filesrc", "");
            if (address.empty()) return;
            stream->play(address);
            media::setSharedStream(stream);
            // Selected here because the code after this block clears the button while the stream
            // is not yet playing.
            self->actionBtn->setSelected(true);
        });
    }

    // Read again, since the block above may have replaced the shared stream.
    shared = media::sharedStream();
    if (shared && voiceStream && shared->url() == voiceStream->url() && shared->isPlaying()) {
        // The lesson goes on where it is; the page only follows it.
        actionBtn->setSelected(true);
    } else {
        actionBtn->setSelected(false);
        voiceStream->seek(0);
        voiceSlider->setValue(0, true);
        timeLabel->setText(kZeroTime);
    }

    // Each frame hangs on the one above, so the order of fitting matters: a title 22 high ends at
    // 32, the player runs from 42 to 82 and the text starts at 92.
    contentLabel->setFrame({10, voiceView->frame().maxY() + 10, width, 0});
    ui::TextAttributes base;
    base.font = UIFont::regular(16);
    base.foregroundColor = UIColor::black35();
    contentLabel->setAttributedText(ui::attributedStringFromHTML(strValue(record, "ld_content", ""), base));
    fit(contentLabel, width);

    fromLabel->setFrame({10, contentLabel->frame().maxY() + 20, width, 0});
    fromLabel->setText("文章来源:" + strValue(record, "ld_source", "") + "    讲述人:" + strValue(record, "ld_author", ""));
    fit(fromLabel, width);
    bgScrollView->setContentSize({ui::Screen::size().width, fromLabel->frame().maxY() + 10});
}

void QHListenDetailViewController::setShareData() { media::fillLessonShare(*share.content, item()); }

void QHListenDetailViewController::showTime(const std::shared_ptr<audio::AudioStream>& stream) {
    const auto current = stream->currentTime();
    timeLabel->setText(media::playTimeText(current, stream->totalTime()));
    voiceSlider->setValue(current.progress, true);
}

// Called on the player's thread, so the display is left to the main queue. The comparison with
// voiceStream drops late samples from a stream the page has since replaced.
void QHListenDetailViewController::audioStreamDidOutputSamples(audio::AudioStream& stream) {
    std::weak_ptr<audio::AudioStream> weakStream = stream.weak_from_this();
    auto weak = weak_;
    dispatch::main([weak, weakStream] {
        auto self = weak.lock();
        auto stream = weakStream.lock();
        if (self && stream && stream == self->voiceStream) self->showTime(stream);
    });
}

// Takes over a stream started elsewhere for the same lesson, and takes back the sample delegate
// that viewWillDisappear gave up. While dataDict is null, or when the shared stream holds another
// lesson, the page stays as it is. Buffering counts as playing, so the button stays selected while
// the stream fills.
void QHListenDetailViewController::followSharedStream() {
    auto shared = media::sharedStream();
    if (!shared || dataDict.is_null() || !media::holdsLesson(shared, item())) return;
    if (shared != voiceStream) voiceStream = shared;
    voiceStream->setSampleDelegate(std::static_pointer_cast<audio::AudioSampleDelegate>(weak_.lock()));
    actionBtn->setSelected(shared->isPlaying() || shared->state() == audio::StreamState::Buffering);
}

void QHListenDetailViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Back from a presentation (login, composer): follow the lesson's time again.
    followSharedStream();
}

void QHListenDetailViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    // Ends the time updates while the page is out of sight; the stream itself is not stopped.
    if (voiceStream) voiceStream->setSampleDelegate({});
}

// The flip comes first, so isSelected below is the state the tap asks for. Three ways follow:
// pause; resume, when progress is above 0; or a first start, which makes this page's stream the
// shared one.
void QHListenDetailViewController::actionBtnClick() {
    actionBtn->setSelected(!actionBtn->isSelected());
    auto shared = media::sharedStream();
    if (!actionBtn->isSelected()) {
        // Pausing toggles: a stream paused already stays paused.
        if (shared && !shared->isPaused()) shared->pause();
        return;
    }
    if (!voiceStream) return;
    if (voiceStream->currentTime().progress > 0) {
        dispatch::main([] {
            auto stream = media::sharedStream();
            if (stream && stream->isPaused()) stream->pause();
        });
        return;
    }
    if (shared) shared->stop();
    media::setSharedStream(voiceStream);
    auto weak = weak_;
    auto stream = voiceStream;
    dispatch::main([weak, stream] {
        auto self = weak.lock();
        if (!self || self->voiceStream != stream) return;
        const std::string address = strValue(self->item(), "ld_filesrc", "");
        if (!address.empty()) stream->play(address);
    });
}

void QHListenDetailViewController::updateVoice(double value) {
    if (voiceStream) voiceStream->seek(value);
}

// Made at the first request from the list in the answer held then, and kept. Its top starts at the
// screen's lower edge, out of sight, so that buttonClick can slide it up.
std::shared_ptr<QHListenListView> QHListenDetailViewController::listView() {
    if (listView_) return listView_;
    const auto screen = ui::Screen::size();
    listView_ = QHListenListView::make({0, screen.height, screen.width, screen.height / 2});
    listView_->updateData(arrayValue(dataDict, "list"));
    listView_->delegate = std::static_pointer_cast<QHListenListViewDelegate>(weak_.lock());
    view()->addSubview(listView_);
    return listView_;
}

void QHListenDetailViewController::buttonClick(int64_t tag) {
    if (tag == kListTag) {
        auto panel = listView();
        // The panel is half the screen high, so at this position it ends flush with the lower
        // edge: on 568 it runs from 284 to 568.
        const double top = ui::Screen::size().height / 2;
        ui::animate(0.35, [panel, top] {
            auto frame = panel->frame();
            frame.y = top;
            panel->setFrame(frame);
        });
        return;
    }
    if (tag != kPreviousTag && tag != kNextTag) return;
    const int64_t next = longValue(dataDict, tag == kPreviousTag ? "previtem" : "nextitem");
    // An id of 0 means there is no lesson that way, so the current one stays and plays on.
    if (next == 0) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string(tag == kPreviousTag ? "已经是第一篇了!" : "已经到最后了!"), 2.0,
                                                    view());
        return;
    }
    actionBtn->setSelected(false);
    // Both are stopped because voiceStream need not be the shared stream, for instance after a
    // start elsewhere.
    if (auto shared = media::sharedStream()) shared->stop();
    if (voiceStream) voiceStream->stop();
    loadDetailData(next);
}

// Goes the same way as previous and next, with the id from the row chosen in the list.
void QHListenDetailViewController::didSelectedItemWith(const Json& lesson) {
    if (auto shared = media::sharedStream()) shared->stop();
    if (voiceStream) voiceStream->stop();
    loadDetailData(longValue(lesson, "ld_id"));
}

void QHListenDetailViewController::favBtnClick() {
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    if (!item().is_object()) return;
    collectWithYesOrNo(favBtn->isSelected());
}

// Here selected is the state before the tap. The button flips at once and the answer settles it:
// from unselected it shows selected, then takes the reported state on success or goes back to
// unselected on failure.
void QHListenDetailViewController::collectWithYesOrNo(bool selected) {
    favBtn->setSelected(!selected);
    auto weak = weak_;
    const int64_t lessonId = longValue(item(), "ld_id");
    media::sendFavourite(item(), selected, [weak, lessonId, selected](bool ok, bool collected) {
        auto self = weak.lock();
        // Another lesson shown meanwhile keeps its own button.
        if (!self || longValue(self->item(), "ld_id") != lessonId) return;
        self->favBtn->setSelected(ok ? collected : selected);
        // Written to dataDict too, so a later read of the record agrees with the button. The test
        // comes first because indexing by key throws on an array or a number and turns null into
        // an object.
        if (ok && self->item().is_object()) self->dataDict["item"]["is_collected"] = collected ? 1 : 0;
    });
}

void QHListenDetailViewController::navigationBarRightButtonPressed(ui::Control*) {
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    share.present(*this);
}

// The page is handed over as the message composer's delegate, so that it can close the composer
// when that reports its result.
void QHListenDetailViewController::selectShareButton(int index) {
    share.send(index, *this, std::static_pointer_cast<services::MessageComposeViewControllerDelegate>(weak_.lock()));
    dismissShareButtonsView();
}

void QHListenDetailViewController::dismissShareButtonsView() { share.dismiss(*this); }

void QHListenDetailViewController::messageComposeViewControllerDidFinishWithResult(
    services::MessageComposeViewController& controller, services::MessageComposeResult) {
    controller.dismissViewController(true);
}
