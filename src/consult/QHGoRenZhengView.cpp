/*
 * Builds the certification card and reports its two buttons to the delegate. The constructor
 * creates and places the parts; make then wires the taps and adds the subviews, so views have to
 * come from make, which the private Passkey enforces. The card does not remove itself: closing it
 * is up to the delegate.
 */
#include "consult/QHGoRenZhengView.h"

#include "consult/ConsultRowParts.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

std::shared_ptr<QHGoRenZhengView> QHGoRenZhengView::make(const ui::Rect& frame) {
    auto view = std::make_shared<QHGoRenZhengView>(Passkey{}, frame);
    // A weak reference can only be taken once a shared_ptr owns the view, hence here and not in
    // the constructor. The card owns the buttons, so a strong capture would keep it alive.
    std::weak_ptr<QHGoRenZhengView> weak = view;
    for (const auto& button : {view->closeButton, view->goButton}) {
        button->addTarget(
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->buttonClick(static_cast<ui::Button&>(sender));
            },
            ui::TouchUpInside);
    }
    view->addSubview(view->messageLabel);
    view->addSubview(view->closeButton);
    view->addSubview(view->goButton);
    return view;
}

QHGoRenZhengView::QHGoRenZhengView(Passkey, const ui::Rect& frame) : ui::View(frame) {
    const double width = frame.width;
    setBackgroundColor(ui::Color::white());
    setCornerRadius(4);

    messageLabel = std::make_shared<ui::Label>(ui::Rect{10, 30, width - 20, 50});
    messageLabel->setBackgroundColor(ui::Color::clear());
    messageLabel->setTextColor(ui::Color::black());
    messageLabel->setNumberOfLines(0);
    messageLabel->setFont(UIFont::regular(14));
    messageLabel->setAttributedText(consult::spacedText("您还没有认证账户,不能发布同城在线信息,请先认证", 3));

    auto closeImage = render::Image::named("common_gray_delete");
    // Without the picture the button still gets a 20 by 20 area to tap.
    const auto closeSize = closeImage ? closeImage->size() : ui::Size{20, 20};
    closeButton = std::make_shared<ui::Button>(ui::Rect{width - 5 - closeSize.width, 5, closeSize.width, closeSize.height});
    closeButton->setImage(closeImage);
    closeButton->setBackgroundColor(ui::Color::clear());
    closeButton->setTag(kCloseTag);

    // The message ends at 30 + 50 = 80, so this button spans 90 to 130; the frame passed in should
    // be at least that tall.
    goButton = std::make_shared<ui::Button>(ui::Rect{10, messageLabel->frame().maxY() + 10, width - 20, 40});
    goButton->setBackgroundColor(UIColor::brandBlue());
    goButton->setTitle("去认证");
    goButton->setTitleColor(ui::Color::white());
    goButton->setCornerRadius(8);
    goButton->setTag(kGoTag);
}

void QHGoRenZhengView::buttonClick(const ui::Button& sender) {
    // A tap does nothing once the delegate is gone. Any tag but kCloseTag is reported as false.
    if (auto owner = delegate.lock()) owner->didSelectedGoRenZhengViewBtn(sender.tag() == kCloseTag);
}
