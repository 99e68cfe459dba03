#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace tallyo::test {

namespace {

// A stop() that comes before the listening loop has started is lost and the loop then runs
// for ever, so a server is handed out only once it is running.
template <typename Server>
void waitUntilRunning(const Server& server) {
    // Polled every millisecond, for at most ten seconds, so a server that cannot start does not
    // hang the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string lowercase(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 are where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Gives -1 for anything but a hex digit, which decode() relies on to tell a real escape from a
// stray percent sign.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding: "a%2Bb+c" becomes "a+b c". A percent sign without two hex digits after it
// is kept as it is, so "100%" comes through unchanged.
std::string decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Splits before decoding, so an encoded & or = inside a value does not split it. Order and
// repeated names are kept and empty pieces dropped: "a=1&&b" gives (a, 1) and (b, empty). Only the
// first = of a piece divides it, so "a=b=c" gives a the value "b=c".
Pairs parseFields(const std::string& text) {
    Pairs out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            if (eq == std::string::npos) {
                out.emplace_back(decode(piece), "");
            } else {
                out.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
            }
        }
        // For the last piece end is the text's size, so start passes it by one and the loop ends;
        // an empty text takes one pass and adds nothing.
        start = end + 1;
    }
    return out;
}

// The first of repeated names wins. A name present with an empty value gives an empty string, not
// nullopt.
std::optional<std::string> find(const Pairs& pairs, const std::string& name) {
    for (const auto& [key, value] : pairs) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// "//a///b/" becomes "/a/b/": runs shrink to one slash, but a slash at the end stays and still
// tells two paths apart.
std::string collapseSlashes(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    return out;
}

std::string withLeadingSlash(const std::string& path) { return !path.empty() && path[0] == '/' ? path : "/" + path; }

// Conditions are fields a request must carry with exactly these values; order is the place in
// which the route was added and settles ties in match().
struct Route {
    std::string path;
    Pairs conditions;
    Handler handler;
    uint64_t order = 0;
};

// Reads "path?name=value&...". Without a question mark the position is npos, so substr takes the
// whole pattern as the path. The conditions are decoded like a request's fields, so both sides
// compare in plain form.
Route parseRoute(const std::string& pattern, Handler handler, uint64_t order) {
    Route route;
    size_t question = pattern.find('?');
    route.path = withLeadingSlash(pattern.substr(0, question));
    if (question != std::string::npos) route.conditions = parseFields(pattern.substr(question + 1));
    route.handler = std::move(handler);
    route.order = order;
    return route;
}

// Copies what a test may ask about out of the library's request, so the record outlives the
// connection. The query is parsed from the raw target, which keeps its fields in the order they
// were sent.
ReceivedRequest record(const httplib::Request& req) {
    ReceivedRequest received;
    received.method = req.method;
    received.path = req.path;
    received.target = req.target;
    size_t question = req.target.find('?');
    if (question != std::string::npos) received.query = parseFields(req.target.substr(question + 1));
    for (const auto& [name, value] : req.headers) {
        // cpp-httplib adds the peer's address as pseudo headers.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        received.headers.emplace_back(name, value);
    }
    // A multipart part with a file name is a file, one without is a form field; body is left empty
    // for such requests.
    if (req.is_multipart_form_data()) {
        for (const auto& [name, part] : req.files) {
            if (part.filename.empty()) {
                received.form.emplace_back(name, part.content);
            } else {
                received.files.push_back({name, part.filename, part.content_type, part.content});
            }
        }
    } else {
        received.body = req.body;
        // A prefix test, so a content type followed by "; charset=..." still counts. The raw body
        // is kept beside the parsed fields.
        if (lowercase(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0) {
            received.form = parseFields(req.body);
        }
    }
    return received;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::optional<std::string> ReceivedRequest::queryValue(const std::string& name) const { return find(query, name); }
std::optional<std::string> ReceivedRequest::formValue(const std::string& name) const { return find(form, name); }

// The query goes before the form, even when its value there is empty. Route conditions are looked
// up through this, so they match a field sent either way.
std::optional<std::string> ReceivedRequest::param(const std::string& name) const {
    if (auto value = queryValue(name)) return value;
    return formValue(name);
}

// Names compare without regard to case, as HTTP has them. A missing header and an empty one both
// give an empty string.
std::string ReceivedRequest::header(const std::string& name) const {
    std::string wanted = lowercase(name);
    for (const auto& [key, value] : headers) {
        if (lowercase(key) == wanted) return value;
    }
    return {};
}

std::vector<ReceivedFile> ReceivedRequest::filesNamed(const std::string& name) const {
    std::vector<ReceivedFile> out;
    for (const auto& file : files) {
        if (file.name == name) out.push_back(file);
    }
    return out;
}

Reply Reply::json(const Json& value, int status) {
    Reply reply;
    reply.status = status;
    reply.body = value.dump();
    return reply;
}

// The code goes into the JSON body only; the HTTP status stays at json()'s default, so a refusal
// by the application still arrives as an ordinary answer.
Reply Reply::envelope(const Json& code, const std::string& message, const Json& data) {
    return json(Json{{"code", code}, {"message", message}, {"data", data}});
}

Reply Reply::text(std::string body, std::string contentType, int status) {
    Reply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    return reply;
}

Reply Reply::withStatus(int status, std::string body, std::string contentType) {
    return text(std::move(body), std::move(contentType), status);
}

// ---------------------------------------------------------------------------------------------

struct LoopbackServer::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Guards stopping, routes, nextOrder, fallback, received and releases, which test threads and
    // the server's threads both touch.
    mutable std::mutex mutex;
    // Shared by waits for different things (arrivals, releases, the end of a delay), so it is
    // signalled with notify_all, and each wait checks its own condition.
    mutable std::condition_variable changed;
    bool stopping = false;
    std::vector<Route> routes;
    uint64_t nextOrder = 0;
    Handler fallback;
    std::vector<ReceivedRequest> received;
    // How often each hold name was released.
    std::map<std::string, uint64_t> releases;

    // Under `mutex`.
    Handler match(const ReceivedRequest& request) {
        // The route with the most conditions wins, and among equals the one added last. With
        // "/api?action=x" added first and "/api" second, a request with action=x still gets the
        // first; adding "/api?action=x" again replaces its answer.
        const Route* best = nullptr;
        std::string collapsed = collapseSlashes(request.path);
        for (const auto& route : routes) {
            if (route.path != request.path && collapseSlashes(route.path) != collapsed) continue;
            // A missing field is nullopt and so equals no value, not even an empty one. A route
            // without conditions holds for any request to its path.
            bool holds = std::all_of(route.conditions.begin(), route.conditions.end(), [&](const auto& condition) {
                return request.param(condition.first) == condition.second;
            });
            if (!holds) continue;
            if (!best || route.conditions.size() > best->conditions.size() ||
                (route.conditions.size() == best->conditions.size() && route.order > best->order)) {
                best = &route;
            }
        }
        // Returned by value, so the chosen handler stays usable once the mutex is let go, even if
        // reset() clears the routes.
        if (best) return best->handler;
        return fallback;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest request = record(req);
        // The releases so far: a held answer waits for one made after its request arrived.
        std::map<std::string, uint64_t> releasedBefore;
        // The answer is chosen as the request is counted: a test that saw it arrive and then
        // scripts the next answer (another hold) never changes this one's, however slowly this
        // thread runs.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            received.push_back(request);
            releasedBefore = releases;
            handler = match(request);
        }
        // Sent before the answer is made, so waitForRequests() can return while this answer is
        // still delayed or held.
        changed.notify_all();
        // Runs without the mutex: a handler may call on() or requests() on this server, which
        // would deadlock if it were still held.
        Reply reply = handler ? handler(request)
                              : Reply::json(Json{{"code", 404}, {"message", "no answer scripted for " + request.path}}, 404);
        if (reply.delaySeconds > 0) {
            // The predicate looks only at stopping, so arrivals and releases do not cut the delay
            // short, while the destructor does.
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [this] { return stopping; });
        }
        if (reply.holdName) {
            std::unique_lock lock(mutex);
            const std::string& name = *reply.holdName;
            // Counts are compared, not a flag: with 2 releases at arrival the answer waits for the
            // third, and that one lets go every answer held under the name. A release made during
            // the delay above counts too. A name never released reads as 0 on both sides.
            changed.wait(lock, [&] { return stopping || releases[name] != releasedBefore[name]; });
        }
        // A whole answer asked for in ranges goes out as the part asked for (players seek so).
        res.status = reply.status == 200 && !req.ranges.empty() && !reply.truncateAfter && !reply.announcedBytes ? 206 : reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
        if (reply.truncateAfter || reply.announcedBytes) {
            // With a body of 100 bytes and truncateAfter 40, 100 bytes are announced and 40 sent.
            // With announcedBytes 500 and no truncateAfter, all 100 are sent and 500 announced.
            // Either way the client is left waiting for bytes that never come.
            size_t keep = std::min(reply.truncateAfter.value_or(reply.body.size()), reply.body.size());
            // The provider runs after this function has returned, so it shares ownership of the
            // body instead of referring to the local reply.
            auto body = std::make_shared<std::string>(std::move(reply.body));
            res.set_content_provider(reply.announcedBytes.value_or(body->size()), reply.contentType,
                                     [body, keep](size_t, size_t, httplib::DataSink& sink) {
                                         if (keep > 0) sink.write(body->data(), keep);
                                         return false;  // drops the connection mid-body
                                     });
        } else {
            res.set_content(reply.body, reply.contentType.c_str());
        }
    }
};

