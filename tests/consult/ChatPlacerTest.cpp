// The conversation's placing rules as one table over the placer: kind, counter, held records,
// duplicates, the time mark and what happens to the pull controls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "consult/QHChatPlacer.h"
#include "foundation/JsonData.h"

namespace {

using Kind = QHChatPlacer::Kind;

// A message "m<n>" sent at time t.
Json m(int n, int64_t t = 0) {
    // The date is left out when t is 0, so m(2) is a message without any time. The "no time never
    // passes" row depends on that: an undated message is not taken for a newer one.
    Json r = {{"content", "m" + std::to_string(n)}};
    if (t) r["create_date"] = t;
    return r;
}
// Dated messages are one unit apart, so many(1, 10, 100) gives m1 to m10 at times 100 to 109. With
// t at 0 the whole list stays undated; adding i regardless would date all but the first.
Json many(int from, int count, int64_t t = 0) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(m(from + i, t ? t + i : 0));
    return list;
}
std::vector<std::string> contents(const QHChatPlacer& placer) {
    std::vector<std::string> out;
    for (const auto& r : placer.records()) out.push_back(strValue(r, "content").value_or(""));
    return out;
}
std::vector<std::string> names(std::initializer_list<int> ns) {
    std::vector<std::string> out;
    for (int n : ns) out.push_back("m" + std::to_string(n));
    return out;
}

TEST(ChatPlacer, PlacingRules) {
    struct Case {
        const char* what;
        Kind kind;
        // A list of one is spelled Json::array({...}), because bare braces around a single Json
        // may be taken as a copy of that value instead of an array holding it.
        Json held;
        Json answer;
        // A page number for peer chats and an offset for client threads, so the same 1 or 2 means
        // something different by kind.
        int64_t counter;
        // In the rows with top true the footer is left alone and the header is decided; with top
        // false the footer is decided.
        bool top;
        // An empty list here means the records are not compared, not that the placer ends up
        // empty.
        std::vector<std::string> after;
        // No value means the placer leaves that control as it was; false asks for it to be shown.
        std::optional<bool> headerHidden, footerHidden;
    } cases[] = {
        // Peer chats, by page.
        {"first load", Kind::PeerChat, Json::array(), {m(1), m(2)}, 0, false, names({1, 2}), std::nullopt, true},
        {"first load keeps duplicates of its own", Kind::PeerChat, Json::array(), {m(1), m(1)}, 0, false,
         names({1, 1}), std::nullopt, true},
        {"page 1 goes on top, held ones skipped", Kind::PeerChat, {m(3), m(4)}, {m(1), m(3), m(2)}, 1, false,
         names({1, 2, 3, 4}), true, true},
        {"page 1 of ten shows the header", Kind::PeerChat, Json::array({m(99)}), many(1, 10), 1, true, {}, false, std::nullopt},
        {"page 2 appends new ones", Kind::PeerChat, {m(1), m(2)}, {m(2), m(3)}, 2, false, names({1, 2, 3}),
         std::nullopt, true},
        // Client threads, by offset.
        {"offset: older ones on top", Kind::ClientThread, Json::array({m(5, 50)}), {m(1, 10), m(2, 20)}, 1, true,
         names({1, 2, 5}), true, std::nullopt},
        {"offset: overlapping answer adds nothing twice", Kind::ClientThread, {m(1, 10), m(2, 20)},
         {m(1, 10), m(0, 5)}, 2, true, names({0, 1, 2}), true, std::nullopt},
        {"offset 0 with held: newer at the bottom, reversed", Kind::ClientThread, {m(1, 10), m(2, 20)},
         {m(4, 40), m(3, 30), m(2, 20), m(0, 5)}, 0, false, names({1, 2, 3, 4}), true, true},
        {"offset 0: a message of the newest second still comes", Kind::ClientThread, {m(1, 10), m(2, 20)},
         Json::array({m(3, 20)}), 0, false, names({1, 2, 3}), true, true},
        {"offset 0: no time never passes", Kind::ClientThread, Json::array({m(1, 10)}), Json::array({m(2)}), 0, false, names({1}), true, true},
        {"offset 0, nothing held: all in order, header as it was", Kind::ClientThread, Json::array(),
         {m(2, 20), m(1, 10)}, 0, false, names({2, 1}), std::nullopt, true},
        {"a full page keeps the footer", Kind::ClientThread, Json::array(), many(1, 10, 100), 0, false,
         names({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), std::nullopt, false},
        {"not a list places nothing", Kind::ClientThread, Json::array({m(1, 10)}), Json{{"x", 1}}, 0, false, names({1}), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QHChatPlacer placer(c.kind);
        // The held records go in through a first load of their own, whose controls are dropped.
        // With m3 and m4 held, an answer of m1, m3, m2 at page 1 then gives m1, m2, m3, m4.
        placer.placeList(c.held, 0, false);
        const auto controls = placer.placeList(c.answer, c.counter, c.top);
        if (!c.after.empty()) {
            EXPECT_EQ(contents(placer), c.after);
        }
        EXPECT_EQ(controls.headerHidden, c.headerHidden);
        EXPECT_EQ(controls.footerHidden, c.footerHidden);
    }
}

TEST(ChatPlacer, LiveMessagesFromTheNewestHeldOn) {
    QHChatPlacer placer(Kind::ClientThread);
    placer.placeList({m(1, 100), m(2, 200)}, 0, false);
    EXPECT_EQ(placer.timeMark(), 200);
    // The device clock plays no part: a message dated before "now" but after the newest held
    // still arrives; older ones and ones held do not.
    placer.placeLive({m(0, 50), m(2, 200), m(3, 200), m(4, 300), m(4, 300)});
    // Against the mark of 200, m0 at 50 is too old and m2 is already held. m3 shares the mark's
    // second and still comes, and the second m4 repeats one from the same batch.
    EXPECT_EQ(contents(placer), names({1, 2, 3, 4}));
    EXPECT_EQ(placer.timeMark(), 300);
}

}  // namespace
