#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace ui {

struct Window::Tracking {
    ViewPtr view;
    std::vector<GestureRecognizerPtr> recognizers;
    Touch touch;
    bool viewCancelled = false;
};

Window::Window() : Window(Screen::bounds()) {}

Window::Window(const Rect& frame) : View(frame) {}

Window::~Window() = default;

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::makeKeyAndVisible() {
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
    setHidden(false);
    if (visible_) return;
    visible_ = true;
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::setRootViewController(const ViewControllerPtr& controller) {
    finishPendingTransitions();
    if (controller == root_) return;
    ViewControllerPtr old = root_;
    if (controller) controller->view();
    // What the old root presented leaves with it.
    std::vector<ViewControllerPtr> chain;
    if (old) {
        for (auto vc = old->presented_; vc; vc = vc->presented_) chain.push_back(vc);
    }
    if (visible_) {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, false);
        if (old) old->beginAppearanceTransition(false, false);
    }
    root_ = controller;
    if (controller) {
        ViewPtr view = controller->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        insertSubviewAt(view, 0);
        if (visible_) controller->beginAppearanceTransition(true, false);
    }
    for (auto& vc : chain) {
        if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
    }
    if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (visible_) {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->endAppearanceTransition();
        if (old) old->endAppearanceTransition();
        if (controller) controller->endAppearanceTransition();
    }
    for (auto& vc : chain) {
        vc->presenting_.reset();
        vc->presented_.reset();
    }
    if (old) old->presented_.reset();
    layoutIfNeeded();
}

ViewControllerPtr Window::frontController() const {
    auto vc = root_;
    while (vc && vc->presented_) vc = vc->presented_;
    return vc;
}

void Window::boundsSizeDidChange(Size oldSize) { View::boundsSizeDidChange(oldSize); }

// --- Presentation views

void Window::pushPresentationView(const ViewPtr& view) {
    // Above the root and earlier presentations, below anything laid over the whole window
    // (alerts, HUDs, popups) that came later.
    size_t index = 0;
    const auto& subs = subviews();
    for (size_t i = 0; i < subs.size(); ++i) {
        auto vc = subs[i]->viewController();
        if (vc && !vc->parentViewController() && (vc == root_ || vc->presentingViewController())) index = i + 1;
    }
    insertSubviewAt(view, index);
}

void Window::removePresentationView(const ViewPtr& view) {
    if (view && view->superview().get() == this) view->removeFromSuperview();
}

void Window::hideCoveredView(const ViewPtr& view) {
    if (view && view->superview().get() == this) view->removeFromSuperview();
}

void Window::restoreCoveredView(const ViewPtr& view, const ViewPtr& above) {
    if (!view) return;
    view->setFrame(bounds());
    if (above && above->superview().get() == this)
        insertSubviewBelow(view, above);
    else
        insertSubviewAt(view, 0);
}

// --- Touches

bool Window::sendKey(const KeyPress& press, std::optional<Point> pointer) {
    if (MenuController::shared().handleKey(press)) return true;
    if (View* responder = firstResponder()) {
        for (View* v = responder; v; v = v->superview().get())
            if (v->keyPressed(press)) return true;
        return false;
    }
    for (View* v = lastPressed_.lock().get(); v; v = v->superview().get()) {
        if (v->window().get() != this) break;
        if (v->keyPressed(press)) return true;
    }
    return false;
}

bool Window::sendWheel(Point pointer, const WheelMove& move) {
    MenuController::shared().pointerDown(*this, pointer);
    ViewPtr hit = hitTest(pointer);
    for (View* v = hit.get(); v; v = v->superview().get())
        if (v->scrollWheel(v->convertPointFrom(pointer, nullptr), move)) return true;
    return false;
}

void Window::sendTouch(TouchPhase phase, Point location, int tapCount) {
    double now = core::now();
    if (phase == TouchPhase::Began) {
        if (tracking_) sendTouch(TouchPhase::Cancelled, tracking_->touch.locationInWindow);
        MenuController::shared().pointerDown(*this, location);
        ViewPtr hit = hitTest(location);
        if (!hit) return;
        lastPressed_ = hit;
        auto tracking = std::make_unique<Tracking>();
        tracking->view = hit;
        tracking->touch = Touch{TouchPhase::Began, location, location, tapCount, now, hit.get()};
        for (View* v = hit.get(); v; v = v->superview().get()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                if (!recognizer->isEnabled()) continue;
                if (v != hit.get() && !hit->gestureRecognizerShouldBegin(*recognizer)) continue;
                if (recognizer->shouldReceiveTouch && !recognizer->shouldReceiveTouch(tracking->touch)) continue;
                tracking->recognizers.push_back(recognizer);
            }
        }
        tracking_ = std::move(tracking);
        auto recognizers = tracking_->recognizers;
        Touch touch = tracking_->touch;
        for (auto& r : recognizers) {
            r->reset();
            r->touchBegan(touch);
        }
        hit->touchesBegan(touch);
        return;
    }
    if (!tracking_) return;
    Tracking& t = *tracking_;
    t.touch.phase = phase;
    t.touch.locationInWindow = location;
    t.touch.timestamp = now;
    Touch touch = t.touch;
    ViewPtr view = t.view;
    auto recognizers = t.recognizers;
    for (auto& r : recognizers) {
        switch (phase) {
            case TouchPhase::Moved: r->touchMoved(touch); break;
            case TouchPhase::Ended: r->touchEnded(touch); break;
            default: r->touchCancelled(touch); break;
        }
    }
    bool taken = std::any_of(recognizers.begin(), recognizers.end(), [](const GestureRecognizerPtr& r) {
        return r->hasRecognized() && r->cancelsTouchesInView();
    });
    if (!tracking_) return;  // a recogniser's action sent another touch
    if (taken && !tracking_->viewCancelled) {
        tracking_->viewCancelled = true;
        Touch cancelled = touch;
        cancelled.phase = TouchPhase::Cancelled;
        view->touchesCancelled(cancelled);
    } else if (!tracking_->viewCancelled) {
        switch (phase) {
            case TouchPhase::Moved: view->touchesMoved(touch); break;
            case TouchPhase::Ended: view->touchesEnded(touch); break;
            default: view->touchesCancelled(touch); break;
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (auto& r : recognizers) r->reset();
        tracking_.reset();
    }
}

void Window::tap(Point location, int tapCount) {
    sendTouch(TouchPhase::Began, location, tapCount);
    sendTouch(TouchPhase::Ended, location, tapCount);
}

// --- First responder

bool Window::makeFirstResponder(View* view) {
    auto current = firstResponder_.lock();
    if (current.get() == view) return true;
    if (current) {
        switchingResponder_ = view && view->usesKeyboard();
        bool resigned = current->resignFirstResponder();
        if (resigned && firstResponder_.lock()) clearFirstResponder();
        switchingResponder_ = false;
        if (!resigned) return false;
    }
    if (view) {
        firstResponder_ = view->weak_from_this();
        view->didBecomeFirstResponder();
        if (view->usesKeyboard()) Keyboard::shared().show(*this);
    }
    return true;
}

void Window::clearFirstResponder() {
    auto current = firstResponder_.lock();
    firstResponder_.reset();
    if (current) current->didResignFirstResponder();
    if (!switchingResponder_) Keyboard::shared().hide(*this);
}

}  // namespace ui
