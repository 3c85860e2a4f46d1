/*
 * Drops the samples, but holds each write in the Pacer until those frames are due, unless
 * interruptDevice() ends the wait.
 */
#include "platform/audio/NullSink.h"

namespace platform::audio {

NullSink::~NullSink() {
    stop();
}

bool NullSink::openDevice(const StreamFormat& format, std::string&) {
    pacer_.begin(format.sampleRate);
    return true;
}

bool NullSink::writeDevice(const int16_t*, uint32_t frames) noexcept {
    pacer_.wait(frames);
    return true;
}

void NullSink::interruptDevice() noexcept {
    pacer_.interrupt();
}

}  // namespace platform::audio
