/*
 * Plays one audio address at a time through a GStreamer playbin and reports how it goes as stream
 * states. play() builds a new pipeline, whose bus messages Impl turns into calls of enter(), and
 * finish() ends a run on completion or error. wantPlaying_ keeps what the caller asked for apart
 * from what the pipeline is doing, so buffering can pause and resume without overriding the
 * caller's pause. The state, completion and failure handlers run later from the main run loop.
 * GStreamer's callbacks hold raw pointers to Impl, so teardown() must detach them before it goes.
 */
#include "platform/audio/AudioStream.h"

#include <gst/gst.h>

#include <algorithm>
#include <mutex>

#include "platform/audio/HttpSource.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"

namespace audio {

namespace {

constexpr const char* kDefaultSink = "autoaudiosink";
// playbin's flag for the audio track alone (no video or subtitles are ever shown).
constexpr guint kPlayAudioOnly = 0x2;

void initialiseGStreamer() {
    static std::once_flag once;
    // gst_init() has to come before any element is registered or made; call_once keeps both steps
    // to one run however many streams play.
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        registerHttpSource();
    });
}

// The address as the player takes it: http and https only. Addresses come from the server's
// answers, and the player would otherwise open local files, devices or any source GStreamer
// knows; anything else fails like an address that cannot play.
std::string toUri(const std::string& address) {
    if (!gst_uri_is_valid(address.c_str())) return {};
    const char* scheme = g_uri_peek_scheme(address.c_str());  // lower-cased and interned by GLib
    if (!scheme) return {};
    const std::string name = scheme;
    // The scheme compares in lower case, so an upper-case HTTP passes too, and the address is
    // returned unchanged. An empty result means refused.
    return name == "http" || name == "https" ? address : std::string();
}

PlayTime playTime(gint64 nanoseconds, gint64 total) {
    PlayTime time;
    // A position or length that is zero or unknown gives the default PlayTime.
    if (nanoseconds <= 0) return time;
    time.seconds = static_cast<double>(nanoseconds) / GST_SECOND;
    const auto whole = static_cast<int64_t>(time.seconds);
    // 83.5 s of 167 s gives minute 1, second 23 and progress 0.5; the fraction survives only in
    // seconds.
    time.minute = static_cast<int32_t>(whole / 60);
    time.second = static_cast<int32_t>(whole % 60);
    if (total > 0) time.progress = std::clamp(static_cast<double>(nanoseconds) / static_cast<double>(total), 0.0, 1.0);
    return time;
}

}  // namespace

struct AudioStream::Impl {
    AudioStream* owner = nullptr;
    GstElement* pipeline = nullptr;
    guint busWatch = 0;
    GstPad* probePad = nullptr;
    gulong probeId = 0;
    bool buffering = false;
    std::mutex sampleMutex;
    std::weak_ptr<AudioSampleDelegate> sampleDelegate;

    // Returns 0 both without a pipeline and while the length is not yet known, so callers must not
    // divide by it unchecked.
    gint64 duration() const {
        gint64 value = 0;
        if (!pipeline || !gst_element_query_duration(pipeline, GST_FORMAT_TIME, &value)) return 0;
        return value;
    }
    gint64 position() const {
        gint64 value = 0;
        if (!pipeline || !gst_element_query_position(pipeline, GST_FORMAT_TIME, &value)) return 0;
        return value;
    }

