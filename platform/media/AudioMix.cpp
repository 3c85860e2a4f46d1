/*
 * Finds the volume of a track at a moment of item time by interpolating ramps and keeping the
 * smallest result. AudioMix walks its own lists, while RenderedAudioMix flattens one track's ramps
 * into atomic slots, which the render thread copies to its private array when the sequence number
 * is new, even and the same before and after the copy.
 */
#include "platform/media/AudioMix.h"

#include <algorithm>

namespace platform::media {

float VolumeRamp::volumeAt(double seconds) const noexcept {
    if (seconds <= start) return startVolume;
    // A duration of 0 returns here for times after the start, so the division below never meets
    // it. A ramp from 0 to 1 starting at 2 and lasting 4 gives 0.25 at 3 seconds.
    if (seconds >= start + duration) return endVolume;
    const double done = (seconds - start) / duration;
    return static_cast<float>(startVolume + (endVolume - startVolume) * done);
}

float AudioMix::volumeAt(int trackID, double seconds) const noexcept {
    float volume = 1.0f;
    bool ramped = false;
    for (const auto& parameters : inputParameters) {
        if (parameters.trackID != trackID) continue;
        for (const auto& ramp : parameters.volumeRamps) {
            const float value = ramp.volumeAt(seconds);
            // The first ramp replaces the default instead of being compared with it, so a lone
            // ramp at 1.5 gives 1.5, not 1.
            volume = ramped ? std::min(volume, value) : value;
            ramped = true;
        }
    }
    return volume;
}

void RenderedAudioMix::store(const AudioMix& mix, int trackID) noexcept {
    sequence_.fetch_add(1, std::memory_order_acq_rel);  // odd: a write is under way
    uint32_t count = 0;
    for (const auto& parameters : mix.inputParameters) {
        if (parameters.trackID != trackID) continue;
        for (const auto& ramp : parameters.volumeRamps) {
            if (count == kMaximumRamps) break;
            Slot& slot = slots_[count++];
            slot.startVolume.store(ramp.startVolume, std::memory_order_relaxed);
            slot.endVolume.store(ramp.endVolume, std::memory_order_relaxed);
            slot.start.store(ramp.start, std::memory_order_relaxed);
            slot.duration.store(ramp.duration, std::memory_order_relaxed);
        }
    }
    count_.store(count, std::memory_order_relaxed);
    // Even again: the release makes the slots and the count visible to a reader that acquires this
    // number.
    sequence_.fetch_add(1, std::memory_order_release);
}

float RenderedAudioMix::volumeAt(double seconds) noexcept {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before != readSequence_ && before % 2 == 0) {
        const uint32_t count = count_.load(std::memory_order_relaxed);
        std::array<VolumeRamp, kMaximumRamps> ramps;
        for (uint32_t i = 0; i < count; ++i) {
            const Slot& slot = slots_[i];
            ramps[i] = {slot.startVolume.load(std::memory_order_relaxed),
                        slot.endVolume.load(std::memory_order_relaxed),
                        slot.start.load(std::memory_order_relaxed),
                        slot.duration.load(std::memory_order_relaxed)};
        }
        // Keeps the slot loads above from moving past the second look at the sequence number,
        // which would let a torn copy pass.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) {
            readRamps_ = ramps;
            readCount_ = count;
            readSequence_ = before;
        }
    }
    float volume = 1.0f;
    for (uint32_t i = 0; i < readCount_; ++i)
        volume = i == 0 ? readRamps_[i].volumeAt(seconds) : std::min(volume, readRamps_[i].volumeAt(seconds));
    return volume;
}

}  // namespace platform::media
