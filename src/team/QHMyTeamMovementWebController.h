#pragma once
// "组员工作轨迹": the members' work tracks for today, the last week or the last month, each a page
// of its own chosen with a segmented control over the page. The three addresses are settings
// ("team.trackPageToday", "team.trackPageWeek", "team.trackPageMonth"); one without a scheme is
// a path on the main server base.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

namespace ui {
class SegmentedControl;
}

class QHMyTeamMovementWebController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHMyTeamMovementWebController"; }

    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;

    // The address of period 0 (today), 1 (last week) or 2 (last month); empty for others.
    static std::string trackAddress(int64_t period);
    void initTopView();
    void segmentedControlClick();

    bool webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation&) override { return true; }
    void viewDidLoad() override;
};
