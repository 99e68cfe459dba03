// Controls: target actions through real touches, per-state button values, value controls.
#include <gtest/gtest.h>

#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {
class Touches : public ::testing::Test {
protected:
    // The clock is virtual before any touch is sent, so tests can hold a finger down for a second
    // without waiting for it.
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        window = make<Window>();
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Window> window;
};
}  // namespace

TEST_F(Touches, ButtonFiresOnTouchUpInsideOnly) {
    auto button = make<Button>(Rect{100, 100, 80, 40});
    window->addSubview(button);
    int taps = 0;
    button->addTarget([&](Control&) { ++taps; }, TouchUpInside);
    // A list that scrolls only up and down, over the whole window, holding the button where it was.
    auto list = make<ScrollView>(Rect{0, 0, 375, 667});
    list->setContentSize({375, 2000});
    // Adding the button to the list takes it out of the window. The list starts at the window's
    // origin and is not scrolled, so the same window points still hit the button.
    auto inList = [&] {
        window->addSubview(list);
        list->addSubview(button);
    };
    // The cases share one window and one button, so their order matters. Those that need the
    // button outside a list come first, since it stays in the list once moved there, and the
    // covering view comes last because nothing removes it. The button spans x from 100 to 180, so
    // a lift at 200 is outside. In the list a drag of 60 points cancels the tap, while one of 8
    // across and 4 down, about 9 in all, still counts.
    struct Case {
        const char* name;
        std::function<void()> setup;
        Point down, up;
        int expected;
    } cases[] = {
        {"tap inside", [] {}, {140, 120}, {140, 120}, 1},
        {"lift far outside", [] {}, {140, 120}, {300, 400}, 0},
        {"lift just outside: no slack around it", [] {}, {140, 120}, {200, 120}, 0},
        {"disabled", [&] { button->setEnabled(false); }, {140, 120}, {140, 120}, 0},
        {"hidden", [&] { button->setHidden(true); }, {140, 120}, {140, 120}, 0},
        {"a drag that lifts on it, in no list", [] {}, {110, 120}, {170, 120}, 1},
        {"a tap on it in a list", inList, {140, 120}, {140, 120}, 1},
        {"a drag across it in a list, though the list cannot move that way", inList, {110, 120}, {170, 120}, 0},
        {"a drag in a list within the tap's slack", inList, {110, 120}, {118, 124}, 1},
        {"covered by a view", [&] { window->addSubview(make<View>(Rect{0, 0, 375, 667})); }, {140, 120}, {140, 120}, 0},
    };
    for (auto& c : cases) {
        taps = 0;
        c.setup();
        window->sendTouch(TouchPhase::Began, c.down);
        window->sendTouch(TouchPhase::Moved, c.up);
        window->sendTouch(TouchPhase::Ended, c.up);
        EXPECT_EQ(taps, c.expected) << c.name;
        // Undoes the disabled and hidden cases, so that the next case starts with a button that
        // can be tapped.
        button->setEnabled(true);
        button->setHidden(false);
    }
}

TEST_F(Touches, TapRecognizerOnAParentLeavesButtonsAlone) {
    auto panel = make<View>(Rect{0, 0, 375, 300});
    auto button = make<Button>(Rect{10, 10, 50, 50});
    panel->addSubview(button);
    window->addSubview(panel);
    int panelTaps = 0, buttonTaps = 0;
    panel->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++panelTaps; }));
    button->addTarget([&](Control&) { ++buttonTaps; }, TouchUpInside);
    // This point lies on the button and must not count for the panel as well; the next one lies on
    // the panel alone.
    window->tap({30, 30});
    window->tap({200, 200});
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(panelTaps, 1);
}

