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

#include "foundation/AppDelegateBase.h"
#include "platform/core/Json.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "tools/Extensions/UIFontAdditions.h"

class QHBaseViewController;

namespace team {

// Sends the team call for `screen` (held weakly: a screen that is gone hears nothing). Every
// answer first hides the screen's HUDs. A list or a record goes to `done`: the list is null when
// the answer brought none (a record, or neither), the record an empty object when it brought
// none; a failure runs `failed` (when given) and then shows the message for two
// seconds. With `isCurrent`, an answer for which it says false (a later request replaced this
// one) is dropped whole: no HUD ends, nothing is shown.
using TeamDone = std::function<void(const Json& list, const Json& record)>;
using TeamFailed = std::function<void()>;
void send(const std::shared_ptr<QHBaseViewController>& screen, const Json& parameters, TeamDone done,
          TeamFailed failed = nullptr, std::function<bool()> isCurrent = nullptr);
// send() for a load whose answer only `screen` shows: the request ends with the screen.
// (Calls that change something on the server go through send() and run to their end.)
void load(const std::shared_ptr<QHBaseViewController>& screen, const Json& parameters, TeamDone done,
          TeamFailed failed = nullptr, std::function<bool()> isCurrent = nullptr);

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
ui::Color grey(int level);  // level / 255 on each channel

// The height of `text` in the app font at `fontSize`, `width` wide, with `lineSpacing`, limited
// to `lines` (0: no limit); 0 for an empty text.
double textHeight(const std::string& text, double fontSize, double width, double lineSpacing, int lines);
// Whether `text`, laid out as textHeight lays it out, runs past three lines: a text folds to three
// lines, and only one that runs past them gets a fold bar.
bool runsPastThreeLines(const std::string& text, double fontSize, double width, double lineSpacing);

// Glyphs of the icon font the team screens use.
inline constexpr const char* kGlyphFold = "\uE64A";
inline constexpr const char* kGlyphUnfold = "\uE64B";
inline constexpr const char* kGlyphEmptyBook = "\uE652";
inline constexpr const char* kGlyphUnmarked = "\uE655";
inline constexpr const char* kGlyphMarked = "\uE656";
inline constexpr const char* kGlyphPresent = "\uE657";
inline constexpr const char* kGlyphArrow = "\uE65F";
inline constexpr const char* kGlyphDelete = "\uE670";
inline constexpr const char* kGlyphAddPerson = "\uE665";

}  // namespace team

namespace ui {
class Label;
class SegmentedControl;
class TableViewCell;
class TextView;
class ViewController;
class View;
class TableView;
struct Rect;
}  // namespace ui

namespace team {
// The 20-point header of an A-Z section: the title in grey at 15, 10 points in.
std::shared_ptr<ui::View> sectionHeaderView(const std::string& title);
// Grey letters on a clear strip: the section index of A-Z lists.
void styleSectionIndex(ui::TableView& table);
// A table below the 64-point bar down to `bottomInset` above the screen's bottom: no separators,
// clear, an empty footer view.
std::shared_ptr<ui::TableView> makeTable(bool grouped, double top = 64, double bottomInset = 0);
// The 60-point strip under the bar picking the period ("今天", "最近一周", "最近一个月", today
// first), added to `screen`'s view; `changed` runs on every pick.
std::shared_ptr<ui::SegmentedControl> addPeriodStrip(ui::ViewController& screen, std::function<void()> changed);
// The top of a work-content row of the plan and report forms: the "工作内容：" heading over a
// line, and the text view below them (returned, added to the cell).
std::shared_ptr<ui::TextView> addWorkContent(ui::TableViewCell& cell);
// The row an empty team list shows: `text` in the middle of the table's frame.
std::shared_ptr<ui::TableViewCell> noDataCell(ui::TableView& tableView, const std::string& text);
// makeTable's table with `screen` as its data source and delegate, added to the screen's view.
template <class Screen>
std::shared_ptr<ui::TableView> addTable(Screen& screen, bool grouped, double top = 64, double bottomInset = 0) {
    auto self = std::static_pointer_cast<Screen>(screen.shared_from_this());
    auto table = makeTable(grouped, top, bottomInset);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    screen.view()->addSubview(table);
    return table;
}
// A clear label of the team rows in a colour, font (or the app font at `size`) and alignment.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Color& colour, const ui::Font& font,
                                 ui::TextAlignment alignment = ui::TextAlignment::Left);
std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Color& colour, double size,
                                 ui::TextAlignment alignment = ui::TextAlignment::Left);
// A filled strip: the rules and gaps between parts of a row.
std::shared_ptr<ui::View> line(const ui::Rect& frame, const ui::Color& colour);
// Has a row's button call `action` of the screen (held weakly) on a tap; a reused row's button
// keeps the call it already has.
template <class Screen>
void wireRowButton(ui::Control& button, const std::shared_ptr<Screen>& screen, void (Screen::*action)(ui::Control&)) {
    if (button.hasTargets(ui::TouchUpInside)) return;
    std::weak_ptr<Screen> weak = screen;
    button.addTarget([weak, action](ui::Control& sender) {
        if (auto self = weak.lock()) ((*self).*action)(sender);
    }, ui::TouchUpInside);
}
}  // namespace team
