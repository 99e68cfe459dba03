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
    // The answer box's 100-point bar covers the page's last 40 points; the page scrolls.
    double webBottom(int32_t, double) const override { return 60; }
    ui::ViewControllerPtr answerReturn(const std::vector<ui::ViewControllerPtr>& stack) const override;
};
