#include "platform/ui/TextInput.h"

#include <glib.h>
#include <malloc.h>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Dispatch.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

Json notificationObject(const View* view) { return Json(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(view))); }

bool isNotificationFrom(const Json& object, const View* view) {
    return view && object.is_number_unsigned() &&
           object.get<uint64_t>() == static_cast<uint64_t>(reinterpret_cast<uintptr_t>(view));
}

namespace {

bool isMark(UChar32 c);

// The end (a byte offset) of the longest start of `text` within `units` UTF-16 units that ends
// between two whole characters. A character cut after its first kMaxMarksInARow marks keeps
// them: the marks beyond would go anyway.
size_t wholeCharactersEnd(const std::string& text, size_t units) {
    const size_t at = utf8Offset(text, units);
    if (at >= text.size()) return text.size();
    // Whether a character ends at `at` depends on what follows it only as far as the next one.
    UErrorCode status = U_ZERO_ERROR;
    UText* source = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(std::min(text.size(), at + 8)), &status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    size_t end = at;
    if (U_SUCCESS(status)) {
        characters->setText(source, status);
        const auto offset = static_cast<int32_t>(at);
        if (U_SUCCESS(status) && !characters->isBoundary(offset)) {
            const int32_t before = characters->preceding(offset);
            end = before == icu::BreakIterator::DONE ? 0 : static_cast<size_t>(before);
            // The marks between the character's start and the cut.
            int marks = 0;
            for (auto i = static_cast<int32_t>(end); i < offset && marks < kMaxMarksInARow;) {
                UChar32 c = 0;
                U8_NEXT(text.data(), i, offset, c);
                if (isMark(c)) ++marks;
                else if (marks > 0) break;
            }
            if (marks >= kMaxMarksInARow) end = at;
        }
    }
    utext_close(source);
    return end;
}

size_t insertedEnd(const std::string& text) { return wholeCharactersEnd(text, kMaxInsertedUnits); }

bool isLineBreak(UChar32 c) { return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Characters that draw nothing yet change what is sent, or hide or reorder the text around them
// (the interlinear annotation marks, U+FFF9-FFFB, may hide what they enclose).
bool isHiddenControl(UChar32 c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

// What else a one-line input drops: what Unicode says draws nothing unless a program knows it
// (default ignorable), but for the joiners that shape words and emoji. Variation selectors and
// tags stay where they belong to what they follow (see takenText).
bool isIgnorable(UChar32 c) {
    return c != 0x200C && c != 0x200D && u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool isVariationSelector(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR); }

// The bytes of a subdivision flag's tags at `at` (one to seven tag letters or digits, then the
// cancel tag), or 0.
size_t flagTags(const std::string& text, size_t at, size_t end) {
    int letters = 0;
    for (size_t i = at; i < end;) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, end, c);
        if (c == 0xE007F) return letters > 0 ? i - at : 0;
        const bool letter = (c >= 0xE0030 && c <= 0xE0039) || (c >= 0xE0061 && c <= 0xE007A);
        if (!letter || ++letters > 7) return 0;
    }
    return 0;
}

bool isMark(UChar32 c) { return u_getCombiningClass(c) != 0 || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// How a character stands in a run of combining marks, counted in its compatibility
// decomposition as the Stream-Safe Text Format counts: nothing but marks (it lengthens the run
// by `count`), or holding a base (it starts a run of the `count` marks after its base: é is e
// and one mark).
struct Marks {
    bool only = false;
    int count = 0;
};

Marks marksOf(UChar32 c) {
    if (c < 0xC0) return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString decomposition;
    if (U_FAILURE(status) || !nfkd->getDecomposition(c, decomposition)) return isMark(c) ? Marks{true, 1} : Marks{};
    int total = 0, leading = 0, trailing = 0;
    for (int32_t i = 0; i < decomposition.length();) {
        const UChar32 part = decomposition.char32At(i);
        i += U16_LENGTH(part);
        ++total;
        if (!isMark(part)) {
            trailing = 0;
        } else {
            if (leading == total - 1) ++leading;
            ++trailing;
        }
    }
    return leading == total ? Marks{true, total} : Marks{false, trailing};
}

// What stands around the range an insertion replaces: the marks in a row just before and just
// after it, and the character before it.
struct Surroundings {
    int marksBefore = 0;
    int marksAfter = 0;
    UChar32 before = -1;
};

Surroundings surroundings(const std::string& text, TextRange range, const Utf16Index& units) {
    Surroundings around;
    const auto size = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    auto at = static_cast<int32_t>(std::min(units.offset(text, range.location), size_t(size)));
    bool first = true;
    while (at > 0 && around.marksBefore <= kMaxMarksInARow) {
        UChar32 c = 0;
        U8_PREV(text.data(), 0, at, c);
        if (first) around.before = c;
        first = false;
        const Marks marks = marksOf(c);
        around.marksBefore += marks.count;
        if (!marks.only || c < 0) break;
    }
    at = static_cast<int32_t>(std::min(units.offset(text, range.end()), size_t(size)));
    while (at < size && around.marksAfter <= kMaxMarksInARow) {
        UChar32 c = 0;
        U8_NEXT(text.data(), at, size, c);
        const Marks marks = marksOf(c);
        if (!marks.only || c < 0) break;
        around.marksAfter += marks.count;
    }
    return around;
}

// What the keys of a number pad type.
std::optional<std::string_view> padKeys(KeyboardType keyboard) {
    switch (keyboard) {
    case KeyboardType::NumberPad: return "0123456789";
    case KeyboardType::DecimalPad: return "0123456789.";
    case KeyboardType::PhonePad: return "0123456789+*#";
    default: return std::nullopt;
    }
}

// The ASCII a full-width form (U+FF01-U+FF5E) stands for: a Chinese input method types digits
// and ＋ ＊ ＃ ． in full width.
UChar32 narrowed(UChar32 c) { return c >= 0xFF01 && c <= 0xFF5E ? c - 0xFEE0 : c; }

// Whether the input takes numbers: a pad, or the keyboard of numbers and punctuation.
bool isNumeric(KeyboardType keyboard) {
    return padKeys(keyboard) || keyboard == KeyboardType::NumbersAndPunctuation;
}

// What a number of the pad's kind is written with between its digits: spaces in any number,
// and hyphens, dots and parentheses in a phone number. A minus sign is none of them: "-500" is
// not 500.
bool isSeparator(UChar32 c, KeyboardType keyboard) {
    if (u_isUWhiteSpace(c)) return true;
    return keyboard == KeyboardType::PhonePad &&
           (c == '-' || c == '.' || c == '(' || c == ')' || (c >= 0x2010 && c <= 0x2015));
}

// What an input of this kind takes of `text` (see typeText), and whether it was cut; nothing
// when a pad refuses it.
struct Taken {
    std::string text;
    bool cut = false;
};

std::optional<Taken> takenText(const std::string& text, KeyboardType keyboard, bool multiline,
                               const Surroundings& around) {
    const size_t end = insertedEnd(text);
    Taken taken{{}, end < text.size()};
    taken.text.reserve(end);
    if (const auto keys = padKeys(keyboard)) {
        for (size_t i = 0; i < end;) {
            UChar32 c = 0;
            U8_NEXT(text.data(), i, end, c);
            c = narrowed(c);
            if (c < 0 || isSeparator(c, keyboard) || isHiddenControl(c) || isIgnorable(c)) continue;
            if (c >= 0x80 || keys->find(static_cast<char>(c)) == std::string_view::npos) return std::nullopt;
            taken.text += static_cast<char>(c);
        }
        return taken;
    }
    const bool narrows = isNumeric(keyboard);
    int run = around.marksBefore;  // combining marks in a row before the next character taken
    std::vector<size_t> runMarks;  // where this text's marks of that run start in taken.text
    UChar32 last = around.before;  // the last character taken
    for (size_t i = 0; i < end;) {
        const size_t start = i;
        UChar32 c = 0;
        U8_NEXT(text.data(), i, end, c);
        if (c < 0) continue;  // malformed bytes carry nothing
        if (isLineBreak(c) || c == '\t') {
            if (c == '\r' && i < end && text[i] == '\n') continue;  // CR LF is one break
            if (!multiline) taken.text += ' ';
            else taken.text += c == '\t' ? '\t' : '\n';
            run = 0;
            runMarks.clear();
            last = c;
            continue;
        }
        if (isHiddenControl(c)) continue;
        if (isIgnorable(c)) {
            const bool varies = isVariationSelector(c) && last > 0x20 && !isHiddenControl(last) &&
                                !u_isUWhiteSpace(last) && !isVariationSelector(last) && last != 0x200C && last != 0x200D;
            if (!varies) continue;
        }
        if (narrows) {
            const UChar32 ascii = narrowed(c);
            if (ascii != c) {
                taken.text += static_cast<char>(ascii);
                run = 0;
                runMarks.clear();
                last = ascii;
                continue;
            }
        }
        const Marks marks = marksOf(c);
        if (marks.only) {
            if (run + marks.count > kMaxMarksInARow) continue;
            run += marks.count;
            runMarks.push_back(taken.text.size());
        } else {
            run = marks.count;
            runMarks.clear();
        }
        taken.text.append(text, start, i - start);
        last = c;
        if (c == 0x1F3F4) {  // a subdivision flag keeps its tags
            const size_t tags = flagTags(text, i, end);
            taken.text.append(text, i, tags);
            i += tags;
        }
    }
    // Marks that end the text join those after the range.
    const int over = run + around.marksAfter - kMaxMarksInARow;
    if (around.marksAfter > 0 && over > 0 && !runMarks.empty())
        taken.text.resize(runMarks[runMarks.size() - std::min(runMarks.size(), size_t(over))]);
    return taken;
}

// Says `text` over the input's window.
void showNotice(View& input, const char* text) {
    if (auto window = input.window()) ProgressHUD::showNotice(window, text);
}

// Whether an input of this kind takes nothing of `text` though it refuses none of it: the text
// is only what the input drops (controls, invisible format characters, a pad's separators), so
// the person could not see what they copied.
bool takesNothing(const std::string& text, KeyboardType keyboard, bool multiline) {
    const auto taken = takenText(text, keyboard, multiline, {});
    return !text.empty() && taken && taken->text.empty() && !taken->cut;
}

}  // namespace

namespace {

// Replaces `range` of `text` with `replacement`, tells the text's index, and gives what it took
// away when `keep` says so. A deletion of most of a large text keeps the text it held (moved, not
// copied): the part it keeps is less than what it took.
std::shared_ptr<const std::string> replaceKeeping(std::string& text, Utf16Index& units, TextRange range,
                                                  const std::string& replacement, bool keep) {
    const size_t begin = std::min(units.offset(text, range.location), text.size());
    const size_t end = std::clamp(units.offset(text, range.end()), begin, text.size());
    static const std::shared_ptr<const std::string> nothing = std::make_shared<const std::string>();
    // In place: a key typed into a long text moves only what follows it.
    if (!keep || end == begin) {
        text.replace(begin, end - begin, replacement);
        units.replaced(text, begin, end, replacement.size());
        return nothing;
    }
    if (2 * (end - begin) < text.size()) {
        auto removed = std::make_shared<const std::string>(text, begin, end - begin);
        text.replace(begin, end - begin, replacement);
        units.replaced(text, begin, end, replacement.size());
        return removed;
    }
    std::string rest;
    rest.reserve(text.size() - (end - begin) + replacement.size());
    rest.append(text, 0, begin).append(replacement).append(text, end);
    auto held = std::make_shared<std::string>(std::move(text));
    text = std::move(rest);
    // What went before and after the removed part, cut from the held text in place.
    held->erase(end);
    held->erase(0, begin);
    units.replaced(text, begin, end, replacement.size());
    return held;
}

}  // namespace

bool typeText(TextInputParts parts, TextRange range, const std::string& typed, const TextChangeQuestion& ask,
              const std::function<void(TextRange)>& select) {
    auto* editing = dynamic_cast<TextEditing*>(parts.input);
    Utf16Index none;
    Utf16Index& units = editing ? editing->units_ : none;
    if (editing && editing->replaying_ != TextEditing::Replaying::No && editing->replayed_) {
        // An undo or a redo puts back what the input held: only the delegate is asked again.
        TextEditing::Held back = editing->replayed_;
        if (ask && !ask(range, *back)) return false;
        select(range);
        range = parts.selection;
        std::shared_ptr<TextEditing::Restored> restored = std::move(editing->restored_);
        TextEditing::Held removed;
        size_t putBack = 0;
        if (restored && restored->from == back && range.location == 0 && units.length(parts.text) <= range.end()) {
            // The whole text goes: the copy made ready off the main thread takes its place.
            removed = std::make_shared<const std::string>(std::move(parts.text));
            parts.text = std::move(restored->text);
            units.took(std::move(restored->units));
            putBack = units.length(parts.text);
            editing->restoredLayoutText_ = std::move(restored->laidOut);
            editing->restoredChanges_ = units.changes();
        } else {
            removed = replaceKeeping(parts.text, units, range, *back, true);
            putBack = utf16Length(*back);
        }
        parts.attributed.reset();
        parts.selection = {range.location + putBack, 0};
        editing->recordEdit({range.location, std::move(removed), std::move(back)});
        return true;
    }
    std::optional<Taken> taken = takenText(typed, parts.keyboard, parts.multiline, surroundings(parts.text, range, units));
    if (!taken) {
        if (parts.input) showNotice(*parts.input, kPadRefusalNotice);
        return false;
    }
    std::string uncut;  // what the limit left nothing of
    if (parts.maxLength > 0) {
        // A change never leaves the text longer than the limit, or than it was when it was
        // already longer (a text set in code): what does not fit goes, at a whole letter.
        const size_t length = units.length(parts.text);
        const size_t kept = length - std::min(range.length, length);
        const size_t room = std::max(parts.maxLength, length) - kept;
        if (utf16Length(taken->text) > room) {
            const size_t end = wholeCharactersEnd(taken->text, room);
            if (end == 0) uncut = taken->text;
            taken->text.resize(end);
            taken->cut = true;
        }
    }
    if (taken->text.empty() && !typed.empty()) {
        // The delegate still hears of a key the limit left nothing of: Return may close the
        // keyboard. Nothing goes in.
        if (!uncut.empty() && ask && !ask(range, uncut)) return false;
        if (taken->cut && parts.input) showNotice(*parts.input, kInsertionCutNotice);
        return false;
    }
    const std::string& replacement = taken->text;
    if (ask && !ask(range, replacement)) return false;
    select(range);
    range = parts.selection;
    const bool records = editing && editing->allowsCopy();  // a password keeps no history
    TextEditing::Held removed = replaceKeeping(parts.text, units, range, replacement, records);
    parts.attributed.reset();
    parts.selection = {range.location + utf16Length(replacement), 0};
    if (records) editing->recordEdit({range.location, std::move(removed), std::make_shared<const std::string>(replacement)});
    if (taken->cut && parts.input) showNotice(*parts.input, kInsertionCutNotice);
    return true;
}

void showInsertionCutNotice(View& input) { showNotice(input, kInsertionCutNotice); }

std::string fittingStart(const std::string& text, TextRange range, const std::string& replacement, size_t limit) {
    const size_t length = utf16Length(text);
    const size_t kept = length - std::min(range.length, length);
    if (kept >= limit) return {};
    return replacement.substr(0, wholeCharactersEnd(replacement, limit - kept));
}

bool dragsOnlyVertically(const GestureRecognizer& recognizer) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(recognizer.view());
    if (!scroll || scroll->panGestureRecognizer().get() != &recognizer) return false;
    return !scroll->alwaysBounceHorizontal() && scroll->maximumContentOffset().x <= scroll->minimumContentOffset().x;
}

