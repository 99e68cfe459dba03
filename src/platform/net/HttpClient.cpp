#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/net/TransferRules.h"

namespace net {

namespace {

using SteadyClock = std::chrono::steady_clock;

// What the phone's client accepted; brotli would cost loopback servers more than it saves.
constexpr const char* kAcceptEncoding = "gzip, deflate";

// Answers larger than this are refused rather than held in memory, whatever a request asks.
constexpr size_t kMaxBodyBytes = 256u * 1024u * 1024u;

// What each kind of transfer may take in all, and how large its answer may be: the settings
// "net.<kind>.deadline" (seconds) and "net.<kind>.maxBytes", else these.
struct KindLimits {
    const char* name;
    double deadline;
    size_t maxBytes;
};

KindLimits limitsOf(Kind kind) {
    KindLimits limits{"api", 90, 8u * 1024u * 1024u};
    if (kind == Kind::Picture) limits = {"picture", 120, 32u * 1024u * 1024u};
    if (kind == Kind::Page) limits = {"page", 120, 16u * 1024u * 1024u};
    auto& settings = core::Settings::shared();
    const std::string prefix = std::string("net.") + limits.name + ".";
    Json deadline = settings.json(prefix + "deadline");
    if (deadline.is_number() && deadline.get<double>() > 0) limits.deadline = deadline.get<double>();
    Json maxBytes = settings.json(prefix + "maxBytes");
    if (maxBytes.is_number() && maxBytes.get<double>() >= 1)
        limits.maxBytes = static_cast<size_t>(std::min(maxBytes.get<double>(), double(kMaxBodyBytes)));
    return limits;
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// What the user is shown for a transport failure; the phone showed the system's texts.
std::string transportErrorText(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return "请求超时。";
    case CURLE_COULDNT_CONNECT:
        return "未能连接到服务器。";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "未能找到使用指定主机名的服务器。";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "不支持的URL。";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return "发生了SSL错误，无法建立与该服务器的安全连接。";
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return "网络连接已中断。";
    case CURLE_TOO_MANY_REDIRECTS:
        return "重定向次数过多。";
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return "服务器的回应过大。";
    default:
        return std::string("网络错误：") + curl_easy_strerror(code);
    }
}

// A redirect the request's kind may not follow: it ends the transfer before anything is sent to
// the new address.
constexpr const char* kRedirectRefusedText = "服务器把请求转到了其他地址，已拒绝。";

// Scheme, host and port of an address as the transfer would use them (default ports filled in,
// scheme and host lower-cased).
struct Origin {
    std::string scheme, host, port;
};

std::optional<Origin> originOf(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return std::nullopt;
    std::optional<Origin> origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            origin = Origin{lowercase(scheme), lowercase(host), port};
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return origin;
}

// `location` (absolute or relative) read against `base`; empty when either cannot be read.
std::string resolveAddress(const std::string& base, const std::string& location) {
    CURLU* parsed = curl_url();
    if (!parsed) return {};
    std::string resolved;
    char* text = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(parsed, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK)
        resolved = text;
    curl_free(text);
    curl_url_cleanup(parsed);
    return resolved;
}

}  // namespace

bool redirectAllowed(const std::string& from, const std::string& to, Kind kind) {
    auto source = originOf(from), target = originOf(to);
    if (!source || !target || source->host.empty() || source->host != target->host) return false;
    if (source->scheme == target->scheme) return source->port == target->port;
    bool upgrade = source->scheme == "http" && target->scheme == "https";
    return upgrade && kind != Kind::Api && (target->port == source->port || target->port == "443");
}

// One transfer as the worker sees it. Touched only by the worker thread between start and
// finish; the completion goes back to the main thread with the result.
struct Transfer {
    Request request;
    Completion completion;
    std::optional<std::weak_ptr<const void>> owner;
    TaskPtr task;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    Response response;
    bool bodyTooLarge = false;
    bool redirectRefused = false;
    long answerStatus = 0;  // of the answer whose headers are arriving
    // Sends of the request on a connection, whether an answer began since the last one, whether
    // any answer began at all, and whether the request was sent again on a fresh connection.
    int sends = 0;
    bool answerSinceSend = false;
    bool anyAnswer = false;
    bool hungUp = false;  // a connection closed before any byte of its answer
    bool resent = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SteadyClock::time_point lastActivity;
    SteadyClock::time_point startedAt = SteadyClock::now();
    double deadline = 90;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    double timeout = 60;
    size_t maxBodyBytes = kMaxBodyBytes;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        releaseParts();
    }

