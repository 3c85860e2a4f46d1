/*
 * Pulls audio through a chain of units: a render request passes the size and set-up checks,
 * reaches the unit's process, and can go on from there to the source through pullSource or
 * pullConverted, the samples coming back in the buffer handed along. Set-up calls work out a
 * status, pass it through one check and return it. Formats come first: connect compares them only
 * once, and initialize sizes the work buffer from them and then locks them.
 */
#include "ZKXPlayer/AudioGraph/ZKXGraphAU.h"

#include <algorithm>
#include <cstring>

#include "ZKXPlayer/AudioGraph/SampleConversion.h"
#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"
#include "platform/Log.h"

using platform::audio::kMaximumFramesPerSlice;
namespace status = platform::audio;

ZKXGraphAU::ZKXGraphAU(std::string name)
    : name_(std::move(name)),
      // The platform's units start in its canonical format: float stereo.
      input_(StreamFormat::interleavedFloat32(44100, 2)),
      output_(StreamFormat::interleavedFloat32(44100, 2)) {}

ZKXGraphAU::~ZKXGraphAU() = default;

ZKXGraphAU::Status ZKXGraphAU::initialize() {
    Status result = status::kNoError;
    // No unit of ours changes the rate or the channel count.
    if (!isSupportedPCM(input_) || !isSupportedPCM(output_) || !input_.sameLayout(output_)) {
        result = status::kFormatNotSupported;
    } else {
        // Sized for the wider side: with 16-bit stereo in (4 bytes a frame) and float stereo out
        // (8), it holds 8 bytes for each frame of the largest slice.
        allocateWorkBuffer(std::max(input_.bytesPerFrame, output_.bytesPerFrame));
        initialized_ = true;
    }
    ZKXAudioUnitError::check(result, ("AudioUnitInitialize Failed: " + name_).c_str());
    return result;
}

ZKXGraphAU::Status ZKXGraphAU::connect(ZKXGraphAU& destination, uint32_t sourceOutputBus,
                                       uint32_t destinationInputBus) {
    Status result = status::kNoError;
    if (sourceOutputBus != 0 || destinationInputBus != 0) {
        result = status::kInvalidElement;
    } else if (&destination == this || !destination.acceptsSource(output_)) {
        // A unit connected to itself would call its own render without end, so that case is
        // refused along with a format the destination does not take.
        result = status::kFormatNotSupported;
    } else {
        // A plain pointer, not owned: the source must stay alive while the destination renders.
        // Connecting another source replaces this one.
        destination.source_ = this;
    }
    ZKXAudioUnitError::check(result, "Unable to connect");
    return result;
}

std::optional<ZKXGraphAU::StreamFormat> ZKXGraphAU::getStreamFormat(Scope scope, uint32_t element) const {
    Status result = status::kNoError;
    if (element != 0) result = status::kInvalidElement;
    // Comes second so that it wins: the global scope with element 1 answers kInvalidProperty, not
    // kInvalidElement.
    if (scope == Scope::Global) result = status::kInvalidProperty;
    if (!ZKXAudioUnitError::check(result, "Unable to read asbd from Audio Unit")) return std::nullopt;
    return scope == Scope::Input ? input_ : output_;
}

ZKXGraphAU::Status ZKXGraphAU::setStreamFormat(const StreamFormat& format, Scope scope) {
    Status result = status::kNoError;
    if (initialized_) {
        // The work buffer was sized from the formats at initialize; a wider format set later would
        // no longer fit a full slice.
        result = status::kCannotDoInCurrentContext;
    } else if (scope == Scope::Global) {
        result = status::kInvalidProperty;
    } else if (!isSupportedPCM(format)) {
        result = status::kFormatNotSupported;
    } else {
        result = applyStreamFormat(scope, format);
    }
    ZKXAudioUnitError::check(result, "AudioUnitSetProperty failed");
    return result;
}

ZKXGraphAU::Status ZKXGraphAU::setBypass(uint8_t bypass) {
    platform::logDebug("BYPASS: %d", bypass);
    Status result = applyBypass(bypass != 0);
    ZKXAudioUnitError::check(result, "AudioUnitSetProperty failed");
    return result;
}

ZKXGraphAU::Status ZKXGraphAU::render(uint32_t frames, AudioBuffer& buffer) noexcept {
    // Failures here are only returned, not passed to the check that writes them, since this runs
    // on the render thread.
    if (frames > kMaximumFramesPerSlice) return status::kTooManyFramesToProcess;
    if (!initialized_) return status::kUninitialized;
    return process(frames, buffer);
}

ZKXGraphAU::Status ZKXGraphAU::applyStreamFormat(Scope scope, const StreamFormat& format) {
    (scope == Scope::Input ? input_ : output_) = format;
    return status::kNoError;
}

bool ZKXGraphAU::acceptsSource(const StreamFormat& format) const {
    return format == input_;
}

ZKXGraphAU::Status ZKXGraphAU::applyBypass(bool) {
    return status::kInvalidProperty;
}

ZKXGraphAU::Status ZKXGraphAU::pullSource(uint32_t frames, AudioBuffer& pulled) noexcept {
    if (source_ == nullptr) return status::kUninitialized;
    const StreamFormat& format = source_->output_;
    const size_t bytes = static_cast<size_t>(frames) * format.bytesPerFrame;
    // workBytes_ is 0 until the buffer is allocated, so an early pull is refused instead of
    // written out of bounds. 512 frames of float stereo need 512 * 8 = 4096 bytes.
    if (bytes > workBytes_) return status::kTooManyFramesToProcess;
    pulled = AudioBuffer{format.channelsPerFrame, static_cast<uint32_t>(bytes), work_.get()};
    return source_->render(frames, pulled);
}

ZKXGraphAU::Status ZKXGraphAU::pullConverted(uint32_t frames, AudioBuffer& out) noexcept {
    // Nothing to convert: the source renders straight into the output.
    if (source_ != nullptr && source_->output_ == outputFormat()) return source_->render(frames, out);
    AudioBuffer pulled;
    Status result = pullSource(frames, pulled);
    if (result != status::kNoError) return result;
    convertSamples(inputFormat(), pulled.data, outputFormat(), out.data, frames);
    return status::kNoError;
}

// Only ever grows. Growing frees the old block, so a buffer answered by an earlier pullSource must
// not be used afterwards.
void ZKXGraphAU::allocateWorkBuffer(uint32_t bytesPerFrame) {
    const size_t bytes = static_cast<size_t>(kMaximumFramesPerSlice) * bytesPerFrame;
    if (bytes > workBytes_) {
        work_ = std::make_unique<uint8_t[]>(bytes);
        workBytes_ = bytes;
    }
}

void ZKXGraphAU::convertSamples(const StreamFormat& from, const void* in, const StreamFormat& to, void* out,
                                uint32_t frames) noexcept {
    const size_t samples = static_cast<size_t>(frames) * to.channelsPerFrame;
    // Same sample type means a plain copy: 256 stereo frames are 512 samples, or 1024 bytes at 16
    // bits. Both formats must have the same channel count, as only the target's is used.
    if (from.isFloat32() == to.isFloat32()) {
        if (in != out) std::memmove(out, in, samples * to.bitsPerChannel / 8);
        return;
    }
    if (to.isFloat32()) {
        ZKX::Player::convertInt16ToFloat(static_cast<const int16_t*>(in), static_cast<float*>(out), samples);
    } else {
        ZKX::Player::convertFloatToInt16(static_cast<const float*>(in), static_cast<int16_t*>(out), samples);
    }
}
