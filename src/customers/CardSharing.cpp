#include "customers/CardSharing.h"

#include <optional>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "foundation/QHShareContent.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/Alert.h"

namespace customers {

GlobalModelPtr currentUser() {
    auto delegate = sharedAppDelegateBase();
    return delegate ? delegate->globalModel : nullptr;
}

void shareCardLink(GlobalModel& user, const QHShareContent& content, int index) {
    user.shareLinkToTarget(index, content);
}

bool canSendSms() {
    if (services::MessageComposeViewController::canSendText()) return true;
    auto alert = std::make_shared<ui::AlertView>("", "设备不支持短信功能", std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                                 std::vector<std::string>{"确定"});
    alert->show();
    return false;
}

}  // namespace customers
