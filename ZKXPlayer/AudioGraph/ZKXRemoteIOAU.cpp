/*
 * Joins the pull-driven chain of units to the platform's audio output. The output calls
 * outputRender, which finds the unit through refCon and passes the request to render; process
 * fills the buffer from the callback if there is one, otherwise from the connected source,
 * otherwise with silence. The callback fields have no lock and are therefore changed only while
 * the output is stopped.
 */
#include "ZKXPlayer/AudioGraph/ZKXRemoteIOAU.h"

#include <cstring>
#include <stdexcept>

#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"

namespace status = platform::audio;

ZKXRemoteIOAU::ZKXRemoteIOAU(std::string name, const StreamFormat* format, RenderCallback callback,
                             void* callbackArgument)
    : ZKXGraphAU(std::move(name)) {
    // The output keeps this object's address, so the unit must stay where it is for as long as the
    // output can render.
    output_.setRenderCallback(&ZKXRemoteIOAU::outputRender, this);
    if (format) {
        Status result = setStreamFormat(*format, Scope::Input);
        if (result != status::kNoError) throw ZKXAudioUnitError("AudioUnitSetProperty failed", result);
    }
    if (callback) {
        Status result = SetRenderCallback(callback, callbackArgument);
        if (result != status::kNoError) throw ZKXAudioUnitError("AudioUnitSetProperty failed", result);
    }
}

ZKXRemoteIOAU::~ZKXRemoteIOAU() {
    // Rendering has to end before any member or the base class is destroyed, because the render
    // thread uses them through refCon.
    output_.stop();
}

ZKXGraphAU::Status ZKXRemoteIOAU::SetRenderCallback(RenderCallback callback, void* callbackArgument) {
    if (callback == nullptr) throw std::invalid_argument("ZKXRemoteIOAU::SetRenderCallback needs a callback");
    // The render thread reads the callback and its argument as two plain fields; swapping them
    // during playback could pair a new callback with an old argument.
    Status result = output_.isRunning() ? status::kCannotDoInCurrentContext : status::kNoError;
    if (ZKXAudioUnitError::check(result, "AudioUnitSetProperty failed")) {
        callback_ = callback;
        callbackArgument_ = callbackArgument;
    }
    return result;
}

ZKXGraphAU::Status ZKXRemoteIOAU::start() {
    if (output_.isRunning()) return status::kNoError;
    // The buffer must exist before the render thread runs. For stereo it is sized at 2 * 4 = 8
    // bytes a frame.
    if (!isInitialized()) {
        // Starting initialises the output, as the platform's does; its work
        // buffer holds a slice of the widest source format (float).
        allocateWorkBuffer(inputFormat().channelsPerFrame * sizeof(float));
        markInitialized();
    }
    return output_.start();
}

ZKXGraphAU::Status ZKXRemoteIOAU::stop() {
    return output_.stop();
}

ZKXGraphAU::Status ZKXRemoteIOAU::applyStreamFormat(Scope scope, const StreamFormat& format) {
    // The unit passes its input through: both scopes take the format, and the
    // platform output plays it (16-bit only).
    if (scope == Scope::Input) {
        // The platform output decides first, so a refused format leaves the unit's recorded
        // formats untouched.
        Status result = output_.setStreamFormat(format);
        if (result != status::kNoError) return result;
        setFormats(format, format);
        return status::kNoError;
    }
    if (!(format == inputFormat())) return status::kFormatNotSupported;
    return status::kNoError;
}

bool ZKXRemoteIOAU::acceptsSource(const StreamFormat& format) const {
    return isSupportedPCM(format) && format.sameLayout(inputFormat());
}

ZKXGraphAU::Status ZKXRemoteIOAU::process(uint32_t frames, AudioBuffer& out) noexcept {
    // An installed callback takes precedence even when a source is connected.
    if (callback_) return callback_(callbackArgument_, frames, out);
    if (source() == nullptr) {
        // Without any supplier the buffer is cleared, since whatever it held before would
        // otherwise be played.
        std::memset(out.data, 0, out.byteSize);
        return status::kNoError;
    }
    // The source is pulled into a buffer of its own because its samples may be wider than the
    // output's: 512 stereo frames take 4096 bytes as float but 2048 as 16-bit.
    AudioBuffer pulled;
    Status result = pullSource(frames, pulled);
    if (result != status::kNoError) return result;
    convertSamples(source()->outputFormat(), pulled.data, outputFormat(), out.data, frames);
    return status::kNoError;
}

ZKXGraphAU::Status ZKXRemoteIOAU::outputRender(void* refCon, uint32_t frames, AudioBuffer& buffer) noexcept {
    return static_cast<ZKXRemoteIOAU*>(refCon)->render(frames, buffer);
}
