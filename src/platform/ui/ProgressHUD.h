#pragma once
// The progress HUD: a box in the middle of a view with a spinner, a progress figure, a custom
// view or only text, and a main and a details label. It covers the view it is shown over and
// takes its touches while it shows (a notice lets them pass). Showing and hiding fade over 0.3 seconds of the run loop's
// clock; a hidden HUD leaves its view when removeFromSuperViewOnHide is set.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace ui {

class ProgressHUD;
class Label;
class ActivityIndicatorView;

enum class HUDMode { Indeterminate = 0, Determinate = 1, AnnularDeterminate = 2, CustomView = 3, Text = 4 };

class ProgressHUDDelegate {
public:
    virtual ~ProgressHUDDelegate() = default;
    virtual void hudWasHidden(ProgressHUD& hud) {}
};

class ProgressHUD : public View {
public:
    static constexpr double kAnimationDuration = 0.3;

    // A HUD the size of `view` (not yet added).
    explicit ProgressHUD(const ViewPtr& view);
    const char* className() const override { return "MBProgressHUD"; }

    // Makes a HUD, adds it on top of `view` and shows it.
    static std::shared_ptr<ProgressHUD> showAddedTo(const ViewPtr& view, bool animated);
    // Hides the topmost HUD of `view` that may be cleared; false when there is none.
    static bool hideForView(const ViewPtr& view, bool animated);
    // Hides every HUD of `view` that may be cleared (each leaves the view once hidden); returns
    // how many.
    static size_t hideAllForView(const ViewPtr& view, bool animated);
    // A short text over the middle of `view` for `seconds` that lets clicks pass to what lies
    // under it: a word about what an input did with what it was given. The same text still
    // showing there goes first, so repeated keys do not stack it.
    static std::shared_ptr<ProgressHUD> showNotice(const ViewPtr& view, const std::string& text, double seconds = 2.0);
    // The HUDs directly inside `view` that are not hidden yet, bottom first.
    static std::vector<std::shared_ptr<ProgressHUD>> allForView(const ViewPtr& view);

    HUDMode mode() const { return mode_; }
    void setMode(HUDMode mode);
    const std::optional<std::string>& labelText() const { return labelText_; }
    void setLabelText(std::optional<std::string> text);
    const std::optional<std::string>& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::optional<std::string> text);
    const Font& labelFont() const { return labelFont_; }
    void setLabelFont(const Font& font);
    const Font& detailsLabelFont() const { return detailsFont_; }
    void setDetailsLabelFont(const Font& font);
    const ViewPtr& customView() const { return customView_; }
    void setCustomView(const ViewPtr& view);
    double progress() const { return progress_; }
    void setProgress(double progress);
    bool removeFromSuperViewOnHide = false;
    // A word left for the person over a screen that did not put it up (a page that closes
    // tells the screen it returns to how it went): that screen clearing its own HUDs, as each of
    // its answers does (hideForView, hideAllForView), passes it by; it goes by its delayed hide.
    // Another HUD (a text, a spinner) shown over the same view while such a word is there waits
    // until it is gone, then shows, and a delayed hide asked meanwhile counts from then: two
    // words never overlap, and no box stands under the word; one hidden while it waits never shows.
    bool outlivesClearing = false;
    bool dimBackground = false;
    double yOffset = 0;
    std::weak_ptr<ProgressHUDDelegate> delegate;
    std::function<void()> completionBlock;

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds (replacing an earlier delayed hide).
    void hide(bool animated, double delay);
    // True from show until hidden (fading out counts as hidden).
    bool isShowing() const { return showing_; }
    // The box the content sits in.
    const ViewPtr& box() const { return box_; }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }

    void layoutSubviews() override;

private:
    void ensureSubviews();
    void done();
    // The word left over the same view that this HUD waits for, if any.
    std::shared_ptr<ProgressHUD> wordBefore() const;
    // Shows now, or waits for the word before it (and shows once that is gone).
    void appear();

    HUDMode mode_ = HUDMode::Indeterminate;
    std::optional<std::string> labelText_;
    std::optional<std::string> detailsText_;
    Font labelFont_ = Font::boldSystem(16);
    Font detailsFont_ = Font::boldSystem(12);
    ViewPtr customView_;
    double progress_ = 0;
    bool showing_ = false;
    bool present_ = false;  // on show from its appearing until its hide is done
    // Waiting for the word before it: how it shows, and the delayed hide asked meanwhile.
    bool waiting_ = false;
    bool animatedShow_ = false;
    std::optional<std::pair<bool, double>> hideOnceShown_;
    std::vector<std::weak_ptr<ProgressHUD>> waiters_;  // HUDs waiting for this word to go
    uint64_t hideGeneration_ = 0;
    core::ScopedTimer delayedHide_;
    ViewPtr box_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> detailsLabel_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    ViewPtr progressView_;
};

using ProgressHUDPtr = std::shared_ptr<ProgressHUD>;

}  // namespace ui
