/*
 * Puts a popup on a screen as one overlay view, which holds a dimming layer with the caller's view
 * above it. No registry of open popups is kept: the overlay is looked up each time among the
 * subviews of the outermost controller's view, topmost first, so the view tree itself is the
 * state. Presenting drops the overlay found there and adds a new one. A tap beside the popup,
 * Escape and dismissal by code all end in the same closing path, which marks the overlay as
 * closing before it animates, so that lookups, taps and keys pass it by from then on.
 */
#include "platform/ui/Popup.h"

#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

class PopupOverlay;
// Declared ahead because the overlay's key handling calls it from inside the class body.
void close(const std::shared_ptr<PopupOverlay>& overlay, PopupAnimation animation, std::function<void()> completion);

// The overlay knows its popup; it is the one thing the presenter adds to the screen.
class PopupOverlay : public View {
public:
    using View::View;
    const char* className() const override { return "TallyoPopupOverlay"; }
    ViewPtr content;
    PopupAnimation animation = PopupAnimation::Fade;
    bool closesOnTapBeside = false;
    // Set once and not reset: an overlay is used for a single showing.
    bool closing = false;

    // The window's dialog in front while it shows: the screen under it hears no key. Escape
    // is first the popup's own (a panel's cancel button); otherwise a popup that a tap beside
    // it closes goes as that tap would, and one that closes only by its buttons stays.
    bool keyPressed(const KeyPress& press) override {
        // A popup on its way out no longer holds the keyboard, although its overlay is still in
        // the view tree.
        if (closing) return false;
        if (content && content->keyPressed(press)) return true;
        if (press.key == Key::Escape && closesOnTapBeside)
            close(std::static_pointer_cast<PopupOverlay>(shared_from_this()), animation, {});
        // Reporting the key as handled, even when nothing was done with it, is what keeps it from
        // the screen below.
        return true;
    }
};

// Climbs to the outermost container, so a popup asked for by a nested child and one asked for by
// its parent land in the same view and can find each other.
ViewPtr screenView(ViewController& host) {
    ViewController* top = &host;
    while (auto parent = top->parentViewController()) top = parent.get();
    return top->view();
}

// Searches from the top down and skips overlays that are closing, so a popup can be presented
// while the previous one is still fading out.
std::shared_ptr<PopupOverlay> findOverlay(ViewController& host) {
    auto screen = screenView(host);
    for (auto it = screen->subviews().rbegin(); it != screen->subviews().rend(); ++it)
        if (auto overlay = std::dynamic_pointer_cast<PopupOverlay>(*it); overlay && !overlay->closing) return overlay;
    return nullptr;
}

// Where a sliding popup starts or ends, off the screen.
Rect offscreen(const Rect& frame, const Rect& screen, PopupAnimation animation) {
    // The frame moves just far enough to touch the edge from outside. On a screen 600 high, a
    // popup at y 200 with height 200 goes to y 600 at the bottom (moved by 400) or to y -200 at
    // the top (moved by -400). A fade leaves the frame as it is.
    switch (animation) {
        case PopupAnimation::SlideFromBottom: return frame.offsetBy(0, screen.maxY() - frame.y);
        case PopupAnimation::SlideFromTop: return frame.offsetBy(0, -frame.maxY());
        case PopupAnimation::SlideFromLeft: return frame.offsetBy(-frame.maxX(), 0);
        case PopupAnimation::SlideFromRight: return frame.offsetBy(screen.maxX() - frame.x, 0);
        default: return frame;
    }
}

void close(const std::shared_ptr<PopupOverlay>& overlay, PopupAnimation animation, std::function<void()> completion) {
    // Must come before the animation: during the fade, a second tap or a new lookup would
    // otherwise start closing the same overlay again.
    overlay->closing = true;
    ViewPtr content = overlay->content;
    Rect screen = overlay->bounds();
    // The first block captures locals by reference, so it has to run before this function returns.
    // The completion block owns the overlay instead, which keeps it alive until it has been
    // removed.
    animate(
        Popup::kDuration,
        [&] {
            overlay->setAlpha(0);
            if (content && animation != PopupAnimation::Fade)
                content->setFrame(offscreen(content->frame(), screen, animation));
        },
        [overlay, completion = std::move(completion)](bool) {
            overlay->removeFromSuperview();
            if (overlay->content) overlay->content->removeFromSuperview();
            // Runs after the removal, so the caller may present the next popup from here.
            if (completion) completion();
        });
}

}  // namespace

void Popup::present(ViewController& host, const ViewPtr& view, PopupAnimation animation, bool dismissOnBackgroundTap,
                    PopupPosition position, std::function<void()> completion) {
    // With no view the call does nothing: a popup already shown stays, and the completion does not
    // run.
    if (!view) return;
    if (auto old = findOverlay(host)) {
        // The replaced popup goes at once, without its closing animation.
        old->closing = true;
        old->removeFromSuperview();
    }
    auto screen = screenView(host);
    Rect bounds = screen->bounds();
    auto overlay = make<PopupOverlay>(bounds);
    overlay->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    overlay->setBackgroundColor(Color::clear());
    overlay->content = view;
    overlay->animation = animation;
    overlay->closesOnTapBeside = dismissOnBackgroundTap;
    // The dimming is its own layer so the popup itself is not dimmed.
    auto dim = make<View>(bounds);
    dim->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    dim->setBackgroundColor(Color::black().withAlpha(kDimAlpha));
    overlay->addSubview(dim);
    if (dismissOnBackgroundTap) {
        std::weak_ptr<View> weakOverlay = overlay;
        std::weak_ptr<ViewController> weakHost = host.weak_from_this();
        // The recognizer sits on the dimming layer, beside the popup rather than around it. It
        // holds the overlay weakly because the overlay owns the layer and the layer its
        // recognizer: a strong pointer would close the circle and leak all three.
        dim->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakOverlay, weakHost](GestureRecognizer&) {
            auto o = std::static_pointer_cast<PopupOverlay>(weakOverlay.lock());
            if (!o || o->closing) return;
            close(o, o->animation, {});
        }));
    }
    Rect f = view->frame();
    // Only the size of the view's frame counts; its origin is replaced. A 280 by 200 view on a 320
    // by 568 screen gets x 20, and y 184 when centred or 368 at the bottom.
    Rect target = position == PopupPosition::Bottom
                      ? Rect{(bounds.width - f.width) / 2, bounds.height - f.height, f.width, f.height}
                      : Rect{(bounds.width - f.width) / 2, (bounds.height - f.height) / 2, f.width, f.height};
    view->setFrame(target);
    // Added after the dimming layer so that it lies above it.
    overlay->addSubview(view);
    screen->addSubview(overlay);
    overlay->setAlpha(1);
    animate(kDuration, [] {}, [completion = std::move(completion)](bool) {
        if (completion) completion();
    });
}

void Popup::dismiss(ViewController& host, PopupAnimation animation, std::function<void()> completion) {
    auto overlay = findOverlay(host);
    // A popup that is already closing counts as none here, so the completion then runs at once,
    // before that fade has ended.
    if (!overlay) {
        if (completion) completion();
        return;
    }
    // The animation passed in is used, not the one stored at presenting, which serves taps and
    // Escape.
    close(overlay, animation, std::move(completion));
}

ViewPtr Popup::current(ViewController& host) {
    auto overlay = findOverlay(host);
    return overlay ? overlay->content : nullptr;
}

ViewPtr Popup::overlay(ViewController& host) { return findOverlay(host); }

}  // namespace ui
