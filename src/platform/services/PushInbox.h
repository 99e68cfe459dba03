#pragma once
// Push delivery on a desktop: no push server reaches this machine, so a message is a JSON file
// dropped into the app home's PushInbox folder. Each complete file is read, removed, and its
// object handed to the application delegate's remote-notification hook. Files that are not a
// JSON object are moved into PushInbox/rejected, never delivered.
//
// To send one without a half-written file being seen, write it under a name starting with "."
// (ignored) and rename it to NAME.json.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace services {

class PushInbox {
public:
    // $TALLYO_HOME/PushInbox
    static std::filesystem::path defaultFolder();

    explicit PushInbox(std::filesystem::path folder = defaultFolder());
    ~PushInbox();
    PushInbox(const PushInbox&) = delete;
    PushInbox& operator=(const PushInbox&) = delete;

    // Creates the folder (owner-only), delivers the files already there and watches for more
    // on the main run loop's context.
    core::Result<void> start();
    void stop();
    bool isWatching() const;

    // Delivers every waiting NAME.json now, oldest name first; returns how many were delivered.
    int deliverWaiting();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path rejectedFolder() const { return folder_ / "rejected"; }

private:
    struct Monitor;
    std::filesystem::path folder_;
    std::unique_ptr<Monitor> monitor_;
};

}  // namespace services
