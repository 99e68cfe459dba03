/*
 * Turns the end of a transfer into one Outcome, which says which block runs and with what values.
 * responseOutcome sorts out transfers without a readable answer and hands them to
 * transportFailureOutcome; a JSON object goes on to answerOutcome. There the reply term and the
 * code decide between done and fail, and the modifiers choose the message and shape the data.
 */
#include "api/ReplyMapping.h"

#include <algorithm>
#include <iterator>

#include "platform/core/JsonText.h"
#include "platform/core/ValueReading.h"

namespace api {

namespace {

// Gives a reference into `object`, or to one shared null when the key is missing or `object` is no
// record, so lookups on unexpected data need no checks. The reference must not outlive `object`.
const Json& field(const Json& object, const char* key) {
    static const Json missing;
    if (!object.is_object()) return missing;
    auto it = object.find(key);
    return it == object.end() ? missing : *it;
}

Outcome done(Message message = std::nullopt, Json first = nullptr, Json second = nullptr) {
    Outcome o;
    o.done = true;
    o.message = std::move(message);
    o.first = std::move(first);
    o.second = std::move(second);
    return o;
}

Outcome fail(Message message, bool shown = true) {
    Outcome o;
    o.flag = shown;
    o.message = std::move(message);
    return o;
}

// The first matching modifier wins, in the order Array, ArrayOrEmpty, Dict; with none of them the
// data passes unchanged, whatever its kind.
Json shaped(Json data, unsigned modifiers) {
    if (modifiers & Array) return data.is_array() ? std::move(data) : Json();
    if (modifiers & ArrayOrEmpty) return data.is_array() ? std::move(data) : Json::array();
    if (modifiers & Dict) return data.is_object() ? std::move(data) : Json();
    return data;
}

// A placeholder list whose first element is one field valued 0 ({"count": 0}) means no records.
bool isEmptyPlaceholder(const Json& data) {
    // An empty list is returned as it is, and the test also keeps front() off an empty array. Only
    // the first element counts: [{"count": 0}, {"id": 5}] is a placeholder too.
    if (!data.is_array() || data.empty()) return false;
    const Json& first = data.front();
    return first.is_object() && first.size() == 1 && core::valueInteger(first.begin().value()) == 0;
}

// The content types the JSON reader of GET and POST answers takes.
bool acceptableContentType(const net::Response& response) {
    static const char* accepted[] = {"application/json", "text/json", "text/javascript", "text/html", "text/plain"};
    std::string type = response.mediaType();
    return std::any_of(std::begin(accepted), std::end(accepted), [&](const char* a) { return type == a; });
}

}  // namespace

Outcome responseOutcome(const Endpoint& endpoint, const core::Result<net::Response>& result, bool upload,
                        bool* answered) {
    // Cleared first so that each early return below reports false; it turns true only once the
    // body has proved to be a JSON object.
    if (answered) *answered = false;
    if (!result.ok()) return transportFailureOutcome(endpoint, result.error());
    const net::Response& response = result.value();
    // Adds the HTTP status to outcomes where a response arrived. The transport error above returns
    // without it, so its httpStatus stays 0.
    auto withStatus = [&response](Outcome o) {
        o.httpStatus = response.status;
        return o;
    };
    if (!response.isSuccess()) return withStatus(transportFailureOutcome(endpoint, net::statusErrorText(response.status)));
    if (!upload && !acceptableContentType(response))
        return withStatus(transportFailureOutcome(endpoint, kUnacceptableContent));
    Json answer = core::parseJson(response.body);
    if (answer.is_discarded() || !answer.is_object())
        return withStatus(transportFailureOutcome(endpoint, kUnreadableAnswer));
    if (answered) *answered = true;
    return withStatus(answerOutcome(endpoint, std::move(answer)));
}

Outcome answerOutcome(const Endpoint& endpoint, Json answer) {
    const unsigned mods = endpoint.modifiers;
    const int64_t code = core::valueInteger(field(answer, "code"));
    const char* messageKey = (mods & FromTips) ? "tips" : (mods & FromMsg) ? "msg" : "message";
    Message message = core::valueText(field(answer, messageKey));
    // The payload moves out of the answer (lists can be long); the stored login answer keeps it.
    if (endpoint.reply == Reply::LoginStore && code == 0) HTTPManager::saveLoginResultDict(answer);
    Json data;
    // The move leaves null under "data" in the answer, so from here on the payload is read from
    // `data` only, and the login store has to come before it.
    if (answer.contains("data")) data = std::move(answer["data"]);

    // This term and StatusInMessage are settled before the general code test, because a nonzero
    // code does not always lead to their failure block.
    if (endpoint.reply == Reply::AlwaysDone) {
        Outcome o = done(core::valueText(field(answer, "tips")));
        o.flag = code == 0;
        return o;
    }
    if (endpoint.reply == Reply::StatusInMessage) {
        int64_t status = core::valueInteger(field(answer, "message"));
        Outcome o;
        // Code 5 with message 2 is done with number 5; code 5 with message 7 fails, with 7 as both
        // number and serverCode.
        if (code == 0 || status == 2 || status == 3) {
            o = done(message, std::move(data));
            o.number = code;
        } else {
            o = fail(message);
            o.number = status;
            o.serverCode = status;
        }
        return o;
    }
    // Replaced before the code test, so a refusal carries the "tips" text as well.
    if (endpoint.reply == Reply::SpecialQa) message = core::valueText(field(answer, "tips"));

    if (code != 0) {
        // The fixed texts replace the server's message; with both modifiers set, FailedText wins
        // because it is tested last.
        Message text = message;
        if (mods & RetryText) text = "请求失败,请稍后重试";
        if (mods & FailedText) text = "操作失败";
        Outcome o = fail(text, !(mods & Silent));
        o.serverCode = code;
        return o;
    }

    switch (endpoint.reply) {
    case Reply::Standard: {
        Outcome o = done(message, shaped(std::move(data), mods));
        // "count" stands beside "data" in the answer, not inside it, so it is still there after
        // the move.
        if (mods & Count) o.number = core::valueInteger(field(answer, "count"));
        return o;
    }
    case Reply::DoneOnly:
        return done();
    case Reply::MessageOnly:
        return done(message);
    case Reply::MessageNil:
        return done(message);
    case Reply::DataOnly:
        return done(std::nullopt, std::move(data));
    case Reply::LoginStore:
        return done(message, std::move(data));
    case Reply::ArrayOrDict:
        // Accepted: a list, a record, or (when the server sent neither) nothing to read.
        if (data.is_array()) return done(message, std::move(data));
        // A record travels in `second` with `first` null, so the block can tell it from a list.
        if (data.is_object()) return done(message, nullptr, std::move(data));
        return done(message);
    case Reply::SpecialAds: {
        const Json& ads = field(data, "ads");
        return done(message, ads.is_array() ? ads : Json());
    }
    case Reply::SpecialStatus: {
        Outcome o = done(message);
        o.number = core::valueInteger(field(data, "status"));
        return o;
    }
    case Reply::SpecialCollected: {
        Outcome o = done();
        o.truth = core::textIsTrue(core::valueText(field(data, "isCollected")).value_or(""));
        return o;
    }
    case Reply::SpecialQa:
        return done(message, isEmptyPlaceholder(data) ? Json::array() : std::move(data));
    case Reply::SpecialFirstItem:
        return done(message, data.is_array() && !data.empty() ? data.front() : Json());
    case Reply::SpecialFeedbackConfig:
        return done(message, field(data, "feedback_type"), field(data, "feedback_weixin"));
    // Both terms returned above; they are listed so that the switch names each Reply value.
    case Reply::AlwaysDone:
    case Reply::StatusInMessage:
        break;
    }
    return done(message, std::move(data));
}

Outcome transportFailureOutcome(const Endpoint& endpoint, const std::string& text) {
    // The failure is shown even for Silent endpoints, since that modifier quiets only refusals
    // read from an answer. AlwaysDone endpoints also end in their failure block here.
    Outcome o = fail(text);
    if (endpoint.reply == Reply::StatusInMessage) {
        o.number = 9;
        o.serverCode = 9;
    }
    return o;
}

}  // namespace api
