#pragma once
// What text fields and text views share: keyboard kinds, return keys, the notices they post, and
// the typing and keyboard-focus steps both take through their delegates.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/ui/DesktopInput.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Text.h"

namespace render {
struct TextLayoutSource;
class TextLayout;
}  // namespace render

namespace ui {

class Clipboard;
struct ClipboardText;
class GestureRecognizer;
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

// The parts of an input that typing changes, the kind of input they belong to, and the input
// itself (a cut insertion is told over its window).
struct TextInputParts {
    std::string& text;
    std::optional<AttributedString>& attributed;
    TextRange& selection;
    KeyboardType keyboard;
    bool multiline;
    View* input = nullptr;
    // The input's own limit in UTF-16 units (0: none): see typeText.
    size_t maxLength = 0;
};

// The most one insertion (a paste, an input method's commit) brings, in UTF-16 units: far more
// than anyone types, little enough that the input stays quick to lay out. A longer text is cut
// at the last whole character within it (never inside a pair, never before a character's marks,
// but after a character's first kMaxMarksInARow marks, as the rest go anyway), and a short text
// over the window says so (kInsertionCutNotice).
inline constexpr size_t kMaxInsertedUnits = 131072;
inline constexpr const char* kInsertionCutNotice = "内容过长，已截断";
// The most a one-line field with no limit of its own (maxLength) holds, in UTF-16 units, as if
// it were its limit: its one line is one Pango layout, whose units end some two million points
// along it (past them glyphs pile up at the line's end), and which costs memory and time in step
// with the whole line. Several pastes of the most one brings stop here, cut with
// kInsertionCutNotice.
inline constexpr size_t kMaxOneLineUnits = 131072;
// The characters one slice of a long text's layout hands Pango: a few milliseconds of work. A
// change lays out one slice past what it reaches; a pass of the run loop, slices for about 10 ms.
inline constexpr size_t kLayoutSliceWork = 4096;
// The most a key, a click or a drag lays out of a long text on its own to find where it takes the
// caret (the main thread's own time), slice after slice: past it, the rest is left to the slices.
inline constexpr int kMoveLayoutMilliseconds = 15;
// What a pad says when it refuses what it was given.
inline constexpr const char* kPadRefusalNotice = "此处只能输入数字";
// What a paste says when the clipboard held text that could not be read, or that came once the
// input had stopped editing.
inline constexpr const char* kPasteFailedNotice = "粘贴失败，请重试";
// What a paste says when the input takes nothing of it though it refuses none of it: the
// clipboard held only what the input drops (controls, invisible format characters, a pad's
// separators), so nothing the person could see changed.
inline constexpr const char* kInvisiblePasteNotice = "内容不可见，未粘贴";

// The most combining marks in a row an insertion keeps after a base character (the Stream-Safe
// Text Format's bound); the marks beyond go. More draw nothing a reader can tell apart, and each
// makes the character costlier to lay out.
inline constexpr int kMaxMarksInARow = 30;

// The delegate's question before a change of `range` (UTF-16 units) to `replacement`.
using TextChangeQuestion = std::function<bool(TextRange range, const std::string& replacement)>;

// Types `replacement` over `range` as the keyboard does. The input first takes what its kind
// takes of the text (cut to kMaxInsertedUnits; malformed UTF-8 and NUL are dropped everywhere):
// - A number pad takes digits ('.' too on a decimal pad, + * # on a phone pad). Full-width forms
//   count as the ASCII they stand for (an input method's "１２＋"), as they do in every numeric
//   input (the keyboard of numbers and punctuation too: "１２３．５" is "123.5"). The separators
//   a number of its kind is written with go: spaces on every pad, and hyphens, dots and
//   parentheses on a phone pad; when anything else is left ("-500", "5万", "ext. 12"), the
//   whole text is refused and kPadRefusalNotice says so.
// - In a one-line input a line break or a tab becomes a space, in a multi-line one a line break
//   is "\n" and a tab stays; neither keeps the other controls (C0, DEL, C1), the bidirectional
//   embeddings, overrides, isolates and marks, the zero-width spaces (U+200B, U+2060, U+FEFF)
//   or the interlinear annotation marks (U+FFF9-FFFB), nor whatever else Unicode calls default
//   ignorable (the soft hyphen, invisible operators, tags, Hangul fillers…), but for the
//   joiners (U+200C, U+200D), one variation selector right after what it varies (the emoji
//   form of "❤️"), and the tags of a subdivision flag (🏴 then one to seven tag letters or
//   digits and the cancel tag). What an input holds is what it shows.
// - A base character keeps at most kMaxMarksInARow combining marks in a row, counting those
//   around the range (marks in a character's compatibility decomposition count, as é's one).
// - An input with a limit of its own (maxLength) takes what fits of that: a change never leaves
//   its text longer than the limit, or than it was if it was already longer; the rest is cut at
//   the last whole character that fits, a paste over a selection and typing alike. When it
//   leaves nothing, the delegate is still asked about the text as it came (Return may close the
//   keyboard), and nothing goes in.
// A text it takes nothing of, or a pad refuses, changes nothing. Then the delegate is asked about
// what would be inserted; it may have changed the text itself, so the range is then cut to the
// text as it is now (through the input's own `select`); the caret ends after the new text.
// When the text was cut (typing past the limit included), kInsertionCutNotice shows over the
// input's window for two seconds, unless the delegate refused. Notices let clicks pass to the
// form under them. False when nothing was taken or the delegate refused.
bool typeText(TextInputParts parts, TextRange range, const std::string& replacement, const TextChangeQuestion& ask,
              const std::function<void(TextRange)>& select);

// For a delegate that holds its input to `limit` UTF-16 units and cuts what passes it: the start
// of `replacement` that fits over `range` of `text`, ending after a whole character.
std::string fittingStart(const std::string& text, TextRange range, const std::string& replacement, size_t limit);
// Says over the input's window that what it was given was cut (kInsertionCutNotice).
void showInsertionCutNotice(View& input);

// Whether `recognizer` drags a scroll view that moves only up and down. Such a view takes a
// drag that goes mostly up or down and leaves one that goes sideways: an edited input lets it
// see the drags that begin in the input, so a sideways drag selects and an upward or downward
// one moves the form, as on the phone.
bool dragsOnlyVertically(const GestureRecognizer& recognizer);

// What a backspace removes: the selection, or the whole character before the caret (a character
// outside the basic plane is two units). None at the start of the text. `units` is the text's
// index, kept by its input.
std::optional<TextRange> backspaceRange(const std::string& text, TextRange selection, const Utf16Index& units);

// The next input after `from` in its screen for Tab (before it with `backward`), wrapping round,
// that takes the keyboard: the text fields and text views of the window's subview holding
// `from` (its front screen, or the overlay `from` is on), in reading order (top to bottom by
// window frames, then left to right along a row), shown, enabled and editable; each one's
// delegate is asked as a tap would. False when none took it.
bool focusNextInput(View& from, bool backward);

// What a desktop keyboard and pointer do in a text field or a text view: a click places the
// caret and a drag selects (see dragsOnlyVertically for the drags a form takes); the arrows, Home and End move the caret (Shift extends the
// selection, Control moves by words, or to the text's ends with Home and End); Delete removes
// the character after the caret; Control with A, C, X and V selects all, copies, cuts and
// pastes (Shift+Insert pastes too) through the app's clipboard; Control with Z undoes the last
// change, and Control with Shift and Z, or with Y, redoes it; Tab and Shift+Tab move to the
// next and previous input; a long press or a right click shows the edit menu. What is selected
// fills the primary selection (a password's does not), and a middle click pastes the primary selection where it clicks. Every change goes through the input's delegate as typing does; a
// paste is one change of what the input takes of it (see typeText), refused or taken whole.
class TextEditing {
public:
    // An input holding a large text gives back what its layout held once that is freed.
    virtual ~TextEditing();