std::optional<TextRange> backspaceRange(const std::string& text, TextRange selection, const Utf16Index& units) {
    if (selection.length > 0) return selection;
    if (selection.location == 0) return std::nullopt;
    // The unit before the caret, and the one before it when both start at the same byte (a pair).
    const size_t at = selection.location - 1;
    const size_t start = at > 0 && units.offset(text, at - 1) == units.offset(text, at) ? at - 1 : at;
    return TextRange{start, selection.location - start};
}

}  // namespace ui

// --- Desktop editing

namespace ui {

namespace {

// A text this large let go (a pasted clipboard) gives the heap's free pages back to the system.
constexpr size_t kLargeTextBytes = 1 << 20;
// A text this long, deleted or let go with its input, lets go of a layout that held some hundred
// times its bytes (Pango's lines, items and glyphs): the heap's free pages go back then too.
constexpr size_t kLargeLayoutTextBytes = 64 << 10;

// The slices a key, a click or a drag always lays out to find where it takes the caret, however
// long they take (a move mostly lands within a slice or two of what is laid out): past them, only
// within kMoveLayoutMilliseconds.
constexpr int kMoveSlices = 2;

// A move landing this far past the lines laid out so far (UTF-16 units) is answered by the lines
// around where it lands laid out apart from the rest (render::TextLayout::apart), without first
// laying out on towards it: laying out the text between would take seconds or minutes.
constexpr size_t kApartFar = 8 * kLayoutSliceWork;
// Lines laid out apart start at the paragraph holding the position half a slice before where a
// move starts (so a move up a line or back a word stays within them), no more than four slices'
// bytes before it, and are laid out a slice at a time until they hold where it starts, six
// slices at most.
constexpr size_t kApartBefore = kLayoutSliceWork / 2;
constexpr size_t kApartFarthest = 4 * kLayoutSliceWork;
constexpr int kApartSlices = 6;

// How long a pass of the run loop lays out a long text, slice after slice, before it leaves the
// rest to the next: well within a frame, with room for the frame.
constexpr std::chrono::milliseconds kLayoutPassTime{10};

// A thread of its own that frees large layouts and gives the heap's free pages back, in the
// order it is asked: a layout of a long text holds millions of small blocks (Pango's lines,
// items and glyphs, several a line), whose freeing, and the trim after it, held the main thread
// for seconds. It and its queue live for the process: the app may quit while it works.
class LettingGo {
public:
    static LettingGo& shared() {
        static LettingGo* lettingGo = new LettingGo;
        return *lettingGo;
    }
    // Frees `layout` there, a piece at a time (render::TextLayout::freeInSteps), when nothing
    // else holds it: only then is nothing it frees used by another; else lets go of it here.
    void free(std::shared_ptr<const render::TextLayout>&& layout) {
        if (!layout) return;
        if (layout.use_count() != 1) return layout.reset();
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(layout));
        wake_.notify_one();
    }
    // Gives back what the heap holds free once what was asked before is freed.
    void trim() {
        std::lock_guard lock(mutex_);
        trim_ = true;
        wake_.notify_one();
    }

private:
    LettingGo() { std::thread([this] { run(); }).detach(); }
    void run() {
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty() || trim_; });
            if (!queue_.empty()) {
                std::shared_ptr<const render::TextLayout> layout = std::move(queue_.front());
                queue_.pop_front();
                lock.unlock();
                render::TextLayout::freeInSteps(std::move(layout));
                continue;
            }
            trim_ = false;
            lock.unlock();
            malloc_trim(0);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<const render::TextLayout>> queue_;
    bool trim_ = false;
};