    // Gives the easy handle back cleared of every option, for the next transfer.
    CURL* takeHandle() {
        CURL* handle = std::exchange(easy, nullptr);
        if (handle) curl_easy_reset(handle);
        releaseParts();
        return handle;
    }

    void releaseParts() {
        if (mime) curl_mime_free(mime);
        if (headerList) curl_slist_free_all(headerList);
        mime = nullptr;
        headerList = nullptr;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t bytes = size * count;
        t->lastActivity = SteadyClock::now();
        if (t->response.body.size() + bytes > t->maxBodyBytes) {
            t->bodyTooLarge = true;
            return 0;  // makes curl fail the transfer with a write error
        }
        t->response.body.append(data, bytes);
        return bytes;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t bytes = size * count;
        t->lastActivity = SteadyClock::now();
        std::string line(data, bytes);
        if (line.rfind("HTTP/", 0) == 0) {
            t->answerSinceSend = true;
            t->anyAnswer = true;
            t->response.headers.clear();  // a new answer (after a redirect or a 100 Continue)
            size_t space = line.find(' ');
            t->answerStatus = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
            return bytes;
        }
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = trim(line.substr(0, colon));
            std::string value = trim(line.substr(colon + 1));
            // A redirect is judged before curl follows it, so a refused one never reaches the
            // other address.
            if (t->answerStatus >= 300 && t->answerStatus < 400 && lowercase(name) == "location" && !t->mayFollow(value)) {
                t->redirectRefused = true;
                return 0;  // makes curl fail the transfer with a write error
            }
            t->response.headers.emplace_back(std::move(name), std::move(value));
        }
        return bytes;
    }

    bool mayFollow(const std::string& location) const {
        char* current = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current) return false;
        std::string target = resolveAddress(current, location);
        return !target.empty() && redirectAllowed(current, target, request.kind);
    }

    // Called before each send of the request. libcurl sends a request again, up to five times and
    // whatever its method, when a connection it reused closed before any byte of answer; another
    // idle connection of the same server may meet the same end. That send is stopped here: the
    // worker sends the request once more itself, on a fresh connection (resendOnFreshConnection).
    static int onSend(void* self, char*, char*, int, int) {
        auto* t = static_cast<Transfer*>(self);
        bool again = t->sends++ > 0 && !t->answerSinceSend;  // a redirect's send follows an answer
        t->answerSinceSend = false;
        if (!again) return CURL_PREREQFUNC_OK;
        t->hungUp = true;
        return CURL_PREREQFUNC_ABORT;
    }

    // A request whose connection closed before any byte of answer goes once more, on a connection
    // of its own, as browsers do: never after any answer began, never a third time.
    bool resendOnFreshConnection() {
        if (!hungUp || resent || anyAnswer || task->isCancelled()) return false;
        resent = true;
        hungUp = false;
        sends = 0;
        response = Response{};
        answerStatus = 0;
        lastActivity = SteadyClock::now();
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        return true;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto* t = static_cast<Transfer*>(self);
        if (down != t->lastDown || up != t->lastUp) {
            t->lastDown = down;
            t->lastUp = up;
            t->lastActivity = SteadyClock::now();
        }
        return t->task->isCancelled() ? 1 : 0;
    }

    // Prepares `handle` (a reset one, or null for a new one); an error text when the request
    // cannot be sent at all.
    std::optional<std::string> setUp(CURL* handle, const std::string& defaultUserAgent) {
        easy = handle ? handle : curl_easy_init();
        if (!easy) return std::string("网络错误：无法开始请求。");
        std::string url = request.url;
        if (request.method == Method::Get) url = appendQuery(url, request.fields);

        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        applyTransferRules(easy);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
        // An answer that announces more than the cap is refused before its body comes; one that
        // does not is cut where it passes the cap (onBody).
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodyBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::onSend);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);

        bool hasUserAgent = false;
        for (const auto& [name, value] : request.headers) {
            if (lowercase(name) == "user-agent") hasUserAgent = true;
            std::string line = name + ": " + value;
            headerList = curl_slist_append(headerList, line.c_str());
        }
        // No "Expect: 100-continue" pause before larger bodies.
        headerList = curl_slist_append(headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        if (!hasUserAgent) curl_easy_setopt(easy, CURLOPT_USERAGENT, defaultUserAgent.c_str());

        switch (request.method) {
        case Method::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case Method::Post: {
            std::string body = encodeFields(request.fields);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
            break;
        }
        case Method::Multipart: {
            mime = curl_mime_init(easy);
            for (const auto& [name, value] : request.fields) {
                curl_mimepart* part = curl_mime_addpart(mime);
                curl_mime_name(part, name.c_str());
                curl_mime_data(part, value.data(), value.size());
            }
            for (const auto& file : request.files) {
                curl_mimepart* part = curl_mime_addpart(mime);
                curl_mime_name(part, file.name.c_str());
                curl_mime_data(part, file.data.data(), file.data.size());
                curl_mime_filename(part, file.filename.c_str());
                if (!file.contentType.empty()) curl_mime_type(part, file.contentType.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
            break;
        }
        }
        lastActivity = SteadyClock::now();
        return std::nullopt;
    }

    // What hands the result to the caller on the main thread. The completion always moves
    // there, so whatever it captured is released on the main thread even when it is not called.
    std::function<void()> delivery(core::Result<Response> result) {
        return [completion = std::move(completion), owner = std::move(owner), task = task,
                result = std::move(result)]() mutable {
            task->finished_.store(true);
            bool ownerGone = owner && owner->expired();
            if (!task->isCancelled() && !ownerGone && completion) completion(std::move(result));
            completion = nullptr;
        };
    }

    void collectAnswer() {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        char* type = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.contentType = type;
        char* finalUrl = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl) response.url = finalUrl;
    }
};

