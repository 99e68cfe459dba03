#pragma once
// What text fields and text views share: keyboard kinds, return keys, the notices they post, and
// the typing and keyboard-focus steps both take through their delegates.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/Text.h"

namespace ui {

class View;

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
};

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };

inline constexpr const char* kTextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline constexpr const char* kTextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

// Notices carry the posting view as their object: an opaque number naming it. Observers that
// care about one view compare with notificationObject(view).
Json notificationObject(const View* view);
bool isNotificationFrom(const Json& object, const View* view);

// The parts of an input that typing changes.
struct TextInputParts {
    std::string& text;
    std::optional<AttributedString>& attributed;
    TextRange& selection;
};

// The delegate's question before a change of `range` (UTF-16 units) to `replacement`.
using TextChangeQuestion = std::function<bool(TextRange range, const std::string& replacement)>;

// Types `replacement` over `range` as the keyboard does: the delegate is asked first; it may
// have changed the text itself, so the range is then cut to the text as it is now (through the
// input's own `select`); the caret ends after the new text. False when the delegate refused.
bool typeText(TextInputParts parts, TextRange range, const std::string& replacement, const TextChangeQuestion& ask,
              const std::function<void(TextRange)>& select);

// What a backspace removes: the selection, or the whole character before the caret (a character
// outside the basic plane is two units). None at the start of the text.
std::optional<TextRange> backspaceRange(const std::string& text, TextRange selection);

// Taking and giving up the keyboard: already there counts as done; an input that cannot take
// it, or is in no window, does not; then the delegate decides, and `Base` does the move.
template <class Base, class Input>
bool becomeFirstResponderAsking(Input& input, const std::function<bool()>& shouldBegin) {
    if (input.isFirstResponder()) return true;
    if (!input.canBecomeFirstResponder() || !input.window()) return false;
    if (shouldBegin && !shouldBegin()) return false;
    return input.Base::becomeFirstResponder();
}

template <class Base, class Input>
bool resignFirstResponderAsking(Input& input, const std::function<bool()>& shouldEnd) {
    if (!input.isFirstResponder()) return true;
    if (shouldEnd && !shouldEnd()) return false;
    return input.Base::resignFirstResponder();
}

}  // namespace ui
