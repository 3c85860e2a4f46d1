#pragma once
// Where rendered audio goes: a sound device, a file, nothing. A started sink
// pulls interleaved signed 16-bit frames from its RenderSource, on a render
// thread of its own (every sink but ManualSink) at the pace of its device.
//
// Threads: start and stop are called by the sink's owner (one thread at a
// time); the RenderSource runs on the sink's render thread. stop() joins that
// thread: no render call runs after it returns. Nothing here throws.

#include <cstdint>
#include <string>

#include "platform/audio/StreamFormat.h"

namespace platform::audio {

// What a sink pulls from. render fills `frames` frames (at most
// kMaximumFramesPerSlice) of the started format into `samples`; it must not
// block, allocate or throw.
struct RenderSource {
    void* context = nullptr;
    void (*render)(void* context, int16_t* samples, uint32_t frames) noexcept = nullptr;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;

    // A short name for console lines: "pulse", "alsa", "wav", "null", "manual".
    virtual std::string name() const = 0;

    // Opens the device for `format` (signed 16-bit interleaved) and starts
    // pulling from `source`. False, with the device's reason in `error`, when
    // no device answers; the sink is then stopped.
    virtual bool start(const StreamFormat& format, RenderSource source, std::string& error) = 0;

    // Stops pulling and closes the device. Safe when not started.
    virtual void stop() noexcept = 0;
};

}  // namespace platform::audio