    // The caret (the moving end of a selection), in the input's bounds coordinates: where an
    // input method shows what is being composed. Empty when the input is not being edited, or
    // while the caret lies past the lines laid out so far (see editingLayout).
    Rect caretRect() const;
    // The text as it is laid out and drawn while editing, and where its top left lies in the
    // input's bounds. render draws the text, the selection and the caret from these.
    virtual render::TextLayoutSource editingLayoutSource() const = 0;
    // The same, its text `text` (the input's own, copied already) taken as it is.
    virtual render::TextLayoutSource editingLayoutSourceTaking(std::string&& text) const;
    virtual Point editingTextOrigin(const render::TextLayout& layout) const = 0;
    // That text laid out. The layout is kept and given again until what it lays out changes
    // (the text, its attributes, the font, the width), so however long the text, one change
    // costs one layout, shared by the caret, clicks, keys, scrolling and drawing. A long text
    // is laid out a slice at a time (kLayoutSliceWork characters): a change lays out the lines
    // it reaches and up to a slice more, and the rest follows in later passes of the run loop
    // (about 10 ms of slices each), each redrawing the input, so no key or paste waits for the
    // whole text. Until then the
    // layout holds the text's first lines (render::TextLayout::complete).
    std::shared_ptr<const render::TextLayout> editingLayout() const;

