#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
// How far a touchpad moves, without scrolling anything, before it counts as a swipe (a
// finger's swipe is 50 points).
constexpr double kSwipeLength = 50;
}  // namespace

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

namespace {

bool showsInWindow(const View& view) {
    for (const View* v = &view; v; v = v->superview().get())
        if (v->isHidden() || v->alpha() <= 0.01) return false;
    return true;
}

// The front screen's view when it shows in `window`, else the window itself.
View* frontScreen(const Window& window) {
    if (auto front = window.frontController(); front && front->isViewLoaded() &&
                                               front->view()->window().get() == &window && showsInWindow(*front->view()))
        return front->view().get();
    return const_cast<Window*>(&window);
}

// The dialog in front of everything else in `window`, or null: an alert or action sheet (the
// last one shown), else the popup over the front screen. It takes the keys alone while it is
// there.
View* frontModal(const Window& window) {
    const auto& layers = window.subviews();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        for (const auto& alert : AlertView::visibleAlerts())
            if (alert->superview() == *it) return alert.get();
        for (const auto& sheet : ActionSheet::visibleSheets())
            if (sheet->superview() == *it) return sheet.get();
    }
    View* screen = frontScreen(window);
    if (screen == &window) return nullptr;
    ViewPtr popup = Popup::overlay(*screen->viewController());
    return popup && showsInWindow(*popup) ? popup.get() : nullptr;
}

// The swipe recognisers of `v` that wait for a swipe in `direction` begun on `hit`.
std::vector<GestureRecognizerPtr> swipesWaiting(View* v, View* hit, uint32_t direction) {
    std::vector<GestureRecognizerPtr> swipes;
    for (auto& recognizer : v->gestureRecognizers()) {
        auto* swipe = dynamic_cast<SwipeGestureRecognizer*>(recognizer.get());
        if (!swipe || !swipe->isEnabled() || !(swipe->direction & direction)) continue;
        if (v != hit && !hit->gestureRecognizerShouldBegin(*recognizer)) continue;
        swipes.push_back(recognizer);
    }
    return swipes;
}

// The swipe recognisers waiting for a swipe in `direction` on `hit`, or else on the nearest
// ancestor below `stop` that has one that takes it, recognise one at `pointer`, as after a
// finger's swipe there (a row's delete swipe before the pager around the list); false when
// none took it.
bool fireSwipes(View* hit, Point pointer, uint32_t direction, const View* stop = nullptr) {
    Touch touch{TouchPhase::Ended, pointer, pointer, 1, core::now(), hit};
    for (View* v = hit; v && v != stop; v = v->superview().get()) {
        std::vector<GestureRecognizerPtr> swipes = swipesWaiting(v, hit, direction);
        bool taken = false;
        for (auto& swipe : swipes) taken = swipe->recognizeAt(touch) || taken;
        if (taken) return true;
    }
    return false;
}

// The recognisers of `hit` and its ancestors that may see `touch`, nearest first: an ancestor's
// only where `hit` lets it begin, and each only where it takes the touch.
std::vector<GestureRecognizerPtr> recognizersFor(View* hit, const Touch& touch) {
    std::vector<GestureRecognizerPtr> found;
    for (View* v = hit; v; v = v->superview().get()) {
        for (auto& recognizer : v->gestureRecognizers()) {
            if (!recognizer->isEnabled()) continue;
            if (v != hit && !hit->gestureRecognizerShouldBegin(*recognizer)) continue;
            if (recognizer->shouldReceiveTouch && !recognizer->shouldReceiveTouch(touch)) continue;
            found.push_back(recognizer);
        }
    }
    return found;
}

template <class Kind>
void collectViews(View& view, std::vector<Kind*>& found) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    if (auto* kind = dynamic_cast<Kind*>(&view)) found.push_back(kind);
    for (const auto& child : view.subviews()) collectViews(*child, found);
}

