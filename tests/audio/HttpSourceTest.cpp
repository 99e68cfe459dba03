#include "platform/audio/HttpSource.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Settings.h"

#include "FloodServer.h"

using tallyo::test::FloodServer;

namespace {

// The end of a pipeline that checks every byte against the server's body at the offset its
// buffer claims, and holds the first buffer until let go: a player far behind its server.
struct Reader {
    std::mutex mutex;
    std::condition_variable changed;
    bool letGo = false;
    // What the buffers brought, under the mutex.
    struct Seen {
        std::optional<size_t> first;  // offset of the first buffer
        size_t received = 0;          // bytes from there on, each buffer following the last
        std::string firstMismatch;
    } seen;

    Seen now() {
        std::lock_guard lock(mutex);
        return seen;
    }

    void release() {
        {
            std::lock_guard lock(mutex);
            letGo = true;
        }
        changed.notify_all();
    }

    static void onHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
        auto& reader = *static_cast<Reader*>(data);
        std::unique_lock lock(reader.mutex);
        reader.changed.wait(lock, [&] { return reader.letGo; });
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
        Seen& seen = reader.seen;
        const size_t offset = GST_BUFFER_OFFSET(buffer);
        if (!seen.first) seen.first = offset;
        if (seen.firstMismatch.empty() && offset != *seen.first + seen.received)
            seen.firstMismatch = "buffer at " + std::to_string(offset) + " after " + std::to_string(seen.received) +
                                 " bytes from " + std::to_string(*seen.first);
        for (size_t i = 0; i < map.size && seen.firstMismatch.empty(); ++i) {
            if (map.data[i] != FloodServer::byteAt(offset + i)) seen.firstMismatch = "byte " + std::to_string(offset + i);
        }
        seen.received += map.size;
        gst_buffer_unmap(buffer, &map);
    }
};

// The player's source for an address, read into a Reader; stopped and let go however the test ends.
struct SourcePipeline {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    Reader reader;

    explicit SourcePipeline(const std::string& url) {
        gst_init(nullptr, nullptr);
        audio::registerHttpSource();
        pipeline = gst_pipeline_new(nullptr);
        source = gst_element_make_from_uri(GST_URI_SRC, url.c_str(), nullptr, nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
        g_signal_connect(sink, "handoff", G_CALLBACK(&Reader::onHandoff), &reader);
        gst_bin_add(GST_BIN(pipeline), sink);
        if (source) {
            gst_bin_add(GST_BIN(pipeline), source);
            gst_element_link(source, sink);
        }
    }
    ~SourcePipeline() {
        reader.release();
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }

    // The first of `types` the pipeline posts, or GST_MESSAGE_UNKNOWN after `seconds`.
    GstMessageType waitFor(GstMessageType types, double seconds = 30) {
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_timed_pop_filtered(bus, static_cast<GstClockTime>(seconds * GST_SECOND), types);
        gst_object_unref(bus);
        if (!message) return GST_MESSAGE_UNKNOWN;
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        gst_message_unref(message);
        return type;
    }
    // The pipeline's end: GST_MESSAGE_EOS, GST_MESSAGE_ERROR, or GST_MESSAGE_UNKNOWN after `seconds`.
    GstMessageType waitForEnd(double seconds = 30) {
        return waitFor(static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR), seconds);
    }
};

// A server on 127.0.0.1 whose connections a test's script answers, one after another, writing
// the bytes itself at its own pace: trickles, redirects whose body never ends, parts of any range.
class ScriptedServer {
public:
    class Connection {
    public:
        Connection(ScriptedServer& server, int fd, std::string request)
            : server_(server), fd_(fd), request(std::move(request)) {}

