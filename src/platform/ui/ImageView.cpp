#include "platform/ui/ImageView.h"

namespace ui {

namespace {
RemoteImageLoader& loaderSlot() {
    static RemoteImageLoader loader;
    return loader;
}
}  // namespace

void setRemoteImageLoader(RemoteImageLoader loader) { loaderSlot() = std::move(loader); }
const RemoteImageLoader& remoteImageLoader() { return loaderSlot(); }

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImagePtr image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    Size s = imageSize(image_);
    setFrame({0, 0, s.width, s.height});
}

void ImageView::setImage(ImagePtr image) {
    ++loadGeneration_;  // a direct picture wins over a load under way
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
    uint64_t generation = loadGeneration_;
    const auto& loader = remoteImageLoader();
    if (url.empty() || !loader) {
        if (completion) completion(nullptr);
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    loader(url, [weak, generation, completion = std::move(completion)](ImagePtr image) {
        auto self = std::static_pointer_cast<ImageView>(weak.lock());
        if (self && self->loadGeneration_ == generation && image) {
            self->image_ = image;
            self->setNeedsDisplay();
        }
        if (completion) completion(image);
    });
}

Size ImageView::sizeThatFits(Size) const { return imageSize(currentImage()); }

}  // namespace ui