    static GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo*, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        std::shared_ptr<AudioSampleDelegate> delegate;
        {
            // Runs on a GStreamer streaming thread, so the delegate is read under the lock that
            // setSampleDelegate() takes. It is called after the lock is released, which lets it
            // set another delegate without a deadlock.
            std::lock_guard lock(impl->sampleMutex);
            delegate = impl->sampleDelegate.lock();
        }
        if (delegate) delegate->audioStreamDidOutputSamples(*impl->owner);
        return GST_PAD_PROBE_OK;
    }

    static gboolean onBus(GstBus*, GstMessage* message, gpointer data) {
        static_cast<Impl*>(data)->handle(message);
        return G_SOURCE_CONTINUE;
    }

    void handle(GstMessage* message) {
        AudioStream& stream = *owner;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_STATE_CHANGED: {
            // The bus also carries the state changes of the elements inside playbin; only those of
            // the whole pipeline count.
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline)) break;
            GstState old, now, pending;
            gst_message_parse_state_changed(message, &old, &now, &pending);
            // A seek asked for before the length was known gets another try here.
            if (now == GST_STATE_PAUSED || now == GST_STATE_PLAYING) applyPendingSeek();
            if (now == GST_STATE_PLAYING && stream.wantPlaying_) {
                if (buffering) gst_element_set_state(pipeline, GST_STATE_PAUSED);  // the start held back below
                else stream.enter(StreamState::Playing);
            }
            break;
        }
        case GST_MESSAGE_BUFFERING: {
            gint percent = 100;
            gst_message_parse_buffering(message, &percent);
            // With reports of 40, 70 and 100, the first pauses, the second changes nothing as
            // buffering is already set, and the last resumes. While the caller has paused, low
            // reports are ignored.
            if (percent < 100 && !buffering && stream.wantPlaying_) {
                buffering = true;
                // Asking for PAUSED while the start is still on its way to PLAYING, and for
                // PLAYING again when the buffer fills, can leave GStreamer prerolled in PAUSED
                // with PLAYING pending for good. A start in progress is paused once it plays.
                if (!changing()) gst_element_set_state(pipeline, GST_STATE_PAUSED);
                stream.enter(StreamState::Buffering);
            } else if (percent >= 100 && buffering) {
                buffering = false;
                // If the caller paused during buffering, the full buffer clears the flag but
                // starts nothing.
                if (stream.wantPlaying_) resume();
            }
            break;
        }
        case GST_MESSAGE_EOS:
            // finish() releases the pipeline and sets the pointer to null, so nothing in this
            // handler may use it afterwards.
            stream.finish(false, {});
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            // The text is copied before the GError that owns it is freed.
            std::string text = error && error->message ? error->message : "the audio cannot be played";
            if (error) g_error_free(error);
            stream.finish(true, text);
            break;
        }
        default:
            break;
        }
    }

    // True while the pipeline is still on its way to the state last asked for.
    bool changing() const {
        GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        // The timeout of 0 asks for the state without waiting for the change to end.
        return gst_element_get_state(pipeline, &current, &pending, 0) == GST_STATE_CHANGE_ASYNC;
    }

    // Asks the pipeline to play. A pause that had not yet taken leaves it playing: then no state
    // change follows to say so, and the one that said it came before the pause (or while
    // buffering) and was passed over.
    void resume() {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        if (gst_element_get_state(pipeline, &current, &pending, 0) == GST_STATE_CHANGE_SUCCESS &&
            current == GST_STATE_PLAYING)
            owner->enter(StreamState::Playing);
    }

    void applyPendingSeek() {
        if (owner->pendingSeek_ < 0) return;
        const gint64 total = duration();
        // The request stays in pendingSeek_ while the length is unknown, for the next state change
        // to try again.
        if (total <= 0) return;
        // A pending 0.25 in a file of 200 s becomes a target of 50 s, in nanoseconds. Clearing the
        // request next keeps later state changes from repeating the seek.
        const auto target = static_cast<gint64>(owner->pendingSeek_ * static_cast<double>(total));
        owner->pendingSeek_ = -1;
        gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), target);
    }
};

std::shared_ptr<AudioStream> AudioStream::make(const std::string& url) {
    // report() and finish() reach the stream through weak_from_this(), which works only for an
    // object owned by a shared_ptr.
    return std::shared_ptr<AudioStream>(new AudioStream(url));
}

AudioStream::AudioStream(std::string url) : url_(std::move(url)), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
}

AudioStream::~AudioStream() { teardown(); }

std::string AudioStream::sinkName() {
    auto name = core::Settings::shared().string("audio.sink");
    return name.empty() ? kDefaultSink : name;
}

void AudioStream::play(const std::string& url) {
    url_ = url;
    play();
}

void AudioStream::play() {
    // A second play() starts afresh: the old pipeline goes first, along with any seek still
    // waiting for it.
    teardown();
    wantPlaying_ = false;
    pendingSeek_ = -1;
    const std::string uri = toUri(url_);
    if (url_.empty()) return;
    initialiseGStreamer();

    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) {
        finish(true, "the audio player is missing (GStreamer playbin)");
        return;
    }
    GstElement* sink = gst_element_factory_make(sinkName().c_str(), nullptr);
    // If the configured sink cannot be made, the file plays silently instead of failing.
    if (!sink) sink = gst_element_factory_make("fakesink", nullptr);
    // A silent sink still keeps time, so the file lasts as long as it would be heard.
    if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync"))
        g_object_set(sink, "sync", TRUE, nullptr);
    // A refused address is replaced by one that cannot play, so its failure also ends in finish().
    g_object_set(pipeline, "uri", uri.empty() ? "invalid:" : uri.c_str(), "flags", kPlayAudioOnly, "volume",
                 volume_, nullptr);
    if (sink) {
        g_object_set(pipeline, "audio-sink", sink, nullptr);
        // This call returns a reference of its own, which teardown() gives back after removing the
        // probe.
        impl_->probePad = gst_element_get_static_pad(sink, "sink");
        if (impl_->probePad)
            impl_->probeId =
                gst_pad_add_probe(impl_->probePad, GST_PAD_PROBE_TYPE_BUFFER, &Impl::onBuffer, impl_.get(), nullptr);
    }
    impl_->pipeline = pipeline;
    GstBus* bus = gst_element_get_bus(pipeline);
    impl_->busWatch = gst_bus_add_watch(bus, &Impl::onBus, impl_.get());
    gst_object_unref(bus);

    wantPlaying_ = true;
    // Entered before the pipeline starts, so that Buffering is reported ahead of what the start
    // leads to.
    enter(StreamState::Buffering);
    // finish() removes the bus watch, so an error message also waiting on the bus is not reported
    // a second time.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        finish(true, "the audio cannot be played: " + url_);
}

