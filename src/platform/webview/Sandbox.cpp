#include "platform/webview/Sandbox.h"

#include <glib.h>

#include <cstdlib>
#include <iostream>

#include "platform/core/Settings.h"

namespace ui {

namespace {
constexpr const char* kDisableVariable = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";
constexpr const char* kAllowSetting = "web.allowUnsandboxed";

std::string firstLine(const char* text) {
    std::string line = text ? text : "";
    if (auto end = line.find('\n'); end != std::string::npos) line.erase(end);
    return line;
}
}  // namespace

std::string probeBubblewrap(const std::string& bwrap) {
    const char* argv[] = {bwrap.c_str(), "--unshare-user-try", "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                          "--die-with-parent", "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev",
                          "true", nullptr};
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, nullptr,
                            &err, &status, &error);
    std::string problem;
    if (!ran) {
        problem = "bubblewrap did not run: " + firstLine(error ? error->message : nullptr);
        g_clear_error(&error);
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
        problem = firstLine(err);
        if (problem.empty()) problem = "bubblewrap failed";
    }
    g_free(err);
    return problem;
}

const SandboxState& webSandbox() {
    static const SandboxState state = [] {
        SandboxState s;
        if (g_getenv(kDisableVariable)) {
            s.usable = true;
            return s;
        }
        const char* bwrap = g_getenv("TALLYO_BWRAP");  // lets tests and ./dev try another program
        std::string problem = probeBubblewrap(bwrap && *bwrap ? bwrap : "bwrap");
        if (problem.empty()) {
            s.usable = true;
            return s;
        }
        if (core::Settings::shared().boolean(kAllowSetting)) {
            g_setenv(kDisableVariable, "1", TRUE);
            std::cerr << "tallyo: web pages run without WebKit's sandbox (" << problem << "), as \"" << kAllowSetting
                      << "\" allows\n";
            s.usable = true;
            return s;
        }
        s.reason = "WebKit's sandbox cannot start here (" + problem + ")";
        std::cerr << "tallyo: web pages cannot open: " << s.reason << "; set \"" << kAllowSetting
                  << "\": true in settings.json to run them without it, at your own risk\n";
        return s;
    }();
    return state;
}

}  // namespace ui
