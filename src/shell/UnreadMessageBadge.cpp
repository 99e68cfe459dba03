#include "shell/UnreadMessageBadge.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/core/AppHome.h"
#include "platform/core/Plist.h"
#include "platform/ui/Label.h"
#include "shell/AppDelegate.h"
#include "tools/Extensions/UIColorAdditions.h"

int64_t unreadPushMessageCount() {
    std::filesystem::path file;
    if (auto delegate = sharedAppDelegate()) file = delegate->pushMessageFilePath();
    else file = core::AppHome::documents() / "0" / "message.plist";
    core::makeOwnerOnlyDirectories(file.parent_path());

    Json list = Json::array();
    if (std::error_code error; std::filesystem::exists(file, error)) {
        if (auto read = core::readPlist(file); read && read.value().is_array()) list = read.value();
    }
    int64_t count = 0;
    for (const auto& message : list) {
        if (message.is_null()) continue;
        if (intValue(message, "isRead") == 0) ++count;
    }
    return count;
}

std::shared_ptr<ui::Label> makeUnreadBadge(const ui::Rect& frame) {
    auto badge = std::make_shared<ui::Label>(frame);
    badge->setBackgroundColor(UIColor::red());
    badge->setCornerRadius(6);
    badge->setClipsToBounds(true);
    badge->setFont(ui::Font::boldSystem(9));
    badge->setTextColor(ui::Color::white());
    badge->setTextAlignment(ui::TextAlignment::Center);
    badge->setHidden(true);
    return badge;
}

void showUnreadCount(ui::Label& badge, int64_t count) {
    badge.setHidden(count == 0);
    badge.setText(count <= 99 ? std::to_string(count) : "99+");
    auto frame = badge.frame();
    frame.height = 13;
    // "0" fits the smallest badge, and a hidden badge is not measured: measuring brings in its
    // bold face, which the screens behind it may not need at all.
    frame.width = count == 0 ? 13.0 : std::max(13.0, badge.sizeThatFits({0, 0}).width + 6);
    badge.setFrame(frame);
}
