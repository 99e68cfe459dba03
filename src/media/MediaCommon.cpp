/*
 * Gathers what the lesson and piece screens share: the current audio stream, time texts,
 * favourites, row heights and the share flow. The stream lives on the current user's model, so
 * screens asking for it see the same player. In the share flow, makePanel comes before present,
 * and send acts on the button index chosen. The app-wide share kind is set only while the panel is
 * built and while a share is sent, then put back.
 */
#include "media/MediaCommon.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/HdMsgBox.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "foundation/ShareKindHold.h"
#include "platform/audio/AudioStream.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace media {

std::shared_ptr<audio::AudioStream> sharedStream() { return currentUser()->audioStream; }

void setSharedStream(std::shared_ptr<audio::AudioStream> stream) { currentUser()->audioStream = std::move(stream); }

// The stream is matched to the lesson by comparing its address with "ld_filesrc". No stream, or a
// lesson without that address, counts as no match.
bool holdsLesson(const std::shared_ptr<audio::AudioStream>& stream, const Json& lesson) {
    if (!stream) return false;
    auto address = strValue(lesson, "ld_filesrc");
    return address && stream->url() == *address;
}

bool isLessonPlaying(const Json& lesson) {
    auto stream = sharedStream();
    return holdsLesson(stream, lesson) && stream->isPlaying();
}

// Seconds are padded to two digits and minutes are not: 3 min 5 s of 12 min 40 s reads "3:05 /
// 12:40".
std::string playTimeText(const audio::PlayTime& current, const audio::PlayTime& total) {
    char text[64];
    std::snprintf(text, sizeof text, "%i:%02i / %i:%02i", current.minute, current.second, total.minute, total.second);
    return text;
}

// Minutes are not carried into hours: 125 gives "02:05" and 3725 gives "62:05".
std::string lengthText(int64_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// Sends a removal when the lesson was collected and an addition otherwise, then reports the
// opposite state on success. On failure both arguments of done are false, so the second one tells
// nothing about the lesson's state; look at ok first. An empty done is allowed.
void sendFavourite(const Json& lesson, bool wasCollected, std::function<void(bool ok, bool collected)> done) {
    Json p = mustParameters();
    p["uc_type"] = 4;
    p["c_id"] = idValue(lesson, "ld_id");
    // The new state is computed and captured by value now, since the answer may arrive after this
    // function has returned.
    auto succeeded = [done, collected = !wasCollected](bool, const api::Message&, const Json&) {
        if (done) done(true, collected);
    };
    auto failed = [done](bool, const api::Message& message) {
        auto delegate = sharedAppDelegateBase();
        if (delegate && delegate->window) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, delegate->window);
        if (done) done(false, false);
    };
    if (wasCollected) (void)HTTPManager::collect_del(p, succeeded, failed);
    else (void)HTTPManager::collect_add(p, succeeded, failed);
}

// The icon is encoded once, at the low quality of 0.1 to keep the data small, and reused by later
// shares. If the icon is missing, the null result is kept for the rest of the run as well.
ui::ImagePtr lessonThumbnail() {
    static ui::ImagePtr thumbnail = [] {
        auto icon = render::Image::named("icon-120");
        return icon ? render::Image::fromResourceData(icon->encodeJPEG(0.1)) : nullptr;
    }();
    return thumbnail;
}

void fillLessonShare(QHShareContent& content, const Json& lesson) {
    content.title = strValue(lesson, "ld_title", "");
    content.id_ = strValue(lesson, "ld_id", "");
    content.thumbImage = lessonThumbnail();
    content.url = strValue(lesson, "url", "");
    content.musicDataUrl = strValue(lesson, "ld_filesrc", "");
    content.descrip = strValue(lesson, "ld_content", "");
}

// A JSON true or false is read directly and other values count as set when their integer is not 0.
// A missing key or a record that is not an object gives false.
bool flagValue(const Json& record, const char* key) {
    if (!record.is_object()) return false;
    auto found = record.find(key);
    if (found == record.end()) return false;
    if (found->is_boolean()) return found->get<bool>();
    return intValue(record, key) != 0;
}

// "jok_pic" holds a JSON array as text, so it is parsed a second time here. An element without
// "url" keeps its place as an empty string: [{"url":"a"},{}] gives "a" and "". Missing or
// malformed text gives an empty list.
std::vector<std::string> piecePictures(const Json& piece) {
    std::vector<std::string> urls;
    auto text = strValue(piece, "jok_pic");
    if (!text) return urls;
    JsonData parsed(*text);
    const Json* root = parsed.node();
    if (!parsed.valid() || !root || !root->is_array()) return urls;
    for (const auto& element : *root) urls.push_back(strValue(element, "url", ""));
    return urls;
}

