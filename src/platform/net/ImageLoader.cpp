#include "platform/net/ImageLoader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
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
        bool picture;  // wants the decoded picture; else only the bytes
        DecodedImageCompletion completion;
    };
    std::vector<Waiter> waiters;  // main thread only
    TaskPtr task;                 // set once the download started
    // The fit the decode is made for: the largest the waiters who want a picture asked for
    // until it began; none while only bytes are wanted. Written on the main thread as callers
    // join, read by the worker that decodes.
    std::mutex fitMutex;
    std::optional<PixelFit> fit;
    bool abandoned = false;              // nobody waits any more
    bool begun = false;                  // the bytes are in and the decode began, or was skipped
    std::optional<PixelFit> decodedFit;  // what the decode was made for; none when skipped

    // Adds a waiter (main thread); a flight given up is wanted again.
    void add(Waiter waiter) {
        {
            std::lock_guard lock(fitMutex);
            abandoned = false;
            if (waiter.picture && !begun) fit = fit ? PixelFit::either(*fit, waiter.fit) : waiter.fit;
        }
        waiters.push_back(std::move(waiter));
    }
    // Nobody waits any more (main thread): its bytes still land in memory, undecoded.
    void abandon() {
        std::lock_guard lock(fitMutex);
        abandoned = true;
    }
    // The fit to decode for, or none when nobody wants a picture: the bytes land as they are.
    std::optional<PixelFit> beginDecode() {
        std::lock_guard lock(fitMutex);
        begun = true;
        decodedFit = abandoned ? std::nullopt : fit;
        return decodedFit;
    }
    // Begins without a decode when nobody wants a picture; false when someone does.
    bool skipDecode() {
        std::lock_guard lock(fitMutex);
        if (fit && !abandoned) return false;
        begun = true;
        decodedFit = std::nullopt;
        return true;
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
    QuickDecode quick;
    uint64_t nextWaiter = 1;

    // Decodes running and waiting: a picture can take seconds and its full size in memory to
    // decode, so only a few run at once and the rest wait here rather than hold workers. Bytes
    // that decode quickly have a lane of their own, so that they never wait behind large ones.
    std::mutex laneMutex;
    struct Lane {
        int running = 0;
        std::deque<std::function<void()>> waiting;
    };
    Lane large, small;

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
    // joined wanting more pixels than it was made for, or a picture where only bytes were wanted
    // when they came, wait for a decode of their own. The completions are released here, on the
    // main thread, whoever holds the flight last.
    void land(const std::string& url, const core::Result<Bytes>& result, const Decoded& decoded = nullptr,
              const std::weak_ptr<Flight>* only = nullptr) {
        auto found = flights.find(url);
        if (found == flights.end()) return;
        // A decode lands only on its own flight, never on a later one for the same address.
        if (only && (only->owner_before(found->second) || found->second.owner_before(*only))) return;
        auto flight = found->second;
        flights.erase(found);
        if (result.ok()) remember(url, result.value());
        bool begun = false;
        std::optional<PixelFit> made;
        {
            std::lock_guard lock(flight->fitMutex);
            begun = flight->begun;
            made = flight->decodedFit;
        }
        const bool skipped = only && begun && !made;
        std::vector<Flight::Waiter> waiters = std::move(flight->waiters), later;
        for (auto& waiter : waiters) {
            if (!waiter.completion) continue;
            if (waiter.picture && (skipped || (decoded && made && !made->covers(waiter.fit))))
                later.push_back(std::move(waiter));
            else
                waiter.completion(result, waiter.picture ? decoded : nullptr);
        }
        if (later.empty()) return;
        // A completion may have asked for the address again meanwhile: join that flight.
        auto again = flights.find(url);
        if (again != flights.end()) {
            for (auto& waiter : later) again->second->add(std::move(waiter));
            return;
        }
        auto next = std::make_shared<Flight>();
        for (auto& waiter : later) next->add(std::move(waiter));
        flights.emplace(url, next);
        decodeThenLand(url, next, result.value(), false);
    }

    // Runs `work` as a decode in its lane (`quick`: the lane of bytes that decode quickly): at
    // once (on this worker when `onWorker`) when fewer than the limit run there, else after one of
    // them ends. Work for a flight nobody waits for any more, or a decode cancelled, ends at once
    // when its turn comes, so what is asked for now never waits behind pictures of screens gone
    // or rows scrolled away.
    void runDecode(std::function<void()> work, bool onWorker, bool quick = false) {
        Lane& lane = quick ? small : large;
        {
            std::lock_guard lock(laneMutex);
            if (lane.running >= kMaxConcurrentDecodes) {
                lane.waiting.push_back(std::move(work));
                return;
            }
            ++lane.running;
        }
        auto run = [this, &lane, work = std::move(work)]() mutable {
            for (std::function<void()> next = std::move(work); next;) {
                next();
                std::lock_guard lock(laneMutex);
                next = nullptr;
                if (lane.waiting.empty()) {
                    --lane.running;
                } else {
                    next = std::move(lane.waiting.front());
                    lane.waiting.pop_front();
                }
            }
        };
        if (onWorker)
            run();
        else if (quick)
            std::thread(std::move(run)).detach();  // nor behind the shared workers' queue
        else
            dispatch::global(std::move(run));
    }

    // Lands `bytes` once the decoder made its picture for the flight's fit, off the main thread
    // (on this worker when `onWorker`). The landing itself happens on the main thread. Bytes
    // nobody wants a picture of land as they are, without waiting for a lane.
    void decodeThenLand(const std::string& url, const std::weak_ptr<Flight>& flight, const Bytes& bytes, bool onWorker) {
        ImageDecoder decode;
        QuickDecode quickly;
        {
            std::lock_guard lock(decoderMutex);
            decode = decoder;
            quickly = quick;
        }
        if (!decode) {
            dispatch::main([this, url, bytes] { land(url, bytes); });
            return;
        }
        if (auto waiting = flight.lock(); waiting && waiting->skipDecode()) {
            dispatch::main([this, url, bytes, flight] { land(url, bytes, nullptr, &flight); });
            return;
        }
        runDecode([this, url, bytes, decode, flight] {
            std::optional<PixelFit> fit;
            {
                // A flight nobody waits for any more is gone: nothing to decode for.
                auto waiting = flight.lock();
                if (!waiting) return;
                fit = waiting->beginDecode();
            }
            // Handed over, not copied: once landed, the picture lives only as long as its views.
            Decoded decoded = fit ? decode(*bytes, *fit) : nullptr;
            dispatch::main([this, url, bytes, decoded = std::move(decoded), flight] {
                land(url, bytes, decoded, &flight);
            });
        }, onWorker, quickly && quickly(*bytes));
    }

    void download(const std::string& url) {
        auto found = flights.find(url);
        if (found == flights.end()) return;
        Request request{Method::Get, url};
        request.kind = Kind::Picture;
        request.maxBodyBytes = kMaxPictureBytes;
        found->second->task = HttpClient::shared().send(std::move(request), [this, url](core::Result<Response>&& result) {
            if (!result.ok()) {
                land(url, core::fail(result.error()));
                return;
            }
            Response& response = result.value();
            if (!response.isSuccess()) {
                land(url, core::fail(statusErrorText(response.status)));
                return;
            }
            if (response.body.empty()) {
                land(url, core::fail("图片数据为空。"));
                return;
            }
            // Taken, not copied: a large picture's bytes would hold the main thread.
            auto bytes = std::make_shared<const std::string>(std::move(response.body));
            dispatch::global([path = diskPath(url), bytes] { (void)core::writeFileAtomically(path, *bytes); });
            auto flight = flights.find(url);
            if (flight != flights.end()) decodeThenLand(url, flight->second, bytes, false);
        });
    }

    void drop(const std::string& url, uint64_t id) {
        auto found = flights.find(url);
        if (found == flights.end()) return;
        for (auto& waiter : found->second->waiters) {
            if (waiter.id == id) waiter.completion = nullptr;
        }
        if (found->second->anyone()) return;
        // Nobody waits any more: stop the download. A disk read just finishes into memory, and
        // a decode that has not begun never does.
        if (found->second->task) {
            found->second->task->cancel();
            flights.erase(found);
        } else {
            found->second->abandon();
        }
    }

    CancelToken join(const std::string& url, PixelFit fit, bool picture, DecodedImageCompletion completion);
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
    return state_->join(url, {}, false, [completion = std::move(completion)](const core::Result<Bytes>& bytes, const Decoded&) {
        if (completion) completion(bytes);
    });
}