// Gives back what the heap holds free, off the main thread, once a later run-loop pass came:
// callers let go of what they free first (a layout's pieces are freed when its last holder lets
// it go, and GLib takes them from malloc from the program's start: see
// render/TextLayoutSlices.h). glibc keeps freed memory in its heap, and after freeing a large
// block it takes the next large ones from the heap rather than mapping them: the process would
// stay as large as the largest text it ever held.
void trimHeapSoon() {
    dispatch::main([] { LettingGo::shared().trim(); });
}

// The main thread's own time: other processes on the machine leave its work as much as ever.
std::chrono::nanoseconds threadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::string substring(const std::string& text, const Utf16Index& units, TextRange range) {
    size_t begin = units.offset(text, range.location);
    size_t end = std::max(begin, units.offset(text, range.end()));
    return text.substr(begin, end - begin);
}

}  // namespace

TextEditing::~TextEditing() {
    if (!layout_ || layout_->source().text.size() < kLargeLayoutTextBytes) return;
    LettingGo::shared().free(std::move(layout_));
    trimHeapSoon();
}

size_t TextEditing::anchor(TextRange selection) const {
    if (hasAnchor_ && (anchor_ == selection.location || anchor_ == selection.end())) return anchor_;
    return selection.location;
}

size_t TextEditing::activeEnd(TextRange selection) const {
    if (selection.length == 0) return selection.location;
    return anchor(selection) == selection.location ? selection.end() : selection.location;
}

