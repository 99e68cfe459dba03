#pragma once
// Screens whose first content arrives after loads say when it is complete; a screenshot of the
// app waits for every live one before it draws. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>

namespace ui {

class PendingContent {
public:
    using DrawnCheck = std::function<bool()>;
    // Until `owner` is gone, `drawn` tells whether its content is complete.
    static void add(const std::shared_ptr<const void>& owner, DrawnCheck drawn);
    // Whether every live owner's content is complete (true when there is none).
    static bool allDrawn();
    // Owners still alive.
    static size_t liveCount();
};

}  // namespace ui
