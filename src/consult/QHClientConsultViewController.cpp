#include "consult/QHClientConsultViewController.h"

#include "consult/ConsultRowParts.h"
#include "consult/QHClientOne2OneViewController.h"
#include "consult/QHConsultViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace {
constexpr double kBarHeight = 64;

std::shared_ptr<QHConsultViewController> consultList(int32_t type) {
    auto page = std::make_shared<QHConsultViewController>();
    page->consultType = type;
    return page;
}
}  // namespace

void QHClientConsultViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("咨询");
    setNavigationBarLeftButtonHidden();
    const auto screen = ui::Screen::size();

    topView = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, screen.width, kStripHeight});
    topView->setBackgroundColor(ui::Color::white());
    view()->addSubview(topView);
    auto divider = std::make_shared<ui::View>(ui::Rect{0, kStripHeight - 1, screen.width, 1});
    divider->setBackgroundColor(UIColor::grayf6());
    topView->addSubview(divider);
    const double width = topView->frame().width / double(titleArray.size());
    underLineView = std::make_shared<ui::View>(ui::Rect{0, kStripHeight - 1, screen.width / 3 - 20, 1});
    underLineView->setBackgroundColor(UIColor::colorWithHexString("0088fb"));
    topView->addSubview(underLineView);

    for (size_t i = 0; i < titleArray.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{width * double(i), 0, width, kStripHeight});
        button->setTitle(titleArray[i]);
        button->setBackgroundColor(ui::Color::clear());
        button->titleLabel()->setFont(consult::appFont(12));
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::colorWithHexString("0088fb"), ui::ControlStateSelected);
        if (i == 1) {
            auto mark = std::make_shared<ui::Label>(ui::Rect{width * 0.5 + 26, 14, 22, 12});
            mark->setBackgroundColor(UIColor::colorWithRGB(0xF6BB42));
            mark->setTextColor(ui::Color::white());
            mark->setFont(consult::appFont(8));
            mark->setTextAlignment(ui::TextAlignment::Center);
            mark->setText("1对1");
            mark->setCornerRadius(2);
            mark->setClipsToBounds(true);
            button->addSubview(mark);
        }
        topView->addSubview(button);
        buttonArray.push_back(button);
    }
    for (size_t k = 0; k + 1 < titleArray.size(); ++k) {
        auto separator = std::make_shared<ui::View>(ui::Rect{width * double(k + 1), 5, 1, 30});
        separator->setBackgroundColor(UIColor::grayf6());
        topView->addSubview(separator);
    }

    pageContent = {consultList(0), std::make_shared<QHClientOne2OneViewController>(), consultList(2)};
    SwipePager::Options options;
    options.duration = 0.35;
    options.tagBase = kTagBase;
    // Swipes over the strip and the lists alike turn the pages.
    options.swipeView = view();
    pager = SwipePager::make(*this, {0, kBarHeight + kStripHeight, screen.width, screen.height - kStripHeight - kBarHeight},
                             buttonArray, underLineView, pageContent, options);
}
