#include "platform/audio/HttpSource.h"

#include <curl/curl.h>
#include <gst/base/gstpushsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Settings.h"
#include "platform/net/TransferRules.h"

namespace audio {

namespace {

// Bytes handed downstream at most per buffer: what one or a few socket reads bring.
constexpr size_t kMaxBuffer = 64 * 1024;
// Body bytes held at most before the transfer pauses until GStreamer asks for more: a server
// sends far faster than a lesson plays, and the socket is the place to keep the rest.
constexpr size_t kMaxHeld = 1024 * 1024;

// The slowest body a stream may come at, in bytes a second, and the seconds of waiting it is
// averaged over ("audio.rateFloorBytesPerSecond", "audio.rateWindowSeconds"). 256 bytes a second
// is 2 kbit/s, well under the leanest speech codecs (AMR at 4.75 kbit/s, about 600 bytes a
// second): a stream that slow can never play, and one that sends a byte now and then would
// otherwise hold the player loading for ever. An open that brings no body in the window ends too.
constexpr double kRateFloor = 256;
constexpr double kRateWindow = 30;

// One transfer from a byte offset to the end of the body. Reading, seeking, starting and stopping
// take turns (GStreamer holds the stream lock for them); unlock, from any thread, reaches the
// transfer only through `flushing` and the multi handle's wake.
struct Transfer {
    CURL* easy = nullptr;
    std::string pending;     // received and not yet handed out, at most kMaxHeld and one write
    size_t skip = 0;         // leading bytes before the offset asked for, still to come
    bool location = false;   // the answer being read names a Location, which libcurl may follow
    bool headersDone = false;  // the final answer's headers arrived: `status` is its status
    bool paused = false;     // pending was full: libcurl holds the write back until resumed
    bool done = false;       // the transfer ended (see `result`)
    CURLcode result = CURLE_OK;
    long status = 0;
    bool noRanges = false;   // the server said it answers no byte ranges
    long long rangeStart = -1;  // where a partial answer's Content-Range starts, -1 when it says none

    // How fast the body comes while the player waits for it: only time spent waiting in pump
    // counts, so a transfer held back for a player that does not read is never slow.
    double floor = kRateFloor;
    double window = kRateWindow;
    double waited = 0;       // seconds waited in the current window
    size_t arrived = 0;      // body bytes received in it
    bool anyBody = false;    // some body byte arrived
};

struct State {
    std::mutex uriMutex;
    std::string uri;

    CURLM* multi = curl_multi_init();  // lives with the element, so unlock can always wake it
    std::atomic<bool> flushing{false};

    Transfer transfer;
    guint64 offset = 0;  // body offset of pending's first byte
    guint64 size = 0;
    bool sizeKnown = false;
    std::atomic<bool> seekable{false};  // also asked from the threads that query and seek
    bool atEnd = false;  // sought to the end: nothing more to read
    char error[CURL_ERROR_SIZE] = {};
};

}  // namespace

}  // namespace audio

struct TallyoHttpSrc {
    GstPushSrc parent;
    audio::State* state;
};

struct TallyoHttpSrcClass {
    GstPushSrcClass parent_class;
};

static void tallyo_http_src_uri_handler_init(gpointer iface, gpointer);

G_DEFINE_TYPE_WITH_CODE(TallyoHttpSrc, tallyo_http_src, GST_TYPE_PUSH_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, tallyo_http_src_uri_handler_init))

