/*
 * Keeps the accepted format and source under one mutex and lets the caller pull interleaved 16-bit
 * samples from that source on its own thread.
 */
#include "platform/testing/ManualSink.h"

#include <algorithm>

#include "platform/audio/AudioBuffer.h"

namespace platform::audio {

bool ManualSink::start(const StreamFormat& format, RenderSource source, std::string& error) {
    std::lock_guard lock(mutex_);
    // Checked before any member is written, so a refused start leaves an earlier stream running.
    if (!format.isInt16() || source.render == nullptr) {
        error = "unsupported stream format";
        return false;
    }
    format_ = format;
    source_ = source;
    started_ = true;
    return true;
}

void ManualSink::stop() noexcept {
    std::lock_guard lock(mutex_);
    started_ = false;
    source_ = {};
}

void ManualSink::setSliceFrames(uint32_t frames) {
    std::lock_guard lock(mutex_);
    // The lower bound of 1 keeps render's loop moving: a slice of 0 would never advance `done`.
    sliceFrames_ = std::clamp<uint32_t>(frames, 1, kMaximumFramesPerSlice);
}

std::vector<int16_t> ManualSink::render(uint32_t frames) {
    std::lock_guard lock(mutex_);
    const uint32_t channels = started_ ? format_.channelsPerFrame : 2;
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels, 0);
    if (!started_) return out;
    for (uint32_t done = 0; done < frames;) {
        // With slices of 1024, 2500 frames are asked for as 1024, 1024 and 452.
        uint32_t slice = std::min(sliceFrames_, frames - done);
        source_.render(source_.context, out.data() + static_cast<size_t>(done) * channels, slice);
        done += slice;
    }
    return out;
}

}  // namespace platform::audio
