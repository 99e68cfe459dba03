/*
 * Decides once per process whether web pages may open, and clears away folders left in the user's
 * cache. webSandbox makes the decision: an environment variable already set settles it at once,
 * otherwise a trial run of bubblewrap does, and if that fails a setting may still allow pages.
 * Only a successful trial starts the sweeps, one in the background for ended processes and one at
 * exit that also takes this process's own folders.
 */
#include "platform/webview/Sandbox.h"

#include <glib.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/core/Dispatch.h"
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

// Returns an empty string on success, else one line telling the problem. The command run inside is
// just "true", so a failing status speaks of bubblewrap's own setup; its stderr is captured for
// the message.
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

void sweepSandboxFolders(const std::string& cacheFolder, bool ownToo) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator folders(fs::path(cacheFolder) / ".flatpak", error);
    if (error) return;
    for (; folders != fs::directory_iterator(); folders.increment(error)) {
        if (error) return;
        const std::string name = folders->path().filename().string();
        if (name.rfind("webkit-", 0) != 0) continue;
        const char* first = name.data() + 7;
        const char* last = name.data() + name.size();
        long pid = 0;
        auto [end, problem] = std::from_chars(first, last, pid);
        // "webkit-1234-x" gives 1234, with the parse ending at the second dash; "webkit-1234" and
        // "webkit-x" are skipped. Zero and negative numbers must not reach kill, which would take
        // them for process groups.
        if (problem != std::errc() || end == first || end == last || *end != '-' || pid <= 0) continue;
        struct stat info {};
        // lstat does not follow a symbolic link, so a link with a matching name is skipped, as is
        // another user's folder.
        if (::lstat(folders->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // Signal 0 only tests for existence. Any error but ESRCH, such as EPERM for another user's
        // process, leaves the folder alone.
        const bool ended = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (ended || (ownToo && pid == ::getpid())) fs::remove_all(folders->path(), error);
    }
}

const SandboxState& webSandbox() {
    // Initialised on the first call while concurrent callers wait, so a setting changed later has
    // no effect until the next start.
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
            // How many folders ended runs left is not the app's to size: off the main thread.
            dispatch::global([cache = std::string(g_get_user_cache_dir())] { sweepSandboxFolders(cache, false); });
            // atexit takes a plain function pointer, so the lambda captures nothing and asks for
            // the cache folder again.
            std::atexit([] { sweepSandboxFolders(g_get_user_cache_dir(), true); });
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