    // The pasted text arrives later (the desktop's clipboard answers asynchronously) and lands
    // where the caret is then, over what is selected then, whatever keys moved it meanwhile. A
    // read that failed, or one that came once the input had stopped editing, says so
    // (kPasteFailedNotice); a paste of only what the input drops says that (kInvisiblePasteNotice).
    void paste();
    // A middle click at `point` (bounds coordinates): the input takes the keyboard as a tap
    // gives it, the caret goes there, and the primary selection is pasted at it as paste() does.
    void pastePrimaryAt(Point point);
    void copy() const;
    void cut();
    void selectAll();

    // Undo and redo of the changes made while editing (typing, pastes, cuts, deletions; typing in
    // a row is one change), each through the input's delegate as typing is, so refusals hold (a
    // change undone or redone puts back exactly what the input held, so the filters and limits
    // it passed once are not applied again, nor the cut of a long insertion). The history is the
    // editing session's: it starts empty when editing begins and when the text is set in code,
    // and a password's keeps nothing. It keeps the latest change whatever its size (a deletion
    // of the whole text keeps the text the input held, shared, not a copy), and of the changes
    // before it as many as fit in kUndoBytes of text, the oldest going first. False when there
    // was nothing to undo or redo, or the delegate refused. By key (and the menu), one putting
    // back 1 MB or more in place of the whole text lands once its copies are made off the main
    // thread, the keys after it waiting behind it (see restoring).
    static constexpr size_t kUndoBytes = 64 << 20;
    bool undo();
    bool redo();

    // Typing that comes while keys wait for the lines they need (see editingKeyPressed) waits
    // behind them and lands where they leave the caret: true when it waits.
    bool typingWaits(const std::string& text);

    // The edit menu at `point` (bounds coordinates), as a long press or a right click shows it:
    // an input not editing first takes the keyboard as a tap there gives it. The menu holds only
    // what applies: "剪切" and "拷贝" with a selection (not in a password), "粘贴" when the
    // clipboard holds text (its owner may be another program, so that item joins once the
    // clipboard answered), "全选" when there is text, "撤销" and "重做" when the history holds a
    // change to undo or to redo. Each goes through the same entries as the keys (cut, copy,
    // paste, selectAll, undo and redo). Nothing shows when nothing applies.
    void showEditMenu(Point point);

protected:
    // A key while editing; false for keys editing does not use (they travel on). A key whose
    // move needs lines of a long text not laid out yet (one past the caret that lies beyond
    // them, a word's end far on) lays out two slices, then kMoveLayoutMilliseconds at most; when
    // that does not reach them, it lands by the lines around where it lands laid out apart from
    // the rest where they can be (see layoutPast), else the key waits, and the keys, clicks,
    // typing and pastes after it wait behind it, in order: each is done in a pass of the slices
    // that reaches what it needs. A move whose place is known without the lines (Control+End, Control+Home) sets the
    // caret at once; the caret is placed and shown once the slices pass it.
    bool editingKeyPressed(const KeyPress& press);
    // A press at `point` (bounds coordinates) puts the caret there; a move selects from it.
    void editingPressed(Point point);
    void editingDragged(Point point);
    // Scrolls the input so the caret shows; inputs call it after each change.
    void keepCaretVisible();
    // The layout of the whole text, its rest laid out now if need be: what a size to fit the
    // text reads.
    std::shared_ptr<const render::TextLayout> wholeLayout() const;
    // Editing began or ended: a paste under way then says it could not land, the history of
    // changes is forgotten and the edit menu for the input goes.
    void editingSessionChanged();
    // The text was set in code: the changes kept for undo no longer apply, and its length is
    // counted anew (see editedLength).
    void forgetEdits();
    // The long press that shows the edit menu, on the input once it is in a window.
    void attachEditMenu();
    // The edited text's length in UTF-16 units and their index, kept with the text: a long text is
    // not counted again on every key.
    size_t editedLength() const { return units_.length(editedText()); }
    const Utf16Index& editedUnits() const { return units_; }

