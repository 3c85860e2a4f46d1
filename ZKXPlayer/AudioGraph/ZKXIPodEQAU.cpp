/*
 * Filters pulled float samples in place through a cascade of biquads picked by preset number.
 * initialize computes one coefficient set per preset at the input's sample rate, so changing the
 * preset only stores an index that process reads once at the start of a slice. The index and the
 * bypass flag are relaxed atomics written on the settings side. The coefficient sets and filter
 * states are not guarded, so initialize must not overlap with process.
 */
#include "ZKXPlayer/AudioGraph/ZKXIPodEQAU.h"

#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"

namespace status = platform::audio;

ZKXIPodEQAU::ZKXIPodEQAU(ZKXAudioSettings& settings)
    : ZKXGraphAU("iPodEQ AU"), settings_(settings), presets_(ZKXEqualizerPreset::factoryPresets()) {
    // Registering before reading the stored preset leaves no gap in which a change could be
    // missed.
    settings_.addListener(this);
    const int stored = settings_.getPreset();
    std::lock_guard lock(applyMutex_);
    // A change already applied by the listener is newer than the value read above. If 3 was read
    // and the listener then applied 5, applying 3 here would undo the change.
    if (!changedByListener_) applyPresetIndex(stored);
}

ZKXIPodEQAU::~ZKXIPodEQAU() {
    settings_.removeListener(this);
}

ZKXGraphAU::Status ZKXIPodEQAU::initialize() {
    Status result = ZKXGraphAU::initialize();
    if (result != status::kNoError) return result;
    const double rate = inputFormat().sampleRate;
    bandSets_.clear();
    bandSets_.reserve(presets_.size());
    for (const auto& preset : presets_) {
        BandSet set;
        for (size_t b = 0; b < ZKXEqualizerPreset::kBandCount; ++b) {
            set.bands[b] = ZKXBiquad::peaking(rate, ZKXEqualizerPreset::kBandFrequencies[b],
                                              ZKXEqualizerPreset::kBandQ, preset.gainsDb[b]);
            // Bands that would leave the samples as they are get skipped in process; a preset made
            // up only of such bands stays flat and costs no filtering at all.
            set.active[b] = !set.bands[b].isIdentity();
            set.flat = set.flat && !set.active[b];
        }
        bandSets_.push_back(set);
    }
    // One pair of state values per band and channel: ten bands in stereo need 20 entries in each
    // vector. Assigning zeros also clears the history of an earlier run.
    const size_t states = ZKXEqualizerPreset::kBandCount * inputFormat().channelsPerFrame;
    z1_.assign(states, 0.0);
    z2_.assign(states, 0.0);
    return status::kNoError;
}

ZKXGraphAU::Status ZKXIPodEQAU::setPresentPreset(const ZKXEqualizerPreset& preset) {
    // The accepted range matches the indexes of bandSets_, which initialize builds in the order of
    // presets_. A refused number leaves the former preset in place.
    Status result = preset.number >= 0 && static_cast<size_t>(preset.number) < presets_.size()
                        ? status::kNoError
                        : status::kInvalidParameterValue;
    if (ZKXAudioUnitError::check(result, "Unable to set EQ Preset!")) {
        present_.store(preset.number, std::memory_order_relaxed);
    }
    return result;
}

void ZKXIPodEQAU::applyPresetIndex(int index) {
    // An index outside the table sets nothing.
    if (const ZKXEqualizerPreset* preset = settings_.getPresetAtIndex(index)) setPresentPreset(*preset);
}

void ZKXIPodEQAU::settingsChanged(int event, const void* value) noexcept {
    if (event == kEventPreset) {
        std::lock_guard lock(applyMutex_);
        changedByListener_ = true;
        // The sender must pass a pointer to an int16_t for a preset and to a uint8_t for a bypass,
        // as the event number alone decides how the value is read.
        applyPresetIndex(*static_cast<const int16_t*>(value));
    } else if (event == kEventBypass) {
        setBypass(*static_cast<const uint8_t*>(value));
    }
}

ZKXGraphAU::Status ZKXIPodEQAU::applyStreamFormat(Scope scope, const StreamFormat& format) {
    // Float in and out, the output following the input.
    if (!format.isFloat32() || format.channelsPerFrame > kMaximumChannels) return status::kFormatNotSupported;
    // An output format passes only when it equals the input's, so the call below then changes
    // nothing on the input side.
    if (scope == Scope::Output && !(format == inputFormat())) return status::kFormatNotSupported;
    setFormats(format, format);
    return status::kNoError;
}

ZKXGraphAU::Status ZKXIPodEQAU::applyBypass(bool bypass) {
    bypass_.store(bypass, std::memory_order_relaxed);
    return status::kNoError;
}

ZKXGraphAU::Status ZKXIPodEQAU::process(uint32_t frames, AudioBuffer& out) noexcept {
    if (Status result = pullConverted(frames, out); result != status::kNoError) return result;

    const int present = present_.load(std::memory_order_relaxed);
    // The size check also covers the time before initialize, when bandSets_ is empty. The pulled
    // samples then go out unfiltered.
    if (bypass_.load(std::memory_order_relaxed) || present < 0 ||
        static_cast<size_t>(present) >= bandSets_.size()) {
        return status::kNoError;
    }
    const BandSet& set = bandSets_[static_cast<size_t>(present)];
    if (set.flat) return status::kNoError;

    const uint32_t channels = outputFormat().channelsPerFrame;
    auto* samples = static_cast<float*>(out.data);
    for (size_t b = 0; b < ZKXEqualizerPreset::kBandCount; ++b) {
        if (!set.active[b]) continue;
        const ZKXBiquad& filter = set.bands[b];
        for (uint32_t c = 0; c < channels; ++c) {
            // Each band works on the result of the bands before it and keeps its own history per
            // channel: in stereo, band 2 of channel 1 uses entry 2 * 2 + 1 = 5.
            double& z1 = z1_[b * channels + c];
            double& z2 = z2_[b * channels + c];
            for (uint32_t i = 0; i < frames; ++i) {
                float& s = samples[static_cast<size_t>(i) * channels + c];
                s = static_cast<float>(filter.process(s, z1, z2));
            }
        }
    }
    return status::kNoError;
}