        // False once the reader is gone or the server stops.
        bool send(std::string_view bytes) {
            auto blockedSince = std::chrono::steady_clock::now();
            while (!bytes.empty()) {
                pollfd ready{fd_, POLLOUT, 0};
                if (poll(&ready, 1, 20) == 0) {
                    // The reader takes nothing: tell how long it has been holding the server back.
                    if (server_.stopping()) return false;
                    server_.noteBlocked(std::chrono::steady_clock::now() - blockedSince);
                    continue;
                }
                const ssize_t put = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
                if (put <= 0) return false;
                bytes.remove_prefix(static_cast<size_t>(put));
                blockedSince = std::chrono::steady_clock::now();
            }
            return true;
        }
        // FloodServer's body bytes [from, to).
        bool sendBody(size_t from, size_t to) {
            std::string chunk;
            for (size_t at = from; at < to; at += chunk.size()) {
                chunk.resize(std::min<size_t>(64 * 1024, to - at));
                for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(FloodServer::byteAt(at + i));
                if (!send(chunk)) return false;
            }
            return true;
        }
        // The server's own pace; false when it stops.
        bool pause(double seconds) { return server_.pause(seconds); }

        // The offset of a "Range: bytes=N-" header, nothing without one.
        std::optional<size_t> rangeFrom() const {
            const size_t at = request.find("Range: bytes=");
            if (at == std::string::npos) return std::nullopt;
            return std::stoull(request.substr(at + 13));
        }
        bool asks(std::string_view path) const { return request.find(" " + std::string(path) + " ") != std::string::npos; }

    private:
        ScriptedServer& server_;
        int fd_;

    public:
        const std::string request;  // the request's head
    };
    using Script = std::function<void(Connection&)>;

    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 || listen(listener_, 8) != 0)
            throw std::runtime_error("scripted server cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            if (client_ >= 0) shutdown(client_, SHUT_RDWR);
        }
        changed_.notify_all();
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Blocks until one write waited `seconds` for its reader; false after `limit`.
    bool waitUntilHeldFor(double seconds, double limit = 60) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(limit), [&] { return longestHold_ >= seconds; });
    }

private:
    void run() {
        for (;;) {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) return;  // the listener was shut down
            {
                std::lock_guard lock(mutex_);
                client_ = fd;
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && !stopping()) {
                const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            if (request.find("\r\n\r\n") != std::string::npos && !stopping()) {
                Connection connection(*this, fd, request);
                script_(connection);
            }
            {
                std::lock_guard lock(mutex_);
                client_ = -1;
            }
            close(fd);
        }
    }
    bool stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }
    bool pause(double seconds) {
        std::unique_lock lock(mutex_);
        return !changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping_; });
    }
    void noteBlocked(std::chrono::steady_clock::duration held) {
        {
            std::lock_guard lock(mutex_);
            longestHold_ = std::max(longestHold_, std::chrono::duration<double>(held).count());
        }
        changed_.notify_all();
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int client_ = -1;  // the connection being answered, shut down to stop
    double longestHold_ = 0;
};

using Connection = ScriptedServer::Connection;

// A status line and headers, ending the head.
std::string head(const std::string& status, const std::vector<std::string>& headers) {
    std::string text = "HTTP/1.1 " + status + "\r\nContent-Type: audio/x-wav\r\n";
    for (const std::string& header : headers) text += header + "\r\n";
    return text + "\r\n";
}

// One chunk of a chunked body.
std::string chunk(std::string_view bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + std::string(bytes) + "\r\n";
}

// Two body bytes a second, one at a time, in chunks or plain, until the reader goes.
void trickle(Connection& connection, bool chunked) {
    for (size_t at = 0;; ++at) {
        const std::string byte(1, static_cast<char>(FloodServer::byteAt(at)));
        if (!connection.send(chunked ? chunk(byte) : byte) || !connection.pause(0.5)) return;
    }
}

// What a source read before its pipeline ended.
struct Outcome {
    GstMessageType end;
    size_t first;     // offset of the first byte handed on
    size_t received;  // bytes handed on from there
};

