#pragma once
// A scripted HTTP server on 127.0.0.1 for tests: answers per path (and per "action" or any
// other field), records every request it received, and can delay, truncate or refuse.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"

namespace tallyo::test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ReceivedFile {
    std::string name;         // the part's field name
    std::string filename;
    std::string contentType;
    std::string content;
};

struct ReceivedRequest {
    std::string method;   // "GET", "POST"
    std::string path;     // decoded path as sent, e.g. "/vcode" or "//api/liker/add"
    std::string target;   // path and query exactly as on the request line
    Pairs query;          // decoded query fields in order
    Pairs form;           // url-encoded body fields in order, or the text parts of a multipart body
    std::vector<ReceivedFile> files;  // parts of a multipart body that carry a file name
    Pairs headers;
    std::string body;     // raw body (empty for multipart: see form and files)

    // First value of the field; std::nullopt when absent.
    std::optional<std::string> queryValue(const std::string& name) const;
    std::optional<std::string> formValue(const std::string& name) const;
    // The query field, else the form field.
    std::optional<std::string> param(const std::string& name) const;
    // First header of that name, compared without case; empty when absent.
    std::string header(const std::string& name) const;
    std::vector<ReceivedFile> filesNamed(const std::string& name) const;
};

// What the server answers.
struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    Pairs headers;
    double delaySeconds = 0;  // wait this long before answering (time-out tests)
    // Announce the whole body but send only this many bytes of it, then close the connection.
    std::optional<size_t> truncateAfter;
    // Announce this many bytes of body (more than it has), send the body, then close the
    // connection: an answer too large to hold, told by its header.
    std::optional<size_t> announcedBytes;
    // Wait until the server's release(name) after the request arrived (or the server's end):
    // an answer that comes exactly when the test lets it.
    std::optional<std::string> holdName;

    static Reply json(const Json& value, int status = 200);
    // The envelope most endpoints answer with: {"code": code, "message": message, "data": data}.
    static Reply envelope(const Json& code, const std::string& message, const Json& data);
    static Reply text(std::string body, std::string contentType = "text/plain", int status = 200);
    static Reply withStatus(int status, std::string body = "", std::string contentType = "text/html");

    Reply& delayed(double seconds) {
        delaySeconds = seconds;
        return *this;
    }
    Reply& truncated(size_t bytes) {
        truncateAfter = bytes;
        return *this;
    }
    Reply& announcing(size_t bytes) {
        announcedBytes = bytes;
        return *this;
    }
    Reply& heldUntilReleased(std::string name = "") {
        holdName = std::move(name);
        return *this;
    }
};

using Handler = std::function<Reply(const ReceivedRequest&)>;

class LoopbackServer {
public:
    // Starts listening on an ephemeral port of 127.0.0.1; ready when the constructor returns.
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT/"
    std::string baseUrl() const;
    // baseUrl() followed by `path` without its leading "/".
    std::string url(const std::string& path) const;

    // Scripts an answer. `route` is a path, optionally followed by conditions on fields:
    // "/vcode", "/address_book?action=add", "/rest.php?r=rww/one2one". A condition holds when
    // the query or the form has that value. The route with the most conditions that hold
    // wins; among equals, the latest scripted. Paths also match with doubled slashes
    // collapsed ("//api/liker/add" matches "/api/liker/add").
    void on(const std::string& route, Reply reply);
    void on(const std::string& route, Handler handler);
    // Shorthand for on(path + "?action=" + action, ...).
    void on(const std::string& path, const std::string& action, Reply reply);
    // Answers requests no route matches (default: status 404 with a JSON envelope).
    void otherwise(Handler handler);
    // Forgets every route and every recorded request.
    void reset();
    // Lets the answers held under `name` (heldUntilReleased) whose requests already arrived go.
    void release(const std::string& name = "");

    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requestsTo(const std::string& path) const;
    size_t requestCount() const;
    // The latest request; fails the current test when there is none.
    ReceivedRequest lastRequest() const;
    // The latest request to `path`; fails the current test when there is none.
    ReceivedRequest lastRequestTo(const std::string& path) const;
    // Blocks until `count` requests arrived in all, or `timeoutSeconds` went by.
    bool waitForRequests(size_t count, double timeoutSeconds = 5) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Binds a socket to an ephemeral port of 127.0.0.1; returns the port (0 when it cannot).
int bindLoopback(int fd);

// An address on 127.0.0.1 where nothing listens: connections are refused.
std::string refusedUrl();

// Accepts connections on 127.0.0.1 and closes each at once without answering.
class ClosingServer {
public:
    ClosingServer();
    ~ClosingServer();
    ClosingServer(const ClosingServer&) = delete;
    ClosingServer& operator=(const ClosingServer&) = delete;
    std::string baseUrl() const;

private:
    int socket_ = -1;
    int port_ = 0;
    struct Runner;
    std::unique_ptr<Runner> runner_;
};

// An https server on 127.0.0.1 with a freshly made self-signed certificate, answering "ok" to
// everything: a client that verifies certificates must refuse it.
class SelfSignedTlsServer {
public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;
    // "https://127.0.0.1:PORT/"
    std::string baseUrl() const;
    size_t requestCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tallyo::test