LoopbackServer::LoopbackServer() : state_(std::make_unique<State>()) {
    // All methods and paths lead to the one handler; choosing by path and field is left to
    // match().
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { state_->handle(req, res); };
    state_->server.Get(".*", handler);
    state_->server.Post(".*", handler);
    state_->server.Put(".*", handler);
    state_->server.Delete(".*", handler);
    state_->server.Patch(".*", handler);
    state_->server.Options(".*", handler);
    // One request per connection: a pooled client connection would hold the server open at exit.
    state_->server.set_keep_alive_max_count(1);
    // Without TCP_NODELAY a reused connection waits on delayed ACKs (~40 ms a request).
    state_->server.set_tcp_nodelay(true);
    // Binding comes before the thread starts, so the port is known, and a failure can be thrown,
    // on the constructing thread.
    state_->port = state_->server.bind_to_any_port("127.0.0.1");
    if (state_->port <= 0) throw std::runtime_error("loopback server cannot bind");
    state_->thread = std::thread([this] { state_->server.listen_after_bind(); });
    waitUntilRunning(state_->server);
}

LoopbackServer::~LoopbackServer() {
    {
        // stopping is set and signalled before the server stops: a held answer would otherwise
        // keep its worker waiting, and the join below would never return.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->server.stop();
    if (state_->thread.joinable()) state_->thread.join();
}

int LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(state_->port) + "/"; }