// The source reading `url` to its end; a seek to `seekTo` first, made once the source opened and
// the pipeline holds the first buffer. `held` keeps the reader from taking anything until
// it returns.
Outcome readToEnd(const std::string& url, std::optional<size_t> seekTo = std::nullopt,
                  const std::function<void()>& held = nullptr) {
    SourcePipeline reading(url);
    EXPECT_NE(reading.source, nullptr);
    if (!reading.source) return {GST_MESSAGE_UNKNOWN, 0, 0};
    if (seekTo) {
        EXPECT_NE(gst_element_set_state(reading.pipeline, GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
        const auto prerolled = static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR);
        EXPECT_EQ(reading.waitFor(prerolled), GST_MESSAGE_ASYNC_DONE);
        EXPECT_TRUE(gst_element_seek_simple(reading.pipeline, GST_FORMAT_BYTES, GST_SEEK_FLAG_FLUSH,
                                            static_cast<gint64>(*seekTo)));
    }
    EXPECT_NE(gst_element_set_state(reading.pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    if (held) held();
    reading.reader.release();
    const GstMessageType end = reading.waitForEnd();
    const Reader::Seen seen = reading.reader.now();
    EXPECT_EQ(seen.firstMismatch, "");
    return {end, seen.first.value_or(0), seen.received};
}

TEST(HttpSourceTest, ABodyFarAheadOfItsReaderArrivesWholeAndInOrder) {
    const size_t length = size_t{8} << 20;
    FloodServer server(200, length);
    SourcePipeline reading(server.url());
    ASSERT_NE(reading.source, nullptr);
    ASSERT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(reading.source)), "tallyohttpsrc");
    ASSERT_NE(gst_element_set_state(reading.pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

    // While the reader holds its first buffer the server gets this far ahead, more than the
    // source keeps: the rest waits in the sockets, and the source pauses on what it holds.
    ASSERT_TRUE(server.waitUntilSent(size_t{3} << 20));
    reading.reader.release();

    ASSERT_EQ(reading.waitForEnd(), GST_MESSAGE_EOS);
    const Reader::Seen seen = reading.reader.now();
    EXPECT_EQ(seen.received, length);
    EXPECT_EQ(seen.firstMismatch, "");
}

// Too slow a stream ends with an error once a window of waiting brought less than the floor,
// and an open that brings no body at all in that time ends too; a reader that holds the transfer
// back is no slow server.
TEST(HttpSourceTest, SlowStreamsEndAndStreamsHeldByTheirReaderDoNot) {
    core::Settings::shared().set("audio.rateWindowSeconds", 1);
    // More than the sockets and the source together hold for a reader that takes nothing.
    const size_t length = size_t{16} << 20;
    const std::string closing = "Connection: close";
    ScriptedServer server([&](Connection& c) {
        if (c.asks("/trickle")) {
            if (c.send(head("200 OK", {"Content-Length: 1000000", closing}))) trickle(c, false);
        } else if (c.asks("/chunked-trickle")) {
            if (c.send(head("200 OK", {"Transfer-Encoding: chunked", closing}))) trickle(c, true);
        } else if (c.asks("/to-trickle")) {
            c.send(head("302 Found", {"Location: /chunked-trickle", "Content-Length: 0", closing}));
        } else if (c.asks("/endless-redirect")) {
            // Kept alive, libcurl reads a redirect's body to its end before it follows.
            if (!c.send(head("302 Found", {"Location: /whole", "Transfer-Encoding: chunked"}))) return;
            while (c.send(chunk(std::string(1024, 'r'))) && c.pause(0.01)) {
            }
        } else if (c.asks("/chunked")) {
            if (!c.send(head("200 OK", {"Transfer-Encoding: chunked", closing}))) return;
            for (size_t at = 0; at < length; at += 100000) {
                std::string piece;
                for (size_t i = at; i < std::min(length, at + 100000); ++i) piece += static_cast<char>(FloodServer::byteAt(i));
                if (!c.send(chunk(piece))) return;
            }
            c.send(chunk(""));
        } else if (c.send(head("200 OK", {"Content-Length: " + std::to_string(length), closing}))) {
            c.sendBody(0, length);
        }
    });
    struct Case {
        const char* name;
        std::string path;
        bool held;
        GstMessageType end;
    } cases[] = {
        {"a 200 trickling two bytes a second", "/trickle", false, GST_MESSAGE_ERROR},
        {"a redirect to an endless chunked trickle", "/to-trickle", false, GST_MESSAGE_ERROR},
        {"a redirect whose own body never ends", "/endless-redirect", false, GST_MESSAGE_ERROR},
        {"a normal body in chunks", "/chunked", false, GST_MESSAGE_EOS},
        {"a body its reader holds back for three windows", "/whole", true, GST_MESSAGE_EOS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readToEnd(server.url(c.path), std::nullopt, [&] {
            if (c.held) {
                EXPECT_TRUE(server.waitUntilHeldFor(3));
            }
        });
        EXPECT_EQ(outcome.end, c.end);
        if (c.end == GST_MESSAGE_EOS) {
            EXPECT_EQ(outcome.first, 0u);
            EXPECT_EQ(outcome.received, length);
        }
    }
}

// After a seek, a partial answer is read from the offset asked for, and never past the size the
// first answer gave.
TEST(HttpSourceTest, PartsAfterASeekAreReadFromTheOffsetAskedFor) {
    const size_t length = size_t{1} << 20;
    const size_t offset = 300000;
    ScriptedServer server([&](Connection& c) {
        const std::string total = "/" + std::to_string(length);
        auto part = [&](size_t from, size_t to, std::vector<std::string> headers) {
            headers.push_back("Content-Length: " + std::to_string(to - from));
            headers.push_back("Connection: close");
            if (c.send(head("206 Partial Content", headers))) c.sendBody(from, to);
        };
        auto range = [&](size_t from) { return "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(length - 1) + total; };
        const std::optional<size_t> from = c.rangeFrom();
        if (!from) {
            if (c.send(head("200 OK", {"Content-Length: " + std::to_string(length), "Accept-Ranges: bytes", "Connection: close"})))
                c.sendBody(0, length);
        } else if (c.asks("/exact")) {
            part(*from, length, {range(*from)});
        } else if (c.asks("/earlier")) {
            part(*from - 1000, length, {range(*from - 1000)});
        } else if (c.asks("/later")) {
            part(*from + 1000, length, {range(*from + 1000)});
        } else if (c.asks("/unplaced")) {
            part(*from, length, {});
        } else if (c.asks("/longer")) {
            part(*from, length + 200000, {range(*from)});
        } else if (c.send(head("200 OK", {"Content-Length: " + std::to_string(length), "Connection: close"}))) {
            c.sendBody(0, length);
        }
    });
    struct Case {
        const char* name;
        std::string path;
        GstMessageType end;
    } cases[] = {
        {"the part asked for", "/exact", GST_MESSAGE_EOS},
        {"a part from before the offset", "/earlier", GST_MESSAGE_EOS},
        {"a part from after the offset", "/later", GST_MESSAGE_ERROR},
        {"a part that does not say where it starts", "/unplaced", GST_MESSAGE_ERROR},
        {"a part that goes on past the size", "/longer", GST_MESSAGE_EOS},
        {"the whole body again", "/whole", GST_MESSAGE_EOS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readToEnd(server.url(c.path), offset);
        EXPECT_EQ(outcome.end, c.end);
        if (c.end == GST_MESSAGE_EOS) {
            EXPECT_EQ(outcome.first, offset);
            EXPECT_EQ(outcome.received, length - offset);
        } else {
            EXPECT_EQ(outcome.received, 0u);
        }
    }
}

}  // namespace