// The largest visible vertically scrolling view under `scope`.
View* largestList(const Window& window, View& scope) {
    std::vector<ScrollView*> lists;
    collectViews(scope, lists);
    ScrollView* best = nullptr;
    double bestArea = 0;
    for (ScrollView* list : lists) {
        if (!list->isScrollEnabled() || !showsInWindow(*list)) continue;
        if (list->maximumContentOffset().y <= list->minimumContentOffset().y) continue;
        Rect r = list->convertRectTo(list->bounds(), &window).intersection(window.bounds());
        double area = r.width * r.height;
        if (area > bestArea) {
            best = list;
            bestArea = area;
        }
    }
    return best;
}

// The wheel picker drawn last under `scope` that lies, at least in part, inside the window: a
// date or value sheet that slid up is the one thing the arrow keys can mean.
View* showingPicker(const Window& window, View& scope) {
    std::vector<View*> views;
    collectViews(scope, views);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        View* view = *it;
        if (!dynamic_cast<PickerWheels*>(view) || !showsInWindow(*view)) continue;
        Rect r = view->convertRectTo(view->bounds(), &window).intersection(window.bounds());
        if (r.width > 0 && r.height > 0) return view;
    }
    return nullptr;
}

}  // namespace

View* Window::mainScrollView() const { return largestList(*this, *frontScreen(*this)); }

View* Window::frontDialog() const { return frontModal(*this); }

bool Window::endDialogsForBack() {
    // Each turn takes the alert in front away, or stops: as many turns as alerts are up.
    for (auto* alert = dynamic_cast<AlertView*>(frontModal(*this)); alert && alert->onBack;) {
        auto keep = alert->shared_from_this();
        const auto end = alert->onBack;  // the call may clear the alert's own
        end();
        auto* next = dynamic_cast<AlertView*>(frontModal(*this));
        if (next == alert) break;
        alert = next;
    }
    return frontModal(*this) == nullptr;
}

namespace {

// Whether a press at `location` (window points) goes down on the front screen's back control
// under a page's alert in front: its dimming shows the control, which the alert leaves free.
bool pressesBackUnderPageDialog(Window& window, Point location) {
    auto* alert = dynamic_cast<AlertView*>(frontModal(window));
    if (!alert || !alert->onBack) return false;
    if (ViewPtr hit = window.hitTest(location); !hit || hit.get() == alert || hit->isDescendantOf(alert)) return false;
    View* screen = frontScreen(window);
    if (screen == &window) return false;
    for (ViewPtr v = screen->hitTest(screen->convertPointFrom(location, nullptr)); v; v = v->superview()) {
        auto* control = dynamic_cast<Control*>(v.get());
        if (!control) continue;
        return control->isEnabled() && control->accessibilityIdentifier() == "back";
    }
    return false;
}

}  // namespace

View* Window::keyResponder() const {
    View* responder = firstResponder();
    View* modal = frontModal(*this);
    if (responder && modal && !responder->isDescendantOf(modal)) return nullptr;
    return responder;
}

bool Window::sendText(const std::string& text) {
    View* responder = keyResponder();
    // Keys before it wait for the lines of a long text: the text lands after them.
    if (auto* editing = dynamic_cast<TextEditing*>(responder); editing && editing->typingWaits(text)) return true;
    if (auto* field = dynamic_cast<TextField*>(responder)) return field->insertText(text);
    if (auto* view = dynamic_cast<TextView*>(responder)) return view->insertText(text);
    return false;
}

