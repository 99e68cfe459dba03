#pragma once

namespace audio {

// Registers the player's source for http and https addresses, a libcurl transfer read by
// GStreamer's streaming thread, ranked above every other source of those schemes. The HTTP source
// that comes with GStreamer 1.22 can crash in its session thread when a stream is stopped while
// its body is still arriving, which is how every lesson left before its end is stopped.
// Call after gst_init; later calls do nothing.
void registerHttpSource();

}  // namespace audio
