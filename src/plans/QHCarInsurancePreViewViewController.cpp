#include "plans/QHCarInsurancePreViewViewController.h"

#include <cstring>

ui::ViewControllerPtr QHCarInsurancePreViewViewController::answerReturn(const std::vector<ui::ViewControllerPtr>& stack) const {
    // The screen that opened the car form: the one below the form, else three from the top, else
    // (a shorter stack) the root.
    for (size_t i = stack.size(); i-- > 0;) {
        if (std::strcmp(stack[i]->className(), "QHCarInsuranceCalculationViewController") != 0) continue;
        return i > 0 ? stack[i - 1] : nullptr;
    }
    return stack.size() >= 3 ? stack[stack.size() - 3] : nullptr;
}