bool Window::sendKey(const KeyPress& press, std::optional<Point> pointer) {
    if (MenuController::shared().handleKey(press)) return true;
    // A dialog in front bounds where keys travel: they start inside it, and what its views leave
    // goes to the dialog itself, last.
    View* modal = frontModal(*this);
    View* scope = modal ? modal : frontScreen(*this);
    auto inScope = [&](View* v) { return v->window().get() == this && (!modal || v->isDescendantOf(modal)); };
    auto chain = [&](View* start) {
        for (View* v = start; v && v != modal; v = v->superview().get()) {
            if (v->window().get() != this) return false;
            if (v->keyPressed(press)) return true;
        }
        return false;
    };
    if (View* responder = keyResponder()) {
        if (chain(responder)) return true;
        // Escape, which a field has no use for, answers a date or value sheet left up beside it
        // as the sheet's 取消, as it would with no field editing; the field keeps the keys.
        if (press.key == Key::Escape) {
            if (View* picker = showingPicker(*this, *scope); picker && chain(picker)) return true;
        }
        return modal && modal->keyPressed(press);
    }
    const bool arrow = press.key == Key::Up || press.key == Key::Down || press.key == Key::Left || press.key == Key::Right;
    const bool answer = press.key == Key::Escape || press.key == Key::Return;
    if (View* picker = arrow || answer ? showingPicker(*this, *scope) : nullptr) {
        // The arrows turn the wheels; Escape and Return answer the sheet that holds them.
        if (arrow ? picker->keyPressed(press) : chain(picker)) return true;
    }
    // Left and Right turn a pager that turns by swipes, as a finger's swipe there would.
    const bool sideways = (press.key == Key::Left || press.key == Key::Right) && !press.shift && !press.control;
    const uint32_t swipe = press.key == Key::Right ? SwipeLeft : SwipeRight;
    auto use = [&](View* start, Point at) {
        return chain(start) || (sideways && fireSwipes(start, at, swipe, modal));
    };
    if (pointer) {
        if (ViewPtr hit = hitTest(*pointer); hit && inScope(hit.get()) && use(hit.get(), *pointer)) return true;
    }
    if (ViewPtr last = lastPressed_.lock(); last && inScope(last.get())) {
        if (use(last.get(), last->convertPointTo(last->bounds().center(), this))) return true;
    }
    if (View* list = largestList(*this, *scope); list && list->keyPressed(press)) return true;
    return modal && modal->keyPressed(press);
}

bool Window::sendWheel(Point pointer, const WheelMove& move) {
    if (touchesHeld() && !move.ended) return false;
    MenuController::shared().pointerDown(*this, pointer);
    if (move.ended && !move.steps) {
        ViewPtr taker = wheelTaker_.lock();
        wheelTaker_.reset();
        unscrolledTouchpad_ = {};
        touchpadSwiped_ = false;
        if (!taker || taker->window().get() != this) return false;
        return taker->scrollWheel(taker->convertPointFrom(pointer, nullptr), move);
    }
    ViewPtr hit = hitTest(pointer);
    auto offer = [&](const WheelMove& offered) {
        for (View* v = hit.get(); v; v = v->superview().get()) {
            if (v->scrollWheel(v->convertPointFrom(pointer, nullptr), offered)) {
                if (!offered.steps) wheelTaker_ = v->weak_from_this();
                return true;
            }
        }
        return false;
    };
    if (offer(move)) return true;
    if (move.dx == 0 && move.dy != 0) {
        // A list that scrolls up and down keeps such a turn at its ends too: the banner in its
        // header does not turn when the list is at its top.
        for (View* v = hit.get(); v; v = v->superview().get()) {
            auto* list = dynamic_cast<ScrollView*>(v);
            if (list && list->isScrollEnabled() && list->maximumContentOffset().y > list->minimumContentOffset().y)
                return true;
        }
        // Most wheels only turn up and down: where nothing under the pointer moves that way,
        // the turn moves what scrolls sideways (a banner, the guide), as desktop lists do.
        if (offer(WheelMove{move.dy, 0, move.steps, false})) return true;
    }
    return swipeByWheel(hit.get(), pointer, move);
}

bool Window::waitsForSwipe(Point start, uint32_t direction) {
    ViewPtr hit = hitTest(start);
    for (View* v = hit.get(); v; v = v->superview().get())
        if (!swipesWaiting(v, hit.get(), direction).empty()) return true;
    return false;
}

bool Window::sendSwipe(Point start, uint32_t direction) {
    if (touchesHeld()) return false;
    ViewPtr hit = hitTest(start);
    return hit && fireSwipes(hit.get(), start, direction);
}

