// Pickers turned as a person turns them: drags, taps, the wheel and keys through the window.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// Two columns, 10 and 20 rows, with the delegate's own widths (100 and 60, so centred in a
// 320-point picker: 80-180 and 180-240) and rows 40 points high.
struct Rows : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::pair<int64_t, int64_t>> picked;  // (row, column) as didSelectRow heard them
    int64_t numberOfComponents(PickerView&) override { return 2; }
    int64_t numberOfRows(PickerView&, int64_t c) override { return c == 0 ? 10 : 20; }
    std::optional<std::string> titleForRow(PickerView&, int64_t r, int64_t c) override {
        return std::string(c == 0 ? "A" : "B") + std::to_string(r);
    }
    void didSelectRow(PickerView&, int64_t r, int64_t c) override { picked.push_back({r, c}); }
    double rowHeight(PickerView&, int64_t) override { return 40; }
    double widthForComponent(PickerView&, int64_t c) override { return c == 0 ? 100 : 60; }
};

// Builds the time in the machine's own zone, and shown() reads it back in the same zone, so the
// expected dates hold wherever the tests run. std::tm counts years from 1900 and months from 0,
// hence the two subtractions: January 2024 goes in as 124 and 0.
double localTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving applies on that date; 0 would
    // shift summer times by an hour in zones that have it.
    t.tm_isdst = -1;
    return double(std::mktime(&t));
}

// Cuts a time down to the minute, so two times that differ only in their seconds compare equal,
// and a failed comparison prints a readable date. The text takes 16 characters plus the
// terminator, well inside the buffer.
std::string shown(double seconds) {
    const time_t t = time_t(seconds);
    std::tm f{};
    localtime_r(&t, &f);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &f);
    return text;
}

// Holds a key window under a virtual clock. The tests add a picker to it and then send input to
// the window, not to the picker, so finding the view under a point is tested as well.
class Pickers : public ::testing::Test {
protected:
    void SetUp() override {
        // Time now moves only when a test calls advance(), which makes finger speed exact and
        // repeatable.
        core::RunLoop::main().useVirtualClock();
        window = make<Window>();
        window->makeKeyAndVisible();
    }

