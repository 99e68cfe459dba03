#pragma once
// Held answers let go in a chosen order: for tests where a late answer meets the newer load that
// superseded it.
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "support/LoopbackServer.h"

namespace tallyo::test {

// Lets the answer held as `first` go and, once the client has taken it in, the one held as
// `then`. The client's one worker hands results to the main loop in the order it took them, so
// the screen gets `first` before `then`. False when `first` never reached the client.
inline bool releaseInOrder(LoopbackServer& server, const std::string& first, const std::string& then) {
    auto& client = net::HttpClient::shared();
    const size_t inFlight = client.activeCount();
    server.release(first);
    const bool taken = core::RunLoop::main().runUntil([&] { return client.activeCount() < inFlight; }, 10);
    server.release(then);
    return taken;
}

}  // namespace tallyo::test
