// Pickers turned through the X server as a person turns them: the pointer's drags and clicks,
// the wheel, and the arrow keys, reaching a value picker and a date picker in the window.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "desktop/DesktopWindowTest.h"

namespace {

using tallyo::test::DesktopWindowTest;

// One column of twenty rows, 32 points high.
struct Rows : ui::PickerViewDataSource, ui::PickerViewDelegate {
    std::vector<int64_t> picked;  // rows as didSelectRow heard them
    int64_t numberOfComponents(ui::PickerView&) override { return 1; }
    int64_t numberOfRows(ui::PickerView&, int64_t) override { return 20; }
    std::optional<std::string> titleForRow(ui::PickerView&, int64_t r, int64_t) override {
        return "第" + std::to_string(r + 1) + "项";
    }
    void didSelectRow(ui::PickerView&, int64_t r, int64_t) override { picked.push_back(r); }
};

double localTime(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 10;
    t.tm_isdst = -1;
    return double(std::mktime(&t));
}

std::string shown(double seconds) {
    const time_t t = time_t(seconds);
    std::tm f{};
    localtime_r(&t, &f);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &f);
    return text;
}

class PickerInput : public DesktopWindowTest {
protected:
    void SetUp() override {
        // The clock stands still while the pointer moves, so a drag lands where it is let go
        // (no flick carries it on): what a drag turns is the distance moved.
        core::RunLoop::main().useVirtualClock();
        DesktopWindowTest::SetUp();
    }
};

// Both pickers lie at y 300-516; the middle row is centred at y 408, rows are 32 points high.
constexpr double kMid = 408;

TEST_F(PickerInput, TheWheelADragAClickAndTheArrowKeysTurnAValuePicker) {
    auto rows = std::make_shared<Rows>();
    auto picker = std::make_shared<ui::PickerView>(ui::Rect{0, 300, 375, 216});
    picker->dataSource = rows;
    picker->delegate = rows;
    // A form's list above it, where the pointer may rest while the sheet slides up.
    auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 64, 375, 200});
    list->setContentSize({375, 2000});
    root->addSubview(list);
    root->addSubview(picker);
    const ui::Point overList{180, 160};
    auto slide = [&](bool up) { picker->setFrame({0, up ? 300.0 : 667.0, 375, 216}); };
    using Picks = std::vector<int64_t>;
    struct Case {
        const char* what;
        std::function<void()> input;
        int64_t expected;
        // What the delegate heard (none: not checked, as wheel steps may come as one move or several).
        std::optional<std::vector<int64_t>> picks;
        double listY = 0;
    };
    const std::vector<Case> cases = {
        {"a wheel step down turns a row on", [&] { input->wheel({180, kMid}, 1); }, 6, Picks{6}},
        {"three wheel steps up", [&] { input->wheel({180, kMid}, -3); }, 2, std::nullopt},
        {"a drag up two rows", [&] { input->drag({180, kMid}, {180, kMid - 64}); }, 7, Picks{7}},
        {"a drag down past the first row stops at it", [&] { input->drag({180, 310}, {180, 510}); }, 0, Picks{0}},
        {"a click one row below the middle", [&] { input->click({180, kMid + 32}); }, 6, Picks{6}},
        {"a click on the middle row changes nothing", [&] { input->click({180, kMid}); }, 5, Picks{}},
        {"Down and Up after pressing the picker",
         [&] {
             input->click({180, kMid});
             input->key(XK_Down);
             input->key(XK_Down);
             input->key(XK_Up);
         },
         6, Picks{6, 7, 6}},
        {"Down and Up with the pointer over the list, the sheet just slid up",
         [&] {
             slide(false);
             slide(true);
             input->moveTo(overList);
             input->key(XK_Down);
             input->key(XK_Down);
             input->key(XK_Up);
         },
         6, Picks{6, 7, 6}},
        {"Down once the sheet slid down scrolls the list under the pointer",
         [&] {
             slide(false);
             input->moveTo(overList);
             input->key(XK_Down);
         },
         5, Picks{}, ui::kWheelStep},
    };
    for (const Case& c : cases) {
        slide(true);
        list->setContentOffset({0, 0});
        picker->selectRow(5, 0);
        rows->picked.clear();
        c.input();
        input->sync();
        EXPECT_EQ(picker->selectedRow(0), c.expected) << c.what;
        if (c.picks) {
            EXPECT_EQ(rows->picked, *c.picks) << c.what;
        }
        EXPECT_EQ(list->contentOffset().y, c.listY) << c.what;
    }
}

TEST_F(PickerInput, TheWheelADragAClickAndTheArrowKeysTurnADatePickerUpToItsMaximum) {
    auto picker = std::make_shared<ui::DatePicker>(ui::Rect{0, 300, 375, 216});
    picker->datePickerMode = ui::DatePickerMode::Date;
    root->addSubview(picker);
    int changes = 0;
    picker->addTarget([&](ui::Control&) { ++changes; }, ui::ValueChanged);
    // Columns: year 0-150, month 150-262.5, day 262.5-375.
    const double year = 75, month = 206, day = 318;
    struct Case {
        const char* what;
        std::function<void()> input;
        const char* expected;
        int changes;
    };
    const std::vector<Case> cases = {
        {"a wheel step back on the month", [&] { input->wheel({month, kMid}, -1); }, "2024-01-10", 1},
        {"a wheel step on the year, past the maximum, stops at it", [&] { input->wheel({year, kMid}, 1); },
         "2024-02-20", 1},
        {"a drag down a row on the year", [&] { input->drag({year, kMid}, {year, kMid + 32}); }, "2023-02-10", 1},
        {"a drag up a row on the year, past the maximum", [&] { input->drag({year, kMid}, {year, kMid - 32}); },
         "2024-02-20", 1},
        {"a click on the day above", [&] { input->click({day, kMid - 32}); }, "2024-02-09", 1},
        {"Up on the day pressed", [&] {
             input->click({day, kMid});
             input->key(XK_Up);
         },
         "2024-02-09", 1},
        {"Left to the month, then Down past the maximum", [&] {
             input->click({day, kMid});
             input->key(XK_Left);
             input->key(XK_Down);
         },
         "2024-02-20", 1},
        {"Up with the pointer above the picker turns the month, turned last", [&] {
             input->moveTo({day, 100});
             input->key(XK_Up);
         },
         "2024-01-10", 1},
    };
    for (const Case& c : cases) {
        picker->setMaximumDate(std::nullopt);
        picker->setDate(localTime(2024, 2, 10));
        picker->setMaximumDate(localTime(2024, 2, 20));
        changes = 0;
        c.input();
        input->sync();
        EXPECT_EQ(shown(picker->date()), c.expected) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
    }
}

}  // namespace