size_t TextEditing::snapped(size_t index, bool forward) const {
    const std::string& text = editedText();
    const size_t length = editedLength();
    index = std::min(index, length);
    // Inside a pair, the units before and at the index start at the same byte.
    if (index == 0 || index == length || units_.offset(text, index) != units_.offset(text, index - 1)) return index;
    return forward ? index + 1 : index - 1;
}

void TextEditing::moveCaret(size_t to, bool extend) {
    if (extend) {
        size_t from = anchor(editedSelection());
        anchor_ = from;
        hasAnchor_ = true;
        selectEdited({std::min(from, to), from > to ? from - to : to - from});
        fillPrimary();
    } else {
        anchor_ = to;
        hasAnchor_ = true;
        selectEdited({to, 0});
    }
    // Laid out past the caret as a move lays out (see layoutUntil): a caret moved far past the
    // lines laid out so far (Control+End) is placed and shown once the slices reach it.
    layoutPast(activeEnd(editedSelection()));
    keepCaretVisible();
}

bool TextEditing::laysOut(const render::TextLayoutSource& laidOut, bool) const { return editingLayoutSource() == laidOut; }

render::TextLayoutSource TextEditing::editingLayoutSourceTaking(std::string&& text) const {
    render::TextLayoutSource source = editingLayoutSource();
    source.text = std::move(text);
    return source;
}

std::shared_ptr<const render::TextLayout> TextEditing::editingLayout() const {
    const bool sameText = layout_ && laidOutChanges_ == units_.changes() && layout_->source().text.size() == editedText().size();
    if (!layout_) {
        layout_ = std::make_shared<const render::TextLayout>(editingLayoutSource(), kLayoutSliceWork);
    } else if (!laysOut(layout_->source(), sameText)) {
        // (The text an undo put back comes with its copy for the layout, made off the main thread.)
        render::TextLayoutSource source = restoredLayoutText_ && restoredChanges_ == units_.changes()
                                              ? editingLayoutSourceTaking(std::move(*restoredLayoutText_))
                                              : editingLayoutSource();
        restoredLayoutText_.reset();
        // A change of the text alone is laid out again only where it reaches: a key typed into
        // a long text costs the lines it reaches, not the whole text again.
        const size_t before = layout_->source().text.size(), after = source.text.size();
        std::shared_ptr<const render::TextLayout> previous = std::move(layout_);
        apart_.reset();
        layout_ = std::make_shared<const render::TextLayout>(std::move(source), *previous, kLayoutSliceWork);
        // A large text deleted gives back what its layout's pieces held, once the layout before
        // the change is freed, where the person does not wait. (The text tells, not the layout:
        // one laid out a slice at a time holds less than its text until it is whole.)
        if (before >= after + kLargeLayoutTextBytes) {
            LettingGo::shared().free(std::move(previous));
            trimHeapSoon();
        }
    }
    // The layout's text is the text now: until the text changes, it is not compared again.
    laidOutChanges_ = units_.changes();
    if (!layout_->complete()) layOutRestLater();
    return layout_;
}

std::shared_ptr<const render::TextLayout> TextEditing::wholeLayout() const {
    auto layout = editingLayout();
    if (layout->complete()) return layout;
    layout_ = std::make_shared<const render::TextLayout>(render::TextLayout::continuing(*layout, 0));
    return layout_;
}

std::shared_ptr<const render::TextLayout> TextEditing::layoutUntil(const std::function<bool(const render::TextLayout&)>& reached) const {
    auto layout = editingLayout();
    const auto began = threadTime();
    for (int slices = 0; !layout->complete() && !reached(*layout); ++slices) {
        // A move mostly lands within a slice or two of what is laid out: those it always takes.
        // What waited is done after a pass of slices, on what that laid out, and lays out nothing
        // itself: the next pass lays out more.
        if (doingWaiting_ ||
            (slices >= kMoveSlices && threadTime() - began >= std::chrono::milliseconds(kMoveLayoutMilliseconds))) {
            shortOfLines_ = true;
            break;
        }
        layout_ = std::make_shared<const render::TextLayout>(render::TextLayout::continuing(*layout, kLayoutSliceWork));
        layout = layout_;
    }
    return layout;
}

std::shared_ptr<const render::TextLayout> TextEditing::layoutPast(size_t index) const {
    auto reaches = [index](const render::TextLayout& layout) { return layout.length() > index; };
    auto layout = editingLayout();
    const bool far = !layout->complete() && index > layout->length() + kApartFar;
    if (!far) {
        layout = layoutUntil(reaches);
        if (!shortOfLines_) return layout;
    }
    if (auto apart = linesApart(index)) {
        shortOfLines_ = false;
        return apart;
    }
    return far ? layoutUntil(reaches) : layout;
}

std::shared_ptr<const render::TextLayout> TextEditing::linesApart(size_t index) const {
    auto layout = editingLayout();
    auto reaches = [index](const render::TextLayout& apart) { return apart.complete() || apart.length() > index; };
    auto holds = [&](const render::TextLayout& apart) {
        return &apart.source() == &layout->source() && (apart.start() == 0 || apart.start() + kApartBefore <= index) && reaches(apart);
    };
    if (apart_ && holds(*apart_)) return apart_;
    const size_t from = snapped(index - std::min(index, kApartBefore), false);
    auto apart = render::TextLayout::apart(*layout, units_.offset(editedText(), from), from, kApartFarthest, kLayoutSliceWork);
    for (int slices = 1; apart && !reaches(*apart) && slices < kApartSlices; ++slices)
        apart = render::TextLayout::continuing(*apart, kLayoutSliceWork);
    if (!apart || !holds(*apart)) return nullptr;
    apart_ = std::make_shared<const render::TextLayout>(std::move(*apart));
    return apart_;
}

std::shared_ptr<const render::TextLayout> TextEditing::layoutBelow(Point point) const {
    // Laid out to below the point, the line it is level with is the whole text's: the next line
    // starts lower still.
    const double y = point.y - editingTextOrigin(*editingLayout()).y;
    return layoutUntil([y](const render::TextLayout& layout) { return layout.size().height > y; });
}

size_t TextEditing::foundAfter(size_t from, const std::function<size_t(const render::TextLayout&, size_t)>& find) const {
    auto layout = layoutPast(from);
    for (size_t at = from;;) {
        const size_t found = find(*layout, at);
        if (layout->complete() || found < layout->length() || shortOfLines_) return found;
        // Nothing found before where the lines laid out so far end: it lies there or after.
        at = std::max(at, layout->length() - 1);
        layout = layoutPast(layout->length());
    }
}

