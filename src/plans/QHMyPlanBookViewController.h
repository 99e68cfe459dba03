#pragma once
// The plan books pager ("我的计划书"): the agent's proposals and car quotes under two segments,
// "寿险计划书" and "车险计划书", with its own page bar.
#include <cstdint>
#include <memory>

#include "foundation/SegmentPageController.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

class QHMyPlanBookViewController : public SegmentPageController {
public:
    const char* className() const override { return "QHMyPlanBookViewController"; }

    std::shared_ptr<ui::View> segmentTopView;
    int64_t segItemCount = 0;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::View> indicator;

    void navigationBarLeftButtonPressed();
    void titleStripDidChange(int64_t index) override;
    // Selects the segment and slides the indicator as a tap does, leaving the page shown as it is.
    void setSegmentControlViewIndex(int64_t index);
    void viewDidLoad() override;

private:
    void moveIndicator(int64_t index);
};
