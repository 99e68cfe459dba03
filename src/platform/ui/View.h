#pragma once
// The headless view tree every screen is built from: geometry, look, hierarchy, layout,
// hit testing and the drawing hook render calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DesktopInput.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace render {
class Canvas;
}

namespace ui {

class View;
class Window;
class ViewController;
class GestureRecognizer;
using ViewPtr = std::shared_ptr<View>;
using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

// How a view's content (an image view's picture, mostly) fits its bounds.
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Which edges and sizes follow the superview when its size changes.
enum AutoresizingMask : uint32_t {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The phone's class name, for tests and analytics ("UIView", "UILabel", ...).
    virtual const char* className() const { return "UIView"; }

    // --- Geometry. The frame is in the superview's coordinates (the untransformed frame when
    // a transform is set); bounds are the view's own.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const Transform& transform() const { return transform_; }
    void setTransform(const Transform& transform);
    uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(uint32_t mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // --- Look.
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    // The colour controls and templates tint with (nullopt: the superview's, or the default blue).
    const std::optional<Color>& tintColorOverride() const { return tintColor_; }
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    // Optional shadow, drawn by render when the opacity is above zero.
    struct Shadow {
        Color color = Color::black();
        double opacity = 0;
        Size offset{0, -3};
        double radius = 3;
        bool operator==(const Shadow&) const = default;
    };
    const Shadow& shadow() const { return shadow_; }
    void setShadow(const Shadow& shadow);
    // A test-facing label (the phone's accessibility identifier).
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

    // --- Hierarchy.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    // Adding a view that has another superview moves it; adding it again brings it to the front.
    void addSubview(const ViewPtr& view);
    void insertSubviewAt(const ViewPtr& view, size_t index);
    void insertSubviewBelow(const ViewPtr& view, const ViewPtr& sibling);
    void insertSubviewAbove(const ViewPtr& view, const ViewPtr& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const ViewPtr& view);
    void sendSubviewToBack(const ViewPtr& view);
    void exchangeSubviews(size_t first, size_t second);
    // Depth-first, this view first; null when none carries the tag.
    ViewPtr viewWithTag(int64_t tag);
    bool isDescendantOf(const View* view) const;
    // The window this view is in, or null.
    std::shared_ptr<Window> window() const;
    // The controller whose root view this is (null for other views).
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }
    void setViewController(const std::shared_ptr<ViewController>& controller) { controller_ = controller; }

    // Hierarchy hooks for subclasses.
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // --- Layout.
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view when it needs it, then its subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // The size that best fits the given one; the default keeps the current size.
    virtual Size sizeThatFits(Size size) const { return bounds_.size(); }
    void sizeToFit();

    // --- Coordinates. A null view means window coordinates.
    Point convertPointTo(Point point, const View* to) const;
    Point convertPointFrom(Point point, const View* from) const;
    Rect convertRectTo(const Rect& rect, const View* to) const;
    Rect convertRectFrom(const Rect& rect, const View* from) const;

    // --- Touches. The deepest visible, interactive view containing the point (in this view's
    // coordinates), or null.
    virtual ViewPtr hitTest(Point point);
    virtual bool pointInside(Point point) const;
    Responder* nextResponder() const override;

    // --- Gestures.
    void addGestureRecognizer(const GestureRecognizerPtr& recognizer);
    void removeGestureRecognizer(const GestureRecognizerPtr& recognizer);
    const std::vector<GestureRecognizerPtr>& gestureRecognizers() const { return gestureRecognizers_; }

    // --- First responder.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Resigns the first responder when it is this view or inside it; true when nothing inside
    // is first responder afterwards.
    bool endEditing(bool force);
    // Told by the window when this view gained or lost first-responder status.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    // Views that take typing bring the keyboard up while they are first responder.
    virtual bool usesKeyboard() const { return false; }
    // Asked for each recogniser of an ancestor before it may see a touch on this view
    // (controls keep single taps for their own actions).
    virtual bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const { return true; }

    // --- Desktop input (see DesktopInput.h). A key that is not text goes to the first
    // responder, or else to the view last pressed and its ancestors, until one uses it (true).
    virtual bool keyPressed(const KeyPress& press) { return false; }
    // A wheel or touchpad move at `point` (this view's coordinates) goes to the view under the
    // pointer and then its ancestors, until one uses it (true).
    virtual bool scrollWheel(Point point, const WheelMove& move) { return false; }

    // --- Drawing. render draws the view's own known content, then calls this hook.
    virtual void drawContent(render::Canvas& canvas, const Rect& bounds) const {}
    // Marks the view for redrawing (the desktop window redraws marked trees).
    void setNeedsDisplay();
    uint64_t displayGeneration() const { return displayGeneration_; }

protected:
    // Called after the bounds size changed (resizes subviews by their masks, asks for layout).
    virtual void boundsSizeDidChange(Size oldSize);

private:
    void insertAt(const ViewPtr& view, size_t index);
    void detachFromSuperview();
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool after);
    void resizeSubviews(Size oldSize);
    // Maps a point from this view into its superview, and back.
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;

    Rect bounds_;
    Point center_;
    Transform transform_;
    uint32_t autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    std::optional<Color> backgroundColor_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool opaque_ = true;
    int64_t tag_ = 0;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::optional<Color> tintColor_;
    Shadow shadow_;
    std::string accessibilityIdentifier_;
    std::weak_ptr<View> superview_;
    std::vector<ViewPtr> subviews_;
    std::weak_ptr<ViewController> controller_;
    std::vector<GestureRecognizerPtr> gestureRecognizers_;
    bool needsLayout_ = true;
    uint64_t displayGeneration_ = 0;
};

// A screen's root view that hears, last, the keys its views leave: Escape closes what the screen
// opened itself (its drop-down menu), as a tap beside it would.
class KeyView : public View {
public:
    using View::View;
    std::function<bool(const KeyPress&)> onKey;
    bool keyPressed(const KeyPress& press) override { return onKey && onKey(press); }
};

// Makes a view of type T (shared, as every view must be).
template <typename T = View, typename... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace ui
