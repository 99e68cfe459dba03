/*
 * Carries a team screen's server calls and shapes what they bring back for its table. The two
 * public senders go through one request step, which counts the call as under way, holds the screen
 * weakly and passes the answer on as a list and a record. The record helpers then sort people into
 * sections, match phone numbers and decide on date headers and folding, with text heights kept in
 * a cache shared by the screens. The rest builds the labels, strips and tables these are shown in.
 */
#include "team/TeamSupport.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHNoDataCell.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/PendingContent.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace team {

namespace {

// The team calls of a screen under way. A screen's content is complete (for screenshots) once
// none is: every team screen fills itself from its answers.
std::shared_ptr<int> callsUnderWay(const std::shared_ptr<QHBaseViewController>& screen) {
    // Holds the counters weakly: the closures that capture a counter own it. Expired entries are
    // swept on each call, so the map does not pile up the addresses of screens that are gone.
    static std::map<const QHBaseViewController*, std::weak_ptr<int>> counters;
    for (auto it = counters.begin(); it != counters.end();) it = it->second.expired() ? counters.erase(it) : std::next(it);
    if (auto counter = counters[screen.get()].lock()) return counter;
    auto counter = std::make_shared<int>(0);
    counters[screen.get()] = counter;
    ui::PendingContent::add(screen, [counter] { return *counter == 0; });
    return counter;
}

// Both handlers lock the screen first and keep that strong hold to their end, so the screen cannot
// vanish between hiding its HUD, running the callback and showing a message.
api::Request request(const std::shared_ptr<QHBaseViewController>& screen, const Json& parameters, TeamDone done,
                     TeamFailed failed, std::function<bool()> isCurrent) {
    std::weak_ptr<QHBaseViewController> weak = screen;
    auto underWay = callsUnderWay(screen);
    ++*underWay;
    // Ends the count however the call ends.
    auto ended = std::shared_ptr<void>(nullptr, [underWay](void*) { --*underWay; });
    // Each handler owns a copy of `ended`, whose deleter runs even though its pointer is null. The
    // count therefore drops when the last copy is destroyed, also for a call that is given up
    // without either handler running.
    return HTTPManager::team(
        parameters,
        [weak, done = std::move(done), isCurrent, ended](bool, const api::Message&, const Json& list, const Json& record) {
            auto self = weak.lock();
            // Must come before the HUDs are hidden: a superseded answer would otherwise take away
            // the HUD of the request that replaced it.
            if (!self || (isCurrent && !isCurrent())) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (done) done(list.is_array() ? list : Json(), record.is_object() ? record : Json::object());
        },
        [weak, failed = std::move(failed), isCurrent, ended](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self || (isCurrent && !isCurrent())) return;
            if (failed) failed();
            self->showHttpRequestFailMessage(message);
        });
}

}  // namespace

void send(const std::shared_ptr<QHBaseViewController>& screen, const Json& parameters, TeamDone done,
          TeamFailed failed, std::function<bool()> isCurrent) {
    (void)request(screen, parameters, std::move(done), std::move(failed), std::move(isCurrent));
}

void load(const std::shared_ptr<QHBaseViewController>& screen, const Json& parameters, TeamDone done,
          TeamFailed failed, std::function<bool()> isCurrent) {
    // Differs from send() only in keeping the request handle, which the screen tracks.
    screen->track(request(screen, parameters, std::move(done), std::move(failed), std::move(isCurrent)));
}

// Since the records are sorted first, titles come out in initial order: initials B, #, A, B sort
// to #, A, B, B and give the titles "#", "A", "B", with two records under "B".
Sections Sections::group(const Json& records) {
    Sections sections;
    if (!records.is_array()) return sections;
    // The order pinyinInitialNameCompare gives, with each name's initial read once.
    struct Keyed {
        // Unsigned, so that a byte above 127 sorts after the letters whether or not plain char is
        // signed on the platform.
        unsigned char initial;
        // Points into the caller's array to avoid copying records for the sort; it stays valid
        // because `records` is not changed here.
        const Json* record;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(records.size());
    for (const auto& record : records) sorted.push_back({static_cast<unsigned char>(pinyinInitialOfName(record)), &record});
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) { return a.initial < b.initial; });
    for (const auto& keyed : sorted) {
        const Json& record = *keyed.record;
        const char initial = char(keyed.initial);
        // Bytes below 'A' and above 'Z' share "#", though they sort to opposite ends. The lookup
        // by title joins them in one section, placed where the first of them appeared.
        const std::string title = initial < 'A' || initial > 'Z' ? "#" : std::string(1, initial);
        auto found = sections.records.find(title);
        if (found == sections.records.end()) {
            sections.titles.push_back(title);
            sections.records[title] = Json::array({record});
        } else {
            found->second.push_back(record);
        }
    }
    return sections;
}

const Json& Sections::section(size_t index) const {
    // Static, so the reference handed back for an index out of range outlives the call. A
    // reference to a real section lasts only as long as this object keeps it.
    static const Json none = Json::array();
    if (index >= titles.size()) return none;
    auto found = records.find(titles[index]);
    return found == records.end() ? none : found->second;
}