void TextEditing::layOutRestLater() const {
    if (sliceScheduled_) return;
    sliceScheduled_ = true;
    // Below the window's input and drawing (an idle of the loop's own context), a pass at a
    // time: a key that comes meanwhile waits for one pass of slices at most.
    auto* weak = new std::weak_ptr<const View>(editingView().weak_from_this());
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto view = std::const_pointer_cast<View>(static_cast<std::weak_ptr<const View>*>(data)->lock());
            if (auto* self = dynamic_cast<TextEditing*>(view.get())) self->layOutNextSlice();
            return G_SOURCE_REMOVE;
        },
        weak, [](gpointer data) { delete static_cast<std::weak_ptr<const View>*>(data); });
}

void TextEditing::layOutNextSlice() {
    sliceScheduled_ = false;
    auto keep = editingView().shared_from_this();
    // (A text view not being edited is drawn from this layout too, and laid out alike.)
    if (!layout_ || layout_->complete()) return doWaiting();
    // Slices until the pass has worked about a frame's part: as much as the machine lays out in
    // that time, so the rest comes soon on a fast one and no pass runs long on a slow one. The
    // thread's own time: other processes on the machine leave the pass as much work as ever. A
    // slice at a time: a pass runs past its time by one slice at most (four of text of both
    // directions held the thread some 40 ms).
    const auto began = threadTime();
    do {
        layout_ = std::make_shared<const render::TextLayout>(render::TextLayout::continuing(*layout_, kLayoutSliceWork));
    } while (!layout_->complete() && threadTime() - began < kLayoutPassTime);
    if (!layout_->complete()) layOutRestLater();
    editingView().setNeedsDisplay();
    if (caretOwed_) keepCaretVisible();
    doWaiting();
    // The desktop window draws again after a pass that ran a task (an idle is none): one that
    // does nothing has it draw what this slice laid out.
    dispatch::main([] {});
}

Rect TextEditing::caretRect() const {
    if (!isEditingText()) return {};
    auto layout = editingLayout();
    const size_t at = activeEnd(editedSelection());
    // Past the lines laid out so far the caret is not drawn (nor placed) until they reach it.
    if (!layout->complete() && at >= layout->length()) return {};
    Point origin = editingTextOrigin(*layout);
    Rect caret = layout->caretRect(at);
    return {origin.x + caret.x - 1, origin.y + caret.y, 2, caret.height};  // centred on the boundary
}

void TextEditing::keepCaretVisible() {
    if (!isEditingText()) return;
    auto layout = editingLayout();
    const size_t caret = activeEnd(editedSelection());
    // A caret past the lines laid out so far is shown once the slices reach it: the end of
    // what is laid out now is not where it is.
    caretOwed_ = !layout->complete() && caret >= layout->length();
    if (caretOwed_) return;
    scrollCaretIntoView(layout->caretRect(caret), *layout);
}

void TextEditing::editingPressed(Point point) {
    if (!isEditingText()) return;
    inTurn([this, point] { return pressedAt(point, false); });
}

void TextEditing::editingDragged(Point point) {
    if (!isEditingText()) return;
    inTurn([this, point] { return pressedAt(point, true); });
}

bool TextEditing::pressedAt(Point point, bool extend) {
    if (!isEditingText()) return true;
    auto layout = layoutBelow(point);
    if (shortOfLines_) return false;
    Point origin = editingTextOrigin(*layout);
    goalX_.reset();
    moveCaret(snapped(layout->indexAt({point.x - origin.x, point.y - origin.y}), false), extend);
    return true;
}

void TextEditing::inTurn(std::function<bool()> act) {
    if (waiting_.empty() || doingWaiting_) {
        shortOfLines_ = false;
        if (act()) return;
    }
    waiting_.push_back(std::move(act));
    layOutRestLater();
}

void TextEditing::doWaiting() {
    if (waiting_.empty() || doingWaiting_) return;
    if (!isEditingText()) {
        waiting_.clear();
        return;
    }
    auto keep = editingView().shared_from_this();
    doingWaiting_ = true;
    const auto began = threadTime();
    while (!waiting_.empty() && isEditingText() && threadTime() - began < kLayoutPassTime) {
        shortOfLines_ = false;
        std::function<bool()> act = waiting_.front();
        if (!act()) break;  // its lines come in a later pass
        if (!waiting_.empty()) waiting_.pop_front();
    }
    doingWaiting_ = false;
    if (!isEditingText()) waiting_.clear();
    // (What waits for a restore's copies goes on once they come.)
    if (!waiting_.empty() && !restoringUnderWay_) layOutRestLater();
}

bool TextEditing::typingWaits(const std::string& text) {
    if (waiting_.empty() || !isEditingText()) return false;
    inTurn([this, text] {
        if (isEditingText()) replaceEdited(editedSelection(), text);
        return true;
    });
    return true;
}

void TextEditing::selectAll() {
    if (!isEditingText()) return;
    goalX_.reset();
    anchor_ = 0;
    hasAnchor_ = true;
    selectEdited({0, editedLength()});
    fillPrimary();
    keepCaretVisible();
}

void TextEditing::fillPrimary() const {
    const TextRange selection = editedSelection();
    if (!isEditingText() || !allowsCopy() || selection.length == 0) return;
    Clipboard::shared().setPrimaryText(substring(editedText(), units_, selection));
}

void TextEditing::copy() const {
    TextRange selection = editedSelection();
    if (!isEditingText() || !allowsCopy() || selection.length == 0) return;
    Clipboard::shared().setText(substring(editedText(), units_, selection));
}

void TextEditing::cut() {
    TextRange selection = editedSelection();
    if (!isEditingText() || !allowsCopy() || selection.length == 0) return;
    // The text moves to the clipboard only when the change is taken: a refused cut leaves
    // both the input and the clipboard as they were.
    std::string removed = substring(editedText(), units_, selection);
    goalX_.reset();
    if (replaceEdited(selection, "")) Clipboard::shared().setText(removed);
    keepCaretVisible();
}

void TextEditing::paste() { pasteFrom(&Clipboard::readText); }

void TextEditing::pastePrimaryAt(Point point) {
    auto keep = editingView().shared_from_this();
    if (isEditingText()) {
        goalX_.reset();
        editingPressed(point);
    } else if (!beginEditingAt(point) || !isEditingText()) {
        return;
    }
    pasteFrom(&Clipboard::readPrimaryText);
}

void TextEditing::pasteFrom(void (Clipboard::*read)(Clipboard::Reply) const) {
    if (!isEditingText()) return;
    std::weak_ptr<View> weak = editingView().weak_from_this();
    (Clipboard::shared().*read)([weak, session = session_](ClipboardText pasted) {
        auto view = weak.lock();
        auto* self = dynamic_cast<TextEditing*>(view.get());
        if (!self) return;
        if (pasted.failed) return showNotice(*view, kPasteFailedNotice);
        if (!pasted.text || pasted.text->empty()) return;
        // Keys typed while the text was on its way moved the caret or changed the text: the
        // paste lands where the caret is now, over what is selected now. Editing that ended
        // meanwhile leaves it nowhere to land, and the person is told.
        if (!self->isEditingText() || self->session_ != session) return showNotice(*view, kPasteFailedNotice);
        // Behind the keys that wait for their lines, if any: where they leave the caret.
        self->inTurn([self, text = pasted.text, session] {
            if (!self->isEditingText() || self->session_ != session) return true;
            self->goalX_.reset();
            // What a large paste brought is let go once it is in (the input keeps what it takes).
            if (text->size() >= kLargeTextBytes) trimHeapSoon();
            if (!self->replaceEdited(self->editedSelection(), *text)) {
                if (takesNothing(*text, self->editedKeyboard(), self->isMultiline()))
                    showNotice(self->editingView(), kInvisiblePasteNotice);
                return true;
            }
            self->keepCaretVisible();
            return true;
        });
    });
}

