#pragma once
// Our stand-in for the platform's output audio unit: a render callback that a
// real-time render thread calls for every period the sound device wants, in
// the output's stream format (signed 16-bit interleaved PCM).
//
// start() picks the sinks named by AudioSinkFactory and opens the first that
// answers; when none does, it writes one console line and plays to the null
// sink, so a machine without sound still runs the chain at its real pace.
// stop() joins the render thread: no render callback runs after it returns.
//
// Threads: configure, start and stop from the owner's thread (one at a time);
// the callback runs on the render thread. Nothing here throws; failures are
// answered as Status codes.

#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/AudioBuffer.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/AudioStatus.h"
#include "platform/audio/StreamFormat.h"

namespace platform::audio {

class AudioOutput {
public:
    // Fills `buffer` with `frames` frames; must not block, allocate or throw.
    // A non-zero answer plays silence for that period.
    using RenderCallback = Status (*)(void* refCon, uint32_t frames, AudioBuffer& buffer) noexcept;

    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Only signed 16-bit interleaved formats; not while running.
    Status setStreamFormat(const StreamFormat& format);
    StreamFormat streamFormat() const;

    // Not while running. Without a callback the output plays silence.
    Status setRenderCallback(RenderCallback callback, void* refCon);

    Status start();
    Status stop();
    bool isRunning() const;

    // The sink that plays ("pulse", "null", ...); empty when stopped.
    std::string sinkName() const;

private:
    static void render(void* context, int16_t* samples, uint32_t frames) noexcept;

    mutable std::mutex mutex_;  // owner-side state only; never taken on the render thread
    StreamFormat format_;
    RenderCallback callback_ = nullptr;
    void* refCon_ = nullptr;
    std::shared_ptr<AudioSink> sink_;
};

}  // namespace platform::audio
