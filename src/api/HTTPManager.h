#pragma once
// The client of the maker's REST server: one class method per endpoint (listed in
// Endpoints.def), each sending the caller's dictionary unchanged and mapping the JSON answer onto
// the caller's completion and failure blocks by the endpoint's reply term.
//
// How callers learn the outcome: every call ends in exactly one call of one of its two blocks
// (a null block is not called), on the main thread, never before the method has returned. The
// first argument of the completion block says whether the server accepted the request: it is
// false only when one of the always-done deletes was refused (the block still gets the "tips"
// text; the caller keeps or restores the record). The first argument of the failure block says
// whether the caller shows the message: it is false for refusals its callers keep quiet
// (silent-on-error endpoints): the caller ends its loading state and shows nothing new.
//
// Each call returns the request's handle (api::Request): its id and cancel(). A screen keeps the
// handles of the loads whose answers only it shows (QHBaseViewController::track), so they end
// with it; a request that changes something on the server is let go (`(void)`) and runs to its
// end whatever becomes of the screen.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/Json.h"
#include "platform/net/RequestHandle.h"

namespace api {

enum class Verb { Get, Post, UploadOne, UploadMany };
enum class Base { Main, Legacy, Pay };
enum class Reply {
    Standard,         // done(message, data)
    DoneOnly,         // done()
    MessageOnly,      // done(message)
    MessageNil,       // done(message, nil)
    DataOnly,         // done(data)
    LoginStore,       // stores the whole answer, then done(message, data)
    AlwaysDone,       // code not tested: done(tips)
    ArrayOrDict,      // done(message, data as list or nil, data as record or nil)
    StatusInMessage,  // done(code, message, data) / fail(status, message); status read from the message
    SpecialAds,       // done(message, data.ads when an array)
    SpecialStatus,    // done(message, integer of data.status)
    SpecialCollected, // done(truth of data.isCollected)
    SpecialQa,        // done(tips, data), an empty list when its first element is a lone zero field
    SpecialFirstItem, // done(message, first element of data)
    SpecialFeedbackConfig,  // done(message, data.feedback_type, data.feedback_weixin)
};
enum Modifier : unsigned {
    Plain = 0,  // no modifier
    Silent = 1u << 0,        // refusals are kept quiet (failure block with false)
    RetryText = 1u << 1,     // refusals carry "请求失败,请稍后重试"
    FailedText = 1u << 2,    // refusals carry "操作失败"
    FromTips = 1u << 3,      // the message comes from "tips"
    FromMsg = 1u << 4,       // the message comes from "msg"
    AsText = 1u << 5,        // the message is read as text (every message is: kept for the record)
    Array = 1u << 6,         // data only when it is an array, else null
    ArrayOrEmpty = 1u << 7,  // data when it is an array, else an empty array
    Count = 1u << 8,         // done gets the integer of "count" after data
    Dict = 1u << 9,          // data only when it is a dictionary, else null
};

// The message of an answer: a text (a number as its decimal text); nullopt when missing or of
// another kind.
using Message = std::optional<std::string>;

using DoneBlock = std::function<void(bool accepted)>;
using MessageBlock = std::function<void(bool accepted, const Message& message)>;
// The data is the block's own: a block that keeps it takes it by value and moves it on, so a
// long list is not copied between the answer and the screen.
using CompletionBlock = std::function<void(bool accepted, const Message& message, Json data)>;
using DataBlock = std::function<void(bool accepted, const Json& data)>;
using CountBlock = std::function<void(bool accepted, const Message& message, const Json& data, int64_t count)>;
using ListRecordBlock =
    std::function<void(bool accepted, const Message& message, const Json& list, const Json& record)>;
using FeedbackConfigBlock =
    std::function<void(bool accepted, const Message& message, const Json& feedbackType, const Json& feedbackWeixin)>;
using StatusBlock = std::function<void(bool accepted, int64_t code, const Message& message, const Json& data)>;
using FlagBlock = std::function<void(bool accepted, bool isCollected)>;
using MessageNumberBlock = std::function<void(bool accepted, const Message& message, int64_t status)>;

// A request's handle (see the top of this file).
using Request = net::RequestHandle;

// Why a request failed, as one value.
struct Failure {
    // Whether the caller shows the message: false for refusals its callers keep quiet.
    bool shown = true;
    Message message;
    // The HTTP status of the answer; 0 when none arrived (no connection, nothing sent).
    long httpStatus = 0;
    // The server's code of a refusal: the answer's "code", or for the status endpoints the
    // status read from its "message" (9 when no readable answer came). Nothing when no readable
    // answer said.
    std::optional<int64_t> serverCode;
};

// The failure block of every endpoint: it gets the Failure. A block written for the parts it
// uses, (shown, message) or, for the status endpoints, (shown, status, message), is taken as
// it is.
class FailBlock {
public:
    FailBlock() = default;
    FailBlock(std::nullptr_t) {}
    template <class F>
        requires std::is_invocable_v<F&, const Failure&>
    FailBlock(F block) {
        if (isSet(block)) block_ = std::move(block);
    }
    template <class F>
        requires(!std::is_invocable_v<F&, const Failure&> && std::is_invocable_v<F&, bool, const Message&>)
    FailBlock(F block) {
        if (isSet(block))
            block_ = [block = std::move(block)](const Failure& failure) mutable { block(failure.shown, failure.message); };
    }
    template <class F>
        requires(!std::is_invocable_v<F&, const Failure&> && !std::is_invocable_v<F&, bool, const Message&> &&
                 std::is_invocable_v<F&, bool, int64_t, const Message&>)
    FailBlock(F block) {
        if (isSet(block))
            block_ = [block = std::move(block)](const Failure& failure) mutable {
                block(failure.shown, failure.serverCode.value_or(0), failure.message);
            };
    }

