/*
 * Keeps two property lists in the caches folder, one an array of article ids and one an object of
 * cached lists, and writes upload JPEGs to the temporary folder. Each change to a property list
 * reads the whole root, alters it in memory and writes it back atomically. The article ids also
 * sit in a process-wide set stamped with the file's path, time and size. Marking refreshes that
 * set after its write, and a lookup trusts it only while the stamp still matches the file.
 */
#include "foundation/Unity.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIImageExtensions.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kReadedArtsFile = "readedArts.plist";
constexpr const char* kListCachesFile = "listCaches.plist";
constexpr double kUploadQuality = 0.8;

// Property lists have no null.
bool holdsNull(const Json& value) {
    // Nulls are searched for at any depth, because one nested inside an array or object is as
    // impossible to store as one at the root.
    if (value.is_null()) return true;
    if (value.is_structured())
        for (const auto& element : value)
            if (holdsNull(element)) return true;
    return false;
}

// Reads a plist whose root must be of `kind`. A file that exists but cannot be read as such
// is moved aside before it is replaced, so it is never silently overwritten.
Json readRoot(const fs::path& path, Json::value_t kind, bool keepAsideWhenBad) {
    std::error_code error;
    // A missing file is the normal first-run case and gives an empty root of the wanted kind, so
    // callers can use array or object operations without checking the type.
    if (!fs::exists(path, error)) return Json(kind);
    auto read = core::readPlist(path);
    if (read.ok() && read.value().type() == kind) return read.value();
    if (keepAsideWhenBad) core::moveAside(path);
    return Json(kind);
}

// The read marks last read or written, so rows that test them one after another do not read
// the file each time. The file's size and time tell whether it changed since.
struct ReadMarksCache {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size = 0;
    std::unordered_set<int64_t> ids;
    bool valid = false;
};

// A function-local static, so the cache is built on first use and shared by the marking and lookup
// methods.
ReadMarksCache& readMarksCache() {
    static ReadMarksCache cache;
    return cache;
}

// True only when the path is the remembered one and the file's time and size are both unchanged. A
// file that was deleted or cannot be queried gives an error and counts as not held.
bool cacheHolds(const fs::path& path) {
    auto& cache = readMarksCache();
    if (!cache.valid || cache.path != path) return false;
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    if (error) return false;
    const auto size = fs::file_size(path, error);
    return !error && time == cache.time && size == cache.size;
}

// Call this after the file is written or read, since it stamps the cache with the file's present
// time and size. If either query fails the cache is left invalid, though its ids are still filled
// in.
void remember(const fs::path& path, const Json& ids) {
    auto& cache = readMarksCache();
    std::error_code error;
    cache.time = fs::last_write_time(path, error);
    if (!error) cache.size = fs::file_size(path, error);
    cache.valid = !error;
    cache.path = path;
    cache.ids.clear();
    for (const auto& id : ids)
        if (id.is_number_integer()) cache.ids.insert(id.get<int64_t>());
}

}  // namespace

std::string Unity::findReadedArtsFilePath() { return (core::AppHome::caches() / kReadedArtsFile).string(); }

std::string Unity::findListCachesFilePath() { return (core::AppHome::caches() / kListCachesFile).string(); }

bool Unity::writeFileWithObject(const Json& object, const std::string& key) {
    // Checked before the file is touched, because readRoot may move a bad file aside.
    if (holdsNull(object)) return false;
    const fs::path path = findListCachesFilePath();
    Json caches = readRoot(path, Json::value_t::object, true);
    caches[key] = object;
    return core::writePlistAtomically(path, caches).ok();
}

Json Unity::cacheObjectForKey(const std::string& key) {
    // A read leaves an unreadable file in place; only a writer moves it aside, just before
    // replacing it.
    Json caches = readRoot(findListCachesFilePath(), Json::value_t::object, false);
    auto found = caches.find(key);
    if (found == caches.end()) return Json::array();
    return *found;
}

// File names depend only on the position in the list, so a second call reuses the names of the
// first. Finish with the returned files before calling again.
std::vector<std::string> Unity::getImagePathsWith(const std::vector<ui::ImagePtr>& images) {
    std::vector<std::string> paths;
    paths.reserve(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const fs::path path = core::AppHome::tmp() / ("selectImg-" + std::to_string(i) + ".jpg");
        bool written = false;
        if (auto reduced = Utility::getUploadImage(images[i])) {
            const std::string jpeg = reduced->encodeJPEG(kUploadQuality);
            written = !jpeg.empty() && core::writeFileAtomically(path, jpeg).ok();
        }
        // Reached when no reduced image was made, the encoding came out empty or the write failed.
        // The error code keeps remove from throwing, for instance on a file system error.
        if (!written) {
            std::error_code error;
            fs::remove(path, error);
        }
        paths.push_back(path.string());
    }
    return paths;
}

bool Unity::markArticleReaded(int64_t articleId) {
    const fs::path path = findReadedArtsFilePath();
    Json ids = readRoot(path, Json::value_t::array, true);
    if (ids.size() >= kReadedArtsLimit) {
        // Keep the newest ids and room for this one.
        const size_t drop = ids.size() - kReadedArtsLimit + kReadedArtsTrim;
        // With 500 ids stored, drop is 500 - 500 + 20 = 20, so 480 stay and the new one makes 481.
        // A longer file of 510 drops 30 and also ends at 481. Ids are appended at the end, so the
        // front holds the oldest.
        ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    ids.push_back(articleId);
    const bool written = core::writePlistAtomically(path, ids).ok();
    // The cache follows the file only after a successful write. After a failed one it is made
    // invalid, so the next lookup reads what is really on disk.
    if (written) remember(path, ids);
    else readMarksCache().valid = false;
    return written;
}

bool Unity::isArticleReaded(int64_t articleId) {
    const fs::path path = findReadedArtsFilePath();
    if (!cacheHolds(path)) {
        const Json ids = readRoot(path, Json::value_t::array, false);
        std::error_code error;
        // An unreadable file that exists is remembered as an empty list, so it is not parsed again
        // until it changes. A missing file has no time or size to stamp, so the cache stays
        // invalid.
        if (fs::exists(path, error)) remember(path, ids);
        else readMarksCache().valid = false;
        // The file could not be stamped, so the answer comes from the ids just read instead of the
        // cache.
        if (!readMarksCache().valid) {
            for (const auto& id : ids)
                if (id.is_number_integer() && id.get<int64_t>() == articleId) return true;
            return false;
        }
    }
    return readMarksCache().ids.count(articleId) != 0;
}
