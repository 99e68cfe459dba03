/*
 * Shows one text in an editable box and hands it back through a weak delegate when the right
 * navigation button is pressed. The title and starting text are read once, in viewDidLoad, so both
 * must be set before the view loads.
 */
#include "plans/QHPlanEditContentController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

void QHPlanEditContentController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    setTitleString(myTitle);
    setNavigationBarRightButtonTitle("完成");
    const double width = ui::Screen::size().width;

    auto box = std::make_shared<ui::View>(ui::Rect{0, 79, width, 100});
    box->setBackgroundColor(ui::Color::white());
    for (double y : {0.0, 100.0}) {
        auto line = std::make_shared<ui::View>(ui::Rect{0, y, width, 0.5});
        line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
        box->addSubview(line);
    }
    textView = std::make_shared<ui::TextView>(ui::Rect{10, 10, width - 20, 80});
    textView->setTextColor(UIColor::colorWithRedi(51, 51, 51));
    textView->setFont(UIFont::regular(14));
    textView->setText(content);
    box->addSubview(textView);
    view()->addSubview(box);
}

void QHPlanEditContentController::navigationBarRightButtonPressed(ui::Control*) {
    // The text goes over exactly as it stands, empty included, and before the pop, while this
    // screen is still on the stack. If the listener is gone, the edit is dropped and the screen
    // still closes.
    if (auto listener = delegate.lock()) listener->planEditContentControllerContent(textView->text());
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