namespace audio {

namespace {

State& stateOf(gpointer element) { return *reinterpret_cast<TallyoHttpSrc*>(element)->state; }

bool isBody(long status) { return status >= 200 && status < 300; }

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Only a 2xx answer's body is kept. libcurl skips the bodies of the redirects it follows, so
    // a body before accepted headers is a final answer's (a 3xx it did not follow): the transfer
    // ends here, before a server that never ends it can fill the memory.
    if (!transfer.headersDone || !isBody(transfer.status)) {
        if (!transfer.headersDone) curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.status);
        transfer.headersDone = true;
        return 0;
    }
    // libcurl gives this write again once resumed, so nothing of it may be taken now.
    if (transfer.pending.size() >= kMaxHeld) {
        transfer.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer.arrived += bytes;
    transfer.anyBody = true;
    const size_t dropped = std::min(bytes, transfer.skip);
    transfer.skip -= dropped;
    transfer.pending.append(data + dropped, bytes - dropped);
    return bytes;
}

bool startsWithNoCase(const char* line, size_t length, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return length >= n && g_ascii_strncasecmp(line, prefix, n) == 0;
}

// The first byte of "bytes FIRST-LAST/LENGTH", -1 for anything else.
long long rangeStartOf(std::string_view value) {
    auto skipSpaces = [&] {
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    };
    skipSpaces();
    if (value.size() < 5 || g_ascii_strncasecmp(value.data(), "bytes", 5) != 0) return -1;
    value.remove_prefix(5);
    skipSpaces();
    long long start = 0;
    size_t digits = 0;
    for (; digits < value.size() && g_ascii_isdigit(value[digits]); ++digits) {
        if (start > (std::numeric_limits<long long>::max() - 9) / 10) return -1;
        start = start * 10 + (value[digits] - '0');
    }
    if (digits == 0 || digits == value.size() || value[digits] != '-') return -1;
    return start;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (startsWithNoCase(data, bytes, "HTTP/")) {
        // A new response (after a redirect or an interim answer): forget what the last one said.
        transfer.noRanges = false;
        transfer.location = false;
        transfer.headersDone = false;
        transfer.rangeStart = -1;
    } else if (startsWithNoCase(data, bytes, "content-range:")) {
        transfer.rangeStart = rangeStartOf(std::string_view(data + 14, bytes - 14));
    } else if (startsWithNoCase(data, bytes, "accept-ranges:")) {
        std::string value(data + 14, bytes - 14);
        transfer.noRanges = value.find("none") != std::string::npos;
    } else if (startsWithNoCase(data, bytes, "location:")) {
        // libcurl ignores an empty one.
        transfer.location = std::string_view(data + 9, bytes - 9).find_first_not_of(" \t\r\n") != std::string_view::npos;
    } else if (bytes <= 2 && (bytes == 0 || data[0] == '\r' || data[0] == '\n')) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        // An interim answer, or a redirect libcurl follows: the answer that counts comes next.
        // Should libcurl not follow one, its body or its end says so (onBody, pump).
        if (status < 200 || (status >= 300 && status < 400 && transfer.location)) return bytes;
        transfer.status = status;
        transfer.headersDone = true;
        // Any other answer than a body ends the transfer at its headers.
        return isBody(status) ? bytes : 0;
    }
    return bytes;
}