    explicit operator bool() const { return static_cast<bool>(block_); }
    void operator()(const Failure& failure) const { block_(failure); }

private:
    // An empty std::function handed in counts as no block.
    template <class F>
    static bool isSet(const F& block) {
        if constexpr (std::is_constructible_v<bool, const F&>) return static_cast<bool>(block);
        else return true;
    }
    std::function<void(const Failure&)> block_;
};
using StatusFailBlock = FailBlock;

// The block types of a reply term.
template <Reply R, unsigned M, bool HasCount = (M & Count) != 0>
struct Blocks {
    using Done = CompletionBlock;
    using Fail = FailBlock;
};
template <unsigned M>
struct Blocks<Reply::Standard, M, true> { using Done = CountBlock; using Fail = FailBlock; };
template <unsigned M>
struct Blocks<Reply::DoneOnly, M, false> { using Done = DoneBlock; using Fail = FailBlock; };
template <unsigned M>
struct Blocks<Reply::MessageOnly, M, false> { using Done = MessageBlock; using Fail = FailBlock; };
template <unsigned M>
struct Blocks<Reply::AlwaysDone, M, false> { using Done = MessageBlock; using Fail = FailBlock; };
template <unsigned M>
struct Blocks<Reply::DataOnly, M, false> { using Done = DataBlock; using Fail = FailBlock; };
template <unsigned M>
struct Blocks<Reply::ArrayOrDict, M, false> { using Done = ListRecordBlock; using Fail = FailBlock; };
template <unsigned M>
struct Blocks<Reply::SpecialFeedbackConfig, M, false> { using Done = FeedbackConfigBlock; using Fail = FailBlock; };
template <unsigned M>
struct Blocks<Reply::StatusInMessage, M, false> { using Done = StatusBlock; using Fail = StatusFailBlock; };
template <unsigned M>
struct Blocks<Reply::SpecialCollected, M, false> { using Done = FlagBlock; using Fail = FailBlock; };
template <unsigned M>
struct Blocks<Reply::SpecialStatus, M, false> { using Done = MessageNumberBlock; using Fail = FailBlock; };

// One line of Endpoints.def.
struct Endpoint {
    const char* name;
    Verb verb;
    Base base;
    const char* path;
    Reply reply;
    unsigned modifiers;
};

}  // namespace api

class HTTPManager {
public:
    using enum api::Verb;
    using enum api::Base;
    using enum api::Reply;
    using enum api::Modifier;

#define ENDPOINT(method, verb, base, path, reply, mods)                                      \
    static api::Request method(const Json& parameters, api::Blocks<reply, (mods)>::Done completionBlock, \
                       api::Blocks<reply, (mods)>::Fail failBlock);
#include "api/Endpoints.def"
#undef ENDPOINT

    // Stores a login answer under the user default "login_result_dict", with the null values of
    // the first level of its "data" replaced by empty texts.
    static void saveLoginResultDict(const Json& answer);

    // "helper/<version>/iPhone/<system version>/<device name>/<new device id>/channelIOS".
    static std::string requestUserAgent();

    // The endpoint table and the absolute address of one of its lines.
    static std::span<const api::Endpoint> endpoints();
    static const api::Endpoint* endpoint(const std::string& method);
    static std::string address(const api::Endpoint& endpoint);
};