class HttpClient::Worker {
public:
    Worker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        for (auto& [easy, transfer] : active_) curl_multi_remove_handle(multi_, easy);
        active_.clear();
        for (CURL* easy : idle_) curl_easy_cleanup(easy);
        curl_multi_cleanup(multi_);
    }

    void submit(std::shared_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(transfer));
            ++count_;
        }
        curl_multi_wakeup(multi_);
    }

    void wake() { curl_multi_wakeup(multi_); }

    size_t count() const {
        std::lock_guard lock(mutex_);
        return count_;
    }

    double defaultTimeout() const {
        std::lock_guard lock(mutex_);
        return defaultTimeout_;
    }
    void setDefaultTimeout(double seconds) {
        std::lock_guard lock(mutex_);
        defaultTimeout_ = seconds > 0 ? seconds : 60;
    }
    std::string userAgent() const {
        std::lock_guard lock(mutex_);
        return userAgent_;
    }
    void setUserAgent(std::string agent) {
        std::lock_guard lock(mutex_);
        userAgent_ = std::move(agent);
    }

private:
    void run() {
        for (;;) {
            std::deque<std::shared_ptr<Transfer>> incoming;
            std::string agent;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                incoming.swap(pending_);
                agent = userAgent_;
            }
            for (auto& transfer : incoming) begin(std::move(transfer), agent);

            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                finish(message->easy_handle, message->data.result);
            }
            sweep();
            deliverEnded();
            curl_multi_poll(multi_, nullptr, 0, nextWaitMs(), nullptr);
        }
    }

    // Sends the results of this pass to the main loop as one task, in the order the transfers
    // ended, so the loop wakes once however many ended together; then keeps their handles.
    void deliverEnded() {
        if (deliveries_.empty()) return;
        dispatch::main([batch = std::move(deliveries_)] {
            for (const auto& deliver : batch) deliver();
        });
        deliveries_.clear();
        for (auto& transfer : ended_) {
            CURL* easy = transfer->takeHandle();
            if (easy && idle_.size() < kIdleHandles) idle_.push_back(easy);
            else if (easy) curl_easy_cleanup(easy);
        }
        ended_.clear();
    }

    void begin(std::shared_ptr<Transfer> transfer, const std::string& agent) {
        if (transfer->task->isCancelled()) {
            end(std::move(transfer), core::fail("已取消"));
            return;
        }
        CURL* reused = nullptr;
        if (!idle_.empty()) {
            reused = idle_.back();
            idle_.pop_back();
        }
        if (auto error = transfer->setUp(reused, agent)) {
            end(std::move(transfer), core::fail(*error));
            return;
        }
        CURL* easy = transfer->easy;
        active_.emplace(easy, std::move(transfer));
        curl_multi_add_handle(multi_, easy);
    }

    void finish(CURL* easy, CURLcode code) {
        auto found = active_.find(easy);
        if (found == active_.end()) return;
        auto transfer = std::move(found->second);
        active_.erase(found);
        curl_multi_remove_handle(multi_, easy);
        if (code == CURLE_OK) {
            transfer->collectAnswer();
            Response response = std::move(transfer->response);
            end(std::move(transfer), std::move(response));
        } else if (transfer->resendOnFreshConnection()) {
            active_.emplace(easy, std::move(transfer));
            curl_multi_add_handle(multi_, easy);
        } else if (transfer->hungUp) {
            end(std::move(transfer), core::fail(transportErrorText(CURLE_GOT_NOTHING)));
        } else if (transfer->redirectRefused) {
            end(std::move(transfer), core::fail(kRedirectRefusedText));
        } else if (transfer->bodyTooLarge) {
            end(std::move(transfer), core::fail(transportErrorText(CURLE_FILESIZE_EXCEEDED)));
        } else {
            end(std::move(transfer), core::fail(transportErrorText(code)));
        }
    }

    // Ends cancelled transfers, those that made no progress within their time-out and those
    // past their deadline, however steadily data still drips in.
    void sweep() {
        auto now = SteadyClock::now();
        std::vector<CURL*> ended;
        for (auto& [easy, transfer] : active_) {
            std::chrono::duration<double> idle = now - transfer->lastActivity;
            std::chrono::duration<double> age = now - transfer->startedAt;
            if (transfer->task->isCancelled() || idle.count() >= transfer->timeout || age.count() >= transfer->deadline)
                ended.push_back(easy);
        }
        for (CURL* easy : ended) {
            auto transfer = std::move(active_[easy]);
            active_.erase(easy);
            curl_multi_remove_handle(multi_, easy);
            bool cancelled = transfer->task->isCancelled();
            end(std::move(transfer), core::fail(cancelled ? "已取消" : transportErrorText(CURLE_OPERATION_TIMEDOUT)));
        }
    }

    // With nothing under way the worker sleeps until a submit or a cancel wakes it (or curl's
    // own timers, which curl_multi_poll keeps); otherwise no longer than the nearest time-out.
    int nextWaitMs() const {
        if (active_.empty()) return kIdleWaitMs;
        double wait = 1.0;
        auto now = SteadyClock::now();
        for (const auto& [easy, transfer] : active_) {
            std::chrono::duration<double> idle = now - transfer->lastActivity;
            std::chrono::duration<double> age = now - transfer->startedAt;
            wait = std::min({wait, transfer->timeout - idle.count(), transfer->deadline - age.count()});
        }
        return std::max(1, static_cast<int>(wait * 1000) + 1);
    }

    void end(std::shared_ptr<Transfer> transfer, core::Result<Response> result) {
        {
            std::lock_guard lock(mutex_);
            --count_;
        }
        deliveries_.push_back(transfer->delivery(std::move(result)));
        ended_.push_back(std::move(transfer));
    }

    // Easy handles kept for later transfers: a reset handle costs far less than a new one.
    // Connections live in the multi handle's cache, whichever easy handle uses them next.
    static constexpr size_t kIdleHandles = 8;
    static constexpr int kIdleWaitMs = 60 * 60 * 1000;

    CURLM* multi_ = nullptr;
    std::thread thread_;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    std::deque<std::shared_ptr<Transfer>> pending_;
    size_t count_ = 0;
    double defaultTimeout_ = 60;
    std::string userAgent_ = "Tallyo";
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;  // worker thread only
    std::vector<std::function<void()>> deliveries_;                // worker thread only
    std::vector<std::shared_ptr<Transfer>> ended_;                 // worker thread only
    std::vector<CURL*> idle_;                                      // worker thread only
};

