/*
 * Shows a box with an indicator and up to two texts over a view, and takes it away again at once,
 * with a fade or after a delay. Property setters lay the box out immediately; the layout pass
 * creates the subviews on first use and sizes the box around what the mode and texts call for.
 * Showing either makes the HUD appear or queues it behind a word that outlives clearing, and the
 * end of that word's hide wakes the queue. A counter raised by each show and each effective hide
 * lets a finished fade tell whether it is still wanted.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr double kMargin = 20;
constexpr double kPadding = 4;
}  // namespace

// Starts transparent and stays so until it appears. A null view gives an empty frame.
ProgressHUD::ProgressHUD(const ViewPtr& view) : View(view ? view->bounds() : Rect{}) {
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setBackgroundColor(Color::clear());
    setAlpha(0);
}

// The HUD is added before it is shown, because showing looks through its superview for a word to
// wait for.
std::shared_ptr<ProgressHUD> ProgressHUD::showAddedTo(const ViewPtr& view, bool animated) {
    auto hud = std::make_shared<ProgressHUD>(view);
    if (view) view->addSubview(hud);
    hud->show(animated);
    return hud;
}

// Returns a separate list, so callers can hide HUDs, and thereby remove them from the view, while
// they walk it. HUDs already fading out are left out; ones still waiting their turn are included.
std::vector<ProgressHUDPtr> ProgressHUD::allForView(const ViewPtr& view) {
    std::vector<ProgressHUDPtr> huds;
    if (!view) return huds;
    for (auto& sub : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub); hud && hud->showing_) huds.push_back(hud);
    return huds;
}

namespace {
std::vector<ProgressHUDPtr> clearable(const ViewPtr& view) {
    auto huds = ProgressHUD::allForView(view);
    std::erase_if(huds, [](const ProgressHUDPtr& hud) { return hud->outlivesClearing; });
    return huds;
}
}  // namespace

// The list runs bottom first, so its last entry is the topmost HUD.
bool ProgressHUD::hideForView(const ViewPtr& view, bool animated) {
    auto huds = clearable(view);
    if (huds.empty()) return false;
    huds.back()->removeFromSuperViewOnHide = true;
    huds.back()->hide(animated);
    return true;
}

ProgressHUDPtr ProgressHUD::showNotice(const ViewPtr& view, const std::string& text, double seconds) {
    if (!view) return nullptr;
    for (const auto& shown : allForView(view)) {
        // A HUD that lets touches pass and carries the same details text is taken for the earlier
        // copy of this notice. It is hidden without a fade so that the two do not overlap.
        if (shown->isUserInteractionEnabled() || shown->detailsLabelText() != text) continue;
        shown->removeFromSuperViewOnHide = true;
        shown->hide(false);
    }
    auto hud = std::make_shared<ProgressHUD>(view);
    hud->setUserInteractionEnabled(false);
    view->addSubview(hud);
    hud->setMode(HUDMode::Text);
    hud->setDetailsLabelText(text);
    hud->setDetailsLabelFont(Font::boldSystem(16));
    hud->removeFromSuperViewOnHide = true;
    hud->show(true);
    // Has to follow the show, which cancels any delayed hide set before it. If the notice is
    // waiting behind a word, the delay is stored and starts when it appears.
    hud->hide(true, seconds);
    return hud;
}

size_t ProgressHUD::hideAllForView(const ViewPtr& view, bool animated) {
    auto huds = clearable(view);
    for (auto& hud : huds) {
        hud->removeFromSuperViewOnHide = true;
        hud->hide(animated);
    }
    // Counts HUDs whose hide was asked for, including those that are still fading.
    return huds.size();
}

void ProgressHUD::setMode(HUDMode mode) {
    mode_ = mode;
    // As in the other setters, the layout runs at once, so frames are up to date, and the box
    // exists, when the call returns.
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setLabelText(std::optional<std::string> text) {
    labelText_ = std::move(text);
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setDetailsLabelText(std::optional<std::string> text) {
    detailsText_ = std::move(text);
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setLabelFont(const Font& font) {
    labelFont_ = font;
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setDetailsLabelFont(const Font& font) {
    detailsFont_ = font;
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setCustomView(const ViewPtr& view) {
    // The new view enters the box only during layout, and only in the custom view mode.
    if (customView_) customView_->removeFromSuperview();
    customView_ = view;
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setProgress(double progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::ensureSubviews() {
    // The box stands for all the subviews: they are created together, so one test is enough.
    if (box_) return;
    box_ = make<View>();
    box_->setBackgroundColor(Color::black().withAlpha(0.8));
    box_->setCornerRadius(10);
    label_ = make<Label>();
    label_->setTextColor(Color::white());
    label_->setTextAlignment(TextAlignment::Center);
    detailsLabel_ = make<Label>();
    detailsLabel_->setTextColor(Color::white());
    detailsLabel_->setTextAlignment(TextAlignment::Center);
    detailsLabel_->setNumberOfLines(0);
    spinner_ = make<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    progressView_ = make<View>();
    addSubview(box_);
    box_->addSubview(spinner_);
    box_->addSubview(progressView_);
    box_->addSubview(label_);
    box_->addSubview(detailsLabel_);
}

void ProgressHUD::layoutSubviews() {
    ensureSubviews();
    setBackgroundColor(dimBackground ? Color::black().withAlpha(0.4) : Color::clear());
    Rect b = bounds();
    // Leaves a margin inside and outside the box on both sides: a view 320 wide gives texts at
    // most 240, so a box sized by its text is at most 280 wide. An indicator is not held to this
    // limit.
    double maxWidth = std::max(0.0, b.width - 4 * kMargin);

    // The indicator for the mode.
    ViewPtr indicator;
    // Every pass starts with the indicators off and turns on the one the mode needs, so a change
    // of mode leaves nothing behind. A custom view is taken out only if it is still in this box,
    // not if it has been moved elsewhere.
    spinner_->stopAnimating();
    progressView_->setHidden(true);
    if (customView_ && customView_->superview().get() == box_.get() && mode_ != HUDMode::CustomView)
        customView_->removeFromSuperview();
    switch (mode_) {
        case HUDMode::Indeterminate:
            spinner_->startAnimating();
            indicator = spinner_;
            break;
        case HUDMode::Determinate:
        case HUDMode::AnnularDeterminate:
            progressView_->setHidden(false);
            progressView_->setFrame({0, 0, 37, 37});
            progressView_->setCornerRadius(18.5);
            progressView_->setBorderColor(Color::white());
            progressView_->setBorderWidth(2);
            indicator = progressView_;
            break;
        case HUDMode::CustomView:
            if (customView_) {
                if (customView_->superview() != box_) box_->addSubview(customView_);
                indicator = customView_;
            }
            break;
        case HUDMode::Text: break;
    }

    label_->setFont(labelFont_);
    label_->setText(labelText_.value_or(""));
    detailsLabel_->setFont(detailsFont_);
    detailsLabel_->setText(detailsText_.value_or(""));
    Size indicatorSize = indicator ? indicator->frame().size() : Size{};
    // The main label is cut to the limit after measuring, while the details label is given the
    // limit as its width and wraps within it.
    Size labelSize = label_->sizeThatFits({0, 0});
    labelSize.width = std::min(labelSize.width, maxWidth);
    Size detailsSize = detailsLabel_->sizeThatFits({maxWidth, 0});

    double width = std::max({indicatorSize.width, labelSize.width, detailsSize.width});
    double height = indicatorSize.height;
    // Padding goes only between parts that are there. An indicator 37 high and a label 20 high
    // give 37 + 4 + 20 = 61, and the box becomes 101 high with its margins.
    if (labelSize.height > 0) height += (height > 0 ? kPadding : 0) + labelSize.height;
    if (detailsSize.height > 0) height += (height > 0 ? kPadding : 0) + detailsSize.height;
    double boxWidth = width + 2 * kMargin;
    double boxHeight = height + 2 * kMargin;
    box_->setFrame({(b.width - boxWidth) / 2, (b.height - boxHeight) / 2 + yOffset, boxWidth, boxHeight});

    // Places the parts in the order they were measured. A y beyond the margin means something
    // stands above, the counterpart of the height test used for measuring; the two must agree or
    // the content no longer fits the box.
    double y = kMargin;
    if (indicator) {
        indicator->setFrame({(boxWidth - indicatorSize.width) / 2, y, indicatorSize.width, indicatorSize.height});
        y += indicatorSize.height;
    }
    label_->setHidden(labelSize.height == 0);
    if (labelSize.height > 0) {
        if (y > kMargin) y += kPadding;
        label_->setFrame({(boxWidth - labelSize.width) / 2, y, labelSize.width, labelSize.height});
        y += labelSize.height;
    }
    detailsLabel_->setHidden(detailsSize.height == 0);
    if (detailsSize.height > 0) {
        if (y > kMargin) y += kPadding;
        detailsLabel_->setFrame({(boxWidth - detailsSize.width) / 2, y, detailsSize.width, detailsSize.height});
    }
}

// Finds a sibling that outlives clearing and is still on show, its fade-out included. A HUD that
// itself outlives clearing does not wait.
std::shared_ptr<ProgressHUD> ProgressHUD::wordBefore() const {
    auto parent = superview();
    if (outlivesClearing || !parent) return nullptr;
    for (const auto& sub : parent->subviews()) {
        auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub);
        if (hud && hud.get() != this && hud->outlivesClearing && hud->present_) return hud;
    }
    return nullptr;
}

void ProgressHUD::show(bool animated) {
    // Makes the completion of a fade still running stale, so that it cannot remove the HUD now
    // being shown again.
    ++hideGeneration_;
    delayedHide_.invalidate();
    showing_ = true;
    animatedShow_ = animated;
    hideOnceShown_.reset();
    appear();
}

void ProgressHUD::appear() {
    // A word or a spinner over a word left by a page that closed would cover it or be read with
    // it: it waits its turn.
    if (auto before = wordBefore()) {
        waiting_ = true;
        setHidden(true);
        // Held weakly, so the queue does not keep a dropped HUD alive. Showing twice while waiting
        // adds a second entry, which is skipped once the first has made the HUD appear.
        before->waiters_.push_back(std::static_pointer_cast<ProgressHUD>(shared_from_this()));
        return;
    }
    const bool waited = std::exchange(waiting_, false);
    // Only undoes the hiding done for the wait; a HUD hidden by its owner stays hidden.
    if (waited) setHidden(false);
    present_ = true;
    setNeedsLayout();
    layoutIfNeeded();
    if (animatedShow_)
        animate(kAnimationDuration, [this] { setAlpha(1); });
    else
        setAlpha(1);
    // The stored delay counts from this moment: with a delay of 2 seconds and a wait of 1.5, the
    // hide starts 3.5 seconds after it was asked for.
    if (auto delayed = std::exchange(hideOnceShown_, std::nullopt)) hide(delayed->first, delayed->second);
}

void ProgressHUD::hide(bool animated) {
    // A second hide during the fade does nothing, so the completion is not run twice.
    if (!showing_) return;
    showing_ = false;
    delayedHide_.invalidate();
    hideOnceShown_.reset();
    // If this hide gets number 5 and a show follows during the fade, the counter stands at 6 when
    // the fade ends, and the HUD is kept.
    uint64_t generation = ++hideGeneration_;
    if (waiting_) {
        // It never showed: it is done at once.
        waiting_ = false;
        setHidden(false);
        done();
        return;
    }
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    animate(kAnimationDuration, [this] { setAlpha(0); },
            [weak, generation](bool) {
                auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
                // A show after this hide began keeps the HUD.
                if (self && self->hideGeneration_ == generation) self->done();
            });
}

void ProgressHUD::hide(bool animated, double delay) {
    if (waiting_) {
        hideOnceShown_ = {animated, delay};
        return;
    }
    // The timer holds the HUD weakly, so a pending hide does not prolong its life. Assigning the
    // new timer replaces the earlier one.
    std::weak_ptr<View> weak = weak_from_this();
    delayedHide_ = core::Timer::scheduled(delay, false, [weak, animated](core::Timer&) {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->hide(animated);
    });
}

void ProgressHUD::done() {
    // Leaving the superview may release the last other reference, and members are still used after
    // that.
    auto keep = shared_from_this();
    // Cleared before the waiting HUDs are woken, or they would find this one still on show and
    // queue up again.
    present_ = false;
    if (removeFromSuperViewOnHide) removeFromSuperview();
    if (completionBlock) {
        // Moved out before the call, so it runs once and may itself set a new block for a later
        // hide.
        auto block = std::move(completionBlock);
        completionBlock = nullptr;
        block();
    }
    if (auto d = delegate.lock()) d->hudWasHidden(*this);
    // The queue is emptied first because a woken HUD may have to wait again, and could then add
    // itself to this same list during the loop. One that was hidden in the meantime no longer
    // waits and is passed over.
    for (const auto& waiting : std::exchange(waiters_, {}))
        if (auto hud = waiting.lock(); hud && hud->waiting_) hud->appear();
}

}  // namespace ui
