#pragma once
// One car-insurance quote's page with its send bar: "发送计划书" shares it, or in the answer mode
// sends it back into a client conversation. Opened by the car form and, by class name, by the
// list of car quotes (screen values "url", "dict").
#include <vector>

#include "plans/QHSendPageController.h"

class QHCarInsurancePreViewViewController : public QHSendPageController {
public:
    const char* className() const override { return "QHCarInsurancePreViewViewController"; }

protected:
    Look look() const override { return {"车险计算结果", "车险计划书", "carinsureid", true}; }
    // The page ends where the bar begins, the answer box's taller bar too, so its end is seen.
    double webBottom(int32_t, double barHeight) const override { return barHeight; }
    ui::ViewControllerPtr answerReturn(const std::vector<ui::ViewControllerPtr>& stack) const override;
};