    // A drag in a few moves; the virtual clock stands still, so the finger has no speed.
    void drag(Point from, Point to) {
        window->sendTouch(TouchPhase::Began, from);
        // Quarter steps: from y 508 to 428 the moves land on 488, 468, 448 and 428. The last one
        // is already at the end point, so the Ended touch adds no distance of its own.
        for (int i = 1; i <= 4; ++i)
            window->sendTouch(TouchPhase::Moved, {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
        window->sendTouch(TouchPhase::Ended, to);
    }
    // A positive dy turns toward later rows. With steps true the move is a notched wheel; with it
    // false it is a touchpad, whose small moves add up until ended closes the gesture. The result
    // tells whether a view took the wheel.
    bool wheel(Point at, double dy, bool steps = true, bool ended = false) {
        return window->sendWheel(at, WheelMove{0, dy, steps, ended});
    }
    bool key(Key k) { return window->sendKey(KeyPress{k}); }

    std::shared_ptr<Window> window;
};

// The picker lies at y 400-616 in the window; its middle row is centred at y 508.
constexpr double kMid = 508;

// Runs one input per case from row 5 in both columns, then checks both columns and what the
// delegate heard. An x of 130 is over the first column, 210 over the second and 30 beside both.
TEST_F(Pickers, APickerViewTurnsTheColumnUnderTheFingerTheWheelAndTheKeys) {
    auto rows = std::make_shared<Rows>();
    auto picker = make<PickerView>(Rect{0, 400, 320, 216});
    picker->dataSource = rows;
    picker->delegate = rows;
    window->addSubview(picker);
    using Picks = std::vector<std::pair<int64_t, int64_t>>;
    struct Case {
        const char* what;
        std::function<void()> input;
        // The row expected in each column afterwards; the column that was not turned must still be
        // at 5.
        int64_t first, second;
        // Expected didSelectRow calls as (row, column), in order. An empty list means the delegate
        // must hear nothing.
        Picks picks;
    };
    // Distances divide by the 40-point row height. Dragging 80 up is two rows, 5 to 7; dragging 56
    // down is 1.4 rows, so 3.6 settles on 4. Dragging 240 down would reach row -1 and stops at 0,
    // even though the finger ends below the picker's edge at 616. Nine notches from row 5 would
    // reach 14 and stop at 9, the last of ten rows, with a single report.
    const std::vector<Case> cases = {
        {"a drag up two rows turns the column under it on two rows", [&] { drag({210, kMid}, {210, kMid - 80}); },
         5, 7, {{7, 1}}},
        {"a drag settles on the nearer row", [&] { drag({130, kMid}, {130, kMid + 56}); }, 4, 5, {{4, 0}}},
        {"a drag past the first row stops at it", [&] { drag({130, 420}, {130, 660}); }, 0, 5, {{0, 0}}},
        {"a tap one row below the middle chooses that row", [&] { window->tap({130, kMid + 40}); }, 6, 5, {{6, 0}}},
        {"a tap two rows above the middle", [&] { window->tap({210, kMid - 80}); }, 5, 3, {{3, 1}}},
        {"a tap on the middle row changes nothing", [&] { window->tap({130, kMid}); }, 5, 5, {}},
        {"a finger that wobbles a little taps", [&] { drag({130, kMid + 40}, {134, kMid + 46}); }, 6, 5, {{6, 0}}},
        {"a tap beside the columns does nothing", [&] { window->tap({30, kMid + 40}); }, 5, 5, {}},
        {"a wheel notch turns the column under the pointer a row", [&] { EXPECT_TRUE(wheel({210, kMid}, 40)); },
         5, 6, {{6, 1}}},
        {"two notches back at once", [&] { wheel({130, 600}, -80); }, 3, 5, {{3, 0}}},
        {"past the last row the wheel stops", [&] { wheel({130, kMid}, 40 * 9); }, 9, 5, {{9, 0}}},
        {"a touchpad turns a row per row height",
         [&] {
             // Four moves of 15 make 60 points: one whole row of 40, and 20 left over that turn
             // nothing. The fourth move also ends the gesture.
             for (int i = 0; i < 4; ++i) wheel({210, kMid}, 15, false, i == 3);
         },
         5, 6, {{6, 1}}},
        {"a touchpad's part of a row ends with its gesture",
         [&] {
             // The three moves of 30 add up to 90, enough for two rows if the remainders were
             // carried over. Each belongs to a gesture of its own, though, and 30 is short of a
             // row, so nothing turns.
             wheel({210, kMid}, 30, false);
             wheel({210, kMid}, 0, false, true);
             wheel({210, kMid}, 30, false, true);
             wheel({210, kMid}, 30, false);
         },
         5, 5, {}},
        {"Up and Down turn the column last pressed",
         [&] {
             // Tapping the middle row picks the column for the keys without turning it or
             // reporting anything. Every key press then reports by itself: 6, 7 and 6 again.
             window->tap({210, kMid});
             EXPECT_TRUE(key(Key::Down));
             key(Key::Down);
             key(Key::Up);
         },
         5, 6, {{6, 1}, {7, 1}, {6, 1}}},
        {"Left moves the keys to the column before",
         [&] {
             // Starts in the second column so that Left has somewhere to go. The refused second
             // Left leaves the keys on the first column, which Up then turns from 5 to 4.
             window->tap({210, kMid});
             EXPECT_TRUE(key(Key::Left));
             EXPECT_FALSE(key(Key::Left));  // no column before the first
             key(Key::Up);
         },
         4, 5, {{4, 0}}},
    };
    for (const Case& c : cases) {
        picker->selectRow(5, 0);
        picker->selectRow(5, 1);
        // Cleared after both selectRow calls, so that only the reports caused by the input are
        // compared.
        rows->picked.clear();
        c.input();
        EXPECT_EQ(picker->selectedRow(0), c.first) << c.what;
        EXPECT_EQ(picker->selectedRow(1), c.second) << c.what;
        EXPECT_EQ(rows->picked, c.picks) << c.what;
    }
}

// Checks the time while the finger is still down, and what its speed does at lifting. Both cases
// drag the same 48 points, or 1.2 rows, from row 5. Lifted at speed, 5 + 1.2 + 3 gives 9.2 and
// settles on 9; after a pause, 6.2 settles on 6.
TEST_F(Pickers, RowsFollowTheFingerAndAFlickCarriesAFewRowsOn) {
    auto rows = std::make_shared<Rows>();
    auto picker = make<PickerView>(Rect{0, 400, 320, 216});
    picker->dataSource = rows;
    picker->delegate = rows;
    window->addSubview(picker);
    auto& clock = core::RunLoop::main();
    struct Case {
        const char* what;
        double pauseBeforeLifting;
        int64_t expected;
    } cases[] = {
        // 48 points up in 0.06 s: 800 points a second carries 3 rows past the 1.2 dragged.
        {"lifted while moving", 0, 9},
        {"stopped before lifting", 0.3, 6},
    };
    for (const Case& c : cases) {
        picker->selectRow(5, 1);
        rows->picked.clear();
        window->sendTouch(TouchPhase::Began, {210, kMid});
        for (int i = 1; i <= 3; ++i) {
            // The clock moves before each touch, so successive moves are 0.02 s apart; without
            // this the finger would have no speed and both cases would end on 6.
            clock.advance(0.02);
            window->sendTouch(TouchPhase::Moved, {210, kMid - 16 * i});
        }
        // wheelDrag is the column's unsettled offset in points, negative when the finger goes up.
        // The other column must stay at 0.
        EXPECT_EQ(picker->wheelDrag(1), -48) << c.what << ": the column is drawn where the finger has it";
        EXPECT_EQ(picker->wheelDrag(0), 0) << c.what;
        EXPECT_TRUE(rows->picked.empty()) << c.what << ": nothing chosen before it settles";
        // In the second case the finger rests for 0.3 s without a move, and the speed it had
        // before no longer counts.
        clock.advance(c.pauseBeforeLifting);
        window->sendTouch(TouchPhase::Ended, {210, kMid - 48});
        // The offset is gone and the row chosen as soon as the touch ends, without any further
        // advance of the clock.
        EXPECT_EQ(picker->wheelDrag(1), 0) << c.what;
        EXPECT_EQ(picker->selectedRow(1), c.expected) << c.what;
        // One report for the final row, however many rows went past on the way.
        EXPECT_EQ(rows->picked.size(), 1u) << c.what;
    }
}

// Both views could use the same input: the list shows 667 of 2000 points, so it has room to
// scroll. Its offset staying at 0 and its tap recognizer staying silent show that the picker kept
// the input to itself.
TEST_F(Pickers, APickerInAListTurnsItselfAndTheListKeepsItsOwnWheel) {
    auto list = make<ScrollView>(Rect{0, 0, 375, 667});
    list->setContentSize({375, 2000});
    window->addSubview(list);
    int listTaps = 0;
    list->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++listTaps; }));
    auto rows = std::make_shared<Rows>();
    auto picker = make<PickerView>(Rect{0, 400, 320, 216});
    picker->dataSource = rows;
    picker->delegate = rows;
    list->addSubview(picker);

    // No row was selected beforehand, so the column starts at 0: two rows by the drag, one by the
    // tap and one by the wheel make 4.
    drag({210, kMid}, {210, kMid - 80});
    EXPECT_EQ(picker->selectedRow(1), 2);
    window->tap({210, kMid + 40});
    EXPECT_EQ(picker->selectedRow(1), 3);
    wheel({210, kMid}, 40);
    EXPECT_EQ(picker->selectedRow(1), 4);
    EXPECT_EQ(list->contentOffset().y, 0) << "the list stays while the picker turns";
    EXPECT_EQ(listTaps, 0);
    // Comes last because it scrolls the list, which moves the picker away from the kMid position
    // the earlier inputs rely on.
    wheel({350, kMid}, 40);  // beside the picker
    EXPECT_EQ(list->contentOffset().y, 40);
}