bool TextEditing::editingKeyPressed(const KeyPress& press) {
    if (!isEditingText() || !usesKey(press)) return false;
    auto keep = editingView().shared_from_this();
    // Tab leaves the input: it waits for nothing.
    if (press.key == Key::Tab) return applyKey(press);
    inTurn([this, press] { return !isEditingText() || applyKey(press); });
    return true;
}

bool TextEditing::usesKey(const KeyPress& press) const {
    switch (press.key) {
    case Key::Backspace:
    case Key::Return:
    case Key::Delete:
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End:
    case Key::Tab: return true;
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown: return isMultiline();
    case Key::Insert: return press.shift && !press.control;
    case Key::Z:
    case Key::Y:
    case Key::A:
    case Key::C:
    case Key::X:
    case Key::V: return press.control;
    default: return false;
    }
}

bool TextEditing::applyKey(const KeyPress& press) {
    const TextRange selection = editedSelection();
    const size_t active = activeEnd(selection);
    const size_t length = editedLength();
    // Up and Down keep their column only from where the last of them left the caret.
    std::optional<double> goal = goalX_;
    goalX_.reset();
    // The lines the key needs are not laid out yet: it waits for them, as it was.
    auto waits = [&] {
        goalX_ = goal;
        return false;
    };
    switch (press.key) {
    case Key::Backspace:
        editingBackspace();
        keepCaretVisible();
        return true;
    case Key::Return:
        editingReturn();
        keepCaretVisible();
        return true;
    case Key::Delete:
        if (selection.length > 0) {
            replaceEdited(selection, "");
        } else if (selection.location < length) {
            const size_t found = foundAfter(selection.location, [](const render::TextLayout& layout, size_t at) { return layout.nextPosition(at); });
            if (shortOfLines_) return waits();
            size_t next = snapped(found, true);
            if (next > selection.location) replaceEdited({selection.location, next - selection.location}, "");
        }
        keepCaretVisible();
        return true;
    case Key::Left:
    case Key::Right: {
        const bool forward = press.key == Key::Right;
        if (selection.length > 0 && !press.shift) {
            moveCaret(forward ? selection.end() : selection.location, false);
            return true;
        }
        // Laid out only as far as the move goes.
        size_t to = 0;
        if (forward) {
            to = foundAfter(active, [&](const render::TextLayout& layout, size_t at) {
                return press.control ? layout.nextWordEnd(at) : layout.nextPosition(at);
            });
        } else {
            auto layout = layoutPast(active);
            to = press.control ? layout->previousWordStart(active) : layout->previousPosition(active);
            // Lines laid out apart answer only after their start.
            if (to <= layout->start() && layout->start() > 0) shortOfLines_ = true;
        }
        if (shortOfLines_) return waits();
        moveCaret(snapped(to, forward), press.shift);
        return true;
    }
    case Key::Home:
    case Key::End: {
        const bool toEnd = press.key == Key::End;
        size_t to = toEnd ? length : 0;
        if (isMultiline() && !press.control) {
            auto layout = layoutPast(active);
            if (shortOfLines_) return waits();
            to = toEnd ? layout->lineEnd(active) : layout->lineStart(active);
        }
        moveCaret(snapped(to, toEnd), press.shift);
        return true;
    }
    case Key::Up:
    case Key::Down: {
        const bool down = press.key == Key::Down;
        size_t from = active;
        if (selection.length > 0 && !press.shift) from = down ? selection.end() : selection.location;
        double x = 0;
        if (goal && goalIndex_ == from) {
            x = *goal;
        } else {
            auto layout = layoutPast(from);
            if (shortOfLines_) return waits();
            x = layout->caretRect(from).x;
        }
        const size_t to = foundAfter(from, [&](const render::TextLayout& layout, size_t) { return layout.indexOnLine(from, down ? 1 : -1, x); });
        if (shortOfLines_) return waits();
        moveCaret(snapped(to, down), press.shift);
        goalX_ = x;
        goalIndex_ = activeEnd(editedSelection());
        return true;
    }
    case Key::PageUp:
    case Key::PageDown: {
        // A page is the input's height: the content moves by it and the caret with it, keeping
        // its place in the input and its column, as far as the text goes (to its start or end).
        const bool down = press.key == Key::PageDown;
        size_t from = active;
        if (selection.length > 0 && !press.shift) from = down ? selection.end() : selection.location;
        auto layout = layoutPast(from);
        if (shortOfLines_) return waits();
        const Rect caret = layout->caretRect(from);
        const double x = goal && goalIndex_ == from ? *goal : caret.x;
        const double page = editingView().bounds().height;
        const double y = caret.y + caret.height / 2 + (down ? page : -page);
        size_t to = 0;
        if (layout->start() > 0) {
            // Lines laid out apart: the page lands within them, or it waits.
            if (y < 0 || (!layout->complete() && y >= layout->size().height)) return waits();
            to = y >= layout->size().height ? length : layout->indexAt({x, y});
        } else if (y >= 0) {
            layout = layoutUntil([y](const render::TextLayout& laidOut) { return laidOut.size().height > y; });
            if (shortOfLines_) return waits();
            to = layout->complete() && y >= layout->size().height ? length : layout->indexAt({x, y});
        }
        scrollEditingBy(down ? page : -page);
        moveCaret(snapped(to, down), press.shift);
        goalX_ = x;
        goalIndex_ = activeEnd(editedSelection());
        return true;
    }
    case Key::Tab:
        focusNextInput(editingView(), press.shift);
        return true;
    case Key::Insert:
        paste();
        return true;
    case Key::Z:
    case Key::Y: {
        const bool undoing = press.key == Key::Z && !press.shift;
        if (restoring(undoing)) return waits();
        if (undoing) undo();
        else redo();
        keepCaretVisible();
        return true;
    }
    case Key::A:
    case Key::C:
    case Key::X:
    case Key::V:
        if (press.key == Key::A) selectAll();
        if (press.key == Key::C) copy();
        if (press.key == Key::X) cut();
        if (press.key == Key::V) paste();
        return true;
    default:
        return true;
    }
}

// --- Tab order

