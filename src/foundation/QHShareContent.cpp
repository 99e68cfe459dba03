#include "foundation/QHShareContent.h"


#include "platform/core/Dispatch.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIImageResize.h"

net::TaskPtr QHShareContent::fetchThumbnail(const std::string& address,
                                            std::function<void(ui::ImagePtr)> completion) {
    net::Request request;
    request.url = address;
    request.timeout = kThumbnailTimeout;
    request.maxBodyBytes = kThumbnailMaxBytes;
    auto done = std::make_shared<std::function<void(ui::ImagePtr)>>(std::move(completion));
    net::TaskPtr task;
    auto taskHolder = std::make_shared<std::weak_ptr<net::Task>>();
    task = net::HttpClient::shared().send(std::move(request), [done, taskHolder](const core::Result<net::Response>& result) {
        if (!result || !result.value().isSuccess() || result.value().body.empty()) {
            if (*done) (*done)(nullptr);
            return;
        }
        // Decoding and scaling a large picture takes time: not on the main thread.
        auto body = std::make_shared<std::string>(result.value().body);
        dispatch::global([done, body, taskHolder] {
            ui::ImagePtr thumbnail;
            if (auto picture = render::Image::fromData(*body)) {
                if (auto scaled = UIImage::imageScaledToSize(picture, {100, 100})) {
                    thumbnail = render::Image::fromData(scaled->encodeJPEG(0.1));
                }
            }
            dispatch::main([done, thumbnail, taskHolder] {
                auto task = taskHolder->lock();
                if (task && task->isCancelled()) return;
                if (*done) (*done)(thumbnail);
            });
        });
    });
    *taskHolder = task;
    return task;
}
