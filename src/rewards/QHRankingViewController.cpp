/*
 * Builds a pager screen with a hand-drawn bar, a strip of titles and one page for each title. A
 * tap on the strip arrives in titleStripDidChange, which rereads the index from the control,
 * passes it to the base pager and then slides the indicator. The indicator is not kept in a field:
 * it carries a tag and is looked up beside the strip, so both must share one parent view. Until
 * viewDidLoad has built the row, the control is null and the methods that move the indicator do
 * nothing.
 */
#include "rewards/QHRankingViewController.h"

#include "foundation/CustomSegmentControl.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/QHMyRankingViewController.h"
#include "rewards/QHOtherRankingViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// 64 is the 20 points of the status bar plus the 44 points given to the back button and title.
constexpr double kBarHeight = 64;
constexpr double kStatusBar = 20;
constexpr double kRowHeight = 30;


}  // namespace

void QHRankingViewController::viewDidLoad() {
    SegmentPageController::viewDidLoad();
    const double width = ui::Screen::size().width;
    view()->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));

    // The pager is no base screen: it draws the bar itself.
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, width, kBarHeight});
    bar->setBackgroundColor(UIColor::brandBlue());
    auto back = std::make_shared<ui::Button>(ui::Rect{0, kStatusBar, 70, 44});
    back->setImage(render::Image::named("navBar_back"));
    back->setAccessibilityIdentifier("back");
    back->setTitleColor(ui::Color::white());
    back->titleLabel()->setFont(UIFont::regular(15));
    // The bar holds the button and the button holds this closure, so a strong pointer to the page
    // would form a cycle and keep it alive for good.
    std::weak_ptr<QHRankingViewController> weak = std::static_pointer_cast<QHRankingViewController>(shared_from_this());
    back->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->navigationBarLeftButtonPressed();
        },
        ui::TouchUpInside);
    bar->addSubview(back);
    // Leaving 70 points free on both sides keeps the text centred on the screen although only the
    // left side has a button: at width 320 it spans 70 to 250, with its middle at 160.
    auto title = std::make_shared<ui::Label>(ui::Rect{70, kStatusBar, width - 140, 44});
    title->setText("展业榜");
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(ui::Color::white());
    title->setBackgroundColor(ui::Color::clear());
    title->setFont(UIFont::regular(15));
    bar->addSubview(title);
    view()->addSubview(bar);

    // The titles must stand in the same order as the pages set below, because the chosen segment's
    // index goes to the base pager unchanged.
    setupSegementControlView();

    // Each page loads the first time it is shown.
    setPages({std::make_shared<QHMyRankingViewController>(), std::make_shared<QHOtherRankingViewController>()});
}

void QHRankingViewController::setupSegementControlView() {
    const double width = ui::Screen::size().width;
    // The holder already sits below the bar, so the row inside it starts at 0; passing 64 again
    // would push it out of the holder.
    segmentTopView = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, width, kRowHeight});
    view()->addSubview(segmentTopView);
    setSegmentControlView(segmentTopView, {"我的展业", "同行展业"}, 0);
}

void QHRankingViewController::setSegmentControlView(const ui::ViewPtr& holder, const std::vector<std::string>& titles,
                                                    double originY) {
    // Stored before the early return so that an empty list leaves a count of 0, which makes the
    // index methods refuse to act. The return also keeps the width from being divided by zero.
    segItemCount = int32_t(titles.size());
    if (titles.empty() || !holder) return;
    const double width = ui::Screen::size().width;
    const double segment = width / double(segItemCount);
    const ui::Color rule = UIColor::colorWithRedi(229, 229, 229);

    auto background = std::make_shared<ui::View>(ui::Rect{0, originY, width, kRowHeight});
    background->setBackgroundColor(ui::Color::white());
    background->setUserInteractionEnabled(true);
    // The control keeps a picture indicator of its own far below a row this low; the row shows
    // only its own bar.
    background->setClipsToBounds(true);
    auto bottom = std::make_shared<ui::View>(ui::Rect{0, kRowHeight - 0.5, width, 0.5});
    bottom->setBackgroundColor(rule);
    background->addSubview(bottom);
    // Starts at 1 because lines are needed only between segments. With two titles at width 320 the
    // single line begins at 159.75, half its width before the boundary at 160.
    for (int32_t i = 1; i < segItemCount; ++i) {
        auto divider = std::make_shared<ui::View>(ui::Rect{segment * i - 0.25, 5, 0.5, 20});
        divider->setBackgroundColor(rule);
        background->addSubview(divider);
    }
    // Offset 27 plus height 3 ends exactly at the row's bottom edge. It starts under segment 0 and
    // is added after the grey rule, so it covers the rule there.
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 27, segment, 3});
    bar->setBackgroundColor(UIColor::colorWithRedi(28, 133, 199));
    bar->setTag(kIndicatorTag);
    background->addSubview(bar);
    holder->addSubview(background);

    TitleStripLook look;
    look.font = UIFont::regular(13);
    look.unselectedColor = UIColor::colorWithRedi(40, 40, 40);
    look.selectedColor = UIColor::colorWithRedi(29, 137, 206);
    sgControlView = addTitleStrip(background, background->bounds(), titles, look);
}

// Searches from the strip's parent, so it returns null before the row exists or once the strip has
// been taken out of it.
ui::ViewPtr QHRankingViewController::indicator() const {
    return sgControlView && sgControlView->superview() ? sgControlView->superview()->viewWithTag(kIndicatorTag) : nullptr;
}

void QHRankingViewController::titleStripDidChange(int64_t) { sgControlViewsegmentedChanged(); }

void QHRankingViewController::sgControlViewsegmentedChanged() {
    if (!sgControlView) return;
    const int64_t index = sgControlView->selectedSegmentIndex();
    segmentViewDidSelectedAtIndex(index);
    moveIndicator(index);
}

void QHRankingViewController::segmentViewDidSelectedAtIndex(int64_t index) {
    // The class name in front is essential: a plain call would reach this class's override, which
    // leads back here and would recurse without end.
    SegmentPageController::titleStripDidChange(index);
}

void QHRankingViewController::setSegmentControlViewIndex(int64_t index) {
    // With two titles only 0 and 1 pass, so the indicator cannot be sent outside the row.
    if (!sgControlView || index < 0 || index >= segItemCount) return;
    sgControlView->setSelectedSegmentIndex(index);
    moveIndicator(index);
}

void QHRankingViewController::moveIndicator(int64_t index) {
    auto bar = indicator();
    if (!bar || !sgControlView || segItemCount <= 0) return;
    // The target is the centre of the segment: a strip 320 wide with two titles gives 80 for index
    // 0 and 240 for index 1. Only x changes, so the bar keeps its height in the row.
    const double segment = sgControlView->frame().width / double(segItemCount);
    const double x = segment / 2 + segment * double(index);
    std::weak_ptr<ui::View> moving = bar;
    ui::animate(0.3, [moving, x] {
        if (auto shown = moving.lock()) {
            auto centre = shown->center();
            centre.x = x;
            shown->setCenter(centre);
        }
    });
}

void QHRankingViewController::navigationBarLeftButtonPressed() {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
