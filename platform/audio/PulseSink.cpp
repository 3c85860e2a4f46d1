#include "platform/audio/PulseSink.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace platform::audio {

void PulseSink::ConnectionCloser::operator()(pa_simple* connection) const noexcept {
    pa_simple_free(connection);
}

PulseSink::PulseSink() = default;

PulseSink::~PulseSink() {
    stop();
}

bool PulseSink::openDevice(const StreamFormat& format, std::string& error) {
    pa_sample_spec sample{};
    sample.format = PA_SAMPLE_S16NE;
    sample.rate = static_cast<uint32_t>(format.sampleRate);
    sample.channels = static_cast<uint8_t>(format.channelsPerFrame);

    // About a tenth of a second in the server's buffer: short enough for a
    // stop to be heard at once, long enough to ride out scheduling hiccups.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(format.sampleRate / 10) * format.bytesPerFrame;
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);

    int code = 0;
    connection_.reset(
        pa_simple_new(nullptr, "Kestar", PA_STREAM_PLAYBACK, nullptr, "Radio", &sample, nullptr, &attr, &code));
    if (!connection_) {
        error = pa_strerror(code);
        return false;
    }
    bytesPerFrame_ = format.bytesPerFrame;
    return true;
}

bool PulseSink::writeDevice(const int16_t* samples, uint32_t frames) noexcept {
    int code = 0;
    return pa_simple_write(connection_.get(), samples, static_cast<size_t>(frames) * bytesPerFrame_, &code) ==
           0;
}

void PulseSink::closeDevice() noexcept {
    connection_.reset();
}

}  // namespace platform::audio