void AudioStream::stop() {
    // Noted first because teardown() clears the pipeline pointer.
    const bool running = impl_->pipeline != nullptr;
    teardown();
    wantPlaying_ = false;
    pendingSeek_ = -1;
    if (running || (state_ != StreamState::Stopped && state_ != StreamState::Initialized)) enter(StreamState::Stopped);
}

void AudioStream::pause() {
    if (!impl_->pipeline) return;
    // Works as a toggle: a second call takes up playing again. If the buffer is still filling,
    // only the wish is recorded and the full-buffer message resumes.
    if (state_ == StreamState::Paused) {
        wantPlaying_ = true;
        if (!impl_->buffering) impl_->resume();
        return;
    }
    wantPlaying_ = false;
    gst_element_set_state(impl_->pipeline, GST_STATE_PAUSED);
    enter(StreamState::Paused);
}

void AudioStream::seek(double progress) {
    if (!impl_->pipeline) return;
    // A later seek replaces one still waiting; values outside 0 to 1 are clamped to the ends.
    pendingSeek_ = std::clamp(progress, 0.0, 1.0);
    impl_->applyPendingSeek();
}

PlayTime AudioStream::currentTime() const {
    if (!impl_->pipeline || state_ == StreamState::Stopped || state_ == StreamState::Initialized) return {};
    return playTime(impl_->position(), impl_->duration());
}

PlayTime AudioStream::totalTime() const {
    const gint64 total = impl_->duration();
    // The length serves as position and total alike, so progress is 1 for a known length.
    return playTime(total, total);
}

void AudioStream::setVolume(double volume) {
    // Kept in volume_ as well, so a volume set without a pipeline applies at the next play().
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (impl_->pipeline) g_object_set(impl_->pipeline, "volume", volume_, nullptr);
}

void AudioStream::setSampleDelegate(std::weak_ptr<AudioSampleDelegate> delegate) {
    std::lock_guard lock(impl_->sampleMutex);
    impl_->sampleDelegate = std::move(delegate);
}

void AudioStream::enter(StreamState state) {
    // Entering the present state again reports nothing. state_ changes at once, while the handler
    // hears of it later and is given the state that was posted.
    if (state_ == state) return;
    state_ = state;
    report(state);
}

void AudioStream::report(StreamState state) {
    std::weak_ptr<AudioStream> weak = weak_from_this();
    core::RunLoop::main().post([weak, state] {
        if (auto self = weak.lock(); self && self->onState_) {
            auto handler = self->onState_;  // the handler may replace itself
            handler(state);
        }
    });
}

void AudioStream::finish(bool failed, const std::string& error) {
    // Playing ends before a handler can run, so a handler may call play() again without this
    // teardown hitting the new pipeline.
    teardown();
    wantPlaying_ = false;
    std::weak_ptr<AudioStream> weak = weak_from_this();
    core::RunLoop::main().post([weak, failed, error] {
        auto self = weak.lock();
        if (!self) return;
        if (failed && self->onFailure_) {
            auto handler = self->onFailure_;
            handler(error);
        } else if (!failed && self->onComplete_) {
            auto handler = self->onComplete_;
            handler();
        }
    });
    // The completion or failure call is posted ahead of the report of Stopped.
    enter(StreamState::Stopped);
}

void AudioStream::teardown() {
    if (!impl_->pipeline) return;
    // Going to NULL stops the streaming threads, so onBuffer() is no longer running when the probe
    // and the pipeline are released.
    gst_element_set_state(impl_->pipeline, GST_STATE_NULL);
    if (impl_->probePad) {
        if (impl_->probeId) gst_pad_remove_probe(impl_->probePad, impl_->probeId);
        gst_object_unref(impl_->probePad);
    }
    impl_->probePad = nullptr;
    impl_->probeId = 0;
    if (impl_->busWatch) g_source_remove(impl_->busWatch);
    impl_->busWatch = 0;
    gst_object_unref(impl_->pipeline);
    impl_->pipeline = nullptr;
    // Left set, the flag would make the next run skip its first low-buffer report.
    impl_->buffering = false;
}

}  // namespace audio
