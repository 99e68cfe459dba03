/*
 * Keeps one round reward bubble on the application window and flashes it for a second per reward.
 * sharedInstance() builds the view under a lock and puts it on the window, hidden; showShell()
 * then fills the text, raises the bubble and starts the timer that hides it. Attaching is repeated
 * on both paths, so a window that was missing or has been replaced is picked up later.
 */
#include "rewards/QHGetShellView.h"

#include <mutex>

#include "foundation/AppDelegateBase.h"
#include "platform/core/Dispatch.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

std::shared_ptr<ui::Label> whiteCentredLabel(const ui::Rect& frame, double size) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::named(UIFont::kAppFontName, size));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

}  // namespace

std::shared_ptr<QHGetShellView> QHGetShellView::sharedInstance() {
    static std::mutex lock;
    static std::shared_ptr<QHGetShellView> shared;
    std::lock_guard<std::mutex> guard(lock);
    if (!shared) {
        const ui::Size screen = ui::Screen::size();
        shared = std::make_shared<QHGetShellView>(
            ui::Rect{screen.width / 2 - kSide / 2, screen.height / 2 - kSide / 2, kSide, kSide});
        // Building waits until make_shared has returned, because shared_from_this() cannot be used
        // inside the constructor.
        shared->build();
    }
    shared->attachToWindow();
    return shared;
}

QHGetShellView::QHGetShellView(const ui::Rect& frame) : ui::View(frame) {}

void QHGetShellView::build() {
    setBackgroundColor(UIColor::colorWithHexString("8dc253"));
    setCornerRadius(kSide / 2);
    setClipsToBounds(true);
    const double w = bounds().width;
    const double h = bounds().height;
    auto content = std::make_shared<ui::View>(bounds());
    content->setBackgroundColor(ui::Color::clear());
    // With a side of 90 the amount takes y 25 to 45 and the unit below it 55 to 70.
    pointLbl = whiteCentredLabel({0, h / 2 - 20, w, 20}, 17);
    content->addSubview(pointLbl);
    auto unit = whiteCentredLabel({0, h / 2 + 10, w, 15}, 12);
    unit->setText("贝壳");
    content->addSubview(unit);
    addSubview(content);
    // Only a reward shows the bubble: an empty circle over every screen would mean nothing.
    setHidden(true);
}

void QHGetShellView::attachToWindow() {
    auto delegate = sharedAppDelegateBase();
    auto window = delegate ? delegate->window : nullptr;
    // Without a window the bubble stays detached and the next call tries again. A bubble on
    // another window is moved, not added twice.
    if (!window || superview() == window) return;
    if (superview()) removeFromSuperview();
    window->addSubview(shared_from_this());
}

void QHGetShellView::showShell(const std::string& shells) {
    attachToWindow();
    pointLbl->setText("+" + shells);
    // Views added to the window since the last reward would otherwise cover the bubble.
    if (auto parent = superview()) parent->bringSubviewToFront(shared_from_this());
    setHidden(false);
    // A newer reward keeps the bubble for its own full second.
    std::weak_ptr<QHGetShellView> weak = std::static_pointer_cast<QHGetShellView>(shared_from_this());
    hideTimer_ = dispatch::after(1.0, [weak] {
        if (auto self = weak.lock()) self->setHidden(true);
    });
}
