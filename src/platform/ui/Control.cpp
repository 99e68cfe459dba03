#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace ui {

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

uint32_t Control::state() const {
    uint32_t s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

uint64_t Control::addTarget(Action action, uint32_t events) {
    uint64_t id = nextId_++;
    targets_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeTarget(uint64_t id) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [id](const Target& t) { return t.id == id; }),
                   targets_.end());
}

bool Control::hasTargets(uint32_t events) const {
    return std::any_of(targets_.begin(), targets_.end(), [events](const Target& t) { return t.events & events; });
}

void Control::sendActions(uint32_t events) {
    auto keep = shared_from_this();  // an action may release the control's screen
    auto targets = targets_;
    for (auto& t : targets)
        if ((t.events & events) && t.action) t.action(*this);
}

ViewPtr Control::hitTest(Point point) { return enabled_ ? View::hitTest(point) : nullptr; }

void Control::touchesBegan(const Touch& touch) {
    if (!enabled_) return;
    tracking_ = true;
    setHighlighted(true);
    sendActions(touch.tapCount > 1 ? (TouchDown | TouchDownRepeat) : TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
    if (!tracking_) return;
    bool inside = isLetGoOver(*this, touch);
    setHighlighted(inside);
    sendActions(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(const Touch& touch) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    // A pointer is exact: the press counts only where it is let go over this control itself,
    // not beside it and not over another control (a dialog's other button, the dimming).
    bool inside = isLetGoOver(*this, touch);
    if (!enabled_) return;
    // A drag across a list is the list's, even where it cannot move that way.
    if (isDragInList(*this, touch)) {
        sendActions(TouchCancel);
        return;
    }
    if (inside) {
        auto keep = shared_from_this();
        tapped(touch);
        sendActions(TouchUpInside);
    } else {
        sendActions(TouchUpOutside);
    }
}

void Control::touchesCancelled(const Touch& touch) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActions(TouchCancel);
}

bool Control::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const {
    // An ancestor's single tap does not take a control's own tap.
    if (dynamic_cast<const TapGestureRecognizer*>(&recognizer)) return false;
    return true;
}

}  // namespace ui