namespace {

bool isTextInput(const View& view) {
    return dynamic_cast<const TextEditing*>(&view) != nullptr;
}

// The inputs under `view` a person can reach: shown, touchable, with a size, taking the keyboard.
void collectInputs(View& view, std::vector<std::pair<Rect, View*>>& found) {
    if (view.isHidden() || view.alpha() <= 0.01 || !view.isUserInteractionEnabled()) return;
    if (isTextInput(view)) {
        Rect frame = view.convertRectTo(view.bounds(), nullptr);
        if (frame.width > 0 && frame.height > 0 && view.canBecomeFirstResponder()) found.push_back({frame, &view});
        return;
    }
    for (const auto& child : view.subviews())
        if (child) collectInputs(*child, found);
}

// Top to bottom; inputs whose tops lie above the middle of a row's first input share its row,
// left to right.
void sortInReadingOrder(std::vector<std::pair<Rect, View*>>& inputs) {
    std::stable_sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
    for (size_t row = 0; row < inputs.size();) {
        size_t end = row + 1;
        const double middle = inputs[row].first.y + inputs[row].first.height / 2;
        while (end < inputs.size() && inputs[end].first.y < middle) ++end;
        std::stable_sort(inputs.begin() + static_cast<std::ptrdiff_t>(row), inputs.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
        row = end;
    }
}

// Whether clicks anywhere on what shows of `input` reach it, so the person sees all of it and
// what they type there: false when a view drawn later (a sheet slid over it, a dimmed layer)
// covers any of it. An input scrolled out of its list's sight counts as reachable: Tab scrolls
// it in.
bool uncovered(Window& window, View& input) {
    Rect shown = input.convertRectTo(input.bounds(), nullptr).intersection(window.bounds());
    for (auto parent = input.superview(); parent && parent.get() != &window; parent = parent->superview())
        shown = shown.intersection(parent->convertRectTo(parent->bounds(), nullptr));
    if (shown.width <= 0 || shown.height <= 0) return true;
    // Its corners, the middles of its edges and its middle, a little inside.
    const double insetX = std::min(2.0, shown.width / 4), insetY = std::min(2.0, shown.height / 4);
    for (double fx : {0.0, 0.5, 1.0}) {
        for (double fy : {0.0, 0.5, 1.0}) {
            const Point at{shown.x + insetX + fx * (shown.width - 2 * insetX), shown.y + insetY + fy * (shown.height - 2 * insetY)};
            ViewPtr hit = window.hitTest(at);
            if (!hit || (hit.get() != &input && !hit->isDescendantOf(&input))) return false;
        }
    }
    return true;
}

}  // namespace

bool focusNextInput(View& from, bool backward) {
    auto window = from.window();
    if (!window || &from == window.get()) return false;
    auto keep = from.shared_from_this();
    // The inputs of the dialog in front while one is up, else those of the screen.
    View* scope = window->frontDialog();
    if (scope && !from.isDescendantOf(scope)) return false;
    if (!scope) {
        scope = &from;
        for (auto parent = scope->superview(); parent && parent != window; parent = parent->superview())
            scope = parent.get();
    }
    std::vector<std::pair<Rect, View*>> inputs;
    collectInputs(*scope, inputs);
    std::erase_if(inputs, [&](const auto& input) { return input.second != &from && !uncovered(*window, *input.second); });
    sortInReadingOrder(inputs);
    const size_t count = inputs.size();
    auto at = std::find_if(inputs.begin(), inputs.end(), [&](const auto& input) { return input.second == &from; });
    if (at == inputs.end() || count < 2) return false;
    const size_t here = static_cast<size_t>(at - inputs.begin());
    std::vector<ViewPtr> order;
    for (size_t step = 1; step < count; ++step)
        order.push_back(inputs[(backward ? here + count - step : here + step) % count].second->shared_from_this());
    const ViewPtr front = window->subviews().empty() ? nullptr : window->subviews().back();
    for (const ViewPtr& input : order) {
        if (input->becomeFirstResponder()) {
            // A field further down a list is scrolled into sight.
            for (auto parent = input->superview(); parent; parent = parent->superview()) {
                if (auto* scroll = dynamic_cast<ScrollView*>(parent.get())) {
                    scroll->scrollRectToVisible(input->convertRectTo(input->bounds(), scroll), false);
                    break;
                }
            }
            return true;
        }
        // A delegate that answered by doing something else (ending editing, showing a picker
        // or a screen) ends the search there, as a tap on its input would have.
        const ViewPtr nowFront = window->subviews().empty() ? nullptr : window->subviews().back();
        if (window->firstResponder() != &from || nowFront != front || !input->window()) return false;
    }
    return false;
}

// --- Undo and the edit menu

namespace {

bool isBlank(const std::string& text) {
    return !text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t');
}

}  // namespace

void TextEditing::editingSessionChanged() {
    ++session_;
    // Keys and clicks waiting for their lines were the session's.
    if (!doingWaiting_) waiting_.clear();
    forgetEdits();
}

void TextEditing::forgetEdits() {
    units_.reset();
    undos_.clear();
    redos_.clear();
    historyBytes_ = 0;
    typingRun_ = false;
    restored_.reset();
    restoredLayoutText_.reset();
    auto& menu = MenuController::shared();
    if (menu.isMenuVisible() && menu.targetView().get() == &editingView()) menu.setMenuVisible(false);
}

void TextEditing::recordEdit(Edit edit) {
    // The menu was for the text as it was.
    auto& menu = MenuController::shared();
    if (menu.isMenuVisible() && menu.targetView().get() == &editingView()) menu.setMenuVisible(false);
    const size_t bytes = edit.bytes();
    if (replaying_ != Replaying::No) {
        // An undo's change is what a redo makes again, and the other way round.
        (replaying_ == Replaying::Undo ? redos_ : undos_).push_back(std::move(edit));
        historyBytes_ += bytes;
        typingRun_ = false;
        return;
    }
    for (const auto& old : redos_) historyBytes_ -= old.bytes();
    redos_.clear();
    // Typing in a row is one change: characters typed one after another (up to the first after a
    // space or a line break), or characters taken away one after another by Backspace or Delete.
    const std::string& inserted = *edit.inserted;
    const std::string& removed = *edit.removed;
    // (Two units are at most eight bytes: a long text is not counted for it.)
    auto fewUnits = [](const std::string& text) { return !text.empty() && text.size() <= 8 && utf16Length(text) <= 2; };
    const bool typed = fewUnits(inserted);
    const bool erased = inserted.empty() && fewUnits(removed);
    bool merged = false;
    if (typingRun_ && !undos_.empty()) {
        Edit& last = undos_.back();
        const bool typedOn = typed && removed.empty() && !last.inserted->empty() &&
                             edit.at == last.at + utf16Length(*last.inserted) &&
                             !(isBlank(*last.inserted) && !isBlank(inserted));
        const bool erasedOn = erased && last.inserted->empty();
        merged = true;
        if (typedOn) {
            last.inserted = std::make_shared<const std::string>(*last.inserted + inserted);
        } else if (erasedOn && edit.at + utf16Length(removed) == last.at) {  // Backspace
            last.removed = std::make_shared<const std::string>(removed + *last.removed);
            last.at = edit.at;
        } else if (erasedOn && edit.at == last.at) {  // Delete
            last.removed = std::make_shared<const std::string>(*last.removed + removed);
        } else {
            merged = false;
        }
        if (merged) historyBytes_ += bytes;
    }
    if (!merged) {
        typingRun_ = typed || erased;
        undos_.push_back(std::move(edit));
        historyBytes_ += bytes;
    }
    // The oldest changes go first when the history holds too much; the latest stays whatever its
    // size.
    size_t dropped = 0;
    while (historyBytes_ > kUndoBytes && dropped + 1 < undos_.size()) {
        historyBytes_ -= undos_[dropped].bytes();
        ++dropped;
    }
    undos_.erase(undos_.begin(), undos_.begin() + static_cast<std::ptrdiff_t>(dropped));
}

bool TextEditing::restoring(bool undoing) {
    const auto& from = undoing ? undos_ : redos_;
    if (!isEditingText() || from.empty()) return false;
    // A large text put back in place of the whole text (a deletion of all of it undone).
    const Edit& edit = from.back();
    if (edit.removed->size() < kLargeTextBytes || edit.at != 0 || edit.inserted->size() != editedText().size()) return false;
    if (restored_ && restored_->from == edit.removed) return false;
    if (restoringUnderWay_) return true;
    restoringUnderWay_ = true;
    auto job = std::make_shared<Restored>();
    job->from = edit.removed;
    std::weak_ptr<View> weak = editingView().weak_from_this();
    // The held text is never changed: the copies read it as the main thread goes on.
    dispatch::global([job, weak] {
        job->text = *job->from;
        job->laidOut = *job->from;
        job->units.length(job->text);
        dispatch::main([job, weak] {
            auto view = weak.lock();
            auto* self = dynamic_cast<TextEditing*>(view.get());
            if (!self) return;
            self->restoringUnderWay_ = false;
            // Only while that change is still the one to undo or redo.
            auto next = [&](const std::vector<Edit>& edits) { return !edits.empty() && edits.back().removed == job->from; };
            if (next(self->undos_) || next(self->redos_)) self->restored_ = job;
            self->layOutRestLater();
        });
    });
    return true;
}

bool TextEditing::undo() { return replay(true); }

bool TextEditing::redo() { return replay(false); }

bool TextEditing::replay(bool undoing) {
    auto& from = undoing ? undos_ : redos_;
    if (!isEditingText() || from.empty()) return false;
    auto keep = editingView().shared_from_this();
    const Edit edit = from.back();
    const size_t count = from.size();
    // A change made past the history (the clear button) leaves it nothing to go back through.
    const std::string& text = editedText();
    const size_t begin = units_.offset(text, edit.at);
    if (begin > text.size() || text.compare(begin, edit.inserted->size(), *edit.inserted) != 0) {
        forgetEdits();
        return false;
    }
    goalX_.reset();
    replaying_ = undoing ? Replaying::Undo : Replaying::Redo;
    replayed_ = edit.removed;
    const bool done = replaceEdited({edit.at, utf16Length(*edit.inserted)}, *edit.removed);
    replaying_ = Replaying::No;
    replayed_.reset();
    // The change replayed leaves its list, unless the delegate set the text itself meanwhile
    // (the history went with it).
    if (done && from.size() == count) {
        historyBytes_ -= from.back().bytes();
        from.pop_back();
    }
    return done;
}

void TextEditing::attachEditMenu() {
    if (menuAttached_) return;
    menuAttached_ = true;
    std::weak_ptr<View> weak = editingView().weak_from_this();
    auto press = std::make_shared<LongPressGestureRecognizer>([weak](GestureRecognizer& recognizer) {
        auto view = weak.lock();
        auto* self = dynamic_cast<TextEditing*>(view.get());
        if (self && recognizer.state() == GestureState::Began) self->showEditMenu(recognizer.locationInView(view.get()));
    });
    // Only an input that can be edited offers the menu: a long press elsewhere stays a press.
    press->shouldBegin = [weak](GestureRecognizer&) {
        auto view = weak.lock();
        return view && view->canBecomeFirstResponder();
    };
    editingView().addGestureRecognizer(press);
}

void TextEditing::showEditMenu(Point point) {
    auto keep = editingView().shared_from_this();
    if (!isEditingText() && (!beginEditingAt(point) || !isEditingText())) return;
    const uint64_t asked = ++menuAsked_;
    menuShown_ = false;
    offerEditMenu(false);
    // Whether "粘贴" applies is the clipboard's to say; its answer may come later.
    std::weak_ptr<View> weak = editingView().weak_from_this();
    Clipboard::shared().readText([weak, asked, session = session_](ClipboardText read) {
        auto view = weak.lock();
        auto* self = dynamic_cast<TextEditing*>(view.get());
        if (!self || self->menuAsked_ != asked || self->session_ != session || !self->isEditingText()) return;
        if (!read.text || read.text->empty()) return;
        // A menu the person closed meanwhile stays closed.
        auto& menu = MenuController::shared();
        if (self->menuShown_ && !(menu.isMenuVisible() && menu.targetView() == view)) return;
        self->offerEditMenu(true);
    });
}

void TextEditing::offerEditMenu(bool pasteable) {
    std::weak_ptr<View> weak = editingView().weak_from_this();
    auto item = [weak](const char* title, void (*act)(TextEditing&)) {
        return MenuItem{title, [weak, act] {
                            auto view = weak.lock();
                            if (auto* self = dynamic_cast<TextEditing*>(view.get())) act(*self);
                        }};
    };
    std::vector<MenuItem> items;
    if (editedSelection().length > 0 && allowsCopy()) {
        items.push_back(item(kCutTitle, [](TextEditing& input) { input.cut(); }));
        items.push_back(item(kCopyTitle, [](TextEditing& input) { input.copy(); }));
    }
    if (pasteable) items.push_back(item(kPasteTitle, [](TextEditing& input) { input.paste(); }));
    if (!editedText().empty()) items.push_back(item(kSelectAllTitle, [](TextEditing& input) { input.selectAll(); }));
    // As Control+Z and Control+Shift+Z do.
    if (!undos_.empty()) items.push_back(item(kUndoTitle, [](TextEditing& input) { input.editingKeyPressed({Key::Z, false, true}); }));
    if (!redos_.empty()) items.push_back(item(kRedoTitle, [](TextEditing& input) { input.editingKeyPressed({Key::Z, true, true}); }));
    if (items.empty()) return;
    // The menu points at the caret (the moving end of the selection).
    Rect target = caretRect();
    if (target.height <= 0) target = editingView().bounds();
    auto& menu = MenuController::shared();
    menu.setMenuItems(std::move(items));
    menu.setTargetRect(target, editingView().shared_from_this());
    menu.setMenuVisible(true);
    menuShown_ = menu.isMenuVisible();
}

}  // namespace ui
