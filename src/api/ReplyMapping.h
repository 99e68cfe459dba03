#pragma once
// How an answer (or a transport failure) maps onto an endpoint's blocks, by its reply term.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "platform/core/Result.h"
#include "platform/net/HttpClient.h"

namespace api {

// Which block to call and with what; each typed block takes the values its shape has.
struct Outcome {
    bool done = false;  // the completion block, else the failure block
    bool flag = true;   // the first argument (see HTTPManager.h)
    Message message;
    Json first;         // data, the list, or the first extra value
    Json second;        // the record, or the second extra value
    int64_t number = 0; // count, code or status
    bool truth = false; // isCollected
    long httpStatus = 0;                // of the answer; 0 when none arrived
    std::optional<int64_t> serverCode;  // of a refusal a readable answer made
};

// Texts of answers the JSON reader cannot take.
inline constexpr const char* kUnacceptableContent = "服务器返回了无法识别的内容";
inline constexpr const char* kUnreadableAnswer = "服务器返回的数据格式不正确";

// The outcome of a transfer: transport failures, HTTP statuses outside 200-299, content types
// the JSON reader refuses (not for uploads, whose reader takes raw bytes) and bodies that are not
// a JSON object go to the failure block; `answered` tells whether a readable answer arrived.
Outcome responseOutcome(const Endpoint& endpoint, const core::Result<net::Response>& result, bool upload,
                        bool* answered = nullptr);
// An answer that arrived and is a JSON object. Login-store endpoints store it on success.
Outcome answerOutcome(const Endpoint& endpoint, Json answer);
// No usable answer: `text` says why.
Outcome transportFailureOutcome(const Endpoint& endpoint, const std::string& text);

}  // namespace api