// ---------------------------------------------------------------------------------------------

std::string Response::mediaType() const {
    return lowercase(trim(contentType.substr(0, contentType.find(';'))));
}

std::string Response::header(const std::string& name) const {
    std::string wanted = lowercase(name);
    for (const auto& [key, value] : headers) {
        if (lowercase(key) == wanted) return value;
    }
    return {};
}

void Task::cancel() {
    cancelled_.store(true);
    if (wake_) wake_();
}

HttpClient& HttpClient::shared() {
    core::RunLoop::main();  // results are posted there; make sure it exists first
    static HttpClient* client = new HttpClient();  // never destroyed: late results stay safe
    return *client;
}

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}
HttpClient::~HttpClient() = default;

TaskPtr HttpClient::send(Request request, Completion completion) {
    return start(std::move(request), std::move(completion), std::nullopt);
}

TaskPtr HttpClient::send(Request request, Completion completion, std::weak_ptr<const void> owner) {
    return start(std::move(request), std::move(completion), std::move(owner));
}

TaskPtr HttpClient::get(const std::string& url, Fields query, Completion completion, Kind kind) {
    Request request{Method::Get, url, std::move(query)};
    request.kind = kind;
    return send(std::move(request), std::move(completion));
}

TaskPtr HttpClient::post(const std::string& url, Fields form, Completion completion) {
    return send(Request{Method::Post, url, std::move(form)}, std::move(completion));
}

