/*
 * Builds progress HUDs and alerts, configures them and puts them on screen. Every HUD starts in
 * addHUD, which creates it, keeps a screen's bar uncovered and attaches it to the view; the
 * calling method then sets mode and labels and shows it last. Except in
 * showHUDWithMessgaeBelowView, the presenter also becomes the HUD's weak delegate, so that
 * hudWasHidden can take it off the view after hiding. The shorter overloads fill in missing texts
 * or fixed captions and forward to the fullest form, which is the place to change behaviour.
 */
#include "foundation/HdMsgBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/QHBaseViewController.h"

namespace {

// The captions every alert of the presenter uses.
const char* const kAlertTitle = "提示";
// The cancel caption of each overload that does not take one from its caller.
const char* const kCloseButton = "关闭";

// Numbers outside 1 to 4 give the spinner, so 0 and, for instance, 9 look the same.
ui::HUDMode modeFromInteger(int64_t mode) {
    switch (mode) {
        case 1: return ui::HUDMode::Determinate;
        case 2: return ui::HUDMode::AnnularDeterminate;
        case 3: return ui::HUDMode::CustomView;
        case 4: return ui::HUDMode::Text;
        default: return ui::HUDMode::Indeterminate;
    }
}

}  // namespace

// The instance has to be owned by a shared_ptr: weak_from_this() would otherwise be empty, and
// HUDs would get no delegate to report to.
std::shared_ptr<HdMsgBox> HdMsgBox::sharedInstance() {
    static const std::shared_ptr<HdMsgBox> instance = std::make_shared<HdMsgBox>();
    return instance;
}

// With a null `view` the HUD is still made and returned, but attached to nothing.
ui::ProgressHUDPtr HdMsgBox::addHUD(const ui::ViewPtr& view, const ui::ViewPtr& below) {
    auto hud = std::make_shared<ui::ProgressHUD>(view);
    // Over a screen, the HUD leaves the screen's bar free: its back stays a way out while a
    // load runs, however long that takes.
    auto screen = view ? std::dynamic_pointer_cast<QHBaseViewController>(view->viewController()) : nullptr;
    // The bar must be a direct child of this very view, since only then are its frame and the
    // HUD's in the same coordinates. A hidden bar takes no room, so the HUD keeps its full frame.
    if (screen && screen->navView && screen->navView->superview() == view && !screen->navView->isHidden()) {
        ui::Rect frame = hud->frame();
        // Capped at the HUD's height so that the height left cannot go negative. With a HUD of 320
        // by 480 at the origin and a bar ending at 64, the HUD starts at 64 and is 416 high; a bar
        // ending at 600 gives height 0.
        const double top = std::min(screen->navView->frame().maxY(), frame.height);
        hud->setFrame({frame.x, frame.y + top, frame.width, frame.height - top});
    }
    if (view) {
        // A sibling that is null or lies in another view is ignored, and the HUD goes on top.
        if (below && below->superview() == view)
            view->insertSubviewBelow(hud, below);
        else
            view->addSubview(hud);
    }
    return hud;
}

ui::ProgressHUDPtr HdMsgBox::showHUDLoading(const ui::ViewPtr& view) {
    return showHUDLoadingWithDetailsText(std::nullopt, std::nullopt, view);
}

ui::ProgressHUDPtr HdMsgBox::showHUDLoadingWithText(const std::optional<std::string>& text, const ui::ViewPtr& view) {
    return showHUDLoadingWithDetailsText(text, std::nullopt, view);
}

// The general spinner form. No hide is scheduled, so the caller must hide the returned HUD or
// clear the view when the work ends, on failure too.
ui::ProgressHUDPtr HdMsgBox::showHUDLoadingWithDetailsText(const std::optional<std::string>& text,
                                                           const std::optional<std::string>& details,
                                                           const ui::ViewPtr& view) {
    auto hud = addHUD(view);
    hud->setMode(ui::HUDMode::Indeterminate);
    hud->setLabelText(text);
    hud->setDetailsLabelText(details);
    hud->delegate = weak_from_this();
    hud->show(true);
    return hud;
}

ui::ProgressHUDPtr HdMsgBox::showHUDTextOnly(const std::optional<std::string>& text, double duration,
                                             const ui::ViewPtr& view) {
    auto hud = addHUD(view);
    hud->setMode(ui::HUDMode::Text);
    hud->setDetailsLabelText(text);
    hud->setDetailsLabelFont(ui::Font::boldSystem(16));
    hud->removeFromSuperViewOnHide = true;
    hud->delegate = weak_from_this();
    hud->show(true);
    // An infinite or NaN duration schedules nothing, and the text stays until someone hides it.
    if (std::isfinite(duration)) hud->hide(true, duration);
    return hud;
}

