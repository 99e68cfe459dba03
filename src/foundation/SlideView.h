#pragma once
// A red view the finger can drag around, carrying one content view, that reports the drag and
// taps to its delegate. No screen makes one yet.
#include <memory>

#include "platform/ui/View.h"

class SlideView;

// Every method is optional.
class SlideViewDelegate {
public:
    virtual ~SlideViewDelegate() = default;
    virtual void touchMoveBegin(SlideView& view, ui::Point point) {}
    virtual void touchMove(SlideView& view, ui::Point translation) {}
    virtual void touchMoveEnd(SlideView& view, ui::Point translation) {}
    virtual void slideViewTap(SlideView& view) {}
};

class SlideView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<SlideView> make(const ui::Rect& frame = {});
    SlideView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "SlideView"; }

    const ui::ViewPtr& contentView() const { return contentView_; }
    // Swaps the content view (the old one leaves the slide view).
    void setContentView(const ui::ViewPtr& view);
    std::weak_ptr<SlideViewDelegate> delegate;

    void handlePan(ui::GestureRecognizer& pan);
    void handleTap();

private:
    void build();
    ui::ViewPtr contentView_;
    ui::Point startCenter_;
};