// Runs one input per case and checks the resulting date and the number of ValueChanged events.
// Rows here are 32 points high for touches, so a 64-point drag is two rows, while a wheel move of
// 40 turns one.
TEST_F(Pickers, ADatePickerTurnsItsWheelsByItsMode) {
    auto picker = make<DatePicker>(Rect{0, 400, 320, 216});
    window->addSubview(picker);
    int changes = 0;
    picker->addTarget([&](Control&) { ++changes; }, ValueChanged);
    // Column centres: date mode year 64, month 176, day 272; time mode hour 80, minute 240;
    // date-and-time mode day 80, hour 200, minute 280.
    struct Case {
        const char* what;
        DatePickerMode mode;
        double start;
        std::function<void()> input;
        double expected;
        // ValueChanged events expected from the input alone; 0 where a limit holds the date where
        // it was.
        int changes;
        std::optional<double> minimum = std::nullopt, maximum = std::nullopt;
        int interval = 1;
    };
    // Turning one column keeps the others where it can. A day the new month lacks becomes that
    // month's last day, so 31 January goes to 29 February in leap year 2024. In date mode days and
    // months wrap without carrying: after 31 January comes 1 January, and before January comes
    // December 2024. With an interval of 15, 10:07 goes to 10:15, not 10:22.
    const std::vector<Case> cases = {
        {"31 January turned to February is its last day", DatePickerMode::Date, localTime(2024, 1, 31, 10, 0),
         [&] { wheel({176, kMid}, 40); }, localTime(2024, 2, 29, 10, 0), 1},
        {"29 February a year on is the 28th", DatePickerMode::Date, localTime(2024, 2, 29, 10, 0),
         [&] { wheel({64, kMid}, 40); }, localTime(2025, 2, 28, 10, 0), 1},
        {"the day wraps within its month", DatePickerMode::Date, localTime(2024, 1, 31, 10, 0),
         [&] { wheel({272, kMid}, 40); }, localTime(2024, 1, 1, 10, 0), 1},
        {"the month wraps within its year", DatePickerMode::Date, localTime(2024, 1, 15, 10, 0),
         [&] { wheel({176, kMid}, -40); }, localTime(2024, 12, 15, 10, 0), 1},
        {"a drag up two rows on the year", DatePickerMode::Date, localTime(2024, 1, 15, 10, 0),
         [&] { drag({64, kMid}, {64, kMid - 64}); }, localTime(2026, 1, 15, 10, 0), 1},
        {"a tap on the day below", DatePickerMode::Date, localTime(2024, 1, 15, 10, 0),
         [&] { window->tap({272, kMid + 32}); }, localTime(2024, 1, 16, 10, 0), 1},
        {"Down turns the column pressed", DatePickerMode::Date, localTime(2024, 1, 15, 10, 0),
         [&] {
             // The tap gives the keys the month column, so Down makes it February; Right moves on
             // to the day, and Down makes it the 16th. That is two changes.
             window->tap({176, kMid});
             key(Key::Down);
             key(Key::Right);
             key(Key::Down);
         },
         localTime(2024, 2, 16, 10, 0), 2},
        {"minutes turn by the interval from the one shown", DatePickerMode::Time, localTime(2024, 1, 15, 10, 7),
         [&] { wheel({240, kMid}, 40); }, localTime(2024, 1, 15, 10, 15), 1, std::nullopt, std::nullopt, 15},
        {"the hour wraps within its day", DatePickerMode::Time, localTime(2024, 1, 15, 0, 30),
         [&] { wheel({80, kMid}, -40); }, localTime(2024, 1, 15, 23, 30), 1},
        {"the date-and-time day runs on into the next month", DatePickerMode::DateAndTime,
         localTime(2024, 1, 31, 10, 0), [&] { wheel({80, kMid}, 40); }, localTime(2024, 2, 1, 10, 0), 1},
        {"turning past the maximum stops at it", DatePickerMode::Date, localTime(2024, 1, 10, 10, 0),
         [&] { wheel({272, kMid}, 40 * 15); }, localTime(2024, 1, 20, 10, 0), 1, std::nullopt,
         localTime(2024, 1, 20, 10, 0)},
        {"at the maximum a later year changes nothing", DatePickerMode::Date, localTime(2024, 1, 20, 10, 0),
         [&] {
             // Either input would lead to a later year, which the maximum pulls back to the date
             // already shown, so no event is sent.
             wheel({64, kMid}, 40);
             drag({64, kMid}, {64, kMid - 64});
         },
         localTime(2024, 1, 20, 10, 0), 0, std::nullopt, localTime(2024, 1, 20, 10, 0)},
        {"before the minimum stops at it", DatePickerMode::Date, localTime(2024, 1, 10, 10, 0),
         [&] { key(Key::Up); }, localTime(2024, 1, 10, 10, 0), 0, localTime(2024, 1, 10, 10, 0)},
    };
    for (const Case& c : cases) {
        picker->datePickerMode = c.mode;
        picker->minuteInterval = c.interval;
        // Both limits are lifted before setDate and the case's own set after it, so a limit left
        // from the previous case cannot act on the new start date.
        picker->setMinimumDate(std::nullopt);
        picker->setMaximumDate(std::nullopt);
        picker->setDate(c.start);
        picker->setMinimumDate(c.minimum);
        picker->setMaximumDate(c.maximum);
        window->tap({272, kMid});  // presses the day column in date mode, for the keys
        // Reset after the setup and the tap, so that only the case's own input is counted.
        changes = 0;
        c.input();
        EXPECT_EQ(shown(picker->date()), shown(c.expected)) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
    }
}

