/*
 * Locates, reads and rewrites a plist array of message records, and counts and compares the
 * records in it. Both readers use one helper that returns an array or nothing: a plain read turns
 * nothing into an empty array, while a rewrite also uses it to spot a broken file. No list is kept
 * between calls, so every read goes to the disk.
 */
#include "profile/MessageStore.h"

#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "shell/AppDelegate.h"

namespace profile {

std::filesystem::path messageStorePath() {
    std::filesystem::path file;
    if (auto delegate = sharedAppDelegate()) file = delegate->pushMessageFilePath();
    else file = core::AppHome::documents() / "0" / "message.plist";
    core::makeOwnerOnlyDirectories(file.parent_path());
    return file;
}

namespace {

// Nothing is returned both for a failed read and for a plist whose top level is not an array.
std::optional<Json> storedArray(const std::filesystem::path& path) {
    auto read = core::readPlist(path);
    if (read && read.value().is_array()) return std::move(read.value());
    return std::nullopt;
}

}  // namespace

Json readMessageStore(const std::filesystem::path& path) {
    std::error_code error;
    // With an error code, a failed lookup does not throw; it counts as a missing file.
    if (!std::filesystem::exists(path, error)) return Json::array();
    return storedArray(path).value_or(Json::array());
}

bool rewriteMessageStore(const std::filesystem::path& path, const std::function<void(Json& list)>& change, Json& list) {
    // One read serves both the change and the check for a broken file: a store of thousands of
    // records costs a parse each.
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    std::optional<Json> stored = exists ? storedArray(path) : std::nullopt;
    list = stored ? std::move(*stored) : Json::array();
    change(list);
    // A moved-from optional still holds a value, so this test stays right after the move above.
    // Moving the file only after the change means that a change that throws leaves it where it
    // was.
    if (exists && !stored) core::moveAside(path);
    return bool(core::writePlistAtomically(path, list));
}

int64_t unreadMessageCount(const Json& list, int64_t category) {
    if (!list.is_array()) return 0;
    int64_t count = 0;
    for (const auto& record : list) {
        if (!record.is_object()) continue;
        if (category != 0 && longValue(record, "category") != category) continue;
        if (longValue(record, "isRead") == 0) ++count;
    }
    return count;
}

bool sameMessage(const Json& first, const Json& second) {
    if (!first.is_object() || !second.is_object()) return first == second;
    // Compared in place: a mark runs this over the whole store.
    static const std::string kFold = "stretchStatic";
    size_t compared = 0;
    for (auto it = first.begin(); it != first.end(); ++it) {
        if (it.key() == kFold) continue;
        auto other = second.find(it.key());
        if (other == second.end() || *other != it.value()) return false;
        ++compared;
    }
    // Equal counts prove that the second record has no extra key. If the first has "id" and the
    // second "id" and "title", one key was compared against two, so they differ; an added
    // "stretchStatic" is subtracted.
    return compared == second.size() - second.count(kFold);
}

}  // namespace profile
