/*
 * Builds a two-segment pager, proposals first and car quotes second, under a bar it draws itself.
 * viewDidLoad lays out the bar, the title strip and the indicator, then hands the two lists to the
 * base pager and raises the bars above them. A change of segment comes back through
 * titleStripDidChange, which slides the indicator; setSegmentControlViewIndex makes the same slide
 * from code. Both lean on segItemCount, which stays 0 until viewDidLoad has run.
 */
#include "plans/QHMyPlanBookViewController.h"

#include "foundation/CustomSegmentControl.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "plans/QHCarInsurancePlanViewController.h"
#include "plans/QHLifeInsurancePlanViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

void QHMyPlanBookViewController::viewDidLoad() {
    SegmentPageController::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    const double width = ui::Screen::size().width;
    auto self = shared_from_this();

    // The pager is no base screen: it draws the same bar itself.
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, width, 64});
    bar->setBackgroundColor(UIColor::brandBlue());
    auto holder = std::make_shared<ui::View>(ui::Rect{70, 20, width - 88, 64});
    holder->setBackgroundColor(ui::Color::clear());
    // The holder starts at 70 and the label is width - 140 wide, which centres the title on the
    // screen: at width 320 it runs from 70 to 250, with its middle at 160.
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 0, width - 140, 44});
    title->setText("我的计划书");
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::white());
    title->setFont(UIFont::regular(15));
    holder->addSubview(title);
    bar->addSubview(holder);
    backButton = std::make_shared<ui::Button>(ui::Rect{0, 20, 70, 44});
    backButton->setBackgroundColor(ui::Color::clear());
    backButton->setImage(render::Image::named("navBar_back"));
    backButton->setAccessibilityIdentifier("back");
    plans::onTap(backButton, self, [](ui::ViewController& page, ui::Button&) {
        static_cast<QHMyPlanBookViewController&>(page).navigationBarLeftButtonPressed();
    });
    bar->addSubview(backButton);
    auto right = std::make_shared<ui::Button>(ui::Rect{width - 70, 20, 70, 44});
    right->setBackgroundColor(ui::Color::clear());
    bar->addSubview(right);
    view()->addSubview(bar);

    const std::vector<std::string> titles = {"寿险计划书", "车险计划书"};
    // Set before anything divides by it: the segment width here and the target in moveIndicator
    // both come from this count.
    segItemCount = static_cast<int64_t>(titles.size());
    segmentTopView = std::make_shared<ui::View>(ui::Rect{0, 64, width, 30});
    auto strip = std::make_shared<ui::View>(ui::Rect{0, 0, width, 30});
    strip->setBackgroundColor(ui::Color::white());
    auto line = std::make_shared<ui::View>(ui::Rect{0, 29.5, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    strip->addSubview(line);
    const double segment = width / segItemCount;
    // Separators stand between segments, so the loop starts at 1: two segments get one line, at
    // 159.5 on a width of 320.
    for (int64_t i = 1; i < segItemCount; ++i) {
        auto separator = std::make_shared<ui::View>(ui::Rect{segment * i - 0.5, 5, 0.5, 20});
        separator->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
        strip->addSubview(separator);
    }
    segmentTopView->addSubview(strip);
    SegmentPageController::TitleStripLook look;
    look.font = UIFont::regular(13);
    look.unselectedColor = UIColor::colorWithRedi(40, 40, 40);
    look.selectedColor = UIColor::colorWithRedi(29, 137, 206);
    addTitleStrip(strip, strip->bounds(), titles, look);
    // Added after the titles so that it draws above them; it fills the bottom 3 points of the
    // 30-point strip.
    indicator = std::make_shared<ui::View>(ui::Rect{0, 27, segment, 3});
    indicator->setTag(10);
    indicator->setBackgroundColor(UIColor::colorWithRedi(28, 133, 199));
    strip->addSubview(indicator);
    view()->addSubview(segmentTopView);

    // Both lists start below the segment bar.
    auto proposals = std::make_shared<QHLifeInsurancePlanViewController>();
    // 94 is the 64 of the page bar plus the 30 of the segment bar.
    proposals->listTop = 94;
    setPages({proposals, std::make_shared<QHCarInsurancePlanViewController>()});
    view()->bringSubviewToFront(bar);
    view()->bringSubviewToFront(segmentTopView);
}

// The base handles the change first; raising the segment bar afterwards keeps it above whatever
// the base brought forward.
void QHMyPlanBookViewController::titleStripDidChange(int64_t index) {
    SegmentPageController::titleStripDidChange(index);
    view()->bringSubviewToFront(segmentTopView);
    moveIndicator(index);
}

// Before viewDidLoad there is no strip and the count is 0, so the call does nothing; an index
// outside the segments is ignored as well.
void QHMyPlanBookViewController::setSegmentControlViewIndex(int64_t index) {
    if (!titleStrip() || index < 0 || index >= segItemCount) return;
    titleStrip()->setSelectedSegmentIndex(index);
    moveIndicator(index);
}

// Aims at the middle of the segment: with two segments on a width of 320, index 0 gives 80 and
// index 1 gives 240. The animation holds the indicator weakly, so it does not keep the view alive.
void QHMyPlanBookViewController::moveIndicator(int64_t index) {
    std::weak_ptr<ui::View> moving = indicator;
    const double centre = ui::Screen::size().width / segItemCount * (index + 0.5);
    ui::animate(0.3, [moving, centre] {
        if (auto shown = moving.lock()) {
            auto point = shown->center();
            point.x = centre;
            shown->setCenter(point);
        }
    });
}

void QHMyPlanBookViewController::navigationBarLeftButtonPressed() {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