void closeTransfer(State& state) {
    Transfer& transfer = state.transfer;
    if (transfer.easy) {
        curl_multi_remove_handle(state.multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
    }
    transfer = Transfer{};
}

// Counts `seconds` more of waiting for the body; ends the transfer when a whole window of waiting
// brought less than the floor.
void countWait(State& state, double seconds) {
    Transfer& transfer = state.transfer;
    transfer.waited += seconds;
    if (transfer.waited < transfer.window) return;
    if (static_cast<double>(transfer.arrived) < transfer.floor * transfer.window) {
        transfer.done = true;
        transfer.result = CURLE_OPERATION_TIMEDOUT;
        if (transfer.anyBody)
            std::snprintf(state.error, sizeof state.error, "the stream came slower than %.0f bytes a second for %.0f s",
                          transfer.floor, transfer.window);
        else
            std::snprintf(state.error, sizeof state.error, "no audio arrived in %.0f s", transfer.window);
        return;
    }
    transfer.waited = 0;
    transfer.arrived = 0;
}

// Moves the transfer on until it has body bytes, ended, or the element is flushing. A transfer
// paused on a full `pending` goes on once all of it was handed out.
void pump(State& state, bool headersOnly) {
    using Clock = std::chrono::steady_clock;
    Transfer& transfer = state.transfer;
    auto since = Clock::now();
    while (!state.flushing && !transfer.done) {
        if (headersOnly ? transfer.headersDone : !transfer.pending.empty()) return;
        if (transfer.paused) {
            transfer.paused = false;
            // Hands what libcurl held back to onBody before it returns.
            const CURLcode resumed = curl_easy_pause(transfer.easy, CURLPAUSE_CONT);
            if (resumed != CURLE_OK) {
                transfer.done = true;
                transfer.result = resumed;
            }
            continue;
        }
        int running = 0;
        curl_multi_perform(state.multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(state.multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            transfer.done = true;
            transfer.result = message->data.result;
            if (!transfer.headersDone) curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.status);
        }
        if (transfer.done || (headersOnly ? transfer.headersDone : !transfer.pending.empty())) return;
        // Wakes by the end of the window at the latest, so that a short one ends on time.
        const double left = std::max(0.0, transfer.window - transfer.waited);
        curl_multi_poll(state.multi, nullptr, 0, static_cast<int>(std::clamp(std::ceil(left * 1000), 1.0, 1000.0)), nullptr);
        const auto now = Clock::now();
        countWait(state, std::chrono::duration<double>(now - since).count());
        since = now;
    }
}

// Opens the body at `from` and waits for the answer's headers, on the streaming thread. False
// with the element's error posted when the address does not answer with its body, and false
// without one when the element is flushing.
bool openAt(GstElement* element, State& state, guint64 from) {
    closeTransfer(state);
    std::string uri;
    {
        std::lock_guard lock(state.uriMutex);
        uri = state.uri;
    }
    Transfer& transfer = state.transfer;
    transfer.easy = curl_easy_init();
    if (!transfer.easy) {
        GST_ELEMENT_ERROR(element, RESOURCE, OPEN_READ, ("cannot start a transfer"), (nullptr));
        return false;
    }
    state.error[0] = '\0';
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_URL, uri.c_str());
    net::applyTransferRules(easy);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    // Too slow a body is judged in pump, which knows when the player waits for it: libcurl's own
    // low-speed limit also counts the time a player that does not read holds the transfer.
    const auto& settings = core::Settings::shared();
    if (const Json floor = settings.json("audio.rateFloorBytesPerSecond"); floor.is_number() && floor.get<double>() >= 0)
        transfer.floor = floor.get<double>();
    if (const Json window = settings.json("audio.rateWindowSeconds"); window.is_number() && window.get<double>() > 0)
        transfer.window = window.get<double>();
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    const std::string range = std::to_string(from) + "-";
    if (from > 0) curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
    curl_multi_add_handle(state.multi, easy);

    pump(state, true);
    if (state.flushing) {
        closeTransfer(state);  // opened again at the same offset once the flush is over
        return false;
    }
    const long status = transfer.status;
    if (!transfer.headersDone || !isBody(status) || (transfer.done && transfer.result != CURLE_OK)) {
        // An answer's own status says most; libcurl's message says why none came (redirects
        // that could not be followed, say).
        const bool answered = status >= 300 && (transfer.headersDone || !state.error[0]);
        const std::string why = answered        ? "the server answered " + std::to_string(status)
                                : state.error[0] ? std::string(state.error)
                                                 : std::string("no answer");
        if (status == 404 || status == 410)
            GST_ELEMENT_ERROR(element, RESOURCE, NOT_FOUND, ("%s", why.c_str()), ("%s", uri.c_str()));
        else
            GST_ELEMENT_ERROR(element, RESOURCE, OPEN_READ, ("%s", why.c_str()), ("%s", uri.c_str()));
        closeTransfer(state);  // an error page's body is never read as the stream's
        return false;
    }
    if (status == 206 && (transfer.rangeStart < 0 || static_cast<guint64>(transfer.rangeStart) > from)) {
        // A part that starts after the offset lacks bytes the player needs, and one that does not
        // say where it starts cannot be placed.
        GST_ELEMENT_ERROR(element, RESOURCE, READ, ("the server answered another range than from %" G_GUINT64_FORMAT, from),
                          ("%s", uri.c_str()));
        closeTransfer(state);
        return false;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // The whole body again, or a part from before the offset: drop what comes before the offset,
    // some of which may be here.
    const guint64 before = status == 206 ? from - static_cast<guint64>(transfer.rangeStart) : from;
    if (before > 0) {
        const size_t here = static_cast<size_t>(std::min<guint64>(before, transfer.pending.size()));
        transfer.pending.erase(0, here);
        transfer.skip = static_cast<size_t>(before - here);
    }
    state.offset = from;
    if (from == 0) {
        state.sizeKnown = length >= 0;
        state.size = state.sizeKnown ? static_cast<guint64>(length) : 0;
        // Servers that do not say so still mostly answer ranges; one that answers a range with the
        // whole body is read from its start, the bytes before the offset dropped.
        state.seekable = state.sizeKnown && !transfer.noRanges;
    }
    return true;
}

}  // namespace

}  // namespace audio

