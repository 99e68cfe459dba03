/*
 * Drives a desktop window with synthetic pointer, wheel, text and key events and checks what
 * becomes of the views, the redraw count, the web widgets and the input-method state. A test that
 * needs views hangs them on the fixture's root, whose coordinates double as window coordinates.
 * Taps on views are checked after the main run loop is drained, so that work queued by the press
 * and release has run. The table-driven tests keep one set of views across their rows: each row
 * starts from the state the previous one left, so the order of rows matters.
 */
#include "platform/desktop/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"
#include "desktop/DesktopWindowTest.h"

namespace {

// A field that refuses any change containing a digit, as a name field's delegate might.
class NoDigits : public ui::TextFieldDelegate {
public:
    // Judges the replacement text as a whole: one digit anywhere refuses all of it, while an empty
    // replacement holds no digit and passes.
    bool shouldChangeCharacters(ui::TextField&, ui::TextRange, const std::string& replacement) override {
        return replacement.find_first_of("0123456789") == std::string::npos;
    }
};

class DesktopWindow : public tallyo::test::DesktopWindowTest {
protected:
    DesktopWindow() : DesktopWindowTest(false) {}
};

TEST_F(DesktopWindow, APressAndReleaseOnAButtonIsATapAndElsewhereIsNot) {
    auto button = std::make_shared<ui::Button>(ui::Rect{100, 200, 120, 44});
    root->addSubview(button);
    int taps = 0;
    button->addTarget([&](ui::Control&) { ++taps; }, ui::TouchUpInside);

    // The button spans x 100 to 220 and y 200 to 244, so (160, 222) is its centre.
    window->pointerPressed({160, 222});
    window->pointerReleased({160, 222});
    core::RunLoop::main().drain();
    EXPECT_EQ(taps, 1);

    // The count must stay at 1 through both gestures below: one never touches the button, the
    // other starts on it but ends outside.
    window->pointerPressed({20, 20});
    window->pointerReleased({20, 20});
    window->pointerPressed({160, 222});  // pressed on the button, lifted far away
    window->pointerMoved({300, 600});
    window->pointerReleased({300, 600});
    core::RunLoop::main().drain();
    EXPECT_EQ(taps, 1);
}

TEST_F(DesktopWindow, TheWheelScrollsTheScrollViewUnderThePointerWithinItsContent) {
    auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 375, 300});
    // Content 500 high in a view 300 high leaves 200 to scroll, which is the largest offset the
    // steps may reach.
    list->setContentSize({375, 500});
    root->addSubview(list);

    // Offsets add up from row to row: 0, then 40, then 40 + 400 = 440 held at 200, then 200 - 500
    // = -300 held at 0.
    struct Step {
        ui::Point at;
        double dy;
        double expectedOffset;
    } steps[] = {
        {{100, 50}, 40, 0},     // above the list: nothing under the pointer scrolls
        {{100, 200}, 40, 40},   // over the list
        {{100, 200}, 400, 200}, // stops at the end of the content
        {{100, 200}, -500, 0},  // and at its start
    };
    for (const auto& s : steps) {
        window->wheel(s.at, 0, s.dy);
        EXPECT_EQ(list->contentOffset().y, s.expectedOffset) << "wheel " << s.dy << " at y " << s.at.y;
    }
}

TEST_F(DesktopWindow, CommittedTextGoesToTheFirstResponderThroughItsDelegate) {
    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 100, 300, 40});
    auto delegate = std::make_shared<NoDigits>();
    field->delegate = delegate;
    root->addSubview(field);

    window->commitText("ignored");  // no first responder yet: typing goes nowhere
    // The tap falls inside the field and gives it focus, which the typing below depends on.
    window->pointerPressed({100, 120});
    window->pointerReleased({100, 120});
    core::RunLoop::main().drain();
    ASSERT_EQ(screen->firstResponder(), field.get());

    // The text grows to 你好, stays so when 7 is refused, becomes 你好a, and the backspace takes off
    // the a. Had the 7 got in, the backspace would leave it behind.
    window->commitText("你好");
    window->commitText("7");  // refused by the delegate
    window->commitText("a");
    window->pressKey({ui::Key::Backspace});
    EXPECT_EQ(field->text(), "你好");
}

TEST_F(DesktopWindow, RedrawsAfterRunLoopWorkOrInputAndNotWhenIdle) {
    // Uses up any redraw still due from the set-up, so the counts below start from a window at
    // rest.
    window->redrawIfNeeded();
    const auto settled = window->redrawRequests();
    window->redrawIfNeeded();
    EXPECT_EQ(window->redrawRequests(), settled);

    // Even an empty task counts as work, since the window is not told whether a task changed a
    // view.
    core::RunLoop::main().post([] {});
    core::RunLoop::main().drain();
    window->redrawIfNeeded();
    EXPECT_EQ(window->redrawRequests(), settled + 1);

    // Press and release come before a single redraw check, so the two inputs together cost one
    // request, not two.
    window->pointerPressed({1, 1});
    window->pointerReleased({1, 1});
    window->redrawIfNeeded();
    EXPECT_EQ(window->redrawRequests(), settled + 2);
}

}  // namespace

