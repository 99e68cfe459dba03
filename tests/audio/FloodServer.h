#pragma once
// A server on 127.0.0.1 that answers every request with a status and a body sent as fast as the
// reader takes it, counting the bytes it got out: how a test sees how much a reader took in.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace tallyo::test {

class FloodServer {
public:
    // A body of `length` bytes, announced; without a length, a body that has no end: sent until
    // the reader goes away, or until kNoEndCut bytes so that a reader that keeps everything ends.
    FloodServer(int status, std::optional<size_t> length);
    ~FloodServer();
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    static constexpr size_t kNoEndCut = size_t{64} << 20;

    // An address on it (every path gets the same answer).
    std::string url() const;
    // Body bytes sent so far, over all answers.
    size_t sent() const;
    // Blocks until `bytes` body bytes were sent; false when an answer ended before or after
    // `seconds`.
    bool waitUntilSent(size_t bytes, double seconds = 30) const;
    // Blocks until an answer ended, the whole body sent or the reader gone; false after `seconds`.
    bool waitUntilAnswered(double seconds = 30) const;
    // True when a reader closed its connection before the body's end.
    bool readerLeft() const;

    // The byte at `offset` of every body: each 4-byte word holds its own index, little-endian, so
    // bytes lost or read twice show.
    static unsigned char byteAt(size_t offset);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tallyo::test
