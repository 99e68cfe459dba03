#pragma once
// Real input through the X server (XTest) to a desktop::Window, as a person gives it: the
// pointer, its buttons, the wheel and the keyboard. Tests that use it run on an X server of their own.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace desktop {
class Window;
}

namespace tallyo::test {

class XInput {
public:
    // Gives the window the X input focus (there is no window manager under Xvfb).
    explicit XInput(desktop::Window& window);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // False off X11 or without XTest: a test then GTEST_SKIPs.
    bool available() const { return display_ != nullptr; }
    // Gives the window the X input focus again (another program took it), and waits until GTK
    // knows; false where X refused.
    bool takeFocus();

    void moveTo(ui::Point windowPoint);
    void press(int button = 1);
    void release(int button = 1);
    void click(ui::Point at, int button = 1);                        // move, press, release
    void drag(ui::Point from, ui::Point to, int steps = 10);         // press, moves, release
    void wheel(ui::Point at, int notches, bool horizontal = false);  // notches > 0: down/right
    void key(unsigned keysym, bool shift = false, bool control = false);  // X keysyms (XK_Tab…)
    // Holds a key down (a modifier for a click or the wheel: XK_Shift_L…) until keyUp.
    void keyDown(unsigned keysym);
    void keyUp(unsigned keysym);
    // The window's back from the keyboard: Left with Alt held.
    void altLeft();
    // Printable ASCII, with Shift where the keyboard needs it; '\n' is Return, '\t' Tab.
    void typeText(const std::string& ascii);
    // Waits until every event sent so far has been handled by the window (a round trip through
    // the X server and GTK), so a test can then check what did or did not happen.
    void sync();
    // Waits until the X server has taken every event sent so far (each bears the server's time
    // now) while the window handles none of them: what a person does while the app's loop is
    // held. A round trip to the server alone; the window's loop does not run.
    void reachServer();

    // Where a window point lies on the X screen (root coordinates).
    ui::Point rootPoint(ui::Point windowPoint) const;

    // Puts `bytes` on the desktop's CLIPBOARD as another program does: a process of its own
    // (tallyo-clipboard-owner) owns the selection and gives them as UTF8_STRING, byte for byte (a
    // NUL and malformed UTF-8 too), in pieces past a quarter of the server's largest request.
    // Returns once the window heard of the new owner; the selection stays that
    // process's until the next setSelection of it or this input ends.
    void setClipboard(const std::string& bytes) { setSelection("CLIPBOARD", bytes); }
    // The same for the named selection ("PRIMARY", "CLIPBOARD"), offered as the named X targets.
    // As xclip, the owner answers a request for any other target with the same bytes, labelled
    // with the first of them (an older program's ISO-8859-1 text comes as STRING even to a
    // request for UTF-8).
    // With `answers` false, the owner offers the targets but refuses to give the bytes.
    // `options` go to the owner (--piece=BYTES, --die-after=PIECES, --strict…: see ClipboardOwner.cpp).
    void setSelection(const std::string& selection, const std::string& bytes,
                      const std::vector<std::string>& targets = {"UTF8_STRING", "text/plain;charset=utf-8"},
                      bool answers = true, const std::vector<std::string>& options = {});
    // The process that owns `selection` for this input (set above), or 0: a test may stop it a
    // while, as an owner busy elsewhere keeps a reader waiting.
    int selectionOwnerProcess(const std::string& selection) const {
        auto found = owners_.find(selection);
        return found == owners_.end() ? 0 : found->second;
    }
    // Puts UTF-8 `text` on the CLIPBOARD as a GTK 4 program's text view copies it, from a process
    // of its own (tallyo-gtk-clipboard-owner), and returns as setSelection does.
    void setClipboardFromGtk(const std::string& text);
    // What another program reads of the named selection ("PRIMARY", "CLIPBOARD") as
    // UTF8_STRING; nullopt when it has no owner or the owner gives no text.
    std::optional<std::string> readSelection(const std::string& selection);
    // Whether the X server still has the top-level window `id` (another program's, say): it goes
    // once the server has ended that program's connection.
    bool hasTopWindow(unsigned long id);

private:
    void keyCode(unsigned keysym, bool down);
    void flush();
    // Another program's connection and window, opened on first use; false when it cannot be.
    bool openOther();
    // Starts `command`, gives it `bytes` and waits until it owns `selection` and the window heard
    // of its new owner.
    void own(const std::string& selection, std::vector<std::string> command, const std::string& bytes);
    // Ends the process owning `selection`, if one does, and waits for its end.
    void endOwner(const std::string& selection);

    desktop::Window& window_;
    void* display_ = nullptr;  // the Display* GDK uses; null when unavailable
    unsigned long xid_ = 0;
    // Another program's connection, for the selections: opened on first use.
    void* other_ = nullptr;
    unsigned long otherWindow_ = 0;
    unsigned otherSource_ = 0;
    // The processes owning selections for this input, by selection.
    std::map<std::string, int> owners_;
};

}  // namespace tallyo::test
