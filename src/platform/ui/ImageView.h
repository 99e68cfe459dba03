#pragma once
// Shows one picture (or cycles through several), fitted by the view's content mode. Pictures
// can come from the app's images, a file, or a web address with a placeholder meanwhile.
#include <functional>
#include <string>
#include <vector>

#include "platform/net/CancelToken.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Size in points of a picture (zero for none).
Size imageSize(const ImagePtr& image);

// Fetches remote pictures for image views and buttons: `done` runs on the main thread, in a later
// pass, with the picture or null when it could not be had; the token drops `done` when it goes.
// The default reads through net::ImageLoader (memory and disk caches); tests may install another.
using RemoteImageLoader =
    std::function<net::CancelToken(const std::string& url, std::function<void(ImagePtr)> done)>;
void setRemoteImageLoader(RemoteImageLoader loader);
net::CancelToken loadRemoteImage(const std::string& url, std::function<void(ImagePtr)> done);
// The same, decoded for drawing into `pixels` device pixels (empty: every pixel it has). Views
// given the same address share one picture while any of them shows it.
net::CancelToken loadRemoteImage(const std::string& url, Size pixels, std::function<void(ImagePtr)> done);

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(ImagePtr image);
    ~ImageView() override;
    const char* className() const override { return "UIImageView"; }

    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The picture drawn now.
    ImagePtr currentImage() const;

    // Shows `placeholder` at once, then the picture at `url` once it has loaded, decoded for the
    // view's size at the time of the call (every pixel when the content mode does not scale it).
    // A view whose content mode scales the picture but that has no size yet starts the load once
    // it has one. A picture that cannot be read leaves the placeholder. A later call (or
    // setImage) wins over a load still under way. `completion` hears the outcome.
    void setImageWithURL(const std::string& url, ImagePtr placeholder = nullptr,
                         std::function<void(ImagePtr)> completion = {});
    const std::string& imageURL() const { return url_; }

    // Frame animation (a loading spinner made of pictures).
    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images) { animationImages_ = std::move(images); }
    double animationDuration = 0;
    int animationRepeatCount = 0;
    void startAnimating() { animating_ = true; }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    // The picture's size.
    Size sizeThatFits(Size size) const override;

protected:
    void boundsSizeDidChange(Size oldSize) override;

private:
    // Starts the load of url_ for the view's size, or leaves it waiting for one.
    void startLoad();
    ImagePtr image_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::string url_;
    net::CancelToken load_;
    bool waitingForSize_ = false;
    std::function<void(ImagePtr)> completion_;  // of a load waiting for a size
    std::vector<ImagePtr> animationImages_;
    bool animating_ = false;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

}  // namespace ui
