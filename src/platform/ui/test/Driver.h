#pragma once
// Drivers that use a screen as a person would: find what is shown, tap it, type into fields,
// answer alerts and sheets, let the clock run. They act through the real touch path of the
// window, so a hidden or covered control cannot be tapped.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui::test {

// --- The screen. Each function's `root` defaults to the key window.
std::shared_ptr<Window> keyWindow();
// A visible window of the default size with `root` as its root controller, made key.
std::shared_ptr<Window> showInWindow(const ViewControllerPtr& root);
// The screen in front: the front presented controller, then the top of navigation stacks and
// the selected tab, down to the screen itself.
ViewControllerPtr visibleController();

// --- Finding views. Only views a person could see count: not hidden (nor inside a hidden
// view), not transparent, and inside a window when the search starts at one.
// The text a view shows: label text, button title, field text (or placeholder), text view text.
std::string textOf(const View& view);
bool isVisible(const View& view);
std::vector<ViewPtr> findAll(const std::function<bool(const View&)>& match, ViewPtr root = nullptr);
ViewPtr findByText(const std::string& text, ViewPtr root = nullptr);
ViewPtr findContainingText(const std::string& part, ViewPtr root = nullptr);
ViewPtr findByClass(const std::string& className, ViewPtr root = nullptr);
std::vector<ViewPtr> findAllByClass(const std::string& className, ViewPtr root = nullptr);
ViewPtr findByTag(int64_t tag, ViewPtr root = nullptr);
// Every text on screen, in drawing order (for failure messages).
std::vector<std::string> visibleTexts(ViewPtr root = nullptr);

// --- Touching. Each returns false, touching nothing, when the view cannot be reached by a
// finger at its centre (not in a window, hidden, covered by another view). As a person waits
// for a screen to arrive before touching it (the window takes no touch meanwhile), each first
// ends the screen transitions under way.
bool tap(const ViewPtr& view);
bool tapText(const std::string& text, ViewPtr root = nullptr);
bool longPress(const ViewPtr& view, double seconds = 1.0);
// A drag from `from` to `to` in window points, in `steps` moves.
void drag(Point from, Point to, int steps = 5, std::shared_ptr<Window> window = nullptr);
bool swipe(const ViewPtr& view, uint32_t direction);

// --- Typing. Taps the field (or text view) to start editing, then types one character at a
// time through the delegate's questions; returns false when any character was refused or the
// field would not start editing.
bool type(const ViewPtr& field, const std::string& text);
// Types the whole text as one insertion (a paste or an input method's commit).
bool paste(const ViewPtr& field, const std::string& text);
bool deleteBackward(const ViewPtr& field, int count = 1);
bool pressReturn(const ViewPtr& field);

// --- Alerts and sheets.
AlertViewPtr topAlert();
ActionSheetPtr topSheet();
// Presses the button titled `title` on the front alert (or sheet) that has one.
bool answerAlert(const std::string& title);
bool answerSheet(const std::string& title);

// --- Time.
void advance(double seconds);
// Lets transitions and animations finish (advances the virtual clock one second).
void settle();

// --- Pictures of the screen.
// Writes `root` (the key window by default) as a PNG into $TALLYO_SCREENSHOTS when that is set
// (to look at what a test shows); the path is returned, empty when nothing was written.
std::string screenshot(const std::string& name, ViewPtr root = nullptr);
// In a test's TearDown: screenshotIfFailed(HasFailure(), "login") keeps a picture of a failed
// screen and prints where it is. Pictures go to $TALLYO_SCREENSHOTS, else the system's temporary
// folder under tallyo-screenshots.
void screenshotIfFailed(bool failed, const std::string& name, ViewPtr root = nullptr);

}  // namespace ui::test