TEST_F(Pickers, ADatePickerFadesRowsPastItsLimitsAndIgnoresInputWhenDisabled) {
    auto picker = make<DatePicker>(Rect{0, 400, 320, 216});
    window->addSubview(picker);
    picker->datePickerMode = DatePickerMode::Date;
    picker->setDate(localTime(2024, 1, 20, 10, 0));
    picker->setMaximumDate(localTime(2024, 1, 20, 10, 0));
    // The arguments are the column and the distance from the middle row. The maximum is the date
    // shown, so the day before is allowed, while the next day and the same day next year are not.
    EXPECT_TRUE(picker->wheelRowAllowed(2, -1));
    EXPECT_FALSE(picker->wheelRowAllowed(2, 1));
    EXPECT_FALSE(picker->wheelRowAllowed(0, 1));
    // A row past the limit still has its title: the 21st is not allowed but is named all the same.
    EXPECT_EQ(picker->wheelTitle(2, 1), "21日");
    EXPECT_EQ(picker->wheelTitle(0, -1), "2023年");

    int changes = 0;
    picker->addTarget([&](Control&) { ++changes; }, ValueChanged);
    picker->setEnabled(false);
    // Each input here leads to an earlier day, which the maximum would allow, so only the disabled
    // state can be what keeps the date at the 20th.
    EXPECT_FALSE(wheel({272, kMid}, -40)) << "a disabled picker leaves the wheel to what is under it";
    drag({272, kMid}, {272, kMid + 64});
    window->tap({272, kMid});
    EXPECT_FALSE(key(Key::Up));
    EXPECT_EQ(shown(picker->date()), "2024-01-20 10:00");
    EXPECT_EQ(changes, 0);

    picker->setEnabled(true);
    picker->datePickerMode = DatePickerMode::CountDownTimer;
    picker->countDownDuration = 3600 + 5 * 60;
    // The countdown starts at 1:05, and two minutes on make 1:07. Two hours back from 1 then wrap
    // to 23 and leave the minutes alone.
    wheel({240, kMid}, 80);
    EXPECT_EQ(picker->countDownDuration, 3600 + 7 * 60);
    wheel({80, kMid}, -80);
    EXPECT_EQ(picker->countDownDuration, 23 * 3600 + 7 * 60) << "hours wrap around";
    // One event for each wheel call, though each turned two rows, and none from the time the
    // picker was disabled.
    EXPECT_EQ(changes, 2);
}

}  // namespace
