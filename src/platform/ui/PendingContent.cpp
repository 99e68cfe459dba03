/*
 * Keeps one list of checks for the whole process, each tied to an owner held weakly, and runs them
 * when asked. Calls drop the entries of vanished owners first, so a closed screen holds nothing
 * up.
 */
#include "platform/ui/PendingContent.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {

struct Entry {
    std::weak_ptr<const void> owner;
    PendingContent::DrawnCheck drawn;
    PendingContent::DrawnCheck firstDrawn;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

void prune() {
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.owner.expired(); }), list.end());
}

}  // namespace

void PendingContent::add(const std::shared_ptr<const void>& owner, DrawnCheck drawn, DrawnCheck firstDrawn) {
    prune();
    entries().push_back({owner, std::move(drawn), std::move(firstDrawn)});
}

bool PendingContent::allDrawn() {
    prune();
    // A check runs while the list is being walked, so it must not call back into this class, which
    // could move the entries.
    for (const auto& entry : entries())
        if (entry.drawn && !entry.drawn()) return false;
    return true;
}

bool PendingContent::allFirstDrawn() {
    prune();
    for (const auto& entry : entries()) {
        const auto& check = entry.firstDrawn ? entry.firstDrawn : entry.drawn;
        if (check && !check()) return false;
    }
    return true;
}

size_t PendingContent::liveCount() {
    prune();
    return entries().size();
}

}  // namespace ui