std::string LoopbackServer::url(const std::string& path) const {
    return baseUrl() + (!path.empty() && path[0] == '/' ? path.substr(1) : path);
}

// The reply is copied into the handler and again for each request, so one scripted answer serves
// any number of them.
void LoopbackServer::on(const std::string& route, Reply reply) {
    on(route, Handler([reply](const ReceivedRequest&) { return reply; }));
}

void LoopbackServer::on(const std::string& route, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->routes.push_back(parseRoute(route, std::move(handler), state_->nextOrder++));
}

// The action becomes part of a pattern that is decoded, so a +, & or % in it must already be
// percent-encoded.
void LoopbackServer::on(const std::string& path, const std::string& action, Reply reply) {
    on(path + "?action=" + action, std::move(reply));
}

void LoopbackServer::otherwise(Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->fallback = std::move(handler);
}

// Release counts stay: zeroing them would change what a held answer compares against and could let
// it go. Requests already being answered keep the handler they were given.
void LoopbackServer::reset() {
    std::lock_guard lock(state_->mutex);
    state_->routes.clear();
    state_->fallback = nullptr;
    state_->received.clear();
}

// Frees only answers whose requests have arrived; a release made earlier is not saved up for later
// ones.
void LoopbackServer::release(const std::string& name) {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->releases[name];
    }
    state_->changed.notify_all();
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

// The query plays no part, and paths compare with slashes collapsed, as in match(). Requests come
// in order of arrival.
std::vector<ReceivedRequest> LoopbackServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    std::vector<ReceivedRequest> out;
    std::string wanted = collapseSlashes(withLeadingSlash(path));
    for (const auto& request : state_->received) {
        if (collapseSlashes(request.path) == wanted) out.push_back(request);
    }
    return out;
}

size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->received.size();
}

