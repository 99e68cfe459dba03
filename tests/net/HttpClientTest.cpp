/*
 * Drives the shared HTTP client over real loopback sockets and checks what the server received
 * against what the completion was given. roundTrip sends a request and runs the main loop until
 * its result is back, because completions are delivered on that loop. Two small servers written on
 * raw sockets supply behaviour a scripted reply does not: one drips its body, the other hangs up
 * on reused connections. Both run threads of their own, which their destructors must wake and
 * join. The client and the settings are shared by the tests, so idle connections and changed
 * values outlast a single request.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "support/LoopbackServer.h"
#include "support/Waits.h"

using core::RunLoop;
using net::Fields;
using net::HttpClient;
using net::Method;
using net::Request;
using net::Response;
using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

namespace {

// Sends and runs the main loop until the result is back.
core::Result<Response> roundTrip(Request request, double wait = 10) {
    std::optional<core::Result<Response>> result;
    HttpClient::shared().send(std::move(request), [&](const core::Result<Response>& r) { result = r; });
    // EXPECT and not ASSERT, because the function has to return a value.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, wait)) << "no result in time";
    // A timed-out wait becomes an ordinary failed result, so callers can test ok() without meeting
    // an empty optional.
    return result.value_or(core::fail("no result"));
}

// Answers every request with a large announced body and then sends it one byte every 50 ms, so
// the transfer never stalls long enough for the no-progress time-out.
class DripServer {
public:
    // The socket is listening before the thread starts, so a client may connect as soon as the
    // constructor returns, even if accept() has not been reached yet.
    DripServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        port_ = tallyo::test::bindLoopback(listener_);
        listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    // The flag ends a running drip at its next step, and shutting the listener down wakes a
    // blocked accept(). The join is needed because destroying a thread object that is still
    // joinable ends the process.
    ~DripServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/drip"; }

private:
    // Serves one client at a time: the next is accepted only after sending to the current one has
    // failed or the server is stopping.
    void serve() {
        for (;;) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // A request may arrive in pieces, so it reads until the blank line that ends the head.
            // No body is read, as this server is only sent GETs.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, size_t(got));
            }
            // Announces less than any cap of the tests, so that only its deadline ends it.
            std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 900\r\n\r\n";
            // MSG_NOSIGNAL makes a send to a client that has gone return an error; otherwise
            // SIGPIPE would end the test process.
            bool open = send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            while (open && !stopping_) {
                // At one byte per 50 ms the announced 900 bytes would take 45 seconds, far beyond
                // the deadlines of 0.2 to 0.6 seconds used in the test.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                open = send(client, " ", 1, MSG_NOSIGNAL) == 1;
            }
            close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic, since the destructor sets it while the serving thread reads it.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};


// Keeps a connection open after answering its first request, and hangs up on any later request
// on it (one the client sent on a connection it reused): it reads the request and closes the
// connection without a byte of answer, or after the start of one when `cutOnReuse`. A
// connection's first request is answered "ok" when `freshAnswers`, else hung up on alike.
// Requests to "/warm" are answered only once `warmConnections` of them have arrived, each on
// a connection of its own, so that the client keeps that many idle connections to the server.
class HangUpServer {
public:
    HangUpServer(bool freshAnswers, bool cutOnReuse, size_t warmConnections)
        : freshAnswers_(freshAnswers), cutOnReuse_(cutOnReuse), warmConnections_(warmConnections) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        port_ = tallyo::test::bindLoopback(listener_);
        listen(listener_, 16);
        acceptor_ = std::thread([this] { serve(); });
    }
    // The order matters. The acceptor is joined first, so no client or thread can be added while
    // the lists are walked. Shutting the clients down then wakes threads blocked in recv(), and
    // notify_all wakes those waiting for the warm-up. Descriptors are closed only after the joins,
    // when no thread uses them any longer.
    ~HangUpServer() {
        shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        {
            // stopping_ is set under the mutex its waiters test it with, so a thread about to wait
            // cannot miss the wake-up.
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (int client : clients_) shutdown(client, SHUT_RDWR);
        }
        warmed_.notify_all();
        for (auto& thread : threads_) thread.join();
        for (int client : clients_) close(client);
        close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Counts arrivals, not answers, so a request that was hung up on and sent again counts twice.
    // It is locked because connection threads add to the list while a test reads it.
    size_t received(const std::string& path) const {
        std::lock_guard lock(mutex_);
        return size_t(std::count(paths_.begin(), paths_.end(), path));
    }

private:
    void serve() {
        for (;;) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            // Held while the client and its thread are recorded, as the other threads and the
            // destructor use the same mutex.
            std::lock_guard lock(mutex_);
            clients_.push_back(client);
            threads_.emplace_back([this, client] { talk(client); });
        }
    }

    // One request's head and body; empty when the connection ended first.
    static std::string readRequest(int client) {
        std::string request;
        char buffer[4096];
        size_t headEnd;
        // Reads on until the head is complete; headEnd is then the position of the blank line's
        // first byte.
        while ((headEnd = request.find("\r\n\r\n")) == std::string::npos) {
            ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return {};
            request.append(buffer, size_t(got));
        }
        size_t bodyBytes = 0;
        // The header counts only when it lies before headEnd, so the same words inside a body are
        // ignored. The 15 is the length of "Content-Length:", and strtoul skips the space after
        // it.
        size_t field = request.find("Content-Length:");
        if (field != std::string::npos && field < headEnd) bodyBytes = std::strtoul(request.c_str() + field + 15, nullptr, 10);
        // The 4 covers the two line ends that close the head: with headEnd 100 and a body of 20
        // bytes the request is complete at 124. Bytes that came along with the head are counted
        // already.
        while (request.size() < headEnd + 4 + bodyBytes) {
            ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return {};
            request.append(buffer, size_t(got));
        }
        return request;
    }

    void talk(int client) {
        const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
        // first is true for one round only, and this is how the thread tells a fresh connection
        // from a reused one.
        for (bool first = true;; first = false) {
            std::string request = readRequest(client);
            if (request.empty()) return;
            // Takes the text between the first space and the next space or question mark: "GET
            // /warm HTTP/1.1" gives start 4, end 9 and the path "/warm".
            size_t pathStart = request.find(' ') + 1;
            std::string path = request.substr(pathStart, request.find_first_of(" ?", pathStart) - pathStart);
            // A unique_lock, because waiting on the condition has to release the mutex so that the
            // other warm-up requests can be counted.
            std::unique_lock lock(mutex_);
            paths_.push_back(path);
            if (path == "/warm" && first) {
                ++warmArrived_;
                warmed_.notify_all();
                // With a count of 4 the first three wait here and the fourth lets them all go.
                // Answering earlier would free a connection for the next warm-up request and leave
                // fewer idle ones. The 10 seconds bound the wait if a request fails to come.
                warmed_.wait_for(lock, std::chrono::seconds(10), [&] { return stopping_ || warmArrived_ >= warmConnections_; });
            }
            lock.unlock();
            // A warm-up request is answered even when fresh connections are to hang up, since
            // otherwise the client would have no idle connection to reuse.
            if (first && (path == "/warm" || freshAnswers_)) {
                if (send(client, ok.data(), ok.size(), MSG_NOSIGNAL) <= 0) return;
                continue;
            }
            if (!first && cutOnReuse_) {
                // Announces 10 bytes and sends 2, so the client has seen an answer begin before
                // the connection ends.
                std::string start = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nok";
                send(client, start.data(), start.size(), MSG_NOSIGNAL);
            }
            // Only shut down here; the descriptor stays in clients_ for the destructor to close.
            // Closing it now would let the system hand out the same number again, and the
            // destructor would then close a stranger's socket.
            shutdown(client, SHUT_RDWR);
            return;
        }
    }

    const bool freshAnswers_, cutOnReuse_;
    const size_t warmConnections_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    // Mutable so that the const received() can lock it. It guards the stop flag, the warm-up count
    // and the three lists below.
    mutable std::mutex mutex_;
    std::condition_variable warmed_;
    bool stopping_ = false;
    size_t warmArrived_ = 0;
    std::vector<int> clients_;
    std::vector<std::thread> threads_;
    std::vector<std::string> paths_;
};

}  // namespace

TEST(HttpClientTest, SendsEachKindOfRequestAndDeliversTheAnswer) {
    LoopbackServer server;
    struct Case {
        const char* name;
        Request request;
        std::string method, path;
        // The pairs as the server decoded them. The name 张三&李四=王 contains separators of a query,
        // so it comes back whole only if the client escaped it. A POST leaves the address's own
        // query alone and puts its fields in the form.
        Fields query, form;
        std::string body, contentType;
    };
    std::vector<Case> cases = {
        {"GET after a trailing ?",
         {Method::Get, server.url("api/vcode?"), {{"phone", "138 0013 8000"}, {"name", "张三&李四=王"}}},
         "GET", "/api/vcode", {{"phone", "138 0013 8000"}, {"name", "张三&李四=王"}}, {},
         R"({"code":0,"message":"好"})", "application/json"},
        {"GET without fields keeps the address",
         {Method::Get, server.url("api/vcode")}, "GET", "/api/vcode", {}, {}, R"({"code":0,"message":"好"})",
         "application/json"},
        {"POST form on an address that has a query",
         {Method::Post, server.url("rest.php?r=rww/one2one"), {{"userid", "7"}, {"password", "p@ss w+rd%"}}},
         "POST", "/rest.php", {{"r", "rww/one2one"}}, {{"userid", "7"}, {"password", "p@ss w+rd%"}}, "legacy",
         "text/html; charset=UTF-8"},
        {"POST with no fields", {Method::Post, server.url("api/vcode?")}, "POST", "/api/vcode", {}, {},
         R"({"code":0,"message":"好"})", "application/json"},
        {"multipart text parts", {Method::Multipart, server.url("upload"), {{"userid", "7"}, {"note", "备注"}}},
         "POST", "/upload", {}, {{"note", "备注"}, {"userid", "7"}}, R"({"code":0})", "application/json"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the earlier case's requests, so the count of one below belongs to this case; the
        // replies are scripted again after it.
        server.reset();
        server.on("/api/vcode", Reply::json({{"code", 0}, {"message", "好"}}));
        server.on("/rest.php?r=rww/one2one", Reply::text("legacy", "text/html; charset=UTF-8"));
        server.on("/upload", Reply::json({{"code", 0}}));

        auto result = roundTrip(c.request);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value().status, 200);
        EXPECT_EQ(result.value().body, c.body);
        EXPECT_EQ(result.value().contentType, c.contentType);
        ASSERT_EQ(server.requestCount(), 1u);
        auto received = server.lastRequest();
        EXPECT_EQ(received.method, c.method);
        EXPECT_EQ(received.path, c.path);
        EXPECT_EQ(received.query, c.query);
        auto form = received.form;
        // The expected form of the multipart case is written in name order to match, with note
        // before userid.
        if (c.request.method == Method::Multipart) std::sort(form.begin(), form.end());  // parts come back by name
        EXPECT_EQ(form, c.form);
    }
}

TEST(HttpClientTest, MultipartCarriesFilesAfterTheFieldsWithNameFileNameAndType) {
    LoopbackServer server;
    server.on("/ufiles", Reply::json({{"code", 0}}));
    // The length is given because the text contains zero bytes: without it the string would end
    // after the 8 bytes before the first zero and the check would miss binary content.
    std::string png("\x89PNG\r\n\x1a\n\0\0binary", 16);
    auto result = roundTrip({Method::Multipart, server.url("ufiles"), {{"userid", "7"}},
                             {{"file[]", "a.png", "image/png", png}, {"file[]", "b.jpg", "image/jpg", "jpeg-bytes"}}});
    ASSERT_TRUE(result.ok()) << result.error();
    auto received = server.lastRequestTo("/ufiles");
    EXPECT_EQ(received.formValue("userid"), "7");
    // Both files carry the same field name, so the server must get two parts, in the order given,
    // and not one replacing the other.
    auto files = received.filesNamed("file[]");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename, "a.png");
    EXPECT_EQ(files[0].contentType, "image/png");
    EXPECT_EQ(files[0].content, png);
    EXPECT_EQ(files[1].filename, "b.jpg");
    EXPECT_EQ(files[1].contentType, "image/jpg");
    EXPECT_EQ(files[1].content, "jpeg-bytes");
}

TEST(HttpClientTest, RequestHeadersReplaceTheDefaultUserAgent) {
    LoopbackServer server;
    server.on("/ua", Reply::text("ok"));
    // A Request is filled in order: method, address, fields, files, headers, then a deadline where
    // one is needed.
    ASSERT_TRUE(roundTrip({Method::Post, server.url("ua"), {}, {}, {{"User-Agent", "helper/6.0/iPhone/9.3"}}}).ok());
    EXPECT_EQ(server.lastRequestTo("/ua").header("user-agent"), "helper/6.0/iPhone/9.3");
    ASSERT_TRUE(roundTrip({Method::Multipart, server.url("ua"), {{"userid", "7"}}}).ok());
    // The second request sets no header of its own and gets the default back, so the replacement
    // held for one request and did not stay with the shared client.
    EXPECT_EQ(server.lastRequestTo("/ua").header("User-Agent"), HttpClient::shared().defaultUserAgent());
}

// A result fails when no usable answer came back; a 500 is still an answer, so callers have to
// look at isSuccess() or the status as well as ok().
TEST(HttpClientTest, AnyHttpStatusIsAnAnswerAndRedirectsAreFollowed) {
    LoopbackServer server;
    server.on("/boom", Reply::withStatus(500, "<html>Internal Server Error</html>"));
    Reply moved = Reply::withStatus(302);
    // A Location without scheme or host is resolved against the address of the request.
    moved.headers = {{"Location", "/new"}};
    server.on("/old", moved);
    server.on("/new", Reply::text("moved here"));

    auto failed = roundTrip({Method::Get, server.url("boom")});
    ASSERT_TRUE(failed.ok()) << failed.error();
    EXPECT_EQ(failed.value().status, 500);
    EXPECT_FALSE(failed.value().isSuccess());
    EXPECT_EQ(failed.value().mediaType(), "text/html");
    EXPECT_EQ(net::statusErrorText(500), "请求失败（500）");

    auto redirected = roundTrip({Method::Get, server.url("old")});
    ASSERT_TRUE(redirected.ok()) << redirected.error();
    EXPECT_EQ(redirected.value().body, "moved here");
    // The response carries the address finally reached, not the one asked for.
    EXPECT_EQ(redirected.value().url, server.url("new"));
}

TEST(HttpClientTest, RedirectsAreFollowedOnlyWithinTheRequestsOrigin) {
    LoopbackServer server, elsewhere;
    tallyo::test::SelfSignedTlsServer secure;
    const std::string port = std::to_string(server.port());
    auto redirect = [](const std::string& location) {
        // 307 keeps the method and the body, so a followed POST must deliver its form again; a 302
        // is commonly turned into a GET, which would drop it.
        Reply reply = Reply::withStatus(307);
        reply.headers = {{"Location", location}};
        return reply;
    };
    server.on("/same", redirect("/landed"));
    server.on("/other-host", redirect("http://localhost:" + port + "/landed"));
    server.on("/other-port", redirect(elsewhere.url("landed")));
    server.on("/up-same-port", redirect("https://127.0.0.1:" + port + "/landed"));
    server.on("/up-other-port", redirect(secure.baseUrl() + "landed"));
    server.on("/landed", Reply::text("landed"));
    elsewhere.on("/landed", Reply::text("landed elsewhere"));

    // The two texts tell the outcomes apart: refused means the redirect was not followed, while
    // the TLS error means the client did try the new address.
    const std::string refused = "服务器把请求转到了其他地址，已拒绝。";
    const std::string tlsFailed = "发生了SSL错误，无法建立与该服务器的安全连接。";
    struct Case {
        const char* name;
        const char* path;
        net::Kind kind;
        std::string error;  // empty: followed to "/landed"
    };
    std::vector<Case> cases = {
        {"same origin, form sent again", "same", net::Kind::Api, ""},
        {"other host name", "other-host", net::Kind::Api, refused},
        {"other port", "other-port", net::Kind::Api, refused},
        {"other port for a picture", "other-port", net::Kind::Picture, refused},
        {"answers may not move to https", "up-same-port", net::Kind::Api, refused},
        // Followed: the plain server cannot speak TLS, which shows the upgrade was tried.
        {"a picture may move to https", "up-same-port", net::Kind::Picture, tlsFailed},
        {"a page may not move to https on another port", "up-other-port", net::Kind::Page, refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Request request{Method::Post, server.url(c.path), {{"userid", "7"}, {"password", "hash"}}};
        request.kind = c.kind;
        // Landings add up over the cases, so each case compares with the count just before it.
        size_t landedBefore = server.requestsTo("/landed").size();
        auto result = roundTrip(request);
        if (c.error.empty()) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result.value().body, "landed");
            auto landed = server.requestsTo("/landed");
            ASSERT_EQ(landed.size(), landedBefore + 1);
            EXPECT_EQ(landed.back().formValue("password"), "hash");
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), c.error);
            EXPECT_EQ(server.requestsTo("/landed").size(), landedBefore);
        }
    }
    // Refusing must happen before anything is sent: the servers on other ports have received no
    // request, and so no password.
    EXPECT_EQ(elsewhere.requestCount(), 0u);
    EXPECT_EQ(secure.requestCount(), 0u);
}

TEST(HttpClientTest, RedirectRuleComparesSchemeHostAndPort) {
    using net::Kind;
    struct Case {
        const char* from;
        const char* to;
        // The kind matters for a move from http to https: pictures and pages may make it, answers
        // may not. The port must stay the same, 8080 to 8080, or go from default to default, 80 to
        // 443; 8080 to 9443 is refused.
        Kind kind;
        bool allowed;
    };
    std::vector<Case> cases = {
        {"http://a.example/x", "http://A.Example:80/y?z", Kind::Api, true},
        {"https://a.example/x", "https://a.example:443/y", Kind::Api, true},
        {"http://a.example:8080/x", "http://a.example:8081/x", Kind::Api, false},
        {"http://a.example/x", "http://b.example/x", Kind::Picture, false},
        {"http://a.example/x", "http://a.example.evil/x", Kind::Api, false},
        {"https://a.example/x", "http://a.example/x", Kind::Api, false},
        {"https://a.example/x", "http://a.example/x", Kind::Picture, false},
        {"https://a.example:8443/x", "http://a.example:8443/x", Kind::Page, false},
        {"http://a.example/x", "https://a.example/x", Kind::Api, false},
        {"http://a.example/x", "https://a.example/x", Kind::Picture, true},
        {"http://a.example:8080/x", "https://a.example:8080/x", Kind::Page, true},
        {"http://a.example:8080/x", "https://a.example:9443/x", Kind::Page, false},
        {"http://a.example/x", "https://b.example/x", Kind::Picture, false},
        {"http://a.example/x", "ftp://a.example/x", Kind::Picture, false},
        {"http://a.example/x", "not an address", Kind::Api, false},
        {"http://a.example/x", "http://user:pw@b.example/", Kind::Api, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(net::redirectAllowed(c.from, c.to, c.kind), c.allowed);
    }
}

// Each kind of transfer has an overall deadline and an answer cap, from the settings; past
// either the transfer fails, however steadily data arrives.
TEST(HttpClientTest, DeadlinesAndAnswerCapsFollowTheKindOfTransfer) {
    DripServer drip;
    LoopbackServer server;
    // 2000 bytes lie between the answer cap of 1000 and the picture cap of 5000 set below, so the
    // same body is too large for one kind and fine for the other.
    server.on("/big", Reply::text(std::string(2000, 'x')));
    // Announces 6000 bytes and sends ten: only a refusal from the header tells it as too large.
    server.on("/announced", Reply::text("0123456789").announcing(6000));
    auto& settings = core::Settings::shared();
    // The deadlines differ so that the time taken shows which applied: a picture must last at
    // least 0.55 seconds, which the 0.4 of answers could not give.
    settings.set("net.api.deadline", 0.4);
    settings.set("net.picture.deadline", 0.6);
    settings.set("net.api.maxBytes", 1000);
    settings.set("net.picture.maxBytes", 5000);
    settings.set("net.page.maxBytes", "not a number");  // the built-in cap stays

    const std::string timedOut = "请求超时。", tooLarge = "服务器的回应过大。";
    struct Case {
        const char* name;
        std::string url;
        net::Kind kind;
        double deadline;    // of the request itself; 0 takes the kind's
        // The smaller of the two caps holds: 1500 on a picture refuses the 2000 bytes although its
        // kind allows 5000, and 5000 on an answer leaves the kind's 1000 in force.
        size_t maxBytes;    // of the request itself; 0 takes the kind's
        std::string error;  // empty: the answer arrives
        // Bounds in seconds on the whole round trip. The lower one sits a little under the
        // deadline, and the upper one is wide enough for a slow machine.
        double atLeast, atMost;
    };
    std::vector<Case> cases = {
        {"an answer dripping past its deadline", drip.url(), net::Kind::Api, 0, 0, timedOut, 0.35, 3},
        {"a picture has its own deadline", drip.url(), net::Kind::Picture, 0, 0, timedOut, 0.55, 3},
        {"a request's own deadline wins", drip.url(), net::Kind::Picture, 0.2, 0, timedOut, 0.15, 3},
        {"an answer over the cap of answers", server.url("big"), net::Kind::Api, 0, 0, tooLarge, 0, 3},
        {"the same size is a fine picture", server.url("big"), net::Kind::Picture, 0, 0, "", 0, 3},
        {"a page keeps the built-in cap", server.url("big"), net::Kind::Page, 0, 0, "", 0, 3},
        {"a request's own cap wins", server.url("big"), net::Kind::Picture, 0, 1500, tooLarge, 0, 3},
        {"a request's own cap never raises its kind's", server.url("big"), net::Kind::Api, 0, 5000, tooLarge, 0, 3},
        {"an answer announced past the cap is refused before its body", server.url("announced"), net::Kind::Picture, 0,
         0, tooLarge, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Request request{Method::Get, c.url};
        request.kind = c.kind;
        request.deadline = c.deadline;
        request.maxBodyBytes = c.maxBytes;
        // The steady clock cannot jump when the system time is set, so the measured span is
        // reliable.
        auto began = std::chrono::steady_clock::now();
        auto result = roundTrip(request);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        if (c.error.empty()) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result.value().body.size(), 2000u);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), c.error);
        }
        EXPECT_GE(took.count(), c.atLeast);
        EXPECT_LE(took.count(), c.atMost);
    }
    // Drops the values set above. The settings are shared, and later requests would otherwise be
    // held to 0.4 seconds and 1000 bytes.
    settings.reload();
}

TEST(HttpClientTest, TransportFailuresArriveAsErrorTexts) {
    LoopbackServer server;
    // The answer comes after 3 seconds and the request allows 0.3, so the time-out is certain to
    // come first.
    server.on("/slow", Reply::json({{"code", 0}}).delayed(3));
    // Ends the body after 10 of its 1000 bytes; a short body must count as a broken connection and
    // not as a complete answer.
    server.on("/cut", Reply::text(std::string(1000, 'x')).truncated(10));
    tallyo::test::ClosingServer closing;
    tallyo::test::SelfSignedTlsServer untrusted;

    struct Case {
        const char* name;
        Request request;
        std::string error;
    };
    std::vector<Case> cases = {
        {"refused", {Method::Get, tallyo::test::refusedUrl() + "vcode?"}, "未能连接到服务器。"},
        {"time-out", {Method::Post, server.url("slow"), {}, {}, {}, 0.3}, "请求超时。"},
        {"closed without an answer", {Method::Get, closing.baseUrl()}, "网络连接已中断。"},
        {"body cut short", {Method::Get, server.url("cut")}, "网络连接已中断。"},
        {"not an address", {Method::Get, "no scheme here"}, "不支持的URL。"},
        {"other scheme", {Method::Get, "file:///etc/passwd"}, "不支持的URL。"},
        {"untrusted certificate", {Method::Get, untrusted.baseUrl()}, "发生了SSL错误，无法建立与该服务器的安全连接。"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = roundTrip(c.request);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error);
    }
    // The certificate is refused during the handshake, before the request itself is sent, so the
    // server has seen none.
    EXPECT_EQ(untrusted.requestCount(), 0u);
}

TEST(HttpClientTest, ARequestWhoseReusedConnectionClosedWithoutAnAnswerGoesOnceMoreAtMost) {
    // The client holds several idle connections to the server when the request goes.
    constexpr size_t kIdle = 4;
    struct Case {
        const char* name;
        Method method;
        bool freshAnswers, cutOnReuse;
        // How often the server may see the request. Once an answer has begun, the server has
        // clearly taken the request, so it is not sent again; a connection closed without a byte
        // allows one repeat.
        size_t sends;
        std::string error;  // empty: the answer "ok" arrives
    };
    std::vector<Case> cases = {
        {"POST, every connection hangs up", Method::Post, false, false, 2, "网络连接已中断。"},
        {"POST, a fresh connection answers", Method::Post, true, false, 2, ""},
        {"POST, an answer began before the close", Method::Post, true, true, 1, "网络连接已中断。"},
        {"multipart, every connection hangs up", Method::Multipart, false, false, 2, "网络连接已中断。"},
        {"GET, every connection hangs up", Method::Get, false, false, 2, "网络连接已中断。"},
        {"GET, a fresh connection answers", Method::Get, true, false, 2, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        HangUpServer server(c.freshAnswers, c.cutOnReuse, kIdle);
        // A plain counter is enough, because completions run on the main thread, the same one that
        // reads it.
        size_t warm = 0;
        for (size_t i = 0; i < kIdle; ++i)
            HttpClient::shared().get(server.url("/warm"), {}, [&](const core::Result<Response>& r) {
                EXPECT_TRUE(r.ok()) << r.error();
                ++warm;
            });
        // Once the four answers are back, their connections lie idle and the next request will
        // reuse one of them.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return warm == kIdle; }, tallyo::test::kPageWait));

        // In the cases where a fresh connection answers, three idle ones are left when the first
        // closes. They would hang up too, so an "ok" proves that the repeat went out on a new
        // connection.
        auto result = roundTrip({c.method, server.url("/add_message"), {{"content", "你好"}}});
        EXPECT_EQ(server.received("/add_message"), c.sends);
        if (c.error.empty()) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result.value().body, "ok");
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), c.error);
        }
    }
}

TEST(HttpClientTest, ResultsArriveOnTheMainThreadAndReleaseCapturesThere) {
    LoopbackServer server;
    server.on("/x", Reply::text("ok"));
    // Records in its destructor which thread gave up the last hold on it. Objects captured by a
    // completion may belong to the interface, so they must be released on the main thread.
    struct Capture {
        bool* releasedOnMain;
        ~Capture() { *releasedOnMain = dispatch::isMainThread(); }
    };
    bool calledOnMain = false;
    bool releasedOnMain = false;
    bool done = false;
    {
        // The block drops the test's own hold at its end, so the copy in the completion is the
        // last one and its release sets the flag.
        auto capture = std::make_shared<Capture>(Capture{&releasedOnMain});
        HttpClient::shared().get(server.url("x"), {}, [&, capture](const core::Result<Response>&) {
            calledOnMain = dispatch::isMainThread();
            done = true;
        });
    }
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }));
    // Runs what is still queued, so that the completion has been released before the flags are
    // read.
    RunLoop::main().drain();
    EXPECT_TRUE(calledOnMain);
    EXPECT_TRUE(releasedOnMain);
}

TEST(HttpClientTest, CancelledOrOrphanedRequestsNeverCallBack) {
    LoopbackServer server;
    server.on("/slow", Reply::text("late").delayed(0.3));
    server.on("/fast", Reply::text("now"));
    server.on("/together", Reply::text("now").heldUntilReleased("together"));
    // Waits for the network side to finish without running the main loop. The results are then
    // queued but not delivered, which is the moment the last two endings need.
    auto waitUntilAllAnswered = [] {
        while (HttpClient::shared().activeCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };

    // The request is cancelled while it waits, loses its owner, is cancelled with its answer
    // already queued, or is cancelled by the completion of another request that was answered
    // together with it.
    enum class Ending { Cancel, OwnerGone, CancelAfterAnswerArrived, CancelledByAnAnswerThatArrivedWithIt };
    for (Ending ending : {Ending::Cancel, Ending::OwnerGone, Ending::CancelAfterAnswerArrived,
                          Ending::CancelledByAnAnswerThatArrivedWithIt}) {
        SCOPED_TRACE(static_cast<int>(ending));
        bool called = false;
        // The request is tied to this object's lifetime; letting it go has to silence the
        // completion just as cancel() does.
        auto owner = std::make_shared<int>(1);
        bool together = ending == Ending::CancelledByAnAnswerThatArrivedWithIt;
        const char* path = ending == Ending::CancelAfterAnswerArrived ? "fast" : together ? "together" : "slow";
        // Declared before both sends, because each completion refers to the other's task and reads
        // it only when it runs.
        net::TaskPtr task, other;
        // Two answers let go at once, both on their way to the main loop before it runs: each
        // completion cancels the other request, so whichever is delivered first, the other's
        // completion must never run.
        bool otherCalled = false;
        size_t arrivedBefore = server.requestCount();
        if (together) {
            other = HttpClient::shared().get(server.url(path), {}, [&](const core::Result<Response>&) {
                otherCalled = true;
                task->cancel();
            });
        }
        task = HttpClient::shared().send({Method::Get, server.url(path)}, [&](const core::Result<Response>&) {
            called = true;
            if (other) other->cancel();
        }, owner);
        if (ending == Ending::Cancel) task->cancel();
        if (ending == Ending::OwnerGone) owner.reset();
        if (together) {
            // Both requests must have reached the server before the release; one that came later
            // would not be answered together with the other.
            ASSERT_TRUE(server.waitForRequests(arrivedBefore + 2));
            server.release("together");
        }
        if (ending == Ending::CancelAfterAnswerArrived || together) {
            // The answers are on their way to the main loop; the loop has not run yet.
            waitUntilAllAnswered();
            if (ending == Ending::CancelAfterAnswerArrived) task->cancel();
        }
        // A task that was cancelled or lost its owner must also come to count as finished, or this
        // wait would run out.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return task->isFinished() && (!other || other->isFinished()); }, tallyo::test::kPageWait));
        // The condition is never true, so the loop runs for the full 0.5 seconds. That is longer
        // than the 0.3 second delay of the slow answer, so a completion that wrongly survived
        // would show itself.
        RunLoop::main().runUntil([] { return false; }, 0.5);
        if (together) {
            // Which answer is delivered first is open, so the check asks only that the two flags
            // differ.
            EXPECT_NE(called, otherCalled) << "exactly one of the two completions runs";
        } else {
            EXPECT_FALSE(called);
        }
        EXPECT_EQ(HttpClient::shared().activeCount(), 0u);
    }
}

// The joining character depends on the address: none after a trailing ? or &, an & where a query
// already has content, and otherwise a ?. Without fields the address stays as it is, even with a
// trailing ?.
TEST(HttpClientTest, QueryJoiningAndEscaping) {
    struct Case {
        std::string url;
        Fields fields;
        // Names and values are escaped byte by byte in UTF-8, so 名 becomes %E5%90%8D and a space
        // becomes %20, not a plus. Letters, digits and - . _ ~ stay. What the address already
        // holds is left alone: the slash in r=rqa/answer survives, while one in a field becomes
        // %2F.
        std::string expected;
    };
    std::vector<Case> cases = {
        {"http://h/vcode?", {{"a", "1"}, {"b", "x y"}}, "http://h/vcode?a=1&b=x%20y"},
        {"http://h/list", {{"page", "2"}}, "http://h/list?page=2"},
        {"http://h/rest.php?r=rqa/answer", {{"id", "5"}}, "http://h/rest.php?r=rqa/answer&id=5"},
        {"http://h/rest.php?r=x&", {{"id", "5"}}, "http://h/rest.php?r=x&id=5"},
        {"http://h/vcode?", {}, "http://h/vcode?"},
        {"http://h/q", {{"名", "张+三/&=?#"}}, "http://h/q?%E5%90%8D=%E5%BC%A0%2B%E4%B8%89%2F%26%3D%3F%23"},
        {"http://h/q", {{"keep", "AZaz09-._~"}}, "http://h/q?keep=AZaz09-._~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::appendQuery(c.url, c.fields), c.expected) << c.url;
    }
}
