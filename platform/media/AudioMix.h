#pragma once
// Volume changes over time that a media item applies to its audio while it
// plays: per audio track, ramps from one volume to another over a range of
// the item's time (seconds).
//
// A ramp holds its start volume before its range and its end volume after
// it; where several ramps of a track apply, the smallest volume wins (so a
// fade-in and a fade-out that overlap on a short item never add up to more
// than either).
//
// Plain values; thread-safe to copy and read. RenderedAudioMix is the copy
// the render thread reads without a lock. Nothing here throws but
// std::bad_alloc (setVolumeRamp, the copies).

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace platform::media {

struct VolumeRamp {
    float startVolume = 1.0f;
    float endVolume = 1.0f;
    double start = 0;     // seconds of item time
    double duration = 0;  // seconds; 0 jumps at `start`

    float volumeAt(double seconds) const noexcept;
};

struct AudioMixInputParameters {
    int trackID = 0;
    std::vector<VolumeRamp> volumeRamps;

    void setVolumeRamp(float startVolume, float endVolume, double start, double duration) {
        volumeRamps.push_back({startVolume, endVolume, start, duration});
    }
};

struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;

    // The volume the ramps of `trackID` give at `seconds`; 1 without ramps.
    float volumeAt(int trackID, double seconds) const noexcept;
};

// The ramps of one track, written by the owner and read by the render thread
// without locks (a sequence lock: a read that overlaps a write is retried on
// the next render call, with the ramps read before in the meantime).
class RenderedAudioMix {
public:
    static constexpr size_t kMaximumRamps = 8;

    // Owner's thread: takes the ramps of `trackID` (the first kMaximumRamps).
    void store(const AudioMix& mix, int trackID) noexcept;

    // Render thread: the volume at `seconds`, from the latest consistent ramps.
    float volumeAt(double seconds) noexcept;

private:
    struct Slot {
        std::atomic<float> startVolume{1.0f};
        std::atomic<float> endVolume{1.0f};
        std::atomic<double> start{0};
        std::atomic<double> duration{0};
    };

    std::atomic<uint32_t> sequence_{0};
    std::atomic<uint32_t> count_{0};
    std::array<Slot, kMaximumRamps> slots_;

    // Render thread only: the ramps of the last consistent read.
    uint32_t readSequence_ = 0;
    uint32_t readCount_ = 0;
    std::array<VolumeRamp, kMaximumRamps> readRamps_;
};

}  // namespace platform::media
