#pragma once
// The one presenter of progress HUDs and simple alerts: a spinner while a request runs, a short
// text that goes by itself, hiding every HUD of a view, and plain alerts. It keeps nothing: each
// call lays a new HUD over the view it is given. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Alert.h"
#include "platform/ui/ProgressHUD.h"

class HdMsgBox : public ui::ProgressHUDDelegate, public std::enable_shared_from_this<HdMsgBox> {
public:
    // Made on first use and kept for the run.
    static std::shared_ptr<HdMsgBox> sharedInstance();

    // --- What the screens use.
    // A spinner without text; stays until hidden.
    ui::ProgressHUDPtr showHUDLoading(const ui::ViewPtr& view);
    // A spinner with `text` as its main label (none when nullopt); stays until hidden.
    ui::ProgressHUDPtr showHUDLoadingWithText(const std::optional<std::string>& text, const ui::ViewPtr& view);
    // Only text, in the details label (so it wraps) in the bold system font of 16; hides itself
    // after `duration` seconds and leaves the view (an infinite duration: only once hidden).
    ui::ProgressHUDPtr showHUDTextOnly(const std::optional<std::string>& text, double duration,
                                       const ui::ViewPtr& view);
    // Hides every HUD laid over `view` but a message marked to outlive clearing (it goes by its
    // own time); each leaves the view once hidden.
    void hideAllHUDsInView(const ui::ViewPtr& view);
    // "提示" with `text` and the one button "关闭".
    ui::AlertViewPtr showAlertText(const std::optional<std::string>& text);

    // --- The rest of the presenter.
    // Hides `hud` after `delay` seconds; nothing for a null HUD.
    void hideHUD(const ui::ProgressHUDPtr& hud, double delay);
    // Hides the topmost HUD of `view`.
    void hideHUDInView(const ui::ViewPtr& view);
    // A spinner with a main and a details label; stays until hidden.
    ui::ProgressHUDPtr showHUDLoadingWithDetailsText(const std::optional<std::string>& text,
                                                     const std::optional<std::string>& details,
                                                     const ui::ViewPtr& view);
    // A HUD of `mode` (0 spinner, 1 pie, 2 ring, 3 custom view, 4 text only) with `text` as its
    // main label, without a delegate; stays until hidden.
    void showHUDWithMessgae(const std::optional<std::string>& text, int64_t mode, const ui::ViewPtr& view);
    // The same, inserted into `view` below its subview `sibling`.
    void showHUDWithMessgaeBelowView(const std::optional<std::string>& text, int64_t mode, const ui::ViewPtr& view,
                                     const ui::ViewPtr& sibling);
    // Custom-view HUDs: stay until hidden, or hide themselves after `delay` seconds.
    ui::ProgressHUDPtr showHUDCustomView(const ui::ViewPtr& customView, const std::optional<std::string>& text,
                                         const ui::ViewPtr& view);
    ui::ProgressHUDPtr showHUDCustomView(const ui::ViewPtr& customView, const ui::ViewPtr& view);
    ui::ProgressHUDPtr showHUDCustomViewAfterDelay(const ui::ViewPtr& customView,
                                                   const std::optional<std::string>& text, double delay,
                                                   const ui::ViewPtr& view);
    ui::ProgressHUDPtr showHUDCustomViewAfterDelay(const ui::ViewPtr& customView, double delay,
                                                   const ui::ViewPtr& view);
    // Alerts; every one is the general form below. The presenter keeps none of them.
    ui::AlertViewPtr showAlertText(const std::optional<std::string>& text,
                                   std::weak_ptr<ui::AlertViewDelegate> delegate);
    ui::AlertViewPtr showAlertTitle(const std::optional<std::string>& title, const std::optional<std::string>& text);
    ui::AlertViewPtr showAlertTitle(const std::optional<std::string>& title, const std::optional<std::string>& text,
                                    std::weak_ptr<ui::AlertViewDelegate> delegate);
    // Title, message, delegate, a cancel button and, when `okButtonTitle` is given, a second one.
    ui::AlertViewPtr showAlertTitle(const std::optional<std::string>& title, const std::optional<std::string>& text,
                                    std::weak_ptr<ui::AlertViewDelegate> delegate,
                                    const std::optional<std::string>& cancelButtonTitle,
                                    const std::optional<std::string>& okButtonTitle);

    // ui::ProgressHUDDelegate
    void hudWasHidden(ui::ProgressHUD& hud) override;

private:
    ui::ProgressHUDPtr addHUD(const ui::ViewPtr& view, const ui::ViewPtr& below = nullptr);
};
