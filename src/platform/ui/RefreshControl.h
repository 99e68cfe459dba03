#pragma once
// The pull-to-refresh header and the load-more footer lists attach to a scroll view: each has a
// refreshing state the screen ends, and a block that runs when the user (or code) starts it.
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

class ScrollView;
class Label;
class ImageView;

enum class RefreshState {
    Idle,        // resting
    Pulling,     // the header is pulled past its height: letting go starts refreshing
    Refreshing,  // the block ran; the screen ends it with endRefreshing()
};

// What the header and the footer share: state, block, texts and pictures per state.
class RefreshControl : public View {
public:
    using Block = std::function<void()>;

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    // Enters the refreshing state and runs the block; does nothing while refreshing already, or
    // while the control is hidden or not on a scroll view.
    void beginRefreshing();
    // Back to idle; the scroll view gives back the room the control took.
    void endRefreshing();

    const Block& refreshingBlock() const { return block_; }
    void setRefreshingBlock(Block block) { block_ = std::move(block); }

    // The text shown in a state.
    const std::string& title(RefreshState state) const;
    void setTitle(std::string title, RefreshState state);
    std::string currentTitle() const { return title(state_); }
    // The animated-picture kind: image names per state. While refreshing the pictures of that
    // state follow each other, one every `frameDuration` seconds; in other states the first
    // picture of the state's list stands still.
    void setImages(std::vector<std::string> names, RefreshState state);
    const std::vector<std::string>& images(RefreshState state) const;
    std::string currentImageName() const;
    double frameDuration() const { return frameDuration_; }
    void setFrameDuration(double seconds) { frameDuration_ = seconds; }

    std::shared_ptr<ScrollView> scrollView() const;
    // What it shows: the state's text, and the state's picture beside it.
    const std::shared_ptr<Label>& stateLabel() const { return label_; }
    const std::shared_ptr<ImageView>& pictureView() const { return picture_; }

    // View.
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    // Hidden while it refreshes, a control ends its refresh first (see the definition).
    void setHidden(bool hidden);

protected:
    explicit RefreshControl(double height);
    void setState(RefreshState state);
    virtual void stateDidChange(RefreshState old) {}
    // The room the control takes from the scroll view's content area in its current state.
    virtual double insetContribution() const = 0;
    bool isAttached() const;

private:
    void refreshLook();

    RefreshState state_ = RefreshState::Idle;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ImageView> picture_;
    core::ScopedTimer frameTimer_;
    Block block_;
    std::string titles_[3];
    std::vector<std::string> images_[3];
    double frameDuration_ = 0.1;
    double refreshingSince_ = 0;
    friend class ScrollView;
};

// Sits above the content; pulling it fully into view and letting go starts refreshing. While
// refreshing it stays in view (the scroll view's top inset grows by its height).
class RefreshHeader : public RefreshControl {
public:
    static constexpr double kHeight = 54;
    explicit RefreshHeader(Block block = {});
    // The animated-picture header of the lists: "bird_1" while pulled, "bird_1" to "bird_14"
    // in turn while refreshing.
    static std::shared_ptr<RefreshHeader> animatedPicture(Block block);

    const char* className() const override { return "RefreshHeader"; }

    // Scroll view hooks.
    void scrollViewDidScroll(ScrollView& scrollView);
    void scrollViewDidEndDragging(ScrollView& scrollView);

protected:
    void stateDidChange(RefreshState old) override;
    double insetContribution() const override;
    friend class ScrollView;
};

// Sits below the content, its height added to the scroll view's bottom inset while shown.
// Scrolling it fully into view starts refreshing; a hidden footer offers no pull-up at all. One
// pull starts it once: a load answered while the finger still pulls, or while the list settles
// after it, is not followed by another until the next drag; a wheel or a key at the end asks
// once until the list has moved.
class RefreshFooter : public RefreshControl {
public:
    static constexpr double kHeight = 44;
    explicit RefreshFooter(Block block = {});
    static std::shared_ptr<RefreshFooter> make(Block block) { return std::make_shared<RefreshFooter>(std::move(block)); }

    const char* className() const override { return "RefreshFooter"; }

    // Scroll view hooks; `from` is the offset the move started at.
    void scrollViewDidScroll(ScrollView& scrollView, Point from);
    void scrollViewDidEndDragging(ScrollView& scrollView);
    // A wheel or key moved toward the end of a list already at its end: starts refreshing where
    // a finger's pull there would. True when it started.
    bool scrollViewWheeledPastEnd(ScrollView& scrollView);

protected:
    double insetContribution() const override;
    friend class ScrollView;

private:
    // Starts refreshing for the person's pull under way, unless that pull started it already.
    void beginForPull(ScrollView& scrollView);
    std::optional<uint64_t> startedOnPull_;
};

using RefreshHeaderPtr = std::shared_ptr<RefreshHeader>;
using RefreshFooterPtr = std::shared_ptr<RefreshFooter>;

}  // namespace ui
