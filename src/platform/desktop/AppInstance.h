#pragma once
// The app's identity on the desktop: a GTK application whose id is made from the app home, so
// runs on different homes are different applications, and the window carries an id a desktop
// can group it by. The run that holds a home registers the id on the session bus; a second
// start on that home asks it, through the bus, to bring its window forward. Without a session
// bus (as under Xvfb) nothing is registered, and the home's lock alone keeps one run per home.
#include <filesystem>
#include <string>

namespace desktop {

class Window;

// "io.tallyo.Tallyo.H" and a digest of the home's absolute path.
std::string applicationId(const std::filesystem::path& home);

// Whether a session bus is there to reach. One is never started for the app: on X11 GLib would
// otherwise launch a bus daemon of its own that outlives the app.
bool hasSessionBus();

// Asks the run on `home` to bring its window forward; false when there is no session bus or
// no run of that home answers on it (one without a window, or one still starting).
bool presentRunningApp(const std::filesystem::path& home);

class AppInstance {
public:
    // Registers the application of `home` on the session bus, when there is one; GTK must be
    // initialised (desktop::initialise).
    explicit AppInstance(const std::filesystem::path& home);
    ~AppInstance();
    AppInstance(const AppInstance&) = delete;
    AppInstance& operator=(const AppInstance&) = delete;

    // True when this run answers for the home on the session bus.
    bool isRegistered() const { return registered_; }
    // Gives `window` the application's identity; a later start on the home presents it.
    void adopt(Window& window);

private:
    void* application_ = nullptr;  // GtkApplication
    bool registered_ = false;
};

}  // namespace desktop
