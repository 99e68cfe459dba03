#include "platform/net/ImageLoader.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/AppHome.h"
#include "platform/core/Crypto.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/net/HttpClient.h"

namespace net {

namespace {

bool isRemoteAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// One address being read from disk or downloaded, with everyone waiting for it.
struct Flight {
    std::vector<std::pair<uint64_t, ImageCompletion>> waiters;
    TaskPtr task;  // set once the download started
};

struct ImageLoader::State {
    // Memory cache: least recently used first.
    std::list<std::string> order;
    struct Entry {
        Bytes bytes;
        std::list<std::string>::iterator position;
    };
    std::unordered_map<std::string, Entry> memory;
    size_t memoryBytes = 0;
    size_t memoryLimit = 64u * 1024u * 1024u;

    std::unordered_map<std::string, std::shared_ptr<Flight>> flights;
    uint64_t nextWaiter = 1;

    void remember(const std::string& url, const Bytes& bytes) {
        forget(url);
        if (bytes->size() > memoryLimit) return;
        order.push_back(url);
        memory[url] = Entry{bytes, std::prev(order.end())};
        memoryBytes += bytes->size();
        while (memoryBytes > memoryLimit && !order.empty()) forget(order.front());
    }

    void forget(const std::string& url) {
        auto found = memory.find(url);
        if (found == memory.end()) return;
        memoryBytes -= found->second.bytes->size();
        order.erase(found->second.position);
        memory.erase(found);
    }

    Bytes lookup(const std::string& url) {
        auto found = memory.find(url);
        if (found == memory.end()) return nullptr;
        order.splice(order.end(), order, found->second.position);  // now the most recent
        return found->second.bytes;
    }

    // Ends a flight: every waiter still there gets the result.
    void land(const std::string& url, const core::Result<Bytes>& result) {
        auto found = flights.find(url);
        if (found == flights.end()) return;
        auto flight = found->second;
        flights.erase(found);
        if (result.ok()) remember(url, result.value());
        for (auto& [id, completion] : flight->waiters) {
            if (completion) completion(result);
        }
    }

    void download(const std::string& url) {
        auto found = flights.find(url);
        if (found == flights.end()) return;
        found->second->task = HttpClient::shared().get(url, {}, [this, url](const core::Result<Response>& result) {
            if (!result.ok()) {
                land(url, core::fail(result.error()));
                return;
            }
            const Response& response = result.value();
            if (!response.isSuccess()) {
                land(url, core::fail(statusErrorText(response.status)));
                return;
            }
            if (response.body.empty()) {
                land(url, core::fail("图片数据为空。"));
                return;
            }
            auto bytes = std::make_shared<const std::string>(response.body);
            dispatch::global([path = diskPath(url), bytes] { (void)core::writeFileAtomically(path, *bytes); });
            land(url, Bytes(bytes));
        }, Kind::Picture);
    }

    void drop(const std::string& url, uint64_t id) {
        auto found = flights.find(url);
        if (found == flights.end()) return;
        auto& waiters = found->second->waiters;
        for (auto& waiter : waiters) {
            if (waiter.first == id) waiter.second = nullptr;
        }
        bool anyone = std::any_of(waiters.begin(), waiters.end(), [](const auto& w) { return bool(w.second); });
        if (anyone) return;
        // Nobody waits any more: stop the download. A disk read just finishes into memory.
        if (found->second->task) {
            found->second->task->cancel();
            flights.erase(found);
        }
    }
};

ImageLoader& ImageLoader::shared() {
    static ImageLoader* loader = new ImageLoader();  // never destroyed, like the HTTP client
    return *loader;
}

ImageLoader::ImageLoader() : state_(std::make_unique<State>()) {}
ImageLoader::~ImageLoader() = default;

std::filesystem::path ImageLoader::diskPath(const std::string& url) {
    return core::AppHome::caches() / "images" / core::sha1Hex(url);
}

CancelToken ImageLoader::load(const std::string& url, ImageCompletion completion) {
    State* state = state_.get();
    if (!isRemoteAddress(url)) {
        auto cancelled = std::make_shared<bool>(false);
        dispatch::main([cancelled, completion = std::move(completion)] {
            if (!*cancelled && completion) completion(core::fail("无效的图片地址。"));
        });
        return CancelToken([cancelled] { *cancelled = true; });
    }

    uint64_t id = state->nextWaiter++;
    auto found = state->flights.find(url);
    if (found != state->flights.end()) {
        found->second->waiters.emplace_back(id, std::move(completion));
        return CancelToken([state, url, id] { state->drop(url, id); });
    }

    auto flight = std::make_shared<Flight>();
    flight->waiters.emplace_back(id, std::move(completion));
    state->flights.emplace(url, flight);

    if (Bytes bytes = state->lookup(url)) {
        dispatch::main([state, url, bytes] { state->land(url, bytes); });
    } else {
        // Disk first, off the main thread; the network when the file is not there.
        dispatch::global([state, url, path = diskPath(url)] {
            auto read = core::readFile(path);
            Bytes bytes;
            if (read.ok() && !read.value().empty()) bytes = std::make_shared<const std::string>(std::move(read.value()));
            dispatch::main([state, url, bytes] {
                if (bytes) {
                    state->land(url, bytes);
                    return;
                }
                auto found = state->flights.find(url);
                if (found == state->flights.end()) return;
                bool anyone = std::any_of(found->second->waiters.begin(), found->second->waiters.end(),
                                          [](const auto& w) { return bool(w.second); });
                if (anyone) {
                    state->download(url);
                } else {
                    state->flights.erase(found);
                }
            });
        });
    }
    return CancelToken([state, url, id] { state->drop(url, id); });
}

Bytes ImageLoader::memoryCached(const std::string& url) const {
    auto found = state_->memory.find(url);
    return found == state_->memory.end() ? nullptr : found->second.bytes;
}

void ImageLoader::setMemoryLimit(size_t bytes) {
    state_->memoryLimit = bytes;
    while (state_->memoryBytes > state_->memoryLimit && !state_->order.empty()) state_->forget(state_->order.front());
}

void ImageLoader::clearMemory() {
    state_->memory.clear();
    state_->order.clear();
    state_->memoryBytes = 0;
}

size_t ImageLoader::loadsInFlight() const { return state_->flights.size(); }

}  // namespace net
