#pragma once
// Small device-wide local files: the ids of opened articles, first-page list caches shown
// before a screen's first refresh, and the temporary JPEGs of photos about to be uploaded.
// Main thread only; every write replaces its file atomically.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/ui/Image.h"

class Unity {
public:
    // The most article ids kept; marking one more drops the oldest kReadedArtsTrim first.
    static constexpr size_t kReadedArtsLimit = 500;
    static constexpr size_t kReadedArtsTrim = 20;

    // "readedArts.plist" and "listCaches.plist" in the caches folder.
    static std::string findReadedArtsFilePath();
    static std::string findListCachesFilePath();

    // Stores `object` under `key` in the list caches, replacing an older one. False, with the
    // file left as it was, when the object holds a value a property list cannot hold (null).
    static bool writeFileWithObject(const Json& object, const std::string& key);
    // The object stored under `key`, or an empty array when the file or the key is missing.
    static Json cacheObjectForKey(const std::string& key);

    // Writes each image, reduced for upload, as JPEG "selectImg-<position>.jpg" in the
    // temporary folder and gives the paths in the images' order. A missing image still gets
    // its path, and an older file of that name is removed so no earlier photo goes up in its
    // place.
    static std::vector<std::string> getImagePathsWith(const std::vector<ui::ImagePtr>& images);

    // The opened-articles list: marks an article opened (dropping the oldest ids at the
    // limit), and tells whether one was opened.
    static bool markArticleReaded(int64_t articleId);
    static bool isArticleReaded(int64_t articleId);
};
