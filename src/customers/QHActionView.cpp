/*
 * Builds a column of icon-and-title buttons from a JSON array and reports taps to a delegate by
 * position. make() lays out the whole bar once; each button carries its position in its tag,
 * offset by kButtonTagBase, and buttonClick() takes the offset off again.
 */
#include "customers/QHActionView.h"

#include "customers/CustomerRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

QHActionView::QHActionView(Passkey, const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<QHActionView> QHActionView::make(const ui::Rect& frame, const Json& items) {
    auto bar = std::make_shared<QHActionView>(Passkey{}, frame);
    bar->setClipsToBounds(true);
    bar->setBackgroundColor(UIColor::brandBlue());
    // The bar owns its buttons and they own the tap closures, so a strong capture would keep the
    // bar alive for good.
    std::weak_ptr<QHActionView> weak = bar;
    int64_t i = 0;
    // Anything but an array gives a bar without buttons, matching the height of 0 from
    // viewForHeight().
    for (const auto& item : items.is_array() ? items : Json::array()) {
        auto button = std::make_shared<ui::Button>(ui::Rect{0, kItemHeight * double(i), kItemWidth, kItemHeight});
        button->setBackgroundColor(ui::Color::clear());
        button->setTag(kButtonTagBase + i);
        button->setTitle(customers::text(item, "name"));
        button->setTitleColor(ui::Color::white());
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setTitleEdgeInsets({0, 30, 0, 0});
        button->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->buttonClick(sender.tag());
        }, ui::TouchUpInside);

        auto icon = std::make_shared<ui::Label>(ui::Rect{0, 0, 35, 35});
        icon->setText(customers::text(item, "img"));
        icon->setTextColor(ui::Color::white());
        icon->setFont(UIFont::iconFont(20));
        icon->setTextAlignment(ui::TextAlignment::Right);
        icon->setNumberOfLines(2);
        // The icon and line lie over the button; with interaction off, touches on them reach it.
        icon->setUserInteractionEnabled(false);
        button->addSubview(icon);

        auto line = std::make_shared<ui::View>(ui::Rect{0, 0, kItemWidth, 0.5});
        line->setBackgroundColor(ui::Color::white());
        line->setUserInteractionEnabled(false);
        button->addSubview(line);
        bar->addSubview(button);
        ++i;
    }
    return bar;
}

// The bar clips its content, so a frame lower than this height cuts off the last buttons.
double QHActionView::viewForHeight(const Json& items) {
    return items.is_array() ? kItemHeight * double(items.size()) : 0;
}

void QHActionView::buttonClick(int64_t tag) {
    // A tap after the delegate is gone is dropped.
    if (auto listener = delegate.lock()) listener->didSelectActionAtIndex(tag - kButtonTagBase);
}
