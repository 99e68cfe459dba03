#pragma once
// The current user's push-message store as the message centre and the Mine tab read and rewrite
// it: a plist array of records, newest first, written by the push handler.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/core/Json.h"

namespace profile {

// Documents/<user id or "0">/message.plist; the folder is made when missing.
std::filesystem::path messageStorePath();

// The store's array. A missing file, or one that is not a readable array, gives an empty array;
// reading never changes the file.
Json readMessageStore(const std::filesystem::path& path);

// Reads the store's array once, lets `change` edit it, and writes the whole array back
// atomically into `list`'s place on disk, first moving aside a file that is not a readable array
// (kept for inspection, never overwritten; `change` then starts from an empty array). `list` is
// the array as written; false when the file could not be written.
bool rewriteMessageStore(const std::filesystem::path& path, const std::function<void(Json& list)>& change, Json& list);

// Dictionary records whose "isRead" reads as 0 (other elements are skipped); `category` 0 counts
// every category.
int64_t unreadMessageCount(const Json& list, int64_t category = 0);

// Two records are the same stored record when they are equal apart from the expand state a
// list keeps beside a task notice ("stretchStatic").
bool sameMessage(const Json& first, const Json& second);

}  // namespace profile