// No request is a test failure that does not stop the test: the caller goes on with an empty
// record. requestsTo() takes the mutex itself, so it is not taken here.
ReceivedRequest LoopbackServer::lastRequestTo(const std::string& path) const {
    auto sent = requestsTo(path);
    if (sent.empty()) {
        ADD_FAILURE() << "the loopback server received no request to " << path;
        return {};
    }
    return sent.back();
}

ReceivedRequest LoopbackServer::lastRequest() const {
    std::lock_guard lock(state_->mutex);
    if (state_->received.empty()) {
        ADD_FAILURE() << "the loopback server received no request";
        return {};
    }
    return state_->received.back();
}

// Counts all requests since the start or the last reset(), not new ones: to wait for one more,
// pass the present count plus one. False means the time ran out.
bool LoopbackServer::waitForRequests(size_t count, double timeoutSeconds) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                    [&] { return state_->received.size() >= count; });
}

// ---------------------------------------------------------------------------------------------

int bindLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

std::string refusedUrl() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = bindLoopback(fd);
    close(fd);  // bound but never listened on, and now closed: nothing answers there
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

struct ClosingServer::Runner {
    std::thread thread;
};

// Unlike refusedUrl(), the connection is made and then closed without an answer, so a client meets
// a dropped connection and not a refused one.
ClosingServer::ClosingServer() : runner_(std::make_unique<Runner>()) {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    port_ = bindLoopback(socket_);
    if (port_ <= 0 || listen(socket_, 16) != 0) throw std::runtime_error("closing server cannot listen");
    // The thread gets its own copy of the descriptor and so never touches the object.
    int fd = socket_;
    runner_->thread = std::thread([fd] {
        for (;;) {
            int client = accept(fd, nullptr, nullptr);
            if (client < 0) return;  // the listening socket was shut down
            close(client);
        }
    });
}

ClosingServer::~ClosingServer() {
    // The shutdown makes the blocked accept fail and the thread return. The descriptor is closed
    // only after the join, since its number could otherwise be given to another file while the
    // thread still used it.
    shutdown(socket_, SHUT_RDWR);
    if (runner_->thread.joinable()) runner_->thread.join();
    close(socket_);
}

std::string ClosingServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// ---------------------------------------------------------------------------------------------

struct SelfSignedTlsServer::State {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    // Raised on the server's threads and read by the test without a mutex, hence atomic.
    std::atomic<size_t> requests{0};

    State() {
        key = EVP_EC_gen("P-256");
        certificate = X509_new();
        if (!key || !certificate) throw std::runtime_error("cannot make a test certificate");
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Offsets in seconds from now: valid from an hour ago until an hour ahead, so a new
        // certificate is made for each server.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject are the same name, and the key signs its own certificate: no known
        // authority vouches for it. Signing comes last because the signature covers all the fields
        // set above.
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
        server = std::make_unique<httplib::SSLServer>(certificate, key);
        if (!server->is_valid()) throw std::runtime_error("cannot start a test https server");
    }
    ~State() {
        // The server goes first, as it was built on the certificate and key freed after it.
        server.reset();
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

SelfSignedTlsServer::SelfSignedTlsServer() : state_(std::make_unique<State>()) {
    State* state = state_.get();
    state->server->Get(".*", [state](const httplib::Request&, httplib::Response& res) {
        ++state->requests;
        res.set_content("ok", "text/plain");
    });
    state->server->set_keep_alive_max_count(1);
    state->server->set_tcp_nodelay(true);
    state->port = state->server->bind_to_any_port("127.0.0.1");
    if (state->port <= 0) throw std::runtime_error("test https server cannot bind");
    state->thread = std::thread([state] { state->server->listen_after_bind(); });
    waitUntilRunning(*state->server);
}

// Stopping and joining come before state_ is destroyed, because the handler and the thread hold a
// bare pointer to it.
SelfSignedTlsServer::~SelfSignedTlsServer() {
    state_->server->stop();
    if (state_->thread.joinable()) state_->thread.join();
}

std::string SelfSignedTlsServer::baseUrl() const { return "https://127.0.0.1:" + std::to_string(state_->port) + "/"; }

// Counts requests that reached the handler; a client that rejects the certificate ends the
// handshake before that and leaves the count unchanged.
size_t SelfSignedTlsServer::requestCount() const { return state_->requests.load(); }

}  // namespace tallyo::test
