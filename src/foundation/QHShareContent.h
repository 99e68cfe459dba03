#pragma once
// What one share carries (a page link, an article, a picture, a consultation or an audio
// lesson): the screen fills it, the panel picks a target and a GlobalModel sender turns it into
// that target's message.
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/ui/Image.h"

class QHShareContent {
public:
    // Kept for the screen; no sender reads it.
    std::string id_;
    std::string title;
    std::string descrip = "[Tallyo]保险代理人移动展业+快速增员+专业学习+同行交流,用这1个就够了";
    // The thumbnail; for the picture kind also the shared picture.
    ui::ImagePtr thumbImage;
    std::string thumbImageUrl;
    // The shared link (the audio page for an audio lesson).
    std::string url;
    // The audio data of an audio lesson.
    std::string musicDataUrl;

    // Limits of a thumbnail fetch: seconds without progress, seconds in all (a server that
    // trickles bytes must not hold a share back), and bytes.
    static constexpr double kThumbnailTimeout = 15;
    static constexpr double kThumbnailDeadline = 30;
    static constexpr size_t kThumbnailMaxBytes = 10u * 1024u * 1024u;

    // Fetches the picture at `address` for a share: downloads it off the main thread within
    // the limits above, scales it to 100 × 100 points and recompresses it as JPEG of quality
    // 0.1 on a worker, then calls `completion` once on the main thread with the result, or with
    // nullptr when the picture could not be fetched or decoded in time. Call on the main
    // thread; never blocks it. Cancelling the task drops the completion.
    static net::TaskPtr fetchThumbnail(const std::string& address, std::function<void(ui::ImagePtr)> completion);
    // The same fetch within the same limits, handing over the picture as it came (decoded, not
    // scaled or recompressed).
    static net::TaskPtr fetchPicture(const std::string& address, std::function<void(ui::ImagePtr)> completion);

private:
    static net::TaskPtr fetch(const std::string& address, bool asThumbnail, std::function<void(ui::ImagePtr)> completion);
};

using QHShareContentPtr = std::shared_ptr<QHShareContent>;
