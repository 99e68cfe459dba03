#include "platform/desktop/AppInstance.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <system_error>

#include "platform/core/Crypto.h"
#include "platform/desktop/Window.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

bool nonEmpty(const char* value) { return value && *value; }

// Brings the application's window forward when a second start asks for it. GTK has already
// taken the starter's activation token, so the desktop lets the window take the focus.
void onActivate(GApplication* application, gpointer) {
    if (GtkWindow* window = gtk_application_get_active_window(GTK_APPLICATION(application))) gtk_window_present(window);
}

}  // namespace

std::string applicationId(const fs::path& home) {
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(home, error);
    if (error) absolute = fs::absolute(home, error);
    return "io.tallyo.Tallyo.H" + core::sha1Hex(absolute.string()).substr(0, 16);
}

bool hasSessionBus() {
    if (nonEmpty(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return nonEmpty(runtime) && fs::exists(fs::path(runtime) / "bus", error);
}

bool presentRunningApp(const fs::path& home) {
    if (!hasSessionBus()) return false;
    GApplication* application = g_application_new(applicationId(home).c_str(), G_APPLICATION_DEFAULT_FLAGS);
    bool presented = false;
    if (g_application_register(application, nullptr, nullptr) && g_application_get_is_remote(application)) {
        g_application_activate(application);
        // The call is sent asynchronously; it must leave before this process does.
        if (GDBusConnection* bus = g_application_get_dbus_connection(application))
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        presented = true;
    }
    g_object_unref(application);
    return presented;
}

AppInstance::AppInstance(const fs::path& home) {
    if (!hasSessionBus()) return;
    GtkApplication* application = gtk_application_new(applicationId(home).c_str(), G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(application, "activate", G_CALLBACK(onActivate), nullptr);
    // Remote means another process answers for this id already: one that holds no lock on the
    // home any more (it is ending). This run then simply goes without the bus.
    registered_ = g_application_register(G_APPLICATION(application), nullptr, nullptr) &&
                  !g_application_get_is_remote(G_APPLICATION(application));
    if (registered_)
        application_ = application;
    else
        g_object_unref(application);
}

AppInstance::~AppInstance() {
    if (application_) g_object_unref(application_);
}

void AppInstance::adopt(Window& window) {
    if (!application_) return;
    if (auto* native = static_cast<GtkWidget*>(window.nativeWindow()))
        gtk_window_set_application(GTK_WINDOW(native), GTK_APPLICATION(application_));
}

}  // namespace desktop
