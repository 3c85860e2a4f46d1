/*
 * Pulls samples as float and multiplies each by a single gain. Both the constructor and the
 * settings listener set that gain through setVolume, which refuses values out of range, and
 * process reads it once per slice, so a change takes effect at a slice boundary.
 */
#include "ZKXPlayer/AudioGraph/ZKXMixerAU.h"

#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"

namespace status = platform::audio;

ZKXMixerAU::ZKXMixerAU(ZKXAudioSettings& settings) : ZKXGraphAU("Mixer AU"), settings_(settings) {
    settings_.addListener(this);
    const float volume = settings_.getVolume();
    std::lock_guard lock(applyMutex_);
    // A volume that came through the listener since registration is newer than the one read above
    // and must not be overwritten.
    if (!changedByListener_) {
        Status result = setVolume(volume);
        if (result != status::kNoError) {
            // The destructor does not run when a constructor throws, so the settings would keep a
            // pointer to a dead object without this.
            settings_.removeListener(this);
            throw ZKXAudioUnitError(kVolumeFailure, result);
        }
    }
}

ZKXMixerAU::~ZKXMixerAU() {
    settings_.removeListener(this);
}

ZKXGraphAU::Status ZKXMixerAU::volumeStatus(float volume) {
    // NaN fails both comparisons and is refused as well.
    return volume >= 0.0f && volume <= 1.0f ? status::kNoError : status::kInvalidParameterValue;
}

ZKXGraphAU::Status ZKXMixerAU::setVolume(float volume) {
    Status result = volumeStatus(volume);
    // A refused volume such as 1.5 leaves the previous gain in force.
    if (ZKXAudioUnitError::check(result, kVolumeFailure)) gain_.store(volume, std::memory_order_relaxed);
    return result;
}

void ZKXMixerAU::settingsChanged(int event, const void* value) noexcept {
    if (event != kEventVolume) return;
    std::lock_guard lock(applyMutex_);
    changedByListener_ = true;
    setVolume(*static_cast<const float*>(value));
}

ZKXGraphAU::Status ZKXMixerAU::applyStreamFormat(Scope scope, const StreamFormat& format) {
    // The mixer takes 16-bit or float input and always answers float, at the
    // input's rate and channel count.
    StreamFormat out = StreamFormat::interleavedFloat32(format.sampleRate, format.channelsPerFrame);
    if (scope == Scope::Output && !format.isFloat32()) return status::kFormatNotSupported;
    if (scope == Scope::Input) {
        // Setting the input also resets the output format, replacing one chosen earlier.
        setFormats(format, out);
    } else {
        setFormats(inputFormat(), format);
    }
    return status::kNoError;
}

ZKXGraphAU::Status ZKXMixerAU::process(uint32_t frames, AudioBuffer& out) noexcept {
    if (Status result = pullConverted(frames, out); result != status::kNoError) return result;
    const float gain = gain_.load(std::memory_order_relaxed);
    auto* samples = static_cast<float*>(out.data);
    // Samples are interleaved, so 512 stereo frames make 1024 multiplications.
    const size_t count = static_cast<size_t>(frames) * outputFormat().channelsPerFrame;
    for (size_t i = 0; i < count; ++i) samples[i] *= gain;
    return status::kNoError;
}