void HdMsgBox::hideAllHUDsInView(const ui::ViewPtr& view) {
    ui::ProgressHUD::hideAllForView(view, true);
}

void HdMsgBox::hideHUD(const ui::ProgressHUDPtr& hud, double delay) {
    if (!hud) return;
    hud->hide(true, delay);
}

void HdMsgBox::hideHUDInView(const ui::ViewPtr& view) {
    ui::ProgressHUD::hideForView(view, true);
}

void HdMsgBox::showHUDWithMessgae(const std::optional<std::string>& text, int64_t mode, const ui::ViewPtr& view) {
    showHUDWithMessgaeBelowView(text, mode, view, nullptr);
}

// Returns no HUD, so a caller can reach it later only through the view, with hideHUDInView or
// hideAllHUDsInView.
void HdMsgBox::showHUDWithMessgaeBelowView(const std::optional<std::string>& text, int64_t mode,
                                           const ui::ViewPtr& view, const ui::ViewPtr& sibling) {
    auto hud = addHUD(view, sibling);
    hud->setMode(modeFromInteger(mode));
    hud->setLabelText(text);
    hud->show(true);
}

// The view is handed over before the mode that displays it is chosen, and both are in place before
// the HUD is shown.
ui::ProgressHUDPtr HdMsgBox::showHUDCustomView(const ui::ViewPtr& customView, const std::optional<std::string>& text,
                                               const ui::ViewPtr& view) {
    auto hud = addHUD(view);
    hud->setCustomView(customView);
    hud->setMode(ui::HUDMode::CustomView);
    hud->setLabelText(text);
    hud->delegate = weak_from_this();
    hud->show(true);
    return hud;
}

ui::ProgressHUDPtr HdMsgBox::showHUDCustomView(const ui::ViewPtr& customView, const ui::ViewPtr& view) {
    return showHUDCustomView(customView, std::nullopt, view);
}

// Schedules the hide only after the HUD has been shown. Unlike showHUDTextOnly it passes the delay
// on without testing that it is finite.
ui::ProgressHUDPtr HdMsgBox::showHUDCustomViewAfterDelay(const ui::ViewPtr& customView,
                                                         const std::optional<std::string>& text, double delay,
                                                         const ui::ViewPtr& view) {
    auto hud = showHUDCustomView(customView, text, view);
    hud->hide(true, delay);
    return hud;
}

ui::ProgressHUDPtr HdMsgBox::showHUDCustomViewAfterDelay(const ui::ViewPtr& customView, double delay,
                                                         const ui::ViewPtr& view) {
    return showHUDCustomViewAfterDelay(customView, std::nullopt, delay, view);
}

ui::AlertViewPtr HdMsgBox::showAlertText(const std::optional<std::string>& text) {
    return showAlertTitle(kAlertTitle, text, {}, kCloseButton, std::nullopt);
}

ui::AlertViewPtr HdMsgBox::showAlertText(const std::optional<std::string>& text,
                                         std::weak_ptr<ui::AlertViewDelegate> delegate) {
    return showAlertTitle(kAlertTitle, text, std::move(delegate), kCloseButton, std::nullopt);
}

ui::AlertViewPtr HdMsgBox::showAlertTitle(const std::optional<std::string>& title,
                                          const std::optional<std::string>& text) {
    return showAlertTitle(title, text, {}, kCloseButton, std::nullopt);
}

ui::AlertViewPtr HdMsgBox::showAlertTitle(const std::optional<std::string>& title,
                                          const std::optional<std::string>& text,
                                          std::weak_ptr<ui::AlertViewDelegate> delegate) {
    return showAlertTitle(title, text, std::move(delegate), kCloseButton, std::nullopt);
}

// A missing title or message becomes an empty string. Without `okButtonTitle` the list of other
// buttons stays empty and just the cancel button can appear. The alert is already showing when it
// is returned.
ui::AlertViewPtr HdMsgBox::showAlertTitle(const std::optional<std::string>& title,
                                          const std::optional<std::string>& text,
                                          std::weak_ptr<ui::AlertViewDelegate> delegate,
                                          const std::optional<std::string>& cancelButtonTitle,
                                          const std::optional<std::string>& okButtonTitle) {
    std::vector<std::string> others;
    if (okButtonTitle) others.push_back(*okButtonTitle);
    auto alert = std::make_shared<ui::AlertView>(title.value_or(""), text.value_or(""), std::move(delegate),
                                                 cancelButtonTitle, std::move(others));
    alert->show();
    return alert;
}

// Hiding alone would leave an invisible HUD among the view's children, and repeated loads would
// pile them up.
void HdMsgBox::hudWasHidden(ui::ProgressHUD& hud) {
    hud.removeFromSuperview();
}
