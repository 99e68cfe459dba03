#pragma once
// Screens whose first content arrives after loads say when it is complete; a screenshot of the
// app waits for every live one before it draws. A screen may also say when a person first sees
// its content (cached lists, the first answer) before everything has arrived. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>

namespace ui {

class PendingContent {
public:
    using DrawnCheck = std::function<bool()>;
    // Until `owner` is gone, `drawn` tells whether its content is complete and `firstDrawn`
    // whether its first content is shown (null: when it is complete).
    static void add(const std::shared_ptr<const void>& owner, DrawnCheck drawn, DrawnCheck firstDrawn = {});
    // Whether every live owner's content is complete (true when there is none).
    static bool allDrawn();
    // Whether every live owner shows its first content (true when there is none).
    static bool allFirstDrawn();
    // Owners still alive.
    static size_t liveCount();
};

}  // namespace ui