TaskPtr HttpClient::postMultipart(const std::string& url, Fields form, std::vector<FilePart> files,
                                  Completion completion) {
    return send(Request{Method::Multipart, url, std::move(form), std::move(files)}, std::move(completion));
}

TaskPtr HttpClient::start(Request request, Completion completion,
                          std::optional<std::weak_ptr<const void>> owner) {
    auto task = std::make_shared<Task>();
    task->id_ = ++lastTaskId_;
    Worker* worker = worker_.get();
    task->wake_ = [worker] { worker->wake(); };
    auto transfer = std::make_shared<Transfer>();
    transfer->timeout = request.timeout > 0 ? request.timeout : worker->defaultTimeout();
    KindLimits limits = limitsOf(request.kind);
    transfer->deadline = request.deadline > 0 ? request.deadline : limits.deadline;
    transfer->maxBodyBytes = request.maxBodyBytes > 0 ? std::min(request.maxBodyBytes, limits.maxBytes) : limits.maxBytes;
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    transfer->owner = std::move(owner);
    transfer->task = task;
    std::erase_if(started_, [](const std::weak_ptr<Task>& t) {
        auto live = t.lock();
        return !live || live->isFinished();
    });
    started_.push_back(task);
    worker->submit(std::move(transfer));
    return task;
}

TaskPtr HttpClient::deliverLocally(core::Result<Response> result, Completion completion) {
    auto task = std::make_shared<Task>();
    task->id_ = ++lastTaskId_;
    started_.push_back(task);
    dispatch::main([task, completion = std::move(completion), result = std::move(result)]() mutable {
        task->finished_.store(true);
        if (!task->isCancelled() && completion) completion(std::move(result));
        completion = nullptr;
    });
    return task;
}

void HttpClient::cancelAll() {
    auto started = std::move(started_);
    started_.clear();
    for (auto& weak : started)
        if (auto task = weak.lock()) task->cancel();
}

void HttpClient::setDefaultTimeout(double seconds) { worker_->setDefaultTimeout(seconds); }
double HttpClient::defaultTimeout() const { return worker_->defaultTimeout(); }
void HttpClient::setDefaultUserAgent(std::string userAgent) { worker_->setUserAgent(std::move(userAgent)); }
std::string HttpClient::defaultUserAgent() const { return worker_->userAgent(); }
size_t HttpClient::activeCount() const { return worker_->count(); }

// ---------------------------------------------------------------------------------------------

std::string statusErrorText(long status) { return "请求失败（" + std::to_string(status) + "）"; }

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string encodeFields(const Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out.push_back('&');
        out += percentEncode(name);
        out.push_back('=');
        out += percentEncode(value);
    }
    return out;
}

std::string appendQuery(const std::string& url, const Fields& fields) {
    if (fields.empty()) return url;
    std::string query = encodeFields(fields);
    if (!url.empty() && (url.back() == '?' || url.back() == '&')) return url + query;
    return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace net