// The three recognizers take turns on one view. Each of the first two is removed before the next
// is added, so they do not compete for the same touches.
TEST_F(Touches, LongPressAndSwipeAndPan) {
    auto view = make<View>(Rect{0, 0, 375, 667});
    window->addSubview(view);
    std::vector<GestureState> longStates;
    auto longPress = std::make_shared<LongPressGestureRecognizer>(
        [&](GestureRecognizer& g) { longStates.push_back(g.state()); });
    longPress->minimumPressDuration = 1.0;
    view->addGestureRecognizer(longPress);
    window->sendTouch(TouchPhase::Began, {100, 100});
    core::RunLoop::main().advance(0.5);
    EXPECT_TRUE(longStates.empty());
    // Brings the hold to 1.1 seconds, past the minimum of 1. The press begins from the clock
    // alone, with no finger movement, and ends with the lift.
    core::RunLoop::main().advance(0.6);
    window->sendTouch(TouchPhase::Ended, {100, 100});
    EXPECT_EQ(longStates, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));
    // A short press is no long press.
    window->tap({100, 100});
    // Gives a timer left over from the short tap time to fire; the count of two shows that the
    // lift cancelled it.
    core::RunLoop::main().advance(2);
    EXPECT_EQ(longStates.size(), 2u);
    view->removeGestureRecognizer(longPress);

    int lefts = 0;
    auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++lefts; });
    swipe->direction = SwipeLeft;
    view->addGestureRecognizer(swipe);
    // Only the first case is a swipe to the left: the second goes right, the third covers just 20
    // points, and the fourth moves 100 left but 200 down.
    struct Case {
        Point from, to;
        int expected;
    } cases[] = {{{300, 300}, {100, 300}, 1}, {{100, 300}, {300, 300}, 0}, {{300, 300}, {280, 300}, 0},
                 {{300, 300}, {200, 500}, 0}};
    for (auto& c : cases) {
        lefts = 0;
        window->sendTouch(TouchPhase::Began, c.from);
        window->sendTouch(TouchPhase::Moved, c.to);
        window->sendTouch(TouchPhase::Ended, c.to);
        EXPECT_EQ(lefts, c.expected) << c.from.x << "->" << c.to.x << "," << c.to.y;
    }
    view->removeGestureRecognizer(swipe);

    Point last;
    auto pan = std::make_shared<PanGestureRecognizer>(
        [&](GestureRecognizer& g) { last = static_cast<PanGestureRecognizer&>(g).translationInView(nullptr); });
    view->addGestureRecognizer(pan);
    window->sendTouch(TouchPhase::Began, {10, 10});
    window->sendTouch(TouchPhase::Moved, {40, 50});
    window->sendTouch(TouchPhase::Ended, {60, 10});
    // The translation runs from the first touch to the current one: (60, 10) less (10, 10) is (50,
    // 0), and the detour through (40, 50) leaves no trace.
    EXPECT_EQ(last, (Point{50, 0}));
}

TEST(Button, StateValuesFallBackToNormal) {
    auto button = make<Button>(Rect{0, 0, 100, 40});
    button->setTitle("关注");
    button->setTitle("已关注", ControlStateSelected);
    // Set for the normal state only, so the selected and highlighted button below has to fall back
    // to it.
    button->setTitleColor(Color::rgb(0x0088fb));
    EXPECT_EQ(button->currentTitle(), "关注");
    EXPECT_EQ(button->titleLabel()->text(), "关注");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "已关注");
    EXPECT_EQ(button->titleLabel()->text(), "已关注");
    button->setHighlighted(true);  // selected + highlighted falls back to selected
    EXPECT_EQ(button->currentTitle(), "已关注");
    EXPECT_EQ(button->currentTitleColor(), Color::rgb(0x0088fb));
    button->setEnabled(false);
    button->setSelected(false);
    EXPECT_EQ(button->currentTitle(), "关注");
    // An empty value removes the selected title, so a selected button shows the normal one again.
    button->setTitle(std::nullopt, ControlStateSelected);
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "关注");
    // The title sits centred in the button.
    button->layoutIfNeeded();
    Rect t = button->titleLabel()->frame();
    EXPECT_NEAR(t.midX(), 50, 1);
    EXPECT_NEAR(t.midY(), 20, 1);
}

// One factor scales both sides: 70 / 120 turns 90 into 52.5, and 40 / 80 turns 20 into 10. An
// image that already fits is not enlarged.
TEST(Button, AnImageLargerThanTheButtonIsScaledDownToFit) {
    struct Case {
        Size image;
        Rect button;
        Size shown;
    } cases[] = {
        {{120, 90}, {0, 0, 70, 70}, {70, 52.5}},   // wider than the button
        {{20, 80}, {0, 0, 40, 40}, {10, 40}},      // taller than the button
        {{16, 16}, {0, 0, 44, 44}, {16, 16}},      // smaller: its own size
    };
    for (const auto& c : cases) {
        auto button = make<Button>(c.button);
        button->setImage(render::Image::filled(c.image, 1, Color::white()));
        button->layoutIfNeeded();
        const Rect shown = button->imageView()->frame();
        EXPECT_DOUBLE_EQ(shown.width, c.shown.width);
        EXPECT_DOUBLE_EQ(shown.height, c.shown.height);
        EXPECT_TRUE(c.button.contains({shown.midX(), shown.midY()}));
    }
}