using audio::State;
using audio::stateOf;

static gboolean tallyo_http_src_start(GstBaseSrc* base) {
    State& state = stateOf(base);
    if (!state.multi) {
        GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, ("cannot start a transfer"), (nullptr));
        return FALSE;
    }
    // The first transfer starts with the first buffer asked for, on the streaming thread: starting
    // runs on the thread that changes the player's state, which must not wait for the network.
    audio::closeTransfer(state);
    state.offset = 0;
    state.sizeKnown = false;
    state.seekable = false;
    state.atEnd = false;
    return TRUE;
}

static gboolean tallyo_http_src_stop(GstBaseSrc* base) {
    State& state = stateOf(base);
    audio::closeTransfer(state);
    return TRUE;
}

static gboolean tallyo_http_src_get_size(GstBaseSrc* base, guint64* size) {
    State& state = stateOf(base);
    if (!state.sizeKnown) return FALSE;
    *size = state.size;
    return TRUE;
}

static gboolean tallyo_http_src_is_seekable(GstBaseSrc* base) { return stateOf(base).seekable ? TRUE : FALSE; }

static gboolean tallyo_http_src_do_seek(GstBaseSrc* base, GstSegment* segment) {
    State& state = stateOf(base);
    const guint64 target = segment->start;
    if (target == state.offset && !state.atEnd) return TRUE;
    if (!state.seekable || target > state.size) return FALSE;
    // The transfer from the new offset starts with the next buffer asked for.
    audio::closeTransfer(state);
    state.offset = target;
    state.atEnd = target == state.size;
    return TRUE;
}

static GstFlowReturn tallyo_http_src_create(GstPushSrc* push, GstBuffer** out) {
    State& state = stateOf(push);
    audio::Transfer& transfer = state.transfer;
    // Nothing is read past the size the first answer gave, whatever a later part goes on with.
    if (state.atEnd || (state.sizeKnown && state.offset >= state.size)) return GST_FLOW_EOS;
    if (!transfer.easy && !audio::openAt(GST_ELEMENT(push), state, state.offset))
        return state.flushing ? GST_FLOW_FLUSHING : GST_FLOW_ERROR;
    audio::pump(state, false);
    if (state.flushing) return GST_FLOW_FLUSHING;
    if (transfer.pending.empty()) {
        if (transfer.result == CURLE_OK) return GST_FLOW_EOS;
        GST_ELEMENT_ERROR(push, RESOURCE, READ, ("%s", state.error[0] ? state.error : curl_easy_strerror(transfer.result)),
                          (nullptr));
        return GST_FLOW_ERROR;
    }
    size_t bytes = std::min(transfer.pending.size(), audio::kMaxBuffer);
    if (state.sizeKnown) bytes = static_cast<size_t>(std::min<guint64>(bytes, state.size - state.offset));
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    if (!buffer) return GST_FLOW_ERROR;
    gst_buffer_fill(buffer, 0, transfer.pending.data(), bytes);
    transfer.pending.erase(0, bytes);
    GST_BUFFER_OFFSET(buffer) = state.offset;
    state.offset += bytes;
    GST_BUFFER_OFFSET_END(buffer) = state.offset;
    *out = buffer;
    return GST_FLOW_OK;
}

