/*
 * Lays out a two-button choice and reports it to the delegate as a boolean after a short delay.
 * The constructor creates the labels and buttons, and make then wires the taps and adds the parts.
 * Both buttons end in report, which keeps a single timer, so a new tap replaces the choice still
 * waiting.
 */
#include "consult/QHSelectIsOpenNameView.h"

#include "consult/ConsultRowParts.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

std::shared_ptr<QHSelectIsOpenNameView> QHSelectIsOpenNameView::make(const ui::Rect& frame) {
    auto view = std::make_shared<QHSelectIsOpenNameView>(Passkey{}, frame);
    // The tap handlers need a weak pointer to the view, which exists only once a shared_ptr owns
    // it; hence the wiring sits here and not in the constructor.
    std::weak_ptr<QHSelectIsOpenNameView> weak = view;
    view->offButton->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->offButtonClick();
        },
        ui::TouchUpInside);
    view->onButton->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->onButtonClick();
        },
        ui::TouchUpInside);
    for (const ui::ViewPtr& part : {ui::ViewPtr(view->titleLabel), ui::ViewPtr(view->explanationLabel),
                                    ui::ViewPtr(view->offButton), ui::ViewPtr(view->onButton)})
        view->addSubview(part);
    return view;
}

QHSelectIsOpenNameView::QHSelectIsOpenNameView(Passkey, const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.width;
    setBackgroundColor(ui::Color::white());
    setCornerRadius(4);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{20, 10, w - 40, 30});
    titleLabel->setFont(UIFont::regular(14));
    titleLabel->setTextColor(ui::Color::black());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setText("您是第一次登录同行在线,请选择登录方式");

    explanationLabel = std::make_shared<ui::Label>(ui::Rect{20, 40, w - 40, 70});
    explanationLabel->setFont(UIFont::regular(13));
    explanationLabel->setTextColor(UIColor::colorWithRedi(53, 53, 53));
    explanationLabel->setNumberOfLines(0);
    explanationLabel->setAttributedText(consult::spacedText(
        "匿名登录:您的头像与姓名将不显示在同行列表,保护您的隐私。您可以随时通过\"设置\"选择是否开启匿名状态!", 3));

    // The width left beside two 90-point buttons is split in five: two parts on each side and one
    // between. For a width of 335, c is 31, so the buttons span 62 to 152 and 183 to 273, with 62
    // left on the right.
    const double c = (w - 180) / 5;
    auto button = [](const ui::Rect& rect, const char* title) {
        auto made = std::make_shared<ui::Button>(rect);
        made->setTitle(std::string(title));
        made->titleLabel()->setFont(UIFont::regular(16));
        made->setCornerRadius(2);
        made->setBorderWidth(0.5);
        made->setBorderColor(UIColor::colorWithRedi(153, 153, 153));
        return made;
    };
    offButton = button({2 * c, 120, 90, 30}, "匿名登录");
    offButton->setBackgroundColor(ui::Color::white());
    offButton->setTitleColor(ui::Color::black());
    onButton = button({3 * c + 90, 120, 90, 30}, "直接登录");
    onButton->setBackgroundColor(UIColor::brandBlue());
    onButton->setTitleColor(ui::Color::white());
}

void QHSelectIsOpenNameView::offButtonClick() { report(false); }

void QHSelectIsOpenNameView::onButtonClick() { report(true); }

void QHSelectIsOpenNameView::report(bool isOpenName) {
    std::weak_ptr<View> weak = weak_from_this();
    // A tap on the anonymous button at 0 seconds and on the other at 0.5 gives one report, true,
    // at 1.5.
    pending_ = core::Timer::scheduled(kReportDelay, false, [weak, isOpenName](core::Timer&) {
        auto self = std::static_pointer_cast<QHSelectIsOpenNameView>(weak.lock());
        if (!self) return;
        // The delegate is looked up when the timer fires, so one set or released during the wait
        // is respected.
        if (auto owner = self->delegate.lock()) owner->didSelectIsOpenNameOrNot(isOpenName);
    });
}
