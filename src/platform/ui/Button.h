#pragma once
// A tappable control with a title, an image and a background image for each state.
#include <map>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

enum class ButtonType { Custom, System };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> withType(ButtonType type) { return std::make_shared<Button>(type); }
    const char* className() const override { return "UIButton"; }

    ButtonType buttonType() const { return type_; }

    // Per-state values; a state without its own value shows the normal state's. Setting the
    // normal state's value sets the fallback of the others.
    void setTitle(const std::optional<std::string>& title, uint32_t state = ControlStateNormal);
    std::optional<std::string> titleForState(uint32_t state) const;
    void setTitleColor(const std::optional<Color>& color, uint32_t state = ControlStateNormal);
    Color titleColorForState(uint32_t state) const;
    void setImage(ImagePtr image, uint32_t state = ControlStateNormal);
    ImagePtr imageForState(uint32_t state) const;
    void setBackgroundImage(ImagePtr image, uint32_t state = ControlStateNormal);
    ImagePtr backgroundImageForState(uint32_t state) const;
    void setAttributedTitle(std::optional<AttributedString> title, uint32_t state = ControlStateNormal);
    std::optional<AttributedString> attributedTitleForState(uint32_t state) const;
    // Remote image for the normal state (placeholder meanwhile), decoded for the pixels it is
    // drawn at: the image's place in the button (its content less the image's insets), the
    // background's the button's bounds. A button without a size yet starts the load once it
    // has one.
    void setImageWithURL(const std::string& url, ImagePtr placeholder, uint32_t state = ControlStateNormal);
    void setBackgroundImageWithURL(const std::string& url, ImagePtr placeholder, uint32_t state = ControlStateNormal);

    std::string currentTitle() const { return titleForState(state()).value_or(""); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The views showing title, image and background (laid out by the button).
    const LabelPtr& titleLabel() const { return titleLabel_; }
    const ImageViewPtr& imageView() const { return imageView_; }
    const ImageViewPtr& backgroundImageView() const { return backgroundView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets) { contentInsets_ = insets; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets) { titleInsets_ = insets; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets) { imageInsets_ = insets; setNeedsLayout(); }
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    // Frames of the title and the image as laid out for the current state.
    Rect titleRectForContentRect(const Rect& content) const;
    Rect imageRectForContentRect(const Rect& content) const;

protected:
    void stateDidChange() override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    template <typename T>
    using PerState = std::map<uint32_t, T>;
    template <typename T>
    static std::optional<T> lookup(const PerState<T>& values, uint32_t state);
    void refresh();
    Size titleSize(double maxWidth) const;
    // Starts the load of the remote picture for `state`, or keeps it waiting for a size.
    void loadPicture(const std::string& url, uint32_t state, bool background);

    ButtonType type_;
    PerState<std::string> titles_;
    PerState<Color> titleColors_;
    PerState<ImagePtr> images_;
    PerState<ImagePtr> backgrounds_;
    PerState<AttributedString> attributedTitles_;
    LabelPtr titleLabel_;
    ImageViewPtr imageView_;
    ImageViewPtr backgroundView_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    std::map<uint32_t, net::CancelToken> imageLoads_;
    std::map<uint32_t, net::CancelToken> backgroundLoads_;
    // Addresses waiting for the button to have a size.
    std::map<uint32_t, std::string> waitingImages_;
    std::map<uint32_t, std::string> waitingBackgrounds_;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace ui
