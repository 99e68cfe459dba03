#pragma once
// The unread count of the current user's push-message store and the small red badge title bars
// show it on (the home's and the reading tab's message buttons).
#include <cstdint>
#include <memory>

#include "platform/ui/Geometry.h"

namespace ui {
class Label;
}

// Entries of the store whose "isRead" is missing or 0. The store's folder is made when missing;
// a missing or unreadable store counts as empty.
int64_t unreadPushMessageCount();

// The badge at `frame`, hidden until a count shows: red and rounded, white bold 9-point text
// centred.
std::shared_ptr<ui::Label> makeUnreadBadge(const ui::Rect& frame);

// Hidden for 0; else the count ("99+" from 100 on), 13 high, 6 wider than its text and at least
// 13 wide, growing to the right from its origin.
void showUnreadCount(ui::Label& badge, int64_t count);
