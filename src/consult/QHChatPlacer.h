#pragma once
// Where the answers of a conversation's list requests go: older pages on top, newer messages at
// the bottom, nothing twice (two messages are the same when their records are equal), and live
// messages only from the newest one held on. It also says when the pull controls hide. The time
// mark is the newest "create_date" held, so the device clock plays no part.
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/core/Json.h"

class QHChatPlacer {
public:
    // A client question thread (rww/getqa, counted by offset) or a peer chat (getchat, by page).
    enum class Kind { PeerChat, ClientThread };

    // What an answer does to the pull controls (nothing: unchanged).
    struct Controls {
        std::optional<bool> headerHidden;
        std::optional<bool> footerHidden;
    };

    explicit QHChatPlacer(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    const std::vector<Json>& records() const { return records_; }
    size_t count() const { return records_.size(); }
    // The newest "create_date" held (0 when none is held).
    int64_t timeMark() const { return timeMark_; }
    bool holds(const Json& record) const;

    // A list answer: `counter` is the page of a peer chat or the offset of a client thread
    // when the request was sent; `isTopRefresh` whether it answers a pull of the header.
    Controls placeList(const Json& list, int64_t counter, bool isTopRefresh);
    // A live refresh: messages not held and not older than the newest held go to the bottom.
    void placeLive(const Json& list);

private:
    void insertTop(std::vector<Json> added);
    void appendBottom(const std::vector<Json>& added);
    // Takes the hashes and times of records about to be held.
    void note(const std::vector<Json>& added);

    Kind kind_;
    std::vector<Json> records_;
    // Hashes of the records held: most candidates are told apart without comparing records.
    std::unordered_multiset<size_t> hashes_;
    int64_t timeMark_ = 0;
};
