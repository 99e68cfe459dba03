#pragma once
// What the lesson, piece and video screens share: the current user, request parameters, the
// lesson facts every lesson view reads off the shared stream, piece pictures and the one share
// flow of the lesson views and the video page.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "platform/core/Json.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "tools/Extensions/UIColorAdditions.h"

class GlobalModel;
class QHShareButtonsView;
class QHShareButtonsViewDelegate;
class QHShareContent;
namespace audio {
class AudioStream;
struct PlayTime;
}  // namespace audio
namespace services {
class MessageComposeViewControllerDelegate;
}
namespace ui {
class Font;
class ViewController;
}  // namespace ui

namespace media {

// The notice the lesson page's streams post when they start or stop playing.
inline constexpr const char* kVoiceStartNotification = "NSNofification_Voice_Start";
inline constexpr const char* kLoginSuccessNotification = "NSNotification_Login_Success";

// The shared stream (`audioStream` of the current user), or null.
std::shared_ptr<audio::AudioStream> sharedStream();
void setSharedStream(std::shared_ptr<audio::AudioStream> stream);

// Whether `stream` holds the lesson: its address is the lesson's `ld_filesrc`, exactly.
bool holdsLesson(const std::shared_ptr<audio::AudioStream>& stream, const Json& lesson);
// The playing mark of the lesson rows: the shared stream holds the lesson and plays.
bool isLessonPlaying(const Json& lesson);
// "%i:%02i / %i:%02i" of the current and the total time.
std::string playTimeText(const audio::PlayTime& current, const audio::PlayTime& total);
// "%02i:%02i" of a length in seconds.
std::string lengthText(int64_t seconds);

// Adds the lesson to the user's favourites (`wasCollected` false) or removes it, and tells
// `done` the outcome: true with the new state, or false after the failure message was shown for
// two seconds in the application window.
void sendFavourite(const Json& lesson, bool wasCollected, std::function<void(bool ok, bool collected)> done);

// The application icon recompressed as JPEG of quality 0.1, the thumbnail of lesson shares.
ui::ImagePtr lessonThumbnail();
// Fills a share payload from a lesson record.
void fillLessonShare(QHShareContent& content, const Json& lesson);

// A flag of a record: a boolean as it is, a number or numeric text when not 0.
bool flagValue(const Json& record, const char* key);

// The piece pictures: the `url` of each element of the JSON text in `jok_pic` (an empty text
// for an element without one); empty when the text is missing, does not parse or is no array.
std::vector<std::string> piecePictures(const Json& piece);
// Height of `text` laid out `width` wide in `font` with line spacing 5, all lines.
double pieceTextHeight(const std::string& text, double width);
// Height of a piece row: its text `textWidth` wide, folded to `foldHeight` with 23 points for
// the fold button when longer (all of it once the record is "isUnfolded"), 85 points around it,
// and a line of pictures `pictureSide` wide when the piece has any.
double pieceRowHeight(const Json& piece, double textWidth, double foldHeight, double pictureSide);
// What a piece row not yet measured counts as (folded text and a line of pictures come to
// about this): piece lists measure a row only when it comes on screen.
constexpr double kPieceRowEstimate = 200;

// One share: the panel made under the share kind of its screen, the payload, the chosen
// target's sender and the text-message composer. The app-wide shareModel is set to the kind
// only while the panel is made and while a message is sent, then put back, so a screen that
// shares never leaves another screen's kind changed.
class ShareFlow {
public:
    explicit ShareFlow(int32_t kind);
    int32_t kind() const { return kind_; }
    std::shared_ptr<QHShareButtonsView> panel;
    std::shared_ptr<QHShareContent> content;

    // Makes the panel (screen width − 20, the panel's height for the kind) for `delegate`.
    void makePanel(std::weak_ptr<QHShareButtonsViewDelegate> delegate);
    // Shows the panel over `host` with a fade; a tap beside it does not close it.
    void present(ui::ViewController& host);
    void dismiss(ui::ViewController& host);
    // Sends to target 0-4 through the current user's senders; 5 records an SMS share and
    // presents a composer with title and link on `host` (or the alert "设备不支持短信功能").
    // Any other target sends nothing.
    void send(int index, ui::ViewController& host,
              std::weak_ptr<services::MessageComposeViewControllerDelegate> composerDelegate);

private:
    int32_t kind_;
};

// The screen to present over: the topmost of the application's presented chain, or null.
std::shared_ptr<ui::ViewController> topmostViewController();
// Presents the login screen as the root of a new navigation controller over `host`.
void presentLogin(ui::ViewController& host);

}  // namespace media
