#include "platform/audio/AlsaSink.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace platform::audio {

namespace {

// ALSA reports every step of a failed open on standard error by itself (a
// machine without sound cards prints several lines); the sink reports the one
// error that matters instead.
void quietErrorHandler(const char*, int, const char*, int, const char*, ...) {}

void silenceLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietErrorHandler); });
}

}  // namespace

void AlsaSink::DeviceCloser::operator()(snd_pcm_t* device) const noexcept {
    snd_pcm_drop(device);
    snd_pcm_close(device);
}

AlsaSink::AlsaSink() = default;

AlsaSink::~AlsaSink() {
    stop();
}

bool AlsaSink::openDevice(const StreamFormat& format, std::string& error) {
    silenceLibraryMessages();
    snd_pcm_t* device = nullptr;
    int code = snd_pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (code < 0) {
        error = snd_strerror(code);
        return false;
    }
    device_.reset(device);
    code = snd_pcm_set_params(device, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                              format.channelsPerFrame, static_cast<unsigned>(format.sampleRate), 1, 100000);
    if (code < 0) {
        error = snd_strerror(code);
        device_.reset();
        return false;
    }
    channels_ = format.channelsPerFrame;
    return true;
}

bool AlsaSink::writeDevice(const int16_t* samples, uint32_t frames) noexcept {
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(device_.get(), samples, frames);
        if (written < 0) {
            // An underrun or a suspend: recover once and go on.
            if (snd_pcm_recover(device_.get(), static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        frames -= static_cast<uint32_t>(written);
        samples += static_cast<size_t>(written) * channels_;
    }
    return true;
}

void AlsaSink::closeDevice() noexcept {
    device_.reset();
}

}  // namespace platform::audio
