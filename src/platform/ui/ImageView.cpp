#include "platform/ui/ImageView.h"

#include <cmath>
#include <list>
#include <unordered_map>

#include "platform/core/Dispatch.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

RemoteImageLoader& loaderSlot() {
    static RemoteImageLoader loader;
    return loader;
}

// Remote pictures views were given, by address. A view asking for an address another view shows
// gets that picture (no second download or decode). A picture no view holds any more goes with
// the views, but the most recently handed out stay within kRecentBytes, for a list scrolled back
// or a screen opened again. Main thread only.
class PictureCache {
public:
    static PictureCache& shared() {
        static PictureCache* cache = new PictureCache();
        return *cache;
    }

    // The picture of `url` when one is still held and has the pixels `fit` needs.
    ImagePtr find(const std::string& url, const net::PixelFit& fit) {
        auto found = shown_.find(url);
        if (found == shown_.end()) return nullptr;
        ImagePtr picture = found->second.picture.lock();
        if (!picture || !found->second.fit.covers(fit)) return nullptr;
        markRecent(url, picture);
        return picture;
    }

    void keep(const std::string& url, net::PixelFit fit, const ImagePtr& picture) {
        // A side short of the fit: the decode kept every pixel the picture has, which serves any fit.
        const Size size = picture->size();
        const double scale = picture->scale();
        if (std::round(size.width * scale) < fit.width || std::round(size.height * scale) < fit.height) fit = {};
        if (shown_.size() >= sweepAt_) {
            std::erase_if(shown_, [](const auto& entry) { return entry.second.picture.expired(); });
            sweepAt_ = std::max<size_t>(64, shown_.size() * 2);
        }
        shown_[url] = Entry{picture, fit};
        markRecent(url, picture);
    }

private:
    static constexpr size_t kRecentBytes = 8u * 1024u * 1024u;

    static size_t costOf(const ImagePtr& picture) {
        return size_t(picture->pixelWidth()) * size_t(picture->pixelHeight()) * 4;
    }

    void markRecent(const std::string& url, const ImagePtr& picture) {
        for (auto it = recent_.begin(); it != recent_.end(); ++it) {
            if (it->first != url) continue;
            recentBytes_ -= costOf(it->second);
            recent_.erase(it);
            break;
        }
        const size_t cost = costOf(picture);
        if (cost > kRecentBytes) return;
        recent_.emplace_back(url, picture);
        recentBytes_ += cost;
        while (recentBytes_ > kRecentBytes) {
            recentBytes_ -= costOf(recent_.front().second);
            recent_.pop_front();
        }
    }

    struct Entry {
        std::weak_ptr<const render::Image> picture;
        net::PixelFit fit;  // what it was decoded for
    };
    std::unordered_map<std::string, Entry> shown_;
    size_t sweepAt_ = 64;
    std::list<std::pair<std::string, ImagePtr>> recent_;  // the most recent last
    size_t recentBytes_ = 0;
};

// Content modes that draw the picture into the view's bounds, so that the view's pixels are all
// of the picture's that can show.
bool fillsBounds(ContentMode mode) {
    return mode == ContentMode::ScaleToFill || mode == ContentMode::ScaleAspectFit ||
           mode == ContentMode::ScaleAspectFill || mode == ContentMode::Redraw;
}

}  // namespace

void setRemoteImageLoader(RemoteImageLoader loader) { loaderSlot() = std::move(loader); }

net::CancelToken loadRemoteImage(const std::string& url, std::function<void(ImagePtr)> done) {
    return loadRemoteImage(url, Size{}, std::move(done));
}

net::CancelToken loadRemoteImage(const std::string& url, Size pixels, std::function<void(ImagePtr)> done) {
    if (loaderSlot()) return loaderSlot()(url, std::move(done));
    net::PixelFit fit;
    if (pixels.width >= 1 && pixels.height >= 1 && pixels.width < 1e5 && pixels.height < 1e5)
        fit = {static_cast<int>(std::ceil(pixels.width)), static_cast<int>(std::ceil(pixels.height))};
    if (ImagePtr shown = PictureCache::shared().find(url, fit)) {
        auto cancelled = std::make_shared<bool>(false);
        dispatch::main([cancelled, shown, done = std::move(done)] {
            if (!*cancelled && done) done(shown);
        });
        return net::CancelToken([cancelled] { *cancelled = true; });
    }
    auto& loader = net::ImageLoader::shared();
    // Pictures are decoded on the loader's worker, for the pixels they are drawn at, so large
    // downloads neither hold the main thread nor stay in memory at their full size.
    static const bool decoderSet = [&loader] {
        loader.setDecoder(
            [](const std::string& bytes, net::PixelFit fit) -> net::Decoded {
                return render::Image::fromData(bytes, 1, fit.all() ? Size{} : Size{double(fit.width), double(fit.height)});
            },
            [](const std::string& bytes) { return render::Image::decodesQuickly(bytes); });
        return true;
    }();
    (void)decoderSet;
    // Bytes that do not decode leave the caller with nothing (its placeholder stays): they are
    // not tried again here, on the main thread.
    return loader.loadDecoded(url, fit, [url, fit, done = std::move(done)](const core::Result<net::Bytes>&,
                                                                         const net::Decoded& decoded) {
        ImagePtr image = std::static_pointer_cast<const render::Image>(decoded);
        if (image) PictureCache::shared().keep(url, fit, image);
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
    waitingForSize_ = false;
    completion_ = nullptr;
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
    completion_ = std::move(completion);
    waitingForSize_ = true;
    startLoad();
}

void ImageView::startLoad() {
    // Decoded for the pixels the view draws it at, when its content mode draws into its bounds;
    // a view with no size yet waits for one rather than keep every pixel.
    Size pixels;
    if (fillsBounds(contentMode())) {
        if (!(bounds().width > 0) || !(bounds().height > 0)) return;
        pixels = {bounds().width * Screen::scale(), bounds().height * Screen::scale()};
    }
    waitingForSize_ = false;
    // The token lives in the view: a released view or a newer picture drops this answer.
    std::weak_ptr<View> weak = weak_from_this();
    load_ = loadRemoteImage(url_, pixels, [weak, completion = std::move(completion_)](ImagePtr image) {
        auto self = std::static_pointer_cast<ImageView>(weak.lock());
        if (self && image) {
            self->image_ = image;
            self->setNeedsDisplay();
        }
        if (completion) completion(image);
    });
    completion_ = nullptr;
}

void ImageView::boundsSizeDidChange(Size oldSize) {
    View::boundsSizeDidChange(oldSize);
    if (waitingForSize_) startLoad();
}

Size ImageView::sizeThatFits(Size) const { return imageSize(currentImage()); }

}  // namespace ui