TEST(ValueControls, CodeChangesSendNothingUserChangesSendValueChanged) {
    // One running total for all the controls below, so each later check also proves that the calls
    // made in code since the last one sent nothing.
    int changes = 0;
    auto count = [&](Control&) { ++changes; };

    auto sw = make<Switch>();
    sw->addTarget(count, ValueChanged);
    sw->setOn(true);
    EXPECT_EQ(changes, 0);

    auto slider = make<Slider>(Rect{0, 0, 200, 30});
    slider->addTarget(count, ValueChanged);
    slider->setMaximumValue(10);
    // Held at the maximum of 10, so the maximum has to be set first for this check to mean
    // anything.
    slider->setValue(50);
    EXPECT_EQ(slider->value(), 10);
    slider->userSetValue(3);
    EXPECT_EQ(changes, 1);
    slider->userSetValue(3);  // no movement, no event
    EXPECT_EQ(changes, 1);

    auto seg = make<SegmentedControl>(std::vector<std::string>{"全部", "已读", "未读"});
    seg->addTarget(count, ValueChanged);
    // An index outside the three segments clears the selection instead of moving to the nearest
    // one, unlike the page control below, which holds page 7 at its last page, 2.
    seg->setSelectedSegmentIndex(5);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    seg->setSelectedSegmentIndex(0);
    seg->userSelect(0);  // already selected
    EXPECT_EQ(changes, 1);
    seg->userSelect(2);
    EXPECT_EQ(changes, 2);
    // The selection follows its segment: the one at 2 moves to 1 when the first is removed.
    seg->removeSegment(0);
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);

    auto pages = make<PageControl>();
    pages->setNumberOfPages(3);
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2);
    pages->setNumberOfPages(1);
    pages->hidesForSinglePage = true;
    EXPECT_TRUE(pages->isEffectivelyHidden());

    auto picker = make<DatePicker>();
    picker->addTarget(count, ValueChanged);
    picker->setDate(0);
    picker->setMaximumDate(1000.0);
    // The date stops at the maximum, but it did move from 0 to 1000, so one event is sent and the
    // total becomes 3.
    picker->userSetDate(5000);
    EXPECT_EQ(picker->date(), 1000);  // no date past the maximum
    EXPECT_EQ(changes, 3);
}

TEST(PickerView, SelectionsStayWithinTheRows) {
    struct Data : PickerViewDataSource, PickerViewDelegate {
        // Stored by column and then row, while the picker's calls pass the row first; swapping the
        // two would read the wrong entry or run past the end.
        std::vector<std::vector<std::string>> columns{{"北京", "上海"}, {"东城", "西城", "朝阳"}};
        std::vector<std::pair<int64_t, int64_t>> picked;
        int64_t numberOfComponents(PickerView&) override { return int64_t(columns.size()); }
        int64_t numberOfRows(PickerView&, int64_t c) override { return int64_t(columns[size_t(c)].size()); }
        std::optional<std::string> titleForRow(PickerView&, int64_t r, int64_t c) override {
            return columns[size_t(c)][size_t(r)];
        }
        void didSelectRow(PickerView&, int64_t r, int64_t c) override { picked.push_back({r, c}); }
    };
    auto data = std::make_shared<Data>();
    auto picker = make<PickerView>();
    picker->dataSource = data;
    picker->delegate = data;
    picker->reloadAllComponents();
    picker->selectRow(2, 1);
    EXPECT_EQ(picker->selectedRow(1), 2);
    picker->selectRow(9, 1);  // ignored
    EXPECT_EQ(picker->selectedRow(1), 2);
    // Only one row is left in this column, so the selected row 2 no longer exists and the reload
    // puts the selection back to 0.
    data->columns[1] = {"浦东"};
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRow(1), 0);
    picker->userSelectRow(1, 0);
    // Only the choice made as a user is reported; the selectRow calls above leave no entry.
    EXPECT_EQ(data->picked, (std::vector<std::pair<int64_t, int64_t>>{{1, 0}}));
    EXPECT_EQ(picker->titleForRow(1, 0), "上海");
    // The data source indexes its rows without a check, so the picker itself has to turn down row
    // 5.
    EXPECT_EQ(picker->titleForRow(5, 0), std::nullopt);
}