bool Window::swipeByWheel(View* hit, Point pointer, const WheelMove& move) {
    if (!hit) return false;
    Point along{move.dx, move.dy};
    if (!move.steps) {
        // A touchpad swipes once per gesture, after a finger's swipe length.
        if (touchpadSwiped_) return false;
        unscrolledTouchpad_.x += move.dx;
        unscrolledTouchpad_.y += move.dy;
        along = unscrolledTouchpad_;
        if (std::max(std::abs(along.x), std::abs(along.y)) < kSwipeLength) return false;
    }
    if (along.x == 0 && along.y == 0) return false;
    // Content coming in from the right is what a finger moving left brings.
    uint32_t direction = std::abs(along.x) >= std::abs(along.y) ? (along.x > 0 ? SwipeLeft : SwipeRight)
                                                                : (along.y > 0 ? SwipeUp : SwipeDown);
    if (!fireSwipes(hit, pointer, direction)) return false;
    if (!move.steps) touchpadSwiped_ = true;
    lastPressed_ = hit->weak_from_this();
    return true;
}

bool Window::sendLongPress(Point location) {
    if (touchesHeld()) return false;
    if (tracking_) sendTouch(TouchPhase::Cancelled, tracking_->touch.locationInWindow);
    MenuController::shared().pointerDown(*this, location);
    ViewPtr hit = hitTest(location);
    if (!hit) return false;
    lastPressed_ = hit;
    Touch touch{TouchPhase::Began, location, location, 1, core::now(), hit.get()};
    bool pressed = false;
    for (auto& recognizer : recognizersFor(hit.get(), touch)) {
        if (!dynamic_cast<LongPressGestureRecognizer*>(recognizer.get())) continue;
        recognizer->recognizeAt(touch);
        pressed = true;
    }
    return pressed;
}

bool Window::sendMiddleClick(Point location) {
    if (tracking_ || touchesHeld()) return false;  // a press under way keeps the pointer
    for (ViewPtr hit = hitTest(location); hit; hit = hit->superview()) {
        if (auto* input = dynamic_cast<TextEditing*>(hit.get())) {
            input->pastePrimaryAt(hit->convertPointFrom(location, nullptr));
            return true;
        }
    }
    return false;
}

void Window::sendTouch(TouchPhase phase, Point location, int tapCount, std::optional<double> pressedAt) {
    double now = core::now();
    if (phase == TouchPhase::Began) {
        // While a screen comes or goes no touch begins: a press under way goes on.
        if (touchesHeld() || (pressedAt && touchesHeldAt(*pressedAt))) return;
        if (tracking_) sendTouch(TouchPhase::Cancelled, tracking_->touch.locationInWindow);
        MenuController::shared().pointerDown(*this, location);
        if (pressesBackUnderPageDialog(*this, location)) endDialogsForBack();
        ViewPtr hit = hitTest(location);
        if (!hit) return;
        lastPressed_ = hit;
        auto tracking = std::make_unique<Tracking>();
        tracking->view = hit;
        tracking->touch = Touch{TouchPhase::Began, location, location, tapCount, now, hit.get()};
        tracking->touch.pressedAt = pressedAt;
        tracking->recognizers = recognizersFor(hit.get(), tracking->touch);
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
    if (!t.touch.isTap()) t.touch.leftTapSlop = true;
    Touch touch = t.touch;
    ViewPtr view = t.view;
    auto recognizers = t.recognizers;
    // A swipe recognised on a view is that swipe: the swipe recognisers of the views around
    // it do not see it too (a row's delete swipe does not also turn the pager it lies in).
    View* swipedOn = nullptr;
    for (auto& r : recognizers) {
        const bool swipe = dynamic_cast<SwipeGestureRecognizer*>(r.get()) != nullptr;
        if (swipe && swipedOn && r->view().get() != swipedOn) {
            r->touchCancelled(touch);
            continue;
        }
        switch (phase) {
            case TouchPhase::Moved: r->touchMoved(touch); break;
            case TouchPhase::Ended: r->touchEnded(touch); break;
            default: r->touchCancelled(touch); break;
        }
        if (swipe && r->hasRecognized() && !swipedOn) swipedOn = r->view().get();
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
