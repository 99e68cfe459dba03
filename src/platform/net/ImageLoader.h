#pragma once
// Remote pictures for image views and buttons: downloads the bytes of an address once, keeps
// them in a memory cache and in Library/Caches/images, and hands them to every caller that
// asked meanwhile. Decoding the bytes is the caller's business (render::Image::fromData).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Result.h"
#include "platform/net/CancelToken.h"

namespace net {

using Bytes = std::shared_ptr<const std::string>;
using ImageCompletion = std::function<void(const core::Result<Bytes>& bytes)>;

class ImageLoader {
public:
    // The process-wide loader. Use it on the main thread only.
    static ImageLoader& shared();

    // Finds the bytes of `url` (memory, then disk, then the network) and calls `completion`
    // on the main thread, always in a later pass of the run loop, never during this call.
    // Several loads of one address share one transfer. Destroying or cancelling the token
    // drops this caller's completion; the transfer stops when no caller is left.
    [[nodiscard]] CancelToken load(const std::string& url, ImageCompletion completion);

    // The bytes when they are in memory now; nullptr otherwise.
    Bytes memoryCached(const std::string& url) const;
    // Where the bytes of `url` are kept on disk: a name hashed from the address.
    static std::filesystem::path diskPath(const std::string& url);

    // Memory kept for bytes (64 MB unless changed); older entries go first.
    void setMemoryLimit(size_t bytes);
    void clearMemory();
    // Addresses with a read or transfer under way (for tests and diagnostics).
    size_t loadsInFlight() const;

    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

private:
    ImageLoader();
    ~ImageLoader();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace net
