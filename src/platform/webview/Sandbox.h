#pragma once
// Whether WebKit's web-process sandbox (bubblewrap) can start on this machine. In a container or
// chroot where bubblewrap cannot set up its namespaces, WebKit aborts the whole process on the
// first page; asking first lets web views fail their loads with a clear message instead.
#include <string>

namespace ui {

struct SandboxState {
    bool usable = false;
    // Why pages cannot open (empty when usable).
    std::string reason;
};

// Decided once per process. The sandbox counts as usable when the probe succeeds, or when a
// person turned it off on purpose: the environment variable WebKit reads, or the setting
// "web.allowUnsandboxed" (off by default; the app never turns the sandbox off by itself).
// A problem is told on stderr once.
const SandboxState& webSandbox();

// Runs `bwrap` the way the web process needs it (fresh pid, ipc and uts namespaces, the root
// bound read-only); empty when it started, else bubblewrap's own words or why it did not run.
std::string probeBubblewrap(const std::string& bwrap = "bwrap");

// The engine's sandbox leaves a folder for each web process it starts (`webkit-<pid>-<n>` under
// `.flatpak` in the user's cache folder, <pid> the app's process) and never removes it: an app
// running all day would leave thousands. Removes those of processes that have ended, and with
// `ownToo` this process's as well (it is ending, and its web processes with it). Only folders of
// this user's, named so.
void sweepSandboxFolders(const std::string& cacheFolder, bool ownToo);

}  // namespace ui
