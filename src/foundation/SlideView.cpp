/*
 * Moves itself under a pan and forwards the drag's stages and taps to a weakly held delegate.
 * make() creates the view and then attaches the recognisers, whose handlers lead to handlePan()
 * and handleTap(). startCenter_, set when a pan begins, is the base for each later position of
 * that drag.
 */
#include "foundation/SlideView.h"

#include "platform/ui/GestureRecognizer.h"

std::shared_ptr<SlideView> SlideView::make(const ui::Rect& frame) {
    auto view = std::make_shared<SlideView>(Passkey{}, frame);
    // Runs after construction because weak_from_this() is still empty inside the constructor.
    view->build();
    return view;
}

SlideView::SlideView(Passkey, const ui::Rect& frame) : View(frame) { setBackgroundColor(ui::Color::rgb(0xff0000)); }

void SlideView::build() {
    std::weak_ptr<View> weak = weak_from_this();
    addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& pan) {
        if (auto self = std::static_pointer_cast<SlideView>(weak.lock())) self->handlePan(pan);
    }));
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<SlideView>(weak.lock())) self->handleTap();
    }));
}

void SlideView::setContentView(const ui::ViewPtr& view) {
    if (view == contentView_) return;
    // The parent is checked so that a content view since moved into another view is not pulled out
    // of it.
    if (contentView_ && contentView_->superview().get() == this) contentView_->removeFromSuperview();
    contentView_ = view;
    if (contentView_) addSubview(contentView_);
}

void SlideView::handlePan(ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) return;
    // Keeps the view alive if a delegate call releases its last owner.
    auto keep = shared_from_this();
    auto d = delegate.lock();
    switch (pan->state()) {
        case ui::GestureState::Began:
            startCenter_ = center();
            if (d) d->touchMoveBegin(*this, {0, 0});
            break;
        case ui::GestureState::Changed:
        case ui::GestureState::Ended: {
            const ui::Point t = pan->translationInView(superview().get());
            // The translation counts from the start of the pan, so it is added to startCenter_ and
            // not to the current centre: from (100, 50), a translation of (10, -5) gives (110,
            // 45). It is measured in the superview because this view moves with the finger.
            setCenter({startCenter_.x + t.x, startCenter_.y + t.y});
            if (d) {
                if (pan->state() == ui::GestureState::Changed)
                    d->touchMove(*this, t);
                else
                    d->touchMoveEnd(*this, t);
            }
            break;
        }
        default:
            break;
    }
}

void SlideView::handleTap() {
    if (auto d = delegate.lock()) d->slideViewTap(*this);
}
