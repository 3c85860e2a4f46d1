#pragma once
// The equaliser: last unit before the output; ten peaking filters an octave
// apart (31 Hz to 16 kHz) set by the named presets of the audio settings it is
// given. It listens to the settings from construction to destruction (they
// must outlive it): a preset change (event 1) or a bypass change (event 2)
// reaches the render thread at once.
// A new equaliser starts with the preset stored in the settings, so a preset
// chosen earlier is used again at the next start.
//
// Threads: preset and bypass changes from any thread; the render thread reads
// them without a lock, and the filter coefficients for every preset are
// computed by initialize, before rendering starts. Works on float samples only.
// Nothing throws except std::bad_alloc from initialize.

#include <atomic>
#include <mutex>
#include <vector>

#include "ZKXPlayer/AudioGraph/ZKXBiquad.h"
#include "ZKXPlayer/AudioGraph/ZKXGraphAU.h"
#include "ZKXPlayer/ZKXAudioSettings.h"
#include "ZKXPlayer/ZKXAudioSettingsManagerInterface.h"
#include "ZKXPlayer/ZKXEqualizerPreset.h"

class ZKXIPodEQAU : public ZKXGraphAU, public ZKXAudioSettingsManagerInterface {
public:
    static constexpr size_t kMaximumChannels = 8;

    explicit ZKXIPodEQAU(ZKXAudioSettings& settings);
    ~ZKXIPodEQAU() override;

    Status initialize() override;

    // Makes `preset` the unit's present preset; failure text "Unable to set EQ
    // Preset!".
    Status setPresentPreset(const ZKXEqualizerPreset& preset);
    // The present preset's number; -1 while none was set (the unit is flat).
    int presentPreset() const { return present_.load(std::memory_order_relaxed); }
    bool isBypassed() const { return bypass_.load(std::memory_order_relaxed); }

    void settingsChanged(int event, const void* value) noexcept override;

protected:
    Status applyStreamFormat(Scope scope, const StreamFormat& format) override;
    Status applyBypass(bool bypass) override;
    Status process(uint32_t frames, AudioBuffer& out) noexcept override;

private:
    struct BandSet {
        std::array<ZKXBiquad, ZKXEqualizerPreset::kBandCount> bands;
        std::array<bool, ZKXEqualizerPreset::kBandCount> active{};
        bool flat = true;
    };

    void applyPresetIndex(int index);

    ZKXAudioSettings& settings_;
    const std::vector<ZKXEqualizerPreset>& presets_;
    std::vector<BandSet> bandSets_;  // one per preset, built by initialize
    std::atomic<int> present_{-1};
    std::atomic<bool> bypass_{false};
    // Filter state per band and channel; render thread only.
    std::vector<double> z1_;
    std::vector<double> z2_;
    std::mutex applyMutex_;
    bool changedByListener_ = false;
};
