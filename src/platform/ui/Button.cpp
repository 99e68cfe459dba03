/*
 * Draws a button from three subviews (background, image, title) whose content is looked up by
 * control state. Each setter changes a per-state table and calls refresh, which picks the entries
 * for the current state, hands them to the subviews and lays them out again; a state change takes
 * the same path. Pictures from an address arrive later through the same setters, and wait for a
 * size when the button has none yet. The two rect functions place image and title side by side,
 * and sizeThatFits measures the same parts.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Screen.h"

namespace ui {

Button::Button(ButtonType type) : Button(Rect{}, type) {}

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
    backgroundView_ = std::make_shared<ImageView>();
    imageView_ = std::make_shared<ImageView>();
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::system(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::TruncatingMiddle);
    // Subviews join when the button is shared (addSubview needs owners); see refresh().
}

template <typename T>
std::optional<T> Button::lookup(const PerState<T>& values, uint32_t state) {
    // An exact match wins. For selected plus highlighted with entries only for selected and
    // normal, the selected one is returned; for highlighted plus disabled with the same entries,
    // the normal one. Nothing is returned when even normal has no entry.
    auto it = values.find(state);
    if (it != values.end()) return it->second;
    // Selected and highlighted together fall back to selected, then to normal.
    if (state & ControlStateSelected) {
        it = values.find(ControlStateSelected);
        if (it != values.end()) return it->second;
    }
    it = values.find(ControlStateNormal);
    if (it != values.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(const std::optional<std::string>& title, uint32_t state) {
    // Passing no title removes the entry, so the state falls back through lookup again; an empty
    // string is an entry of its own and shows no text. The other setters treat a missing value the
    // same way.
    if (title)
        titles_[state] = *title;
    else
        titles_.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(uint32_t state) const { return lookup(titles_, state); }

void Button::setTitleColor(const std::optional<Color>& color, uint32_t state) {
    if (color)
        titleColors_[state] = *color;
    else
        titleColors_.erase(state);
    refresh();
}

// A set colour comes first, then the defaults: a system button uses gray when disabled and
// otherwise its tint, other types use white. The dimming while pressed applies only when the
// colour was borrowed from another state: an opaque normal colour is drawn at alpha 0.2, but a
// colour set for exactly this state is left as it is.
Color Button::titleColorForState(uint32_t state) const {
    if (auto c = lookup(titleColors_, state)) {
        // A system button dims its own colour while pressed.
        if (type_ == ButtonType::System && (state & ControlStateHighlighted) &&
            !titleColors_.count(state))
            return c->withAlpha(c->a * 0.2);
        return *c;
    }
    if (type_ == ButtonType::System) {
        if (state & ControlStateDisabled) return Color::gray(0.56, 1);
        Color tint = tintColor();
        return (state & ControlStateHighlighted) ? tint.withAlpha(0.2) : tint;
    }
    return Color::white();
}

void Button::setImage(ImagePtr image, uint32_t state) {
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    refresh();
}

ImagePtr Button::imageForState(uint32_t state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(ImagePtr image, uint32_t state) {
    if (image)
        backgrounds_[state] = std::move(image);
    else
        backgrounds_.erase(state);
    refresh();
}

ImagePtr Button::backgroundImageForState(uint32_t state) const {
    return lookup(backgrounds_, state).value_or(nullptr);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, uint32_t state) {
    if (title)
        attributedTitles_[state] = std::move(*title);
    else
        attributedTitles_.erase(state);
    refresh();
}

std::optional<AttributedString> Button::attributedTitleForState(uint32_t state) const {
    return lookup(attributedTitles_, state);
}

void Button::setImageWithURL(const std::string& url, ImagePtr placeholder, uint32_t state) {
    // The placeholder shows until the picture arrives and stays if the load brings none. A null
    // placeholder removes the state's picture in the meantime.
    setImage(placeholder, state);
    loadPicture(url, state, false);
}

void Button::setBackgroundImageWithURL(const std::string& url, ImagePtr placeholder, uint32_t state) {
    setBackgroundImage(placeholder, state);
    loadPicture(url, state, true);
}

void Button::loadPicture(const std::string& url, uint32_t state, bool background) {
    // Image and background loads are kept apart and by state, so a new address replaces only the
    // earlier request for the same place and state. An empty address just drops that request.
    auto& loads = background ? backgroundLoads_ : imageLoads_;
    auto& waiting = background ? waitingBackgrounds_ : waitingImages_;
    loads.erase(state);
    waiting.erase(state);
    if (url.empty()) return;
    // The picture keeps the pixels of the place it is drawn in (its size in points stays its
    // own): a photo from outside costs what the button shows, not what it holds.
    const Rect place = background ? bounds() : bounds().inset(contentInsets_).inset(imageInsets_);
    // Without an area there is no pixel size to ask for, so the address is kept until
    // boundsSizeDidChange tries again. Written as a negation, the test catches NaN too.
    if (!(place.width > 0) || !(place.height > 0)) {
        waiting[state] = url;
        return;
    }
    // A 40 by 40 button with image insets of 5 on each side leaves 30 by 30 points, which at a
    // scale of 2 asks for 60 by 60 pixels.
    const Size pixels{place.width * Screen::scale(), place.height * Screen::scale()};
    // Held weakly, so a load under way does not keep the button alive. The button must already be
    // owned by a shared_ptr here, or the weak pointer is empty and the picture is dropped.
    std::weak_ptr<View> weak = weak_from_this();
    loads[state] = loadRemoteImage(url, pixels, [weak, state, background](ImagePtr image) {
        auto self = std::static_pointer_cast<Button>(weak.lock());
        if (!self || !image) return;
        if (background)
            self->setBackgroundImage(image, state);
        else
            self->setImage(image, state);
    });
}

void Button::boundsSizeDidChange(Size oldSize) {
    Control::boundsSizeDidChange(oldSize);
    for (bool background : {false, true}) {
        // A copy, because loadPicture erases the entry and puts it back when the place is still
        // empty, which would upset a walk over the map itself. Only waiting addresses are tried; a
        // load already begun is not started again for the new size.
        const auto waiting = background ? waitingBackgrounds_ : waitingImages_;
        for (const auto& [state, url] : waiting) loadPicture(url, state, background);
    }
}

void Button::stateDidChange() {
    refresh();
    Control::stateDidChange();
}

void Button::refresh() {
    // The constructor cannot add the subviews, as no shared_ptr owns the button yet, so the first
    // refresh after that does. The order matters: the background goes in first and lies behind the
    // image and the title.
    if (!weak_from_this().expired() && !backgroundView_->superview()) {
        addSubview(backgroundView_);
        addSubview(imageView_);
        addSubview(titleLabel_);
    }
    uint32_t s = state();
    // The attributed lookup has its own fallback to normal, so an attributed title set for normal
    // wins even over a plain title set for the current state.
    if (auto attributed = attributedTitleForState(s)) {
        titleLabel_->setAttributedText(*attributed);
    } else {
        titleLabel_->setText(titleForState(s).value_or(""));
    }
    titleLabel_->setTextColor(titleColorForState(s));
    imageView_->setImage(currentImage());
    // Pictures without a state of their own darken while pressed and fade while disabled.
    bool dims = (s & ControlStateHighlighted) && adjustsImageWhenHighlighted && !images_.count(s);
    // With a picture for normal only, a pressed button shows it at alpha 0.7 and a disabled one at
    // 0.5; when both apply, disabled wins. A picture set for exactly this state stays at full
    // strength.
    bool fades = (s & ControlStateDisabled) && adjustsImageWhenDisabled && !images_.count(s);
    imageView_->setAlpha(fades ? 0.5 : dims ? 0.7 : 1.0);
    backgroundView_->setImage(currentBackgroundImage());
    // Laid out at once, since a new title or picture changes the sizes that both rects are
    // computed from.
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

Size Button::titleSize(double maxWidth) const {
    if (titleLabel_->text().empty()) return {};
    return titleLabel_->sizeThatFits({maxWidth > 0 ? maxWidth : 0, 0});
}

Rect Button::imageRectForContentRect(const Rect& content) const {
    Size image = imageSize(currentImage());
    Rect region = content.inset(imageInsets_);
    // An image larger than the button is scaled down to fit it, keeping its proportions.
    if (image.width > 0 && image.height > 0 && region.width > 0 && region.height > 0) {
        // The 1.0 keeps small pictures from being enlarged. An 80 by 40 image in a 40 by 40 region
        // gets a scale of 0.5 and becomes 40 by 20.
        const double scale = std::min({1.0, region.width / image.width, region.height / image.height});
        image = {image.width * scale, image.height * scale};
    }
    Size title = titleSize(0);
    // Image and title are aligned as one group, so the title's width is needed here too, cut to
    // what the image leaves. In a content of 100 by 40 without insets, an image of 20 by 20 and a
    // title 50 wide make a total of 70, and the centred image starts at 50 - 35 = 15.
    double titleW = std::min(title.width, std::max(0.0, content.inset(titleInsets_).width - image.width));
    double total = image.width + titleW;
    double x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left: x = region.x; break;
        case ContentHorizontalAlignment::Right: x = region.maxX() - total; break;
        default: x = region.midX() - total / 2; break;
    }
    double h = std::min(image.height, std::max(0.0, region.height));
    double y;
    switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top: y = region.y; break;
        case ContentVerticalAlignment::Bottom: y = region.maxY() - h; break;
        default: y = region.midY() - h / 2; break;
    }
    return {x, y, image.width, h};
}

Rect Button::titleRectForContentRect(const Rect& content) const {
    Size image = imageSize(currentImage());
    Rect region = content.inset(titleInsets_);
    Size title = titleSize(0);
    // The title gives way, not the image: beside a 20 wide image in a region of 100, a title that
    // wants 120 gets 80. The max keeps the width from going negative when the image takes all the
    // room.
    double w = std::min(title.width, std::max(0.0, region.width - image.width));
    double total = image.width + w;
    double x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::Left: x = region.x + image.width; break;
        case ContentHorizontalAlignment::Right: x = region.maxX() - w; break;
        case ContentHorizontalAlignment::Fill:
            x = region.x + image.width;
            w = std::max(0.0, region.width - image.width);
            break;
        // Same group as in imageRectForContentRect, moved on by the image's width: with 100 of
        // room, a 20 wide image and a 50 wide title, x is 50 - 35 + 20 = 35, where the image that
        // starts at 15 ends.
        default: x = region.midX() - total / 2 + image.width; break;
    }
    double h = std::min(title.height, std::max(0.0, region.height));
    double y;
    switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top: y = region.y; break;
        case ContentVerticalAlignment::Bottom: y = region.maxY() - h; break;
        // Fill gives the title the region's whole height instead of its own, where the other cases
        // keep the text height and only move it.
        case ContentVerticalAlignment::Fill:
            y = region.y;
            h = region.height;
            break;
        default: y = region.midY() - h / 2; break;
    }
    return {x, y, w, h};
}

void Button::layoutSubviews() {
    Rect content = bounds().inset(contentInsets_);
    // The background covers the full bounds; content insets push only the image and the title
    // inwards.
    backgroundView_->setFrame(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

// The offered size is ignored: the answer is the natural size on one row. An image of 20 by 20 and
// a title of 50 by 18 without insets give 70 by 20, a system button raises that to 70 by 30, and a
// background of 100 by 44 makes it 100 by 44. Image and title insets are not counted, only the
// content insets.
Size Button::sizeThatFits(Size) const {
    Size image = imageSize(currentImage());
    Size title = titleSize(0);
    Size background = imageSize(currentBackgroundImage());
    double w = image.width + title.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom;
    if (type_ == ButtonType::System) h = std::max(h, 30.0);
    return {std::max(w, background.width), std::max(h, background.height)};
}

}  // namespace ui
