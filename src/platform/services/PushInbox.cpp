#include "platform/services/PushInbox.h"
#include "platform/services/PushService.h"

#include <gio/gio.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/core/AppHome.h"
#include "platform/core/JsonText.h"
#include "platform/ui/Application.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// A pushed message is small; anything larger is not one.
constexpr std::uintmax_t kMaxMessageBytes = 256 * 1024;

bool isMessageFile(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    std::error_code error;
    return entry.is_regular_file(error) && !name.empty() && name.front() != '.' &&
           entry.path().extension() == ".json";
}

// A free name in `dir` for `name` (name, name.1, name.2 ...), so a rejected file never
// replaces an earlier one.
fs::path freeName(const fs::path& dir, const fs::path& name) {
    fs::path candidate = dir / name;
    std::error_code error;
    for (int i = 1; fs::exists(candidate, error); ++i) candidate = dir / (name.string() + "." + std::to_string(i));
    return candidate;
}

}  // namespace

struct PushInbox::Monitor {
    GFileMonitor* monitor = nullptr;
    gulong handler = 0;
};

namespace {

void changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
    // A file is complete once its writer is done with it, or when it was moved in whole.
    switch (event) {
        case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
        case G_FILE_MONITOR_EVENT_MOVED_IN:
        case G_FILE_MONITOR_EVENT_RENAMED:
            static_cast<PushInbox*>(data)->deliverWaiting();
            break;
        default:
            break;
    }
}

}  // namespace

fs::path PushInbox::defaultFolder() { return core::AppHome::root() / "PushInbox"; }

PushInbox::PushInbox(fs::path folder) : folder_(std::move(folder)) {}

PushInbox::~PushInbox() { stop(); }

core::Result<void> PushInbox::start() {
    if (monitor_) return {};
    if (!core::makeOwnerOnlyDirectories(folder_)) return core::fail("cannot create the push inbox " + folder_.string());
    GFile* dir = g_file_new_for_path(folder_.c_str());
    GError* error = nullptr;
    GFileMonitor* monitor = g_file_monitor_directory(dir, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
    g_object_unref(dir);
    if (!monitor) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        return core::fail("cannot watch the push inbox: " + message);
    }
    monitor_ = std::make_unique<Monitor>();
    monitor_->monitor = monitor;
    monitor_->handler = g_signal_connect(monitor, "changed", G_CALLBACK(changed), this);
    deliverWaiting();
    return {};
}

void PushInbox::stop() {
    if (!monitor_) return;
    g_signal_handler_disconnect(monitor_->monitor, monitor_->handler);
    g_file_monitor_cancel(monitor_->monitor);
    g_object_unref(monitor_->monitor);
    monitor_.reset();
}

bool PushInbox::isWatching() const { return monitor_ != nullptr; }

int PushInbox::deliverWaiting() {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        if (isMessageFile(*it)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    int delivered = 0;
    for (const auto& file : files) {
        std::uintmax_t size = fs::file_size(file, error);
        if (error) continue;  // gone already (delivered by an earlier pass)
        Json message;
        std::string text;
        bool valid = false;
        if (size <= kMaxMessageBytes) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            text = bytes.str();
            message = core::parseJson(text);
            valid = in.good() || in.eof();
            valid = valid && message.is_object();
        }
        if (!valid) {
            fs::create_directories(rejectedFolder(), error);
            fs::rename(file, freeName(rejectedFolder(), file.filename()), error);
            if (error) fs::remove(file, error);  // never deliver it again either way
            std::cerr << "push inbox: " << file.filename().string() << " is not a JSON object; moved aside\n";
            continue;
        }
        // Removed first: a hook that runs the loop again must not see the same file twice.
        fs::remove(file, error);
        if (error) continue;
        ++delivered;
        // The push client's own message path (payload by id), which stores the message, as a
        // message from the push service would arrive on the phone.
        LinuxPushService::instance().deliverPayload(text);
    }
    return delivered;
}

}  // namespace services
