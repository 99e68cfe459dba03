/*
 * Stops an add by a level 0 user at the limit with an alert, then answers that alert's buttons as
 * its delegate.
 */
#include "microsite/OrdinaryUserLimit.h"

#include "foundation/GlobalModel.h"
#include "foundation/QHHelper.h"
#include "microsite/MicrositeSupport.h"
#include "platform/core/Dispatch.h"

std::shared_ptr<OrdinaryUserLimit> OrdinaryUserLimit::make(std::weak_ptr<ui::ViewController> screen) {
    return std::make_shared<OrdinaryUserLimit>(Key{}, std::move(screen));
}

bool OrdinaryUserLimit::refuses(size_t count) {
    // The count is what the list already holds: 2 passes and 3 is refused, while another
    // agent_level passes at whatever count.
    if (currentUser()->agent_level != 0 || count < kLimit) return false;
    auto alert = std::make_shared<ui::AlertView>("提示", "已达普通用户添加上限,升级认证获取更多权限",
                                                 std::weak_ptr<ui::AlertViewDelegate>(shared_from_this()),
                                                 std::string("取消"), std::vector<std::string>{"升级认证"});
    alert->setTag(kAlertTag);
    alert->show();
    return true;
}

void OrdinaryUserLimit::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    if (index == alert.cancelButtonIndex()) return;
    // The delayed block gets its own weak pointer, so it needs nothing of this object and does
    // nothing once the screen is gone.
    std::weak_ptr<ui::ViewController> screen = screen_;
    dispatch::after(0.35, [screen] {
        if (auto self = screen.lock()) QHHelper::pushTallyoActivateVCWithNavigation(self->navigationController());
    });
}
