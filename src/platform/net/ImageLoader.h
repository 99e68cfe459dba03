#pragma once
// Remote pictures for image views and buttons: downloads the bytes of an address once, keeps
// them in a memory cache and in Library/Caches/images, and hands them to every caller that
// asked meanwhile. The view layer gives it a decoder, so that pictures are decoded off the main
// thread before their callers get them (the loader itself knows only bytes).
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

// The pixels a picture is wanted at (a view's size in device pixels); {0, 0}: every pixel the
// picture has.
struct PixelFit {
    int width = 0, height = 0;
    bool all() const { return width <= 0 || height <= 0; }
    // Whether a picture decoded for this fit serves one wanted at `other`.
    bool covers(const PixelFit& other) const {
        return all() || (!other.all() && width >= other.width && height >= other.height);
    }
    // The smallest fit that covers both.
    static PixelFit either(const PixelFit& a, const PixelFit& b) {
        if (a.all() || b.all()) return {};
        return {a.width > b.width ? a.width : b.width, a.height > b.height ? a.height : b.height};
    }
    bool operator==(const PixelFit&) const = default;
};

// What a decoder made of the bytes (null when they are no picture).
using Decoded = std::shared_ptr<const void>;
using DecodedImageCompletion = std::function<void(const core::Result<Bytes>& bytes, const Decoded& decoded)>;
using ImageDecoder = std::function<Decoded(const std::string& bytes, PixelFit fit)>;
// Whether bytes decode quickly (a small picture by the work its decode needs, as its header and
// markers tell): such bytes never wait behind large pictures.
using QuickDecode = std::function<bool(const std::string& bytes)>;

class ImageLoader {
public:
    // The process-wide loader. Use it on the main thread only.
    static ImageLoader& shared();

    // Finds the bytes of `url` (memory, then disk, then the network) and calls `completion`
    // on the main thread, always in a later pass of the run loop, never during this call.
    // Several loads of one address share one transfer. Destroying or cancelling the token
    // drops this caller's completion; the transfer stops when no caller is left. A wait for
    // bytes starts no decode and widens none: bytes nobody wants a picture of land as they are.
    [[nodiscard]] CancelToken load(const std::string& url, ImageCompletion completion);
    // The same, with what the decoder made of the bytes for `fit` (null without a decoder). A
    // load is in flight until its bytes are decoded. Callers of one address share a decode made
    // for the largest fit among them; one that joins after the decode began, wanting more, gets
    // its own. A decode whose callers are all gone before its turn never runs.
    [[nodiscard]] CancelToken loadDecoded(const std::string& url, PixelFit fit, DecodedImageCompletion completion);
    // Runs on a worker thread for every landing's bytes, at most kMaxConcurrentDecodes at once
    // (the others wait in line without holding a worker); must be safe to call from any thread.
    // Bytes `quick` tells decode quickly (read on the thread they land on) have a lane of their
    // own, of as many places: a small picture never waits behind large ones.
    void setDecoder(ImageDecoder decoder, QuickDecode quick = {});
    static constexpr int kMaxConcurrentDecodes = 2;
    // The largest answer a picture of a view may be (its transfer's cap, below the cap of
    // pictures fetched as documents): a picture of the most pixels from outside, as a camera
    // stores it, fits several times over.
    static constexpr size_t kMaxPictureBytes = 16u * 1024u * 1024u;
    // Runs `decode` (pictures that do not come by address: files on this machine) on a worker,
    // in line with the decodes of landings and as one of the kMaxConcurrentDecodes, then hands
    // its result to `done` on the main thread, always in a later pass of the run loop.
    // Destroying or cancelling the token drops `done`, and `decode` too when it has not begun,
    // so pictures scrolled past before their turn cost nothing.
    [[nodiscard]] CancelToken decode(std::function<Decoded()> decode, std::function<void(const Decoded&)> done);

    // The bytes when they are in memory now; nullptr otherwise.
    Bytes memoryCached(const std::string& url) const;
    // Where the bytes of `url` are kept on disk: a name hashed from the address.
    static std::filesystem::path diskPath(const std::string& url);

    // Memory kept for bytes (16 MB unless changed); older entries go first. The files stay on
    // disk, and views keep their decoded pictures themselves.
    void setMemoryLimit(size_t bytes);
    void clearMemory();
    // Addresses with a read or transfer under way (for tests and diagnostics).
    size_t loadsInFlight() const;
    // Decodes waiting in line for a place, in both lanes (for tests and diagnostics).
    size_t decodesWaiting() const;

    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

private:
    ImageLoader();
    ~ImageLoader();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace net
