#include "platform/net/ImageLoader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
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
    struct Waiter {
        uint64_t id;
        PixelFit fit;
        DecodedImageCompletion completion;
    };
    std::vector<Waiter> waiters;  // main thread only
    TaskPtr task;                 // set once the download started
    // The fit the decode is made for: the largest the waiters asked for until it began. Written
    // on the main thread as callers join, read by the worker that decodes.
    std::mutex fitMutex;
    PixelFit fit;
    std::optional<PixelFit> decodedFit;  // set when the decode began

    void widen(const PixelFit& wanted) {
        std::lock_guard lock(fitMutex);
        if (!decodedFit) fit = PixelFit::either(fit, wanted);
    }
    PixelFit beginDecode() {
        std::lock_guard lock(fitMutex);
        decodedFit = fit;
        return fit;
    }
    bool anyone() const {
        return std::any_of(waiters.begin(), waiters.end(), [](const Waiter& w) { return bool(w.completion); });
    }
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
    size_t memoryLimit = 16u * 1024u * 1024u;

    std::unordered_map<std::string, std::shared_ptr<Flight>> flights;
    std::mutex decoderMutex;
    ImageDecoder decoder;
    uint64_t nextWaiter = 1;

    // Decodes running and waiting: a picture can take a second and its full size in memory to
    // decode, so only a few run at once and the rest wait here rather than hold workers.
    std::mutex laneMutex;
    int decodesRunning = 0;
    std::deque<std::function<void()>> decodesWaiting;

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

    // Ends a flight: every waiter still there that the decode served gets the result; those that
    // joined wanting more pixels than it was made for wait for a decode of their own. The
    // completions are released here, on the main thread, whoever holds the flight last.
    void land(const std::string& url, const core::Result<Bytes>& result, const Decoded& decoded = nullptr,
              const std::weak_ptr<Flight>* only = nullptr) {
        auto found = flights.find(url);
        if (found == flights.end()) return;
        // A decode lands only on its own flight, never on a later one for the same address.
        if (only && (only->owner_before(found->second) || found->second.owner_before(*only))) return;
        auto flight = found->second;
        flights.erase(found);
        if (result.ok()) remember(url, result.value());
        std::optional<PixelFit> made;
        {
            std::lock_guard lock(flight->fitMutex);
            made = flight->decodedFit;
        }
        std::vector<Flight::Waiter> waiters = std::move(flight->waiters), later;
        for (auto& waiter : waiters) {
            if (!waiter.completion) continue;
            if (decoded && made && !made->covers(waiter.fit))
                later.push_back(std::move(waiter));
            else
                waiter.completion(result, decoded);
        }
        if (later.empty()) return;
        // A completion may have asked for the address again meanwhile: join that flight.
        auto again = flights.find(url);
        if (again != flights.end()) {
            for (auto& waiter : later) {
                again->second->widen(waiter.fit);
                again->second->waiters.push_back(std::move(waiter));
            }
            return;
        }
        auto next = std::make_shared<Flight>();
        next->fit = later.front().fit;
        for (const auto& waiter : later) next->fit = PixelFit::either(next->fit, waiter.fit);
        next->waiters = std::move(later);
        flights.emplace(url, next);
        decodeThenLand(url, next, result.value(), false);
    }

    // Runs `work` as a decode: at once (on this worker when `onWorker`) when fewer than the
    // limit run, else after one of them ends.
    void runDecode(std::function<void()> work, bool onWorker) {
        {
            std::lock_guard lock(laneMutex);
            if (decodesRunning >= kMaxConcurrentDecodes) {
                decodesWaiting.push_back(std::move(work));
                return;
            }
            ++decodesRunning;
        }
        auto run = [this, work = std::move(work)]() mutable {
            for (std::function<void()> next = std::move(work); next;) {
                next();
                std::lock_guard lock(laneMutex);
                next = nullptr;
                if (decodesWaiting.empty()) {
                    --decodesRunning;
                } else {
                    next = std::move(decodesWaiting.front());
                    decodesWaiting.pop_front();
                }
            }
        };
        if (onWorker)
            run();
        else
            dispatch::global(std::move(run));
    }

    // Lands `bytes` once the decoder made its picture for the flight's fit, off the main thread
    // (on this worker when `onWorker`). The landing itself happens on the main thread.
    void decodeThenLand(const std::string& url, const std::weak_ptr<Flight>& flight, const Bytes& bytes, bool onWorker) {
        ImageDecoder decode;
        {
            std::lock_guard lock(decoderMutex);
            decode = decoder;
        }
        if (!decode) {
            dispatch::main([this, url, bytes] { land(url, bytes); });
            return;
        }
        runDecode([this, url, bytes, decode, flight] {
            PixelFit fit;
            {
                // A flight nobody waits for any more is gone: nothing to decode for.
                auto waiting = flight.lock();
                if (!waiting) return;
                fit = waiting->beginDecode();
            }
            // Handed over, not copied: once landed, the picture lives only as long as its views.
            dispatch::main([this, url, bytes, decoded = decode(*bytes, fit), flight] {
                land(url, bytes, decoded, &flight);
            });
        }, onWorker);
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
            auto flight = flights.find(url);
            if (flight != flights.end()) decodeThenLand(url, flight->second, bytes, false);
        }, Kind::Picture);
    }

    void drop(const std::string& url, uint64_t id) {
        auto found = flights.find(url);
        if (found == flights.end()) return;
        for (auto& waiter : found->second->waiters) {
            if (waiter.id == id) waiter.completion = nullptr;
        }
        if (found->second->anyone()) return;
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
    return loadDecoded(url, {}, [completion = std::move(completion)](const core::Result<Bytes>& bytes, const Decoded&) {
        if (completion) completion(bytes);
    });
}