TEST_F(DesktopWindow, WebViewsShowTheirEngineWidgetAtTheirFrameAndFollowTheirView) {
    auto holder = std::make_shared<ui::View>(ui::Rect{0, 64, 375, 603});
    root->addSubview(holder);
    auto web = std::make_shared<ui::WebView>(ui::Rect{10, 20, 300, 400});
    if (!web->isAvailable()) GTEST_SKIP() << "no web engine";
    holder->addSubview(web);
    // Stands for a HUD or a dialog's dimming over the page.
    auto cover = std::make_shared<ui::View>(root->bounds());
    cover->setBackgroundColor(ui::Color::black());

    struct Step {
        const char* what;
        std::function<void()> change;
        bool shown;
        ui::Rect frame;
    };
    // Expected frames are in window coordinates: the holder's origin plus the web view's own, so
    // (0, 64) + (10, 20) gives (10, 84), and moving the holder to y 100 gives (10, 120). Hidden,
    // fully transparent or detached views lose their placement; covering views do not change it.
    // The changes capture the views by reference and run in turn, so a row cannot be moved or
    // dropped without working out the later ones again.
    const std::vector<Step> steps = {
        {"placed at its window frame", [] {}, true, {10, 84, 300, 400}},
        {"follows a move of its container", [&] { holder->setFrame({0, 100, 375, 567}); }, true, {10, 120, 300, 400}},
        {"follows its own size", [&] { web->setFrame({0, 0, 375, 200}); }, true, {0, 100, 375, 200}},
        {"hides with its container", [&] { holder->setHidden(true); }, false, {}},
        {"comes back with it", [&] { holder->setHidden(false); }, true, {0, 100, 375, 200}},
        // The drawing shows the cover over it; the page stays as it was scrolled.
        {"stays in place under a view that covers it", [&] { root->addSubview(cover); }, true, {0, 100, 375, 200}},
        {"a hidden cover hides nothing", [&] { cover->setHidden(true); }, true, {0, 100, 375, 200}},
        {"a view over part of it leaves it", [&] { cover->setHidden(false); cover->setFrame({0, 0, 100, 100}); },
         true, {0, 100, 375, 200}},
        {"a view under it leaves it", [&] { cover->setFrame(root->bounds()); root->insertSubviewAt(cover, 0); },
         true, {0, 100, 375, 200}},
        {"transparent is not shown", [&] { cover->removeFromSuperview(); web->setAlpha(0); }, false, {}},
        {"leaves with its view", [&] { web->setAlpha(1); web->removeFromSuperview(); }, false, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Placement is brought up to date by this call, so it has to follow the change and come
        // before the queries.
        window->placeWebViews();
        ui::Rect frame;
        EXPECT_EQ(window->webViewPlacement(web->nativeWidget(), frame), step.shown);
        EXPECT_EQ(window->placedWebViewCount(), step.shown ? 1 : 0);
        // The frame is compared only for a placed widget; a row that expects none leaves its own
        // frame empty.
        if (step.shown) {
            EXPECT_EQ(frame, step.frame);
        }
    }

    // A web view that goes away takes its widget with it.
    holder->addSubview(web);
    window->placeWebViews();
    EXPECT_EQ(window->placedWebViewCount(), 1);
    web->removeFromSuperview();
    // The steps captured this pointer by reference, so they keep no view alive and the reset gives
    // up the test's own hold on it. The next placement must then cope with a view that was there
    // last time.
    web.reset();
    window->placeWebViews();
    EXPECT_EQ(window->placedWebViewCount(), 0);
}

TEST_F(DesktopWindow, TheInputMethodIsToldOfPasswordsWhileASecureFieldHasFocus) {
    auto name = std::make_shared<ui::TextField>(ui::Rect{20, 100, 300, 40});
    auto password = std::make_shared<ui::TextField>(ui::Rect{20, 160, 300, 40});
    password->setSecureTextEntry(true);
    root->addSubview(name);
    root->addSubview(password);
    // Taps 10 points inside the view's corner. The frame is relative to the superview, so this
    // hits the right spot only for direct children of root.
    auto tap = [&](const ui::View& view) {
        ui::Point at{view.frame().x + 10, view.frame().y + 10};
        window->pointerPressed(at);
        window->pointerReleased(at);
        core::RunLoop::main().drain();
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool isPrivate;
    };
    // The state must follow focus both ways: on when the password field gains it, off when the
    // plain field takes it or nobody has it. The rows that move focus by code call for a redraw
    // themselves, as no input event does it for them.
    const Step steps[] = {
        {"nothing has focus", [] {}, false},
        {"tap on the plain field", [&] { tap(*name); }, false},
        {"tap on the password field", [&] { tap(*password); }, true},
        {"back to the plain field", [&] { tap(*name); }, false},
        // Focus moved by code is taken up at the next redraw.
        {"password field focused by code", [&] { password->becomeFirstResponder(); window->redrawIfNeeded(); }, true},
        {"focus given up", [&] { password->resignFirstResponder(); window->redrawIfNeeded(); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(window->isInputPrivate(), step.isPrivate);
    }
}
