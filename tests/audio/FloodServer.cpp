/*
 * Streams a generated body to loopback connections from one background thread, which answers them
 * one after another. The thread and the test share the state under a mutex; progress is signalled
 * through a condition variable, on which the waiting methods block. The constructor starts the
 * thread once the socket listens, and the destructor shuts the sockets down to wake it before
 * joining.
 */
#include "FloodServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tallyo::test {

struct FloodServer::State {
    int status = 200;
    std::optional<size_t> length;
    int listener = -1;
    int port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    int client = -1;  // the connection being answered, shut down to stop
    // Body bytes the socket accepted, without the head; some may still wait in socket buffers,
    // unread.
    size_t sent = 0;
    size_t answers = 0;
    bool readerLeft = false;

    void run() {
        for (;;) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) return;  // the listener was shut down
            {
                // Checking the stop flag and publishing the descriptor under one lock leaves no
                // gap: either the destructor sees this connection and shuts it down, or the thread
                // sees the flag.
                std::lock_guard lock(mutex);
                if (stopping) {
                    close(fd);
                    return;
                }
                client = fd;
            }
            answer(fd);
            {
                // Cleared before the close, so the destructor cannot shut down a descriptor number
                // already reused elsewhere.
                std::lock_guard lock(mutex);
                client = -1;
                ++answers;
            }
            changed.notify_all();
            close(fd);
        }
    }

    void answer(int fd) {
        std::string request;
        char buffer[4096];
        // The blank line may arrive split over two reads, so the search covers all the text
        // gathered.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<size_t>(got));
        }
        std::string head = "HTTP/1.1 " + std::to_string(status) + " Flood\r\nContent-Type: audio/x-wav\r\nConnection: close\r\n";
        if (length) head += "Content-Length: " + std::to_string(*length) + "\r\n";
        head += "\r\n";
        if (!sendAll(fd, head.data(), head.size())) return;

        const size_t end = length ? *length : kNoEndCut;
        std::vector<unsigned char> chunk;
        size_t offset = 0;
        while (offset < end) {
            // A length of 100000 gives chunks of 65536 and 34464 bytes. After a partial send the
            // next chunk is rebuilt from the new offset.
            chunk.resize(std::min<size_t>(64 * 1024, end - offset));
            for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = byteAt(offset + i);
            // Without the flag, a reader that closed its end would raise SIGPIPE and end the test
            // process.
            const ssize_t put = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (put <= 0) {
                std::lock_guard lock(mutex);
                // The destructor's shutdown also makes the send fail, and that does not count as
                // the reader leaving.
                readerLeft = !stopping;
                return;
            }
            offset += static_cast<size_t>(put);
            {
                std::lock_guard lock(mutex);
                sent += static_cast<size_t>(put);
            }
            changed.notify_all();
        }
    }

    static bool sendAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            const ssize_t put = send(fd, data, size, MSG_NOSIGNAL);
            if (put <= 0) return false;
            data += put;
            size -= static_cast<size_t>(put);
        }
        return true;
    }
};

FloodServer::FloodServer(int status, std::optional<size_t> length) : state_(std::make_unique<State>()) {
    state_->status = status;
    state_->length = length;
    state_->listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still zero here, so the system picks a free one and getsockname reads it back.
    if (bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        listen(state_->listener, 8) != 0)
        throw std::runtime_error("flood server cannot listen");
    state_->port = ntohs(address.sin_port);
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

FloodServer::~FloodServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        if (state_->client >= 0) shutdown(state_->client, SHUT_RDWR);
    }
    // Wakes a blocked accept; the descriptor is closed only after the join, when the thread no
    // longer uses it.
    shutdown(state_->listener, SHUT_RDWR);
    state_->thread.join();
    close(state_->listener);
}

std::string FloodServer::url() const { return "http://127.0.0.1:" + std::to_string(state_->port) + "/flood.wav"; }

size_t FloodServer::sent() const {
    std::lock_guard lock(state_->mutex);
    return state_->sent;
}

bool FloodServer::waitUntilSent(size_t bytes, double seconds) const {
    std::unique_lock lock(state_->mutex);
    // An ended answer also stops the wait, so a short body need not use up the timeout; the count
    // then decides the result.
    state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return state_->sent >= bytes || state_->answers > 0; });
    return state_->sent >= bytes;
}

bool FloodServer::waitUntilAnswered(double seconds) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state_->answers > 0; });
}

bool FloodServer::readerLeft() const {
    std::lock_guard lock(state_->mutex);
    return state_->readerLeft;
}

unsigned char FloodServer::byteAt(size_t offset) {
    // Offset 1029 lies in word 257 (0x101) at position 1, so its byte is 1.
    const auto word = static_cast<uint32_t>(offset / 4);
    return static_cast<unsigned char>(word >> (8 * (offset % 4)));
}

}  // namespace tallyo::test
