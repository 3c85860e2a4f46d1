#pragma once
// A sink without a thread: a test steps it by hand, asking for N frames at a
// time, and gets the samples the chain rendered. Thread-safe: like a device's
// render thread, a render in progress finishes before stop returns (the
// output's owner may stop it on another thread). Nothing throws.

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/audio/AudioSink.h"

namespace platform::audio {

class ManualSink final : public AudioSink {
public:
    std::string name() const override { return "manual"; }
    bool start(const StreamFormat& format, RenderSource source, std::string& error) override;
    void stop() noexcept override;

    bool isStarted() const { return started_.load(); }

    // Pulls `frames` frames from the source in slices of at most
    // kMaximumFramesPerSlice and answers them interleaved; silence when the
    // sink is not started.
    std::vector<int16_t> render(uint32_t frames);

    // The number of frames a single render call of the source asks for; at most
    // kMaximumFramesPerSlice.
    void setSliceFrames(uint32_t frames);

private:
    // Held while the source renders, and by start and stop.
    std::mutex mutex_;
    RenderSource source_;
    StreamFormat format_;
    std::atomic<bool> started_{false};
    uint32_t sliceFrames_ = 1024;
};

}  // namespace platform::audio
