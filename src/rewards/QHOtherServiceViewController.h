#pragma once
// "钻石介绍": the two diamond advisor services with their privileges and the consultation line;
// "了解更多" applies after a confirmation.
#include "foundation/QHBaseViewController.h"
#include "platform/ui/Alert.h"

class QHOtherServiceViewController : public QHBaseViewController, public ui::AlertViewDelegate {
public:
    const char* className() const override { return "QHOtherServiceViewController"; }

    std::shared_ptr<ui::Button> moreInfoBtn;

    void moreInfoBtnClick();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;
    void viewDidLoad() override;
};
