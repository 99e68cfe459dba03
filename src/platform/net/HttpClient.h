#pragma once
// HTTP transfers on libcurl. One worker thread drives every transfer through a curl multi
// handle; each result comes back on the main run loop, exactly once, unless the transfer was
// cancelled or its owner is gone by then.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Result.h"

namespace net {

// Ordered name/value pairs: query fields, form fields, headers.
using Fields = std::vector<std::pair<std::string, std::string>>;

enum class Method { Get, Post, Multipart };

// What a transfer fetches. The kind decides which redirects are followed and, through the
// settings "net.<kind>.deadline" and "net.<kind>.maxBytes", how long it may take in all and how
// large its answer may be.
enum class Kind {
    Api,      // answers of the REST server: redirects only to the same scheme, host and port
    Picture,  // pictures: as Api, and http may move up to https on the same host
    Page,     // page data: as Picture
};

// True when a transfer of `kind` at `from` may follow a redirect to `to`: the same scheme, host
// and port, or, for pictures and pages, http moving up to https on the same host (at the same
// port or https's own). Never from https down to http.
bool redirectAllowed(const std::string& from, const std::string& to, Kind kind);

// One file part of a multipart body.
struct FilePart {
    std::string name;         // form field name, e.g. "file" or "file[]"
    std::string filename;     // sent in Content-Disposition
    std::string contentType;  // e.g. "image/png"
    std::string data;         // the bytes sent
};

struct Request {
    Method method = Method::Get;
    std::string url;  // absolute http or https address
    // GET: appended as the query; POST: the url-encoded body; Multipart: the text parts,
    // sent ahead of the file parts.
    Fields fields;
    std::vector<FilePart> files;  // Multipart only
    Fields headers;               // e.g. {"User-Agent", "..."}; replaces the client's default
    // Seconds without any progress (connecting, sending or receiving) before the transfer
    // fails with a time-out; 0 takes the client's default.
    double timeout = 0;
    // Answers longer than this many bytes fail instead (0: the cap of the request's kind); a
    // request may lower its kind's cap, never raise it. An answer whose Content-Length passes
    // the cap fails before its body is read; the body is held as it comes, never allocated at
    // the cap ahead of it.
    size_t maxBodyBytes = 0;
    Kind kind = Kind::Api;
    // Seconds the whole transfer may take, however steadily data arrives (0: the deadline of
    // the request's kind).
    double deadline = 0;
};

struct Response {
    long status = 0;
    std::string contentType;  // the Content-Type header as sent, parameters included
    std::string body;
    Fields headers;           // of the final answer (after redirects)
    std::string url;          // the final address

    bool isSuccess() const { return status >= 200 && status < 300; }
    // The content type lowercased and without parameters: "application/json".
    std::string mediaType() const;
    // First header of that name, compared without case; empty when absent.
    std::string header(const std::string& name) const;
};

// Transport failures (no connection, time-out or deadline passed, TLS, malformed address,
// connection dropped, a redirect the kind may not follow, an answer over its cap) arrive as
// errors with a text fit to show; any HTTP answer, whatever its status, arrives
// as a Response (see statusErrorText for callers that treat non-2xx as failure). The result is
// the completion's own: it may take the body rather than copy it.
using Completion = std::function<void(core::Result<Response>&& result)>;

// The caller's handle on a transfer. Dropping it does not cancel anything.
class Task {
public:
    // Stops the transfer; the completion is never called afterwards. Call on the main thread.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    // True once the result was delivered (or dropped because of cancel or a gone owner).
    bool isFinished() const { return finished_.load(); }
    // Tells this transfer from every other one of the run (counted from 1).
    uint64_t id() const { return id_; }

private:
    friend class HttpClient;
    friend struct Transfer;
    uint64_t id_ = 0;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::function<void()> wake_;  // asks the worker to notice the cancel
};
using TaskPtr = std::shared_ptr<Task>;

class HttpClient {
public:
    // The process-wide client; first use must be on the main thread.
    static HttpClient& shared();

    // Starts a transfer. `completion` runs on the main thread; it and whatever it captured
    // are released there too. With an `owner`, a result that arrives after the owner died
    // is dropped.
    TaskPtr send(Request request, Completion completion);
    TaskPtr send(Request request, Completion completion, std::weak_ptr<const void> owner);

    TaskPtr get(const std::string& url, Fields query, Completion completion, Kind kind = Kind::Api);
    TaskPtr post(const std::string& url, Fields form, Completion completion);
    TaskPtr postMultipart(const std::string& url, Fields form, std::vector<FilePart> files,
                          Completion completion);
    // Hands `result` to `completion` on the main loop, after this call returned, as a transfer
    // that ended with it would: for work refused before anything was sent. The task cancels it
    // like any other.
    TaskPtr deliverLocally(core::Result<Response> result, Completion completion);

    // The time-out of requests that set none (60 seconds unless changed).
    void setDefaultTimeout(double seconds);
    double defaultTimeout() const;
    // The user-agent of requests that set no "User-Agent" header.
    void setDefaultUserAgent(std::string userAgent);
    std::string defaultUserAgent() const;

    // Transfers started and not yet finished (for tests and diagnostics).
    size_t activeCount() const;
    // Cancels every transfer under way; none of their completions runs. Call on the main thread
    // (tests call it between cases, so no answer reaches the next one).
    void cancelAll();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    ~HttpClient();
    TaskPtr start(Request request, Completion completion,
                  std::optional<std::weak_ptr<const void>> owner);
    class Worker;
    std::unique_ptr<Worker> worker_;
    std::vector<std::weak_ptr<Task>> started_;  // main thread only; for cancelAll
    uint64_t lastTaskId_ = 0;                   // main thread only
};

// Text for an HTTP status outside 200-299, for callers that fail on it: "请求失败（500）".
std::string statusErrorText(long status);

// Percent-encodes everything but letters, digits and "-._~" (UTF-8 bytes one by one).
std::string percentEncode(const std::string& text);
// "a=1&b=x%20y": fields joined as a query or form body.
std::string encodeFields(const Fields& fields);
// Adds fields to an address: directly after a trailing "?" or "&", after "&" when the
// address already has a query, after "?" otherwise. No fields: the address unchanged.
std::string appendQuery(const std::string& url, const Fields& fields);

}  // namespace net
