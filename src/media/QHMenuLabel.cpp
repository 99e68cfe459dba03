/*
 * Turns a half-second press on a label into a one-item copy menu. The press makes the label first
 * responder, places the menu at the label, greys the background and then tells the delegate, which
 * can track the label that is grey. Choosing the item runs copy(), which fills the pasteboard and
 * clears the grey again.
 */
#include "media/QHMenuLabel.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "platform/services/Analytics.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MenuController.h"

QHMenuLabel::QHMenuLabel(const ui::Rect& frame) : ui::Label(frame) {
    setUserInteractionEnabled(true);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->minimumPressDuration = 0.5;
    // The recognizer belongs to the label and ends with it.
    press->addTarget([this](ui::GestureRecognizer& recognizer) { longPressGestureHanler(recognizer); });
    addGestureRecognizer(press);
}

std::string QHMenuLabel::shownText() const { return attributedText() ? attributedText()->string() : text(); }

void QHMenuLabel::longPressGestureHanler(ui::GestureRecognizer& recognizer) {
    // One press passes through several states; acting on Began alone opens the menu once.
    if (recognizer.state() != ui::GestureState::Began) return;
    becomeFirstResponder();
    // The menu is shared and can outlive the label, so its action holds the label weakly and does
    // nothing once it is gone.
    std::weak_ptr<QHMenuLabel> weak = std::static_pointer_cast<QHMenuLabel>(shared_from_this());
    auto& menu = ui::MenuController::shared();
    menu.setMenuItems({{"复制", [weak] {
                           if (auto self = weak.lock()) self->copy();
                       }}});
    if (auto parent = superview()) menu.setTargetRect(frame(), parent);
    menu.setMenuVisible(true, true);
    setBackgroundColor(ui::Color::lightGray());
    if (auto owner = delegate.lock()) owner->menuLabelshouldCopy(*this);
}

void QHMenuLabel::copy() {
    services::Pasteboard::general().setString(shownText());
    services::Analytics::shared().event("v6_dz_fz_cg", Json{{"view", className()}});
    if (auto parent = superview()) HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("复制成功"), 1.0, parent);
    setBackgroundColor(ui::Color::clear());
}
