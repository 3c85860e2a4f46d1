#pragma once
// The mixer: first unit after the input; turns the stream's samples into float
// and applies the volume of the audio settings it is given. It listens to the
// settings from construction to destruction and takes each volume change at
// once; the settings must outlive it.
//
// Threads: the volume may change from any thread (through the settings) while
// the render thread plays; the render thread reads it without a lock. The
// constructor throws ZKXAudioUnitError when the volume cannot be set.

#include <atomic>
#include <mutex>

#include "ZKXPlayer/AudioGraph/ZKXGraphAU.h"
#include "ZKXPlayer/ZKXAudioSettings.h"
#include "ZKXPlayer/ZKXAudioSettingsManagerInterface.h"

class ZKXMixerAU : public ZKXGraphAU, public ZKXAudioSettingsManagerInterface {
public:
    static constexpr const char* kVolumeFailure = "Unable to set volume";

    explicit ZKXMixerAU(ZKXAudioSettings& settings);
    ~ZKXMixerAU() override;

    // Sets the volume parameter (0.0 to 1.0); failure text "Unable to set volume".
    Status setVolume(float volume);
    float volume() const { return gain_.load(std::memory_order_relaxed); }

    // kNoError for a volume in 0..1, else kInvalidParameterValue.
    static Status volumeStatus(float volume);

    void settingsChanged(int event, const void* value) noexcept override;

protected:
    Status applyStreamFormat(Scope scope, const StreamFormat& format) override;
    Status process(uint32_t frames, AudioBuffer& out) noexcept override;

private:
    ZKXAudioSettings& settings_;
    std::atomic<float> gain_{1.0f};
    // Orders the first volume taken from the settings against a change that
    // arrives while the mixer is being built. Never taken on the render thread.
    std::mutex applyMutex_;
    bool changedByListener_ = false;
};
