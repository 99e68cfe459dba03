/*
 * Keeps one conversation's records in display order and decides where each answer is merged. An
 * answer is unpacked, stripped of records already held and passed to insertTop() or
 * appendBottom(), which both register it through note() so the hashes and time mark stay in step
 * with the records. Code that adds to the records by another way would break holds() and the time
 * filter.
 */
#include "consult/QHChatPlacer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"

namespace {
constexpr size_t kFullPage = 10;

std::vector<Json> elements(const Json& list) {
    std::vector<Json> out;
    // An answer that is not an array counts as an empty page: it adds nothing, but placeList()
    // still treats it as not full.
    if (list.is_array())
        for (const auto& record : list) out.push_back(record);
    return out;
}
}  // namespace

bool QHChatPlacer::holds(const Json& record) const {
    if (!hashes_.count(std::hash<Json>{}(record))) return false;
    // Different records can share a hash, so a hash match is confirmed by comparing the records
    // themselves.
    return std::find(records_.begin(), records_.end(), record) != records_.end();
}

void QHChatPlacer::insertTop(std::vector<Json> added) {
    // Must come before the merge: afterwards the vector also contains the old records, whose
    // hashes would be entered a second time.
    note(added);
    added.insert(added.end(), std::make_move_iterator(records_.begin()), std::make_move_iterator(records_.end()));
    records_ = std::move(added);
}

void QHChatPlacer::appendBottom(const std::vector<Json>& added) {
    note(added);
    records_.insert(records_.end(), added.begin(), added.end());
}

void QHChatPlacer::note(const std::vector<Json>& added) {
    for (const auto& record : added) {
        hashes_.insert(std::hash<Json>{}(record));
        timeMark_ = std::max(timeMark_, longValue(record, "create_date"));
    }
}

QHChatPlacer::Controls QHChatPlacer::placeList(const Json& answer, int64_t counter, bool isTopRefresh) {
    const auto list = elements(answer);
    // A page with fewer than 10 records is taken as the last one, so 7 records hide the control
    // and 10 keep it.
    const bool full = list.size() >= kFullPage;
    Controls controls;
    if (!isTopRefresh) controls.footerHidden = !full;

    // Records of the answer not held yet (nor earlier in the answer), in the answer's order.
    auto unheld = [this](const std::vector<Json>& candidates) {
        std::vector<Json> fresh;
        for (const auto& record : candidates)
            if (!holds(record) && std::find(fresh.begin(), fresh.end(), record) == fresh.end()) fresh.push_back(record);
        return fresh;
    };

    if (kind_ == Kind::PeerChat) {
        if (counter == 1) {
            controls.headerHidden = !full;
            insertTop(unheld(list));
        } else {
            appendBottom(records_.empty() ? list : unheld(list));
        }
        return controls;
    }

    if (counter != 0) {
        // Older messages behind the ones held; overlapping answers must not show one twice.
        controls.headerHidden = !full;
        insertTop(unheld(list));
    } else if (!records_.empty()) {
        controls.headerHidden = !full;
        const int64_t mark = timeMark_;
        // The answer is walked from its last record to its first: with a held, [c, b, a] appends b
        // and then c.
        std::vector<Json> reversed(list.rbegin(), list.rend());
        std::vector<Json> added;
        for (const auto& record : unheld(reversed))
            if (longValue(record, "create_date") >= mark) added.push_back(record);
        appendBottom(added);
    } else {
        appendBottom(list);
    }
    return controls;
}

void QHChatPlacer::placeLive(const Json& answer) {
    const int64_t mark = timeMark_;
    std::vector<Json> added;
    for (const auto& record : elements(answer)) {
        if (holds(record) || std::find(added.begin(), added.end(), record) != added.end()) continue;
        // Equal times are let in, since two messages can share one. With a mark of 100, unheld
        // records dated 90, 100 and 105 leave the last two.
        if (longValue(record, "create_date") >= mark) added.push_back(record);
    }
    appendBottom(added);
}