namespace {
// Entries that cannot be turned into text are left out, and a record without a phone array gives
// an empty list.
std::vector<std::string> phonesOf(const Json& record) {
    std::vector<std::string> phones;
    const Json list = arrayValue(record, "phone");
    if (!list.is_array()) return phones;
    for (const auto& phone : list)
        if (auto text = json_convert::toText(phone)) phones.push_back(*text);
    return phones;
}
}  // namespace

// Records without numbers match nobody, not even each other, because an empty list has nothing to
// find.
bool haveSamePhone(const Json& first, const Json& second) {
    const auto a = phonesOf(first);
    const auto b = phonesOf(second);
    for (const auto& x : a)
        if (std::find(b.begin(), b.end(), x) != b.end()) return true;
    return false;
}

// Build the set once per list and pass it to sharesNumber for each row: a row then costs one hash
// lookup per number instead of a walk through the whole list.
std::unordered_set<std::string> numbersOf(const Json& records) {
    std::unordered_set<std::string> numbers;
    if (!records.is_array()) return numbers;
    for (const auto& record : records)
        for (auto& phone : phonesOf(record)) numbers.insert(std::move(phone));
    return numbers;
}

bool sharesNumber(const Json& record, const std::unordered_set<std::string>& numbers) {
    for (const auto& phone : phonesOf(record))
        if (numbers.count(phone)) return true;
    return false;
}

bool showsDateHeader(const Json& records, size_t index, bool alsoTime) {
    // Also guards the two reads below: index - 1 needs a row before this one, and an index past
    // the end must not reach the array.
    if (!records.is_array() || index == 0 || index >= records.size()) return true;
    const auto date = strValue(records[index], "date");
    const auto previous = strValue(records[index - 1], "date");
    if (!date || !previous || *date != *previous) return true;
    if (!alsoTime) return false;
    const auto time = strValue(records[index], "time");
    const auto previousTime = strValue(records[index - 1], "time");
    // Reached only when the dates are equal. A missing time on either row counts as a difference,
    // as a missing date does above.
    return !time || !previousTime || *time != *previousTime;
}

// The argument is left as it is, so the caller has to store the returned copy back in its list for
// the fold to change. Something other than an object becomes a fresh object holding only the mark.
Json toggledStretch(const Json& record) {
    Json copy = record.is_object() ? record : Json::object();
    copy["stretchStatic"] = intValue(copy, "stretchStatic") == 1 ? 0 : 1;
    return copy;
}

bool isUnfolded(const Json& record) { return intValue(record, "stretchStatic") != 0; }

ui::Color grey(int level) { return UIColor::colorWithRedi(level, level, level); }

ui::AttributedString foldText(bool unfolded, double glyphSize) {
    const std::string glyph = unfolded ? kGlyphUnfold : kGlyphFold;
    ui::AttributedString text(glyph + (unfolded ? " 点击收起" : " 查看全部"));
    // The range counts characters, not bytes: the glyph is three bytes in UTF-8 but one character,
    // and the words after it keep the label's own font.
    text.addAttributes(ui::TextAttributes{.font = UIFont::iconFont(glyphSize)}, ui::TextRange{0, 1});
    return text;
}

ui::AttributedString nameWithArrow(const std::string& name) {
    ui::AttributedString text(name + " " + kGlyphArrow);
    // Measured on the finished text, so the last position is the arrow whatever the name's length
    // or script.
    const size_t length = text.length();
    text.addAttributes(ui::TextAttributes{.font = UIFont::iconFont(10), .foregroundColor = UIColor::brandBlue()},
                       ui::TextRange{length - 1, 1});
    return text;
}

std::optional<ui::AttributedString> sentToText(const std::string& name) {
    if (!notEmpty(name)) return std::nullopt;
    ui::AttributedString text(std::string("发送给：") + name + " " + kGlyphArrow);
    const size_t length = text.length();
    // The four characters are the prefix with its full-width colon. For the name "AB" the text is
    // 8 long: 0 to 3 are the prefix, 7 is the arrow, and the name and blank between get no
    // attributes here.
    text.addAttributes(ui::TextAttributes{.font = UIFont::regular(13), .foregroundColor = grey(119)}, ui::TextRange{0, 4});
    text.addAttributes(ui::TextAttributes{.font = UIFont::iconFont(10), .foregroundColor = UIColor::brandBlue()},
                       ui::TextRange{length - 1, 1});
    return text;
}

