#include "platform/ui/ImageView.h"

#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"

namespace ui {

namespace {
RemoteImageLoader& loaderSlot() {
    static RemoteImageLoader loader;
    return loader;
}
}  // namespace

void setRemoteImageLoader(RemoteImageLoader loader) { loaderSlot() = std::move(loader); }

net::CancelToken loadRemoteImage(const std::string& url, std::function<void(ImagePtr)> done) {
    if (loaderSlot()) return loaderSlot()(url, std::move(done));
    auto& loader = net::ImageLoader::shared();
    // Pictures are decoded on the loader's worker, so large downloads never hold the main thread.
    static const bool decoderSet = [&loader] {
        loader.setDecoder([](const std::string& bytes) -> net::Decoded { return render::Image::fromData(bytes); });
        return true;
    }();
    (void)decoderSet;
    return loader.loadDecoded(url, [done = std::move(done)](const core::Result<net::Bytes>& bytes, const net::Decoded& decoded) {
        ImagePtr image = std::static_pointer_cast<const render::Image>(decoded);
        if (!image && bytes.ok() && bytes.value()) image = render::Image::fromData(*bytes.value());
        if (done) done(image);
    });
}

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::~ImageView() = default;

ImageView::ImageView(ImagePtr image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    Size s = imageSize(image_);
    setFrame({0, 0, s.width, s.height});
}

void ImageView::setImage(ImagePtr image) {
    load_.cancel();  // a direct picture wins over a load under way
    url_.clear();
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(ImagePtr image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

ImagePtr ImageView::currentImage() const {
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

void ImageView::setImageWithURL(const std::string& url, ImagePtr placeholder, std::function<void(ImagePtr)> completion) {
    setImage(std::move(placeholder));
    url_ = url;
    if (url.empty()) {
        if (completion) completion(nullptr);
        return;
    }
    // The token lives in the view: a released view or a newer picture drops this answer.
    std::weak_ptr<View> weak = weak_from_this();
    load_ = loadRemoteImage(url, [weak, completion = std::move(completion)](ImagePtr image) {
        auto self = std::static_pointer_cast<ImageView>(weak.lock());
        if (self && image) {
            self->image_ = image;
            self->setNeedsDisplay();
        }
        if (completion) completion(image);
    });
}

Size ImageView::sizeThatFits(Size) const { return imageSize(currentImage()); }

}  // namespace ui
