#pragma once
// "展业榜": how the agent's promotion work compares with the peers'. Its own blue bar, a
// two-segment row ("我的展业", "同行展业") whose blue bar slides under the chosen segment, and
// the two pages under them: the agent's own figures and the peers' TOP 10.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SegmentPageController.h"

class QHRankingViewController : public SegmentPageController {
public:
    // The sliding bar under the chosen segment.
    static constexpr int64_t kIndicatorTag = 10;

    const char* className() const override { return "QHRankingViewController"; }

    // Holds the segment row, just under the bar.
    ui::ViewPtr segmentTopView;
    int32_t segItemCount = 0;
    std::shared_ptr<CustomSegmentControl> sgControlView;

    // The back button: pops the page, animated.
    void navigationBarLeftButtonPressed();
    void setupSegementControlView();
    // Builds a segment row of `titleArray` inside `view`, `originY` points from its top.
    void setSegmentControlView(const ui::ViewPtr& view, const std::vector<std::string>& titleArray, double originY);
    // The segment control's value changed: shows the chosen page and slides the bar under it.
    void sgControlViewsegmentedChanged();
    void segmentViewDidSelectedAtIndex(int64_t index);
    // Selects the segment and slides the bar, leaving the page shown as it is.
    void setSegmentControlViewIndex(int64_t index);
    ui::ViewPtr indicator() const;

    // SegmentPageController
    void viewDidLoad() override;
    void titleStripDidChange(int64_t index) override;

private:
    void moveIndicator(int64_t index);
};