    // --- What the input gives.
    virtual View& editingView() = 0;
    virtual const View& editingView() const = 0;
    virtual bool isEditingText() const = 0;
    virtual const std::string& editedText() const = 0;
    virtual TextRange editedSelection() const = 0;
    virtual void selectEdited(TextRange range) = 0;
    // A change through the delegate, as typing makes it; false when refused.
    virtual bool replaceEdited(TextRange range, const std::string& text) = 0;
    virtual bool editingBackspace() = 0;
    virtual bool editingReturn() = 0;
    virtual bool isMultiline() const = 0;
    virtual KeyboardType editedKeyboard() const = 0;
    // Whether `laidOut` is what editingLayoutSource() gives now. Every read of the layout asks: an
    // input holding a long text compares it where it stands rather than copy it, and not at all
    // when `sameText` (no change of the text since the layout was made: see editedUnits).
    virtual bool laysOut(const render::TextLayoutSource& laidOut, bool sameText) const;
    // Whether the selection may leave the input (a password may not).
    virtual bool allowsCopy() const { return true; }
    // Moves the input's content so `caret` (layout coordinates) shows.
    virtual void scrollCaretIntoView(const Rect& caret, const render::TextLayout& layout) = 0;
    // Moves the input's content `dy` points down, as far as it goes (Page Up and Page Down).
    virtual void scrollEditingBy(double) {}
    // Takes the keyboard as a tap at `point` does (the delegate asked) and puts the caret there;
    // false when it did not take it.
    virtual bool beginEditingAt(Point point) = 0;

private:
    // The selection's fixed end while Shift or a drag extends it.
    size_t anchor(TextRange selection) const;
    size_t activeEnd(TextRange selection) const;
    void moveCaret(size_t to, bool extend);
    // Whether editingKeyPressed uses the key.
    bool usesKey(const KeyPress& press) const;
    // The key's work; false when the lines it needs are not laid out yet (nothing changed).
    bool applyKey(const KeyPress& press);
    // A press or a drag at `point`; false as applyKey.
    bool pressedAt(Point point, bool extend);
    // Does `act` now, or, while other work waits or when it finds its lines not laid out yet,
    // after what waits (see editingKeyPressed).
    void inTurn(std::function<bool()> act);
    // What waits, done in order as far as the lines laid out allow, within a pass's time.
    void doWaiting();
    // A position from the layout kept on the text's own boundaries (never inside a pair).
    size_t snapped(size_t index, bool forward) const;
    // Pastes what `read` reads over the selection.
    void pasteFrom(void (Clipboard::*read)(std::function<void(ClipboardText)>) const);
    // The layout laid out on, slice after slice, until `reached` holds of it or it is whole:
    // what a move of the caret by lines, words or to a point reads, laid out up to where the
    // move lands and no further (the rest follows in passes of the run loop).
    std::shared_ptr<const render::TextLayout> layoutUntil(const std::function<bool(const render::TextLayout&)>& reached) const;
    // Laid out past `index`: the lines holding it and the position after it. Where the layout
    // is far from reaching it, or does not within a move's bounds, the lines around it laid out
    // apart from the rest (render::TextLayout::apart) when they can be: a move lands by them at
    // once, whatever is still to be laid out before it.
    std::shared_ptr<const render::TextLayout> layoutPast(size_t index) const;
    // The lines around `index` laid out apart from the rest, from a slice's half before it on,
    // kept while the text is the same (null where they cannot be).
    std::shared_ptr<const render::TextLayout> linesApart(size_t index) const;
    // The layout laid out past the point (bounds coordinates): the line level with it is whole.
    std::shared_ptr<const render::TextLayout> layoutBelow(Point point) const;
    // What `find` answers (given the layout and where to search from), laid out until the
    // answer lies inside what is laid out: a search forward that met the end of the lines laid
    // out so far goes on from there once more are.
    size_t foundAfter(size_t from, const std::function<size_t(const render::TextLayout&, size_t)>& find) const;
    // Lays out the next slice of the text in a later pass, once.
    void layOutRestLater() const;
    void layOutNextSlice();
    // What is selected becomes the primary selection.
    void fillPrimary() const;