void ImageLoader::setDecoder(ImageDecoder decoder) {
    std::lock_guard lock(state_->decoderMutex);
    state_->decoder = std::move(decoder);
}

CancelToken ImageLoader::loadDecoded(const std::string& url, PixelFit fit, DecodedImageCompletion completion) {
    State* state = state_.get();
    if (!isRemoteAddress(url)) {
        auto cancelled = std::make_shared<bool>(false);
        dispatch::main([cancelled, completion = std::move(completion)] {
            if (!*cancelled && completion) completion(core::fail("无效的图片地址。"), nullptr);
        });
        return CancelToken([cancelled] { *cancelled = true; });
    }

    uint64_t id = state->nextWaiter++;
    auto found = state->flights.find(url);
    if (found != state->flights.end()) {
        found->second->waiters.push_back({id, fit, std::move(completion)});
        found->second->widen(fit);
        return CancelToken([state, url, id] { state->drop(url, id); });
    }

    auto flight = std::make_shared<Flight>();
    flight->waiters.push_back({id, fit, std::move(completion)});
    flight->fit = fit;
    state->flights.emplace(url, flight);

    if (Bytes bytes = state->lookup(url)) {
        state->decodeThenLand(url, flight, bytes, false);
    } else {
        // Disk first, off the main thread; the network when the file is not there.
        dispatch::global([state, url, flight = std::weak_ptr<Flight>(flight), path = diskPath(url)] {
            auto read = core::readFile(path);
            if (read.ok() && !read.value().empty()) {
                state->decodeThenLand(url, flight, std::make_shared<const std::string>(std::move(read.value())), true);
                return;
            }
            dispatch::main([state, url] {
                auto found = state->flights.find(url);
                if (found == state->flights.end()) return;
                if (found->second->anyone()) {
                    state->download(url);
                } else {
                    state->flights.erase(found);
                }
            });
        });
    }
    return CancelToken([state, url, id] { state->drop(url, id); });
}

CancelToken ImageLoader::decode(std::function<Decoded()> decode, std::function<void(const Decoded&)> done) {
    // `done` is touched on the main thread only: run there, or dropped there by the token.
    struct Job {
        std::atomic<bool> cancelled{false};
        std::function<Decoded()> decode;
        std::function<void(const Decoded&)> done;
    };
    auto job = std::make_shared<Job>();
    job->decode = std::move(decode);
    job->done = std::move(done);
    state_->runDecode([job] {
        auto decode = std::move(job->decode);
        if (job->cancelled.load() || !decode) return;
        dispatch::main([job, decoded = decode()] {
            auto done = std::move(job->done);
            if (!job->cancelled.load() && done) done(decoded);
        });
    }, false);
    return CancelToken([job] {
        job->cancelled.store(true);
        job->done = nullptr;
    });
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

size_t ImageLoader::decodesWaiting() const {
    std::lock_guard lock(state_->laneMutex);
    return state_->decodesWaiting.size();
}

}  // namespace net