void ImageLoader::setDecoder(ImageDecoder decoder, QuickDecode quick) {
    std::lock_guard lock(state_->decoderMutex);
    state_->decoder = std::move(decoder);
    state_->quick = std::move(quick);
}

CancelToken ImageLoader::loadDecoded(const std::string& url, PixelFit fit, DecodedImageCompletion completion) {
    return state_->join(url, fit, true, std::move(completion));
}

CancelToken ImageLoader::State::join(const std::string& url, PixelFit fit, bool picture,
                                     DecodedImageCompletion completion) {
    State* state = this;
    if (!isRemoteAddress(url)) {
        auto cancelled = std::make_shared<bool>(false);
        dispatch::main([cancelled, completion = std::move(completion)] {
            if (!*cancelled && completion) completion(core::fail("无效的图片地址。"), nullptr);
        });
        return CancelToken([cancelled] { *cancelled = true; });
    }

    uint64_t id = nextWaiter++;
    auto found = flights.find(url);
    if (found != flights.end()) {
        found->second->add({id, fit, picture, std::move(completion)});
        return CancelToken([state, url, id] { state->drop(url, id); });
    }

    auto flight = std::make_shared<Flight>();
    flight->add({id, fit, picture, std::move(completion)});
    flights.emplace(url, flight);

    if (Bytes bytes = lookup(url)) {
        decodeThenLand(url, flight, bytes, false);
    } else {
        // Disk first, off the main thread; the network when the file is not there.
        dispatch::global([state, url, flight = std::weak_ptr<Flight>(flight), path = diskPath(url)] {
            auto read = core::readFile(path);
            if (read.ok() && !read.value().empty()) {
                state->decodeThenLand(url, flight, std::make_shared<const std::string>(std::move(read.value())), true);
                return;
            }
            dispatch::main([state, url, flight] {
                auto found = state->flights.find(url);
                // Only this read's own flight: a later one for the address reads the disk itself.
                auto mine = flight.lock();
                if (found == state->flights.end() || found->second != mine) return;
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
    return state_->large.waiting.size() + state_->small.waiting.size();
}

}  // namespace net
