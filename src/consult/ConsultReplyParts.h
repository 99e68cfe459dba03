#pragma once
// What the screens agents answer on share (the consultation, the peer post and the chat): the
// reply bar along the foot and the upgrade offer to agents not yet allowed to answer clients.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace consult {

struct ReplyBar {
    ui::ViewPtr view;
    ui::ButtonPtr button;
};

// The white bar, `height` tall along the foot of `host`, under a thin line, whose one button
// "    我来说两句" (tag 1) calls `tapped` with itself; added to `host`.
ReplyBar addReplyBar(ui::View& host, double height, std::function<void(const ui::Button&)> tapped);

// Answering clients needs a certified adviser (level 1 and up): the alert offering the upgrade,
// tagged `tag`; "升级认证" is `delegate`'s to act on.
void showUpgradeAlert(const std::shared_ptr<ui::AlertViewDelegate>& delegate, int64_t tag);

}  // namespace consult
