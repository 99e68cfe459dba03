#pragma once
// One remote audio file played through GStreamer: play, pause, stop, seek, times, volume, and its
// state changes, end and failures reported on the main run loop in a later pass, never from
// inside a call on the stream. The app keeps one of these as the shared stream that plays lessons.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace audio {

// The values the screens compare with: stopped is 1 and playing is 3.
enum class StreamState : int32_t {
    Initialized = 0,  // made, never played
    Stopped = 1,      // stopped by a call, at the end of the file, or after a failure
    Paused = 2,
    Playing = 3,
    Buffering = 4,    // waiting for data before it can play (also while starting)
};

// A play time as the screens show it.
struct PlayTime {
    int32_t minute = 0;
    int32_t second = 0;
    double seconds = 0;   // the whole time in seconds
    double progress = 0;  // 0 to 1 of the file (0 while the length is unknown)
};

class AudioStream;

// Told on the player's own thread each time a batch of samples reached the audio output; held
// without being owned. Keep the work short and hand anything for the screens to the main queue.
class AudioSampleDelegate {
public:
    virtual ~AudioSampleDelegate() = default;
    virtual void audioStreamDidOutputSamples(AudioStream& stream) = 0;
};

class AudioStream : public std::enable_shared_from_this<AudioStream> {
public:
    using StateHandler = std::function<void(StreamState state)>;
    using CompletionHandler = std::function<void()>;
    using FailureHandler = std::function<void(const std::string& error)>;

    // A stream for `url` (none yet when empty). Main thread only, like every call below.
    static std::shared_ptr<AudioStream> make(const std::string& url = {});
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // The address it plays or played last.
    const std::string& url() const { return url_; }

    // Starts (or restarts) its address from the beginning; nothing without an address.
    void play();
    // Plays `url` from the beginning; it becomes the stream's address.
    void play(const std::string& url);
    // Stops and forgets the position; reports Stopped unless it was stopped already.
    void stop();
    // Toggles: a playing (or starting) stream pauses, a paused one goes on.
    void pause();
    // Moves to a relative position between 0 and 1 (clamped); applied once the length is known.
    void seek(double progress);

    StreamState state() const { return state_; }
    // True while the file is heard (not while paused, stopped, starting or buffering).
    bool isPlaying() const { return state_ == StreamState::Playing; }
    bool isPaused() const { return state_ == StreamState::Paused; }
    // All zero while stopped or before anything played.
    PlayTime currentTime() const;
    // Zero while the length is unknown.
    PlayTime totalTime() const;

    double volume() const { return volume_; }
    void setVolume(double volume);

    // A number the owner keeps with the stream.
    int64_t tag = 0;

    // Called on the main thread in a later pass, once per change, in order.
    void setStateHandler(StateHandler handler) { onState_ = std::move(handler); }
    // Called on the main thread when the file played to its end (before Stopped is reported).
    void setCompletionHandler(CompletionHandler handler) { onComplete_ = std::move(handler); }
    // Called on the main thread when the address cannot be played (before Stopped is reported).
    void setFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }
    void setSampleDelegate(std::weak_ptr<AudioSampleDelegate> delegate);

    // The GStreamer element that outputs the sound: the setting "audio.sink" (a factory name,
    // "autoaudiosink" by default; "fakesink" plays silently at real speed).
    static std::string sinkName();

    struct Impl;

private:
    AudioStream(std::string url);
    // Enters `state` and reports it in a later pass of the main loop.
    void enter(StreamState state);
    void report(StreamState state);
    void finish(bool failed, const std::string& error);
    void teardown();
    friend struct Impl;

    std::string url_;
    StreamState state_ = StreamState::Initialized;
    double volume_ = 1.0;
    double pendingSeek_ = -1;
    bool wantPlaying_ = false;
    StateHandler onState_;
    CompletionHandler onComplete_;
    FailureHandler onFailure_;
    std::unique_ptr<Impl> impl_;
};

using AudioStreamPtr = std::shared_ptr<AudioStream>;

}  // namespace audio
