// The web engine's network process writes the pages' cookies, storage and cache into the app
// home on threads of its own, after the page that asked is gone, and until it ends. A test's
// home is removed only once the engine has let it go: its context and session are ended and its
// network process has ended with them.
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/webview/WebView.h"
#include "support/TestHome.h"
#include "support/Waits.h"

namespace {

// This process's children that run the engine's network process, each as a pid file descriptor,
// which tells of the process's end even once GLib has reaped it.
std::vector<int> networkProcesses() {
    std::vector<int> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    const long self = getpid();
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state parent ...": the name may hold spaces and brackets.
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2 || parent != self) continue;
        if (line.compare(open + 1, close - open - 1, "WebKitNetworkPr") != 0) continue;  // the name, cut to 15
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (fd >= 0) found.push_back(fd);
    }
    closedir(proc);
    return found;
}

bool ended(int pidfd) {
    pollfd watch = {pidfd, POLLIN, 0};
    return poll(&watch, 1, 0) == 1;
}

const bool registered = [] {
    tallyo::test::beforeHomeRemoval([] {
        std::vector<int> processes = networkProcesses();
        ui::WebView::endEngine();
        const bool gone = core::RunLoop::main().runUntil(
            [&] {
                for (int fd : processes)
                    if (!ended(fd)) return false;
                return !ui::WebView::engineEnding();
            },
            tallyo::test::kPageWait);
        for (int fd : processes) close(fd);
        if (!gone)
            ADD_FAILURE() << "the web engine did not end with the test (a web view outlived it?): its network "
                             "process may still write into the test's home";
    });
    return true;
}();

}  // namespace
