/*
 * Downloads a picture for a share and delivers it, or null, to the caller's completion. Both
 * public functions go through fetch(), which shares one ThumbnailFetch record between the answer
 * handler, the decoding worker and the deadline timer. The worker only produces the image and
 * returns to the main thread for finish(), because the record's finished flag has no lock.
 */
#include "foundation/QHShareContent.h"

#include "platform/core/Dispatch.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIImageResize.h"

namespace {

// One fetch: the caller's completion runs at most once, whichever of the answer, the deadline
// or a cancel comes first.
struct ThumbnailFetch {
    std::function<void(ui::ImagePtr)> completion;
    // Weak because the handler given to the client holds this record; a strong pointer back could
    // keep both alive.
    std::weak_ptr<net::Task> task;
    core::TimerPtr deadline;
    bool finished = false;

    void finish(ui::ImagePtr image) {
        if (finished) return;
        // Set before the completion runs, so a nested or later finish() does nothing.
        finished = true;
        if (deadline) deadline->invalidate();
        auto running = task.lock();
        // A task the caller cancelled ends here, with the completion never called.
        if (running && running->isCancelled()) return;
        auto done = std::move(completion);
        if (done) done(std::move(image));
    }
};

}  // namespace

net::TaskPtr QHShareContent::fetchThumbnail(const std::string& address,
                                            std::function<void(ui::ImagePtr)> completion) {
    return fetch(address, true, std::move(completion));
}

net::TaskPtr QHShareContent::fetchPicture(const std::string& address, std::function<void(ui::ImagePtr)> completion) {
    return fetch(address, false, std::move(completion));
}

net::TaskPtr QHShareContent::fetch(const std::string& address, bool asThumbnail,
                                   std::function<void(ui::ImagePtr)> completion) {
    auto fetch = std::make_shared<ThumbnailFetch>();
    fetch->completion = std::move(completion);

    net::Request request;
    request.url = address;
    request.kind = net::Kind::Picture;
    request.timeout = kThumbnailTimeout;
    request.maxBodyBytes = kThumbnailMaxBytes;
    net::TaskPtr task = net::HttpClient::shared().send(std::move(request), [fetch, asThumbnail](const core::Result<net::Response>& result) {
        // An answer arriving after the deadline is not worth decoding.
        if (fetch->finished) return;
        if (!result || !result.value().isSuccess() || result.value().body.empty()) {
            fetch->finish(nullptr);
            return;
        }
        // Decoding and scaling a large picture takes time: not on the main thread.
        auto body = std::make_shared<std::string>(result.value().body);
        // The worker outlives this call, so it reads the copied body and not the result reference.
        dispatch::global([fetch, body, asThumbnail] {
            ui::ImagePtr thumbnail;
            if (auto picture = render::Image::fromData(*body)) {
                if (!asThumbnail) {
                    thumbnail = picture;
                } else if (auto scaled = UIImage::imageScaledToSize(picture, {100, 100})) {
                    // Encoded and decoded again so that the caller's image is the reduced JPEG; a
                    // failed step leaves the thumbnail null.
                    thumbnail = render::Image::fromData(scaled->encodeJPEG(0.1));
                }
            }
            dispatch::main([fetch, thumbnail] { fetch->finish(thumbnail); });
        });
    });
    fetch->task = task;
    std::weak_ptr<ThumbnailFetch> weakFetch = fetch;
    // The record owns this timer, so capturing it strongly would form a cycle.
    fetch->deadline = dispatch::after(kThumbnailDeadline, [weakFetch, task = std::weak_ptr<net::Task>(task)] {
        auto late = weakFetch.lock();
        if (!late || late->finished) return;
        if (auto running = task.lock()) running->cancel();
        late->task.reset();  // the cancel is ours: the caller still hears of the failure
        late->finish(nullptr);
    });
    return task;
}
