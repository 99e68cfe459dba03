// Hostile answers through every endpoint's reply mapping: one block, no crash, whatever arrives.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "api/ReplyMapping.h"

TEST(ReplyMapping, AnyAnswerMapsToOneBlockForEveryEndpoint) {
    Json deep = Json::array();
    // Wraps the empty array 200 times, giving 201 levels: deep enough to exercise nesting, yet
    // small enough to copy and destroy by recursion.
    for (int i = 0; i < 200; ++i) deep = Json::array({deep});
    // Chosen for the edges of number and type handling: 1e300 and 18446744073709551615 do not fit
    // int64_t, the long digit text overflows it too, and "1x" is a number only at its start.
    const Json values[] = {nullptr, true, false, 0, -1, 1e300, -1e300, 18446744073709551615u, "", "0", "-0", "1x",
                           "99999999999999999999999", "中文", Json::array(), Json::object(), Json::array({nullptr}),
                           Json::array({Json::object()}), Json::array({{{"count", nullptr}}}),
                           Json::array({{{"count", Json::array()}}}), Json::array({1, "a"}),
                           Json::object({{"ads", 1}, {"status", Json::object()}, {"isCollected", Json::array()}}),
                           deep};
    const char* keys[] = {"code", "message", "data", "tips", "msg", "count"};
    for (const api::Endpoint& endpoint : HTTPManager::endpoints()) {
        for (const char* key : keys) {
            for (const Json& value : values) {
                Json answer = {{"code", 0}, {key, value}};
                // Calls the mapping directly, without server or run loop, so many answers stay
                // cheap.
                api::Outcome outcome = api::answerOutcome(endpoint, answer);
                // Callers tell the two kinds apart by which value is set, so at most one may be
                // non-null.
                if (endpoint.reply == api::Reply::ArrayOrDict && outcome.done) {
                    EXPECT_TRUE(outcome.first.is_null() || outcome.second.is_null()) << endpoint.name;
                }
                // Modifiers are bit flags and are tested one by one. Refusals are left out, as
                // these promises concern completed outcomes.
                if ((endpoint.modifiers & api::Array) && outcome.done) {
                    EXPECT_TRUE(outcome.first.is_null() || outcome.first.is_array()) << endpoint.name;
                }
                if ((endpoint.modifiers & api::ArrayOrEmpty) && outcome.done) {
                    // Stricter than the check above: null is not allowed either, so a null data
                    // must come out as [].
                    EXPECT_TRUE(outcome.first.is_array()) << endpoint.name;
                }
            }
        }
    }
}
