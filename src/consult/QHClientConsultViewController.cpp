/*
 * Builds the consultation tab once, when its view loads: a title strip, three page controllers and
 * a pager that joins them, with the back button decided anew at each appearance.
 */
#include "consult/QHClientConsultViewController.h"

#include <algorithm>

#include "consult/ConsultTitleStrip.h"
#include "consult/QHClientOne2OneViewController.h"
#include "consult/QHConsultViewController.h"
#include "platform/ui/NavigationController.h"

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
    auto strip = consult::addTitleStrip(*this, kBarHeight, titleArray, {1, "1对1", 26});
    topView = strip.view;
    underLineView = strip.mark;
    buttonArray = strip.buttons;

    // The order must match titleArray, since titles and pages are paired by position. The outer
    // two share one class and differ by consultType, 0 and 2.
    pageContent = {consultList(0), std::make_shared<QHClientOne2OneViewController>(), consultList(2)};
    pager = consult::makeTitleStripPager(*this, strip, pageContent);
}

void QHClientConsultViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    showBackOnlyWherePushed();
}
