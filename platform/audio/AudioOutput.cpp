/*
 * Connects one render callback to the first sink that starts, with the held sink_ serving as the
 * running flag. start() tries the factory's sinks in order and falls back to a NullSink. While a
 * sink is held the setters refuse changes, which lets render() read the format and callback
 * without the mutex.
 */
#include "platform/audio/AudioOutput.h"

#include <cstring>

#include "platform/Log.h"
#include "platform/audio/AudioSinkFactory.h"
#include "platform/audio/NullSink.h"

namespace platform::audio {

AudioOutput::AudioOutput() : format_(StreamFormat::interleavedInt16(44100, 2)) {}

AudioOutput::~AudioOutput() {
    stop();
}

Status AudioOutput::setStreamFormat(const StreamFormat& format) {
    std::lock_guard lock(mutex_);
    // Tested before the format, so an unsupported format given while running answers
    // kCannotDoInCurrentContext, not kFormatNotSupported.
    if (sink_) return kCannotDoInCurrentContext;
    if (!format.isInt16()) return kFormatNotSupported;
    format_ = format;
    return kNoError;
}

StreamFormat AudioOutput::streamFormat() const {
    std::lock_guard lock(mutex_);
    return format_;
}

Status AudioOutput::setRenderCallback(RenderCallback callback, void* refCon) {
    std::lock_guard lock(mutex_);
    if (sink_) return kCannotDoInCurrentContext;
    callback_ = callback;
    refCon_ = refCon;
    return kNoError;
}

Status AudioOutput::start() {
    std::lock_guard lock(mutex_);
    if (sink_) return kNoError;
    const RenderSource source{this, &AudioOutput::render};
    std::string description;
    std::string failures;
    for (auto& sink : AudioSinkFactory::sinksForNewOutput(description)) {
        std::string error;
        if (sink->start(format_, source, error)) {
            sink_ = std::move(sink);
            return kNoError;
        }
        // When "auto" fails on both its sinks, the log line shows both reasons, in the form
        // "pulse: reason; alsa: reason".
        if (!failures.empty()) failures += "; ";
        failures += sink->name() + ": " + error;
    }
    // An unknown description yields an empty sink list, so the loop collected no reason to show.
    if (failures.empty()) failures = "no such sink";
    platform::log("Audio output: no sound device answered for '%s' (%s); playing to the null sink",
                  description.c_str(), failures.c_str());
    auto fallback = std::make_shared<NullSink>();
    std::string error;
    if (!fallback->start(format_, source, error)) return kCannotStart;
    sink_ = std::move(fallback);
    return kNoError;
}

Status AudioOutput::stop() {
    std::shared_ptr<AudioSink> sink;
    {
        std::lock_guard lock(mutex_);
        sink = std::move(sink_);
    }
    // Called after the mutex is released because it joins the render thread; under the lock,
    // isRunning() and sinkName() would have to wait for that. A repeated stop() finds no sink and
    // does nothing.
    if (sink) sink->stop();
    return kNoError;
}

bool AudioOutput::isRunning() const {
    std::lock_guard lock(mutex_);
    return sink_ != nullptr;
}

std::string AudioOutput::sinkName() const {
    std::lock_guard lock(mutex_);
    return sink_ ? sink_->name() : std::string();
}

void AudioOutput::render(void* context, int16_t* samples, uint32_t frames) noexcept {
    auto* self = static_cast<AudioOutput*>(context);
    // The format and callback do not change while a sink runs (the setters
    // refuse), and the sink's start happened after they were set.
    AudioBuffer buffer{self->format_.channelsPerFrame, frames * self->format_.bytesPerFrame, samples};
    if (self->callback_ == nullptr || self->callback_(self->refCon_, frames, buffer) != kNoError) {
        // Overwrites anything a failing callback already wrote: 4096 stereo frames of 4 bytes each
        // clear 16384 bytes.
        std::memset(samples, 0, static_cast<size_t>(frames) * self->format_.bytesPerFrame);
    }
}

}  // namespace platform::audio