double pieceTextHeight(const std::string& text, double width) {
    render::TextOptions options;
    options.maxWidth = width;
    options.numberOfLines = 0;
    options.lineSpacing = 5;
    return render::measureText(text, UIFont::regular(15), options).height;
}

double pieceRowHeight(const Json& piece, double textWidth, double foldHeight, double pictureSide) {
    double text = pieceTextHeight(strValue(piece, "jok_content", ""), textWidth);
    // Text above foldHeight gets 23 more, folded or not. With foldHeight 100 and text 140, the
    // folded row is 100 + 23 + 85 = 208 and the unfolded one 140 + 23 + 85 = 248. Text of 90 gives
    // 90 + 85 = 175.
    if (text > foldHeight) text = (flagValue(piece, "isUnfolded") ? text : foldHeight) + 23;
    double height = text + 85;
    // Pictures add a fixed amount whatever their number: with pictureSide 80 it is 8 + 60 = 68.
    if (!piecePictures(piece).empty()) height += 8 + 0.75 * pictureSide;
    return height;
}

// ---- ShareFlow

namespace {

// Sets the app-wide share kind for one step and puts the old one back after it.
class KindScope {
public:
    // The hold ends in the destructor, so every return path of the enclosing function puts the old
    // kind back. Copying is deleted because a copy would release the same hold a second time.
    explicit KindScope(int32_t kind) : hold_(kind) { hold_.hold(); }
    ~KindScope() { hold_.release(); }
    KindScope(const KindScope&) = delete;
    KindScope& operator=(const KindScope&) = delete;

private:
    ShareKindHold hold_;
};

}  // namespace

ShareFlow::ShareFlow(int32_t kind) : content(std::make_shared<QHShareContent>()), kind_(kind) {}

void ShareFlow::makePanel(std::weak_ptr<QHShareButtonsViewDelegate> delegate) {
    // Must stay above the panel's construction, so that the height and the buttons are worked out
    // under this flow's kind.
    KindScope scope(kind_);
    const double width = ui::Screen::size().width - 20;
    panel = QHShareButtonsView::make({0, 0, width, QHShareButtonsView::viewForHeight()});
    panel->delegate = std::move(delegate);
}

void ShareFlow::present(ui::ViewController& host) {
    // Does nothing until makePanel has been called.
    if (panel) ui::Popup::present(host, panel, ui::PopupAnimation::Fade, false);
}

void ShareFlow::dismiss(ui::ViewController& host) {
    // Asks for the host's current popup first, so calling this with none open has no effect.
    if (ui::Popup::current(host)) ui::Popup::dismiss(host, ui::PopupAnimation::Fade);
}

void ShareFlow::send(int index, ui::ViewController& host,
                     std::weak_ptr<services::MessageComposeViewControllerDelegate> composerDelegate) {
    if (!content) return;
    // Lives to the end of the function, so the kind covers both the link shares and the SMS path.
    KindScope scope(kind_);
    auto user = currentUser();
    switch (index) {
        // Indexes 0 to 4 go straight to the user's model as share targets, 5 goes on to the SMS
        // steps below, and any other index sends nothing.
        case 0: case 1: case 2: case 3: case 4: user->shareLinkToTarget(index, *content); return;
        case 5: break;
        default: return;
    }
    // Comes before the capability check, so it also runs on a device that then only shows the
    // alert.
    user->shareLinkToSms(*content);
    if (!services::MessageComposeViewController::canSendText()) {
        auto alert = std::make_shared<ui::AlertView>(std::string(), std::string("设备不支持短信功能"),
                                                     std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
        alert->show();
        return;
    }
    auto composer = std::make_shared<services::MessageComposeViewController>();
    composer->body = content->title + content->url;
    composer->messageComposeDelegate = std::move(composerDelegate);
    host.presentViewController(composer, true);
}

std::shared_ptr<ui::ViewController> topmostViewController() {
    auto delegate = sharedAppDelegateBase();
    return delegate ? delegate->topmostViewController() : nullptr;
}

// The login screen gets a navigation controller of its own, so it can push further screens while
// presented over the host. If the registry cannot make the screen, nothing is presented.
void presentLogin(ui::ViewController& host) {
    auto login = ui::ScreenRegistry::shared().make("QHLoginViewController");
    if (!login) return;
    auto nav = std::make_shared<ui::NavigationController>(login);
    host.presentViewController(nav, true, [] {});
}

}  // namespace media
