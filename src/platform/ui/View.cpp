/*
 * Implements the view tree: geometry, look, nesting, layout, coordinate conversion, hit testing
 * and first responder. A view owns its subviews and links weakly to its superview; its window is
 * found by walking up to the root. Position is kept as a centre and a bounds rectangle: the frame
 * is worked out from them, and the bounds' origin acts as a scroll offset in every conversion. A
 * change of look raises a display counter, while a change of size or a new subview also raises a
 * layout flag that layoutIfNeeded works off from the top down. Touches nobody takes climb through
 * nextResponder.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

bool Touch::isTap() const {
    // A touch with leftTapSlop set is no tap even if it ends exactly where it began.
    return !leftTapSlop && std::hypot(locationInWindow.x - startInWindow.x, locationInWindow.y - startInWindow.y) <= kTapSlop;
}

Point Touch::locationIn(const View* view) const {
    if (!view) return locationInWindow;
    return view->convertPointFrom(locationInWindow, nullptr);
}

void Responder::touchesBegan(const Touch& touch) {
    // By default a touch climbs the responder chain until an override keeps it; at the end of the
    // chain it is dropped.
    if (auto* next = nextResponder()) next->touchesBegan(touch);
}
void Responder::touchesMoved(const Touch& touch) {
    if (auto* next = nextResponder()) next->touchesMoved(touch);
}
void Responder::touchesEnded(const Touch& touch) {
    if (auto* next = nextResponder()) next->touchesEnded(touch);
}
void Responder::touchesCancelled(const Touch& touch) {
    if (auto* next = nextResponder()) next->touchesCancelled(touch);
}

View::View() = default;

View::View(const Rect& frame) { setFrame(frame); }

View::~View() {
    // A subview held elsewhere outlives this view and becomes the root of its own tree.
    for (auto& sub : subviews_) sub->superview_.reset();
}

// --- Geometry

Rect View::frame() const {
    // Neither the transform nor the bounds' origin counts here, so scrolling leaves the frame
    // alone. Centre (60, 45) with bounds 100 by 50 gives the frame (10, 20, 100, 50).
    return {center_.x - bounds_.width / 2, center_.y - bounds_.height / 2, bounds_.width, bounds_.height};
}

void View::setFrame(const Rect& frame) {
    Size old = bounds_.size();
    center_ = {frame.x + frame.width / 2, frame.y + frame.height / 2};
    // Only the size is written; the bounds' origin, and with it the scroll offset, survives a new
    // frame.
    bounds_.width = frame.width;
    bounds_.height = frame.height;
    if (old != bounds_.size()) boundsSizeDidChange(old);
    setNeedsDisplay();
}

void View::setBounds(const Rect& bounds) {
    Size old = bounds_.size();
    // The centre stays, so a new size grows or shrinks the view around its middle. A new origin
    // alone skips resizing and layout, which keeps scrolling a text view cheap.
    bounds_ = bounds;
    if (old != bounds_.size()) boundsSizeDidChange(old);
    setNeedsDisplay();
}

void View::setCenter(Point center) {
    center_ = center;
    setNeedsDisplay();
}

void View::setTransform(const Transform& transform) {
    transform_ = transform;
    setNeedsDisplay();
}

void View::boundsSizeDidChange(Size oldSize) {
    // bounds_ already has the new size here, which is why the old one is handed on for the
    // margins.
    if (autoresizesSubviews_) resizeSubviews(oldSize);
    setNeedsLayout();
}

void View::resizeSubviews(Size oldSize) {
    double dw = bounds_.width - oldSize.width;
    double dh = bounds_.height - oldSize.height;
    for (auto& sub : subviews_) {
        uint32_t m = sub->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        Rect f = sub->frame();
        // Share the change among the flexible parts in proportion to their sizes, as the phone does.
        auto distribute = [](double delta, double& a, bool flexA, double& size, bool flexSize, double& b,
                             bool flexB) {
            // Say the superview grows from 200 to 230 and a subview has left 50, width 100 and
            // right 50, with width and right flexible. The total is 150, so width gains 30 * 100 /
            // 150 = 20 and right gains 10, while left stays at 50.
            double total = (flexA ? a : 0) + (flexSize ? size : 0) + (flexB ? b : 0);
            int count = int(flexA) + int(flexSize) + int(flexB);
            // Nothing is flexible along this axis, so position and size stay as they were.
            if (count == 0) return;
            // Flexible parts that add up to nothing give no proportions and would divide by zero,
            // so they share equally: two margins of 0 get 15 each from a change of 30.
            if (total <= 0) {
                double share = delta / count;
                if (flexA) a += share;
                if (flexSize) size += share;
                if (flexB) b += share;
                return;
            }
            double da = flexA ? delta * a / total : 0;
            double ds = flexSize ? delta * size / total : 0;
            double db = flexB ? delta * b / total : 0;
            a += da;
            size += ds;
            b += db;
        };
        // The right margin is measured against the old width, since bounds_ holds the new one by
        // now.
        double left = f.x, width = f.width, right = oldSize.width - f.maxX();
        distribute(dw, left, m & FlexibleLeftMargin, width, m & FlexibleWidth, right, m & FlexibleRightMargin);
        double top = f.y, height = f.height, bottom = oldSize.height - f.maxY();
        distribute(dh, top, m & FlexibleTopMargin, height, m & FlexibleHeight, bottom, m & FlexibleBottomMargin);
        // The right and bottom margins are not stored; they follow from the new frame. setFrame
        // carries the change on into the subview's own subviews when its size changes.
        sub->setFrame({left, top, std::max(0.0, width), std::max(0.0, height)});
    }
}

// --- Look

void View::setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    setNeedsDisplay();
}
void View::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    setNeedsDisplay();
}
void View::setHidden(bool hidden) {
    hidden_ = hidden;
    setNeedsDisplay();
}
void View::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    setNeedsDisplay();
}
void View::setBorderWidth(double width) {
    borderWidth_ = width;
    setNeedsDisplay();
}
void View::setBorderColor(const Color& color) {
    borderColor_ = color;
    setNeedsDisplay();
}
void View::setClipsToBounds(bool clips) {
    clipsToBounds_ = clips;
    setNeedsDisplay();
}
void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}
void View::setShadow(const Shadow& shadow) {
    shadow_ = shadow;
    setNeedsDisplay();
}

Color View::tintColor() const {
    // The nearest view up the chain with a tint of its own decides, this one first. Setting no
    // tint therefore means taking the superview's, with a blue where nobody has set one.
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v->tintColor_) return *v->tintColor_;
    }
    return Color::rgb(0x007aff);
}

void View::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    setNeedsDisplay();
}

// Draws nothing: the view gets a new generation number, and neither its superview nor its subviews
// are marked.
void View::setNeedsDisplay() { ++displayGeneration_; }

// --- Hierarchy

void View::addSubview(const ViewPtr& view) { insertAt(view, subviews_.size()); }

// Index 0 is the back. An index past the end is cut down by insertAt and puts the view in front.
void View::insertSubviewAt(const ViewPtr& view, size_t index) { insertAt(view, index); }

void View::insertSubviewBelow(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // Without a known sibling the view goes to the front.
    if (it == subviews_.end() || !sibling) {
        addSubview(view);
        return;
    }
    size_t index = size_t(it - subviews_.begin());
    // Moving a view that sits below the sibling shifts the sibling down by one.
    auto own = std::find(subviews_.begin(), subviews_.end(), view);
    // With [A, B, C], moving A below C turns index 2 into 1 and gives [B, A, C].
    if (own != subviews_.end() && own < it) --index;
    insertAt(view, index);
}

void View::insertSubviewAbove(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end() || !sibling) {
        addSubview(view);
        return;
    }
    // One past the sibling, less the same correction: with [A, B, C], moving A above B goes from 2
    // to 1 and gives [B, A, C].
    size_t index = size_t(it - subviews_.begin()) + 1;
    auto own = std::find(subviews_.begin(), subviews_.end(), view);
    if (own != subviews_.end() && own < it) --index;
    insertAt(view, index);
}

void View::insertAt(const ViewPtr& view, size_t index) {
    if (!view || view.get() == this) return;
    // A view cannot become a subview of its own descendant.
    if (isDescendantOf(view.get())) return;
    ViewPtr keep = view;  // the old superview may hold the last reference
    auto oldSuper = view->superview_.lock();
    // Read before any link changes, because window() follows the superview links.
    Window* oldWindow = view->window().get();
    Window* newWindow = window().get();
    if (!newWindow) newWindow = dynamic_cast<Window*>(this);
    // Within the same superview only the order changes, so none of the moving callbacks run. The
    // view is taken out first, so the index counts the list without it.
    if (oldSuper.get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        setNeedsDisplay();
        return;
    }
    // The "will" callbacks run while the old tree still stands and the "did" callbacks once the
    // new links are in place, so window() answers accordingly in each. A move inside one window
    // sends no window notices.
    bool windowChanges = oldWindow != newWindow;
    view->willMoveToSuperview(this);
    if (windowChanges) view->notifyWindowChange(oldWindow, newWindow, false);
    if (oldSuper) {
        oldSuper->willRemoveSubview(view.get());
        auto& list = oldSuper->subviews_;
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
        oldSuper->setNeedsDisplay();
    }
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = weak_from_this();
    view->didMoveToSuperview();
    if (windowChanges) view->notifyWindowChange(oldWindow, newWindow, true);
    didAddSubview(view.get());
    setNeedsLayout();
    setNeedsDisplay();
}

void View::removeFromSuperview() {
    auto super = superview_.lock();
    if (!super) return;
    // The superview's list may hold the last reference, and the callbacks after the erase still
    // need the view.
    ViewPtr keep = shared_from_this();
    Window* oldWindow = window().get();
    // Editing ends with the view that holds it.
    if (oldWindow) endEditing(true);
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(oldWindow, nullptr, false);
    super->willRemoveSubview(this);
    auto& list = super->subviews_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    // From here window() no longer reaches the old window, so didMoveToSuperview and
    // didMoveToWindow see the view detached.
    superview_.reset();
    super->setNeedsDisplay();
    didMoveToSuperview();
    if (oldWindow) notifyWindowChange(oldWindow, nullptr, true);
}

// Called twice for one move, before and after the links change, and goes from each view down to
// its subviews.
void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool after) {
    if (after)
        didMoveToWindow();
    else
        willMoveToWindow(newWindow);
    // A callback may add or remove subviews, which would upset a loop over the list itself.
    auto copy = subviews_;
    for (auto& sub : copy) sub->notifyWindowChange(oldWindow, newWindow, after);
}

void View::bringSubviewToFront(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // A copy, because `view` may refer to the very list entry that is erased next. The end of the
    // list is the front.
    ViewPtr keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    setNeedsDisplay();
}

void View::sendSubviewToBack(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    ViewPtr keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    setNeedsDisplay();
}

void View::exchangeSubviews(size_t first, size_t second) {
    // An index out of range leaves the order as it is.
    if (first >= subviews_.size() || second >= subviews_.size()) return;
    std::swap(subviews_[first], subviews_[second]);
    setNeedsDisplay();
}

ViewPtr View::viewWithTag(int64_t tag) {
    // The view itself comes first, then its subviews from the back, each searched to its depth.
    // Where a tag is used twice the first one met is returned.
    if (tag_ == tag) return shared_from_this();
    for (auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

bool View::isDescendantOf(const View* view) const {
    // A view counts as its own descendant. insertAt relies on this walk to keep cycles out of the
    // tree, and endEditing on the view itself being a match.
    if (!view) return false;
    // Each superview is alive while we walk: whoever holds it keeps it.
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v == view) return true;
    }
    return false;
}

std::shared_ptr<Window> View::window() const {
    std::shared_ptr<const View> top;
    // Each step holds a strong reference to the view it stands on. The result is null where the
    // root is not a window, or where no shared_ptr owns this view yet.
    for (auto v = weak_from_this().lock(); v; v = v->superview_.lock()) top = v;
    if (!top) return nullptr;
    return std::dynamic_pointer_cast<Window>(std::const_pointer_cast<View>(top));
}

// --- Layout

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Lowered before the layout runs, so a request made during it stays for the next pass. A
        // view with a controller is laid out through that controller instead.
        needsLayout_ = false;
        auto controller = controller_.lock();
        if (controller) {
            controller->runLayout();
        } else {
            layoutSubviews();
        }
    }
    // The walk goes down even where this view needed nothing, since a flagged subview does not
    // flag its superview. The copy allows a layout to change the list.
    auto copy = subviews_;
    for (auto& sub : copy) sub->layoutIfNeeded();
}

void View::sizeToFit() {
    Size fit = sizeThatFits(bounds_.size());
    Rect f = frame();
    // The top left corner stays in place and setFrame works out the new centre.
    setFrame({f.x, f.y, fit.width, fit.height});
}

// --- Coordinates

Point View::toSuperview(Point p) const {
    // Local point -> offset from the bounds centre -> transformed -> placed at the centre.
    Point offset{p.x - (bounds_.x + bounds_.width / 2), p.y - (bounds_.y + bounds_.height / 2)};
    // With bounds (0, 100, 200, 50), centre (100, 25) and no transform, the point (10, 110) is
    // (-90, -15) from the middle and lands at (10, 10): the scroll offset of 100 is gone.
    Point t = transform_.apply(offset);
    return {center_.x + t.x, center_.y + t.y};
}

Point View::fromSuperview(Point p) const {
    // Undoes toSuperview step by step in reverse: centre, transform, then the bounds' middle.
    Point offset{p.x - center_.x, p.y - center_.y};
    if (!transform_.isIdentity()) {
        const Transform& m = transform_;
        double det = m.a * m.d - m.b * m.c;
        // A transform that flattens the view, such as a scale of 0, cannot be undone. The point
        // becomes NaN, for which ordered comparisons are false.
        if (std::abs(det) < 1e-12) return {NAN, NAN};
        // The translation comes off first, then the 2 by 2 part is inverted. At a scale of 2 the
        // determinant is 4, and an offset of 10 goes back to 2 * 10 / 4 = 5.
        double x = offset.x - m.tx, y = offset.y - m.ty;
        offset = {(m.d * x - m.c * y) / det, (-m.b * x + m.a * y) / det};
    }
    return {offset.x + bounds_.x + bounds_.width / 2, offset.y + bounds_.y + bounds_.height / 2};
}

Point View::convertPointTo(Point point, const View* to) const {
    // Up to the root (window coordinates are the root's own), then down into `to`.
    Point p = point;
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        // Where `to` is this view or one above it, the walk ends there without going through the
        // window.
        if (v == to) return p;
        // A window's own coordinates are window coordinates; any other root is placed by its frame.
        if (!v->superview_.lock() && dynamic_cast<const Window*>(v)) break;
        p = v->toSuperview(p);
    }
    if (!to) return p;
    // `to` lies in another branch, so the point goes down to it from window coordinates.
    return to->convertPointFrom(p, nullptr);
}

Point View::convertPointFrom(Point point, const View* from) const {
    // A null `from` means the point is in window coordinates already.
    Point p = from ? from->convertPointTo(point, nullptr) : point;
    // Chain from the root down to this view.
    std::vector<const View*> chain;
    // The links lead only upwards but the conversion runs downwards, so the path is gathered first
    // and then walked in reverse.
    for (const View* v = this; v; v = v->superview_.lock().get()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const View* v = *it;
        bool isRoot = it == chain.rbegin();
        // Skipped just as convertPointTo stops before it; the two have to agree for a point to
        // survive the round trip.
        if (isRoot && dynamic_cast<const Window*>(v)) continue;
        p = v->fromSuperview(p);
    }
    return p;
}

Rect View::convertRectTo(const Rect& rect, const View* to) const {
    // All four corners are needed because a transform may turn the rectangle; the result is the
    // upright box around them. A quarter turn makes 100 by 20 into 20 by 100.
    Point a = convertPointTo({rect.minX(), rect.minY()}, to);
    Point b = convertPointTo({rect.maxX(), rect.maxY()}, to);
    Point c = convertPointTo({rect.minX(), rect.maxY()}, to);
    Point d = convertPointTo({rect.maxX(), rect.minY()}, to);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectFrom(const Rect& rect, const View* from) const {
    if (from) return from->convertRectTo(rect, this);
    Point a = convertPointFrom({rect.minX(), rect.minY()}, nullptr);
    Point b = convertPointFrom({rect.maxX(), rect.maxY()}, nullptr);
    Point c = convertPointFrom({rect.minX(), rect.maxY()}, nullptr);
    Point d = convertPointFrom({rect.maxX(), rect.minY()}, nullptr);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

// --- Touches

bool View::pointInside(Point point) const { return bounds_.contains(point); }

ViewPtr View::hitTest(Point point) {
    // This takes the subviews out as well, since they are asked only further down.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    // A subview sticking out of these bounds gets no touches there, whether or not the view clips.
    if (!pointInside(point)) return nullptr;
    // From the front to the back, so the topmost of overlapping subviews wins. The view itself
    // answers only when none of them does.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        Point local = (*it)->fromSuperview(point);
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return shared_from_this();
}

Responder* View::nextResponder() const {
    // A controller comes between its view and the superview in the chain.
    if (auto controller = controller_.lock()) return controller.get();
    return superview_.lock().get();
}

// --- Gestures

void View::addGestureRecognizer(const GestureRecognizerPtr& recognizer) {
    if (!recognizer) return;
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) != gestureRecognizers_.end())
        return;
    // A recognizer belongs to one view at a time. The old view lets go first, because its removal
    // detaches the recognizer and would undo an earlier attach.
    if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
    gestureRecognizers_.push_back(recognizer);
    recognizer->attach(weak_from_this());
}

void View::removeGestureRecognizer(const GestureRecognizerPtr& recognizer) {
    auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (it == gestureRecognizers_.end()) return;
    gestureRecognizers_.erase(it);
    recognizer->attach({});
}

// --- First responder

bool View::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto win = window();
    // Outside a window there is nothing to keep the first responder, so the answer is no.
    if (!win) return false;
    return win->makeFirstResponder(this);
}

bool View::resignFirstResponder() {
    auto win = window();
    // Only the present holder clears the window's responder; a view that does not hold it still
    // answers true.
    if (win && win->firstResponder() == this) win->clearFirstResponder();
    return true;
}

bool View::isFirstResponder() const {
    auto win = window();
    return win && win->firstResponder() == this;
}

bool View::endEditing(bool force) {
    auto win = window();
    if (!win) return true;
    View* responder = win->firstResponder();
    // Editing in another branch of the window is left alone and counts as success.
    if (!responder || !responder->isDescendantOf(this)) return true;
    if (responder->resignFirstResponder()) return true;
    // Reached only when the responder refused to resign: force then clears it through the window,
    // otherwise the refusal is passed on as false.
    if (force) {
        win->clearFirstResponder();
        return true;
    }
    return false;
}

}  // namespace ui