double textHeight(const std::string& text, double fontSize, double width, double lineSpacing, int lines) {
    if (text.empty()) return 0;
    // Lists ask every row's height on every reload, each text two or three ways: the laid-out
    // heights are kept (main thread only), so a long list costs one layout per text.
    struct Key {
        std::string text;
        double fontSize, width, lineSpacing;
        int lines;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            // Different layouts may collide: size 13, width 300, spacing 5 and size 12, width 300,
            // spacing 12 both sum to 39396. The map then compares whole keys, so a collision costs
            // time but never gives a wrong height.
            return std::hash<std::string>()(k.text) ^ (std::hash<double>()(k.fontSize * 7 + k.width * 131 + k.lineSpacing) << 1) ^
                   std::hash<int>()(k.lines);
        }
    };
    static std::unordered_map<Key, double, KeyHash> measured;
    Key key{text, fontSize, width, lineSpacing, lines};
    if (auto found = measured.find(key); found != measured.end()) return found->second;
    render::TextOptions options;
    options.maxWidth = width;
    options.numberOfLines = lines;
    options.lineSpacing = lineSpacing;
    const double height = render::measureText(text, UIFont::regular(fontSize), options).height;
    // Bounds the cache: at 4096 entries everything is dropped, and texts still in use are simply
    // measured again when next asked for.
    if (measured.size() >= 4096) measured.clear();
    measured.emplace(std::move(key), height);
    return height;
}

bool runsPastThreeLines(const std::string& text, double fontSize, double width, double lineSpacing) {
    // A fourth line adds at least a line's height; half a point keeps rounding out of it. Four
    // lines are enough to tell: a long text is not laid out whole for it.
    return textHeight(text, fontSize, width, lineSpacing, 4) > textHeight(text, fontSize, width, lineSpacing, 3) + 0.5;
}

}  // namespace team

#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

namespace team {

std::shared_ptr<ui::View> sectionHeaderView(const std::string& title) {
    const double width = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, 20});
    header->setBackgroundColor(ui::Color::clear());
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 20, 20});
    label->setBackgroundColor(ui::Color::clear());
    // 0.467 is 119 / 255, the same grey as grey(119) in the rows.
    label->setTextColor(ui::Color::gray(0.467));
    label->setFont(UIFont::regular(15));
    label->setText(title);
    header->addSubview(label);
    return header;
}

void styleSectionIndex(ui::TableView& table) {
    table.setSectionIndexColor(ui::Color::gray(0.6));
    table.setSectionIndexBackgroundColor(ui::Color::clear());
}

// The height is what remains between the two margins: on a screen 667 high, top 64 and inset 50
// leave 553.
std::shared_ptr<ui::TableView> makeTable(bool grouped, double top, double bottomInset) {
    const auto screen = ui::Screen::size();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect{0, top, screen.width, screen.height - top - bottomInset},
        grouped ? ui::TableViewStyle::Grouped : ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    return table;
}

// The strip covers 64 to 124, so a table placed below it needs a top of 124.
std::shared_ptr<ui::SegmentedControl> addPeriodStrip(ui::ViewController& screen, std::function<void()> changed) {
    const double w = ui::Screen::size().width;
    auto strip = std::make_shared<ui::View>(ui::Rect{0, 64, w, 60});
    strip->setBackgroundColor(ui::Color::clear());
    auto periods = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"今天", "最近一周", "最近一个月"});
    periods->setFrame({10, 12, w - 20, 36});
    periods->setSelectedSegmentIndex(0);
    periods->setTintColor(UIColor::brandBlue());
    // `changed` is called without a check, so it must hold a function. The control keeps it, so a
    // closure that captures the screen should do so weakly.
    periods->addTarget([changed = std::move(changed)](ui::Control&) { changed(); }, ui::ValueChanged);
    strip->addSubview(periods);
    screen.view()->addSubview(strip);
    return periods;
}

// Adds new views on each call, so call it once per cell, not each time a reused cell is filled.
// The text view ends at 120.5, which the row height has to allow for.
std::shared_ptr<ui::TextView> addWorkContent(ui::TableViewCell& cell) {
    const double w = ui::Screen::size().width;
    auto heading = label({20, 10, w - 40, 15}, grey(119), 15);
    heading->setText("工作内容：");
    cell.contentView()->addSubview(heading);
    cell.contentView()->addSubview(line({0, 35, w, 0.5}, grey(229)));
    auto content = std::make_shared<ui::TextView>();
    content->setFrame({10, 40.5, w - 20, 80});
    content->setBackgroundColor(ui::Color::clear());
    content->setFont(UIFont::regular(13));
    content->setTextColor(grey(119));
    cell.contentView()->addSubview(content);
    return content;
}

std::shared_ptr<ui::TableViewCell> noDataCell(ui::TableView& tableView, const std::string& text) {
    auto cell = QHNoDataCell::dequeue(tableView);
    // Set on every call, since a dequeued cell may still show an earlier text.
    cell->txtLabel->setText(text);
    return cell;
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Color& colour, const ui::Font& font,
                                 ui::TextAlignment alignment) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setBackgroundColor(ui::Color::clear());
    made->setTextColor(colour);
    made->setFont(font);
    made->setTextAlignment(alignment);
    return made;
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const ui::Color& colour, double size, ui::TextAlignment alignment) {
    return label(frame, colour, UIFont::regular(size), alignment);
}

std::shared_ptr<ui::View> line(const ui::Rect& frame, const ui::Color& colour) {
    auto strip = std::make_shared<ui::View>(frame);
    strip->setBackgroundColor(colour);
    return strip;
}

}  // namespace team
