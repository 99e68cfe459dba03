#pragma once
// What every team screen shares: the team call with its HUD and failure rules, the A-Z sections
// of people lists, the shared-number test, the day headers and fold marks of the plan, report
// and notice lists, and the text measure their row heights come from.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/Json.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

class QHBaseViewController;

namespace team {

// A copy of the current user's mustParameters (an empty object without a user).
Json teamParameters();

// Sends the team call for `screen` (held weakly: a screen that is gone hears nothing). Every
// answer first hides the screen's HUDs. A list or a record goes to `done` (both empty when the
// server sent neither); a failure runs `failed` (when given) and then shows the message for two
// seconds.
using TeamDone = std::function<void(const Json& list, const Json& record)>;
using TeamFailed = std::function<void()>;
void send(const std::shared_ptr<QHBaseViewController>& screen, const Json& parameters, TeamDone done,
          TeamFailed failed = nullptr);

// Records grouped into "A" to "Z" and "#" sections: sorted by the capitalised pinyin initial of
// their names (stable, so equal initials keep the server's order), titles in the order of
// their first record.
struct Sections {
    std::vector<std::string> titles;
    std::map<std::string, Json> records;  // title -> array of records

    static Sections group(const Json& records);
    const Json& section(size_t index) const;
    size_t count() const { return titles.size(); }
};
// The section title of a record's name.
std::string sectionTitle(const Json& record);

// Two records are one person when any number of the first's "phone" array equals any of the
// second's, as text.
bool haveSamePhone(const Json& first, const Json& second);
// The same test against many records at once: every number of `records`, and whether `record`
// has one of them.
std::unordered_set<std::string> numbersOf(const Json& records);
bool sharesNumber(const Json& record, const std::unordered_set<std::string>& numbers);

// Whether row `index` of a day-grouped list opens with a date header: always for the first
// row and for a record without "date", else when its "date" differs from the previous one's
// (and, with `alsoTime`, when "time" differs too).
bool showsDateHeader(const Json& records, size_t index, bool alsoTime = false);

// The record with its fold mark turned: "stretchStatic" 0 when it was 1, else 1.
Json toggledStretch(const Json& record);
// Whether the record's text shows in full.
bool isUnfolded(const Json& record);
// "<glyph> 查看全部" or "<glyph> 点击收起" with the glyph in the icon font.
ui::AttributedString foldText(bool unfolded, double glyphSize = 12);
// `text` followed by a blank and the glyph U+E65F in blue, at 10.
ui::AttributedString nameWithArrow(const std::string& text);
// "发送给：<name> <glyph>", or nullopt when the name is empty: the recipient line of the archive.
std::optional<ui::AttributedString> sentToText(const std::string& name);

// The icon font at a size, and the palette greys of the team rows.
ui::Font iconFont(double size);
ui::Font appFont(double size);
ui::Color grey(int level);  // level / 255 on each channel
ui::Color blue();           // "0088fb"

// The height of `text` in the app font at `fontSize`, `width` wide, with `lineSpacing`, limited
// to `lines` (0: no limit); 0 for an empty text.
double textHeight(const std::string& text, double fontSize, double width, double lineSpacing, int lines);

// Glyphs of the icon font the team screens use.
inline constexpr const char* kGlyphFold = "\uE64A";
inline constexpr const char* kGlyphUnfold = "\uE64B";
inline constexpr const char* kGlyphEmptyBook = "\uE652";
inline constexpr const char* kGlyphUnmarked = "\uE655";
inline constexpr const char* kGlyphMarked = "\uE656";
inline constexpr const char* kGlyphPresent = "\uE657";
inline constexpr const char* kGlyphArrow = "\uE65F";
inline constexpr const char* kGlyphDelete = "\uE670";

}  // namespace team

namespace ui {
class View;
class TableView;
}  // namespace ui

namespace team {
// The 20-point header of an A-Z section: the title in grey at 15, 10 points in.
std::shared_ptr<ui::View> sectionHeaderView(const std::string& title);
// Grey letters on a clear strip: the section index of A-Z lists.
void styleSectionIndex(ui::TableView& table);
// A table below the 64-point bar down to `bottomInset` above the screen's bottom: no separators,
// clear, an empty footer view.
std::shared_ptr<ui::TableView> makeTable(bool grouped, double top = 64, double bottomInset = 0);
}  // namespace team