    // A change made through typeText: `inserted` now stands at `at` (UTF-16 units) where
    // `removed` stood. Both are held shared, never null: an undo hands the text it puts back to
    // the redo list as it is.
    using Held = std::shared_ptr<const std::string>;
    struct Edit {
        size_t at = 0;
        Held removed;
        Held inserted;
        size_t bytes() const { return removed->size() + inserted->size(); }
    };
    friend bool typeText(TextInputParts, TextRange, const std::string&, const TextChangeQuestion&,
                         const std::function<void(TextRange)>&);
    void recordEdit(Edit edit);
    bool replay(bool undoing);
    // Whether the undo (or redo) to come puts back a large text in place of the whole text, and
    // its copies are not ready yet: they are then made off the main thread (see Restored), and
    // the key waits for them.
    bool restoring(bool undoing);
    // What such an undo or redo puts in, made ready off the main thread: the text (`from`'s copy,
    // counted) and the copy its layout takes. Copying and counting megabytes into memory the
    // system has to hand out page by page held the main thread for a tenth of a second and more.
    struct Restored {
        Held from;
        std::string text, laidOut;
        Utf16Index units;
    };
    std::shared_ptr<Restored> restored_;
    bool restoringUnderWay_ = false;
    // The copy the layout takes of the text a restore put in, while the text is as it left it.
    mutable std::optional<std::string> restoredLayoutText_;
    mutable uint64_t restoredChanges_ = 0;
    void offerEditMenu(bool pasteable);
    // Told of every change typeText makes (see editedLength).
    mutable Utf16Index units_;
    std::vector<Edit> undos_, redos_;
    size_t historyBytes_ = 0;
    // While an undo or a redo makes its change, that change goes to the other list; what it
    // puts in is `replayed_`, taken as it is.
    enum class Replaying { No, Undo, Redo } replaying_ = Replaying::No;
    Held replayed_;
    // The last change may take more typing (a run of typed characters or of backspaces).
    bool typingRun_ = false;
    // Each showEditMenu counts: a clipboard's late answer adds "粘贴" only to the latest menu.
    uint64_t menuAsked_ = 0;
    bool menuShown_ = false;
    bool menuAttached_ = false;

    size_t anchor_ = 0;
    bool hasAnchor_ = false;
    // Up and Down keep to the column they started from.
    std::optional<double> goalX_;
    size_t goalIndex_ = 0;
    uint64_t session_ = 0;
    mutable std::shared_ptr<const render::TextLayout> layout_;
    // The last lines laid out apart, of layout_'s text.
    mutable std::shared_ptr<const render::TextLayout> apart_;
    // The changes units_ had heard of when layout_'s text was taken.
    mutable uint64_t laidOutChanges_ = 0;
    mutable bool sliceScheduled_ = false;
    // The caret lay past the lines laid out when it was to be shown: it is, once they reach it.
    bool caretOwed_ = false;
    // Keys, clicks, typing and pastes waiting for lines not laid out yet, in the order they came;
    // each says whether it was done.
    std::deque<std::function<bool()>> waiting_;
    bool doingWaiting_ = false;
    // The last layoutUntil ran out of time before it reached what it was asked for.
    mutable bool shortOfLines_ = false;
};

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