static gboolean tallyo_http_src_unlock(GstBaseSrc* base) {
    State& state = stateOf(base);
    state.flushing = true;
    if (state.multi) curl_multi_wakeup(state.multi);
    return TRUE;
}

static gboolean tallyo_http_src_unlock_stop(GstBaseSrc* base) {
    stateOf(base).flushing = false;
    return TRUE;
}

static void tallyo_http_src_finalize(GObject* object) {
    State* state = reinterpret_cast<TallyoHttpSrc*>(object)->state;
    if (state) {
        audio::closeTransfer(*state);
        if (state->multi) curl_multi_cleanup(state->multi);
        delete state;
    }
    G_OBJECT_CLASS(tallyo_http_src_parent_class)->finalize(object);
}

static void tallyo_http_src_class_init(TallyoHttpSrcClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = tallyo_http_src_finalize;
    auto* element = GST_ELEMENT_CLASS(klass);
    static GstStaticPadTemplate source = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
    gst_element_class_add_static_pad_template(element, &source);
    gst_element_class_set_static_metadata(element, "HTTP source", "Source/Network", "Reads an http or https address",
                                          "Tallyo");
    auto* base = GST_BASE_SRC_CLASS(klass);
    base->start = tallyo_http_src_start;
    base->stop = tallyo_http_src_stop;
    base->get_size = tallyo_http_src_get_size;
    base->is_seekable = tallyo_http_src_is_seekable;
    base->do_seek = tallyo_http_src_do_seek;
    base->unlock = tallyo_http_src_unlock;
    base->unlock_stop = tallyo_http_src_unlock_stop;
    GST_PUSH_SRC_CLASS(klass)->create = tallyo_http_src_create;
}

static void tallyo_http_src_init(TallyoHttpSrc* self) {
    self->state = new State();
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_BYTES);
}

static GstURIType tallyo_http_src_uri_type(GType) { return GST_URI_SRC; }

static const gchar* const* tallyo_http_src_protocols(GType) {
    static const gchar* const protocols[] = {"http", "https", nullptr};
    return protocols;
}

static gchar* tallyo_http_src_get_uri(GstURIHandler* handler) {
    State& state = stateOf(handler);
    std::lock_guard lock(state.uriMutex);
    return g_strdup(state.uri.c_str());
}

static gboolean tallyo_http_src_set_uri(GstURIHandler* handler, const gchar* uri, GError** error) {
    if (GST_STATE(GST_ELEMENT(handler)) > GST_STATE_READY) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_STATE, "the address cannot change while playing");
        return FALSE;
    }
    State& state = stateOf(handler);
    std::lock_guard lock(state.uriMutex);
    state.uri = uri ? uri : "";
    return TRUE;
}

static void tallyo_http_src_uri_handler_init(gpointer iface, gpointer) {
    auto* handler = static_cast<GstURIHandlerInterface*>(iface);
    handler->get_type = tallyo_http_src_uri_type;
    handler->get_protocols = tallyo_http_src_protocols;
    handler->get_uri = tallyo_http_src_get_uri;
    handler->set_uri = tallyo_http_src_set_uri;
}

namespace audio {

void registerHttpSource() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        gst_element_register(nullptr, "tallyohttpsrc", GST_RANK_PRIMARY + 100, tallyo_http_src_get_type());
    });
}

}  // namespace audio
