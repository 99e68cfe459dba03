#pragma once
// The base of buttons, switches, sliders, fields and other controls: state bits and actions
// for control events.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// State bits; Normal is none of them.
enum ControlState : uint32_t {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum ControlEvent : uint32_t {
    TouchDown = 1 << 0,
    TouchDownRepeat = 1 << 1,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
    EditingDidEndOnExit = 1 << 19,
    AllTouchEvents = 0x00000fff,
    AllEditingEvents = 0x000f0000,
    AllEvents = 0xffffffff,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;
    const char* className() const override { return "UIControl"; }

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    uint32_t state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

    // Adds an action for the events (a bit set); returns an id for removeTarget.
    uint64_t addTarget(Action action, uint32_t events);
    void removeTarget(uint64_t id);
    void removeAllTargets() { targets_.clear(); }
    bool hasTargets(uint32_t events) const;
    // Runs the actions registered for any of `events`, in the order they were added.
    void sendActions(uint32_t events);

    // Touch tracking: highlight while the finger is inside, TouchUpInside when it lifts inside.
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override;
    // A disabled control takes no touch: the window hits what lies under it (the row that holds
    // a disabled field), as on the phone.
    ViewPtr hitTest(Point point) override;

protected:
    // What a finished tap inside does beyond TouchUpInside (switches toggle, segments select).
    virtual void tapped(const Touch& touch) {}
    virtual void stateDidChange() { setNeedsLayout(); setNeedsDisplay(); }

private:
    struct Target {
        uint64_t id;
        uint32_t events;
        Action action;
    };
    std::vector<Target> targets_;
    uint64_t nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
