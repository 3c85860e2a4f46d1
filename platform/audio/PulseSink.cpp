#include "platform/audio/PulseSink.h"

#include <dlfcn.h>
#include <pulse/error.h>
#include <pulse/simple.h>

namespace platform::audio {
namespace {

// The sound server's client library is loaded when a sink first opens, not at
// the start of every program that could play: it brings some thirty libraries
// of its own.
struct PulseLibrary {
    decltype(&pa_simple_new) simpleNew = nullptr;
    decltype(&pa_simple_write) simpleWrite = nullptr;
    decltype(&pa_simple_free) simpleFree = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
    std::string error;

    PulseLibrary() {
        // Never closed: a sink may be open until the process exits.
        void* simple = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        void* pulse = simple ? dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!simple || !pulse) {
            const char* why = dlerror();
            error = std::string("the sound server's client library cannot be loaded: ") + (why ? why : "");
            return;
        }
        simpleNew = reinterpret_cast<decltype(simpleNew)>(dlsym(simple, "pa_simple_new"));
        simpleWrite = reinterpret_cast<decltype(simpleWrite)>(dlsym(simple, "pa_simple_write"));
        simpleFree = reinterpret_cast<decltype(simpleFree)>(dlsym(simple, "pa_simple_free"));
        strerror = reinterpret_cast<decltype(strerror)>(dlsym(pulse, "pa_strerror"));
        if (!simpleNew || !simpleWrite || !simpleFree || !strerror) {
            simpleNew = nullptr;
            error = "the sound server's client library lacks the simple API";
        }
    }

    bool loaded() const { return simpleNew != nullptr; }
};

const PulseLibrary& library() {
    static const PulseLibrary* loaded = new PulseLibrary;
    return *loaded;
}

}  // namespace

void PulseSink::ConnectionCloser::operator()(pa_simple* connection) const noexcept {
    library().simpleFree(connection);
}

PulseSink::PulseSink() = default;

PulseSink::~PulseSink() {
    stop();
}

bool PulseSink::openDevice(const StreamFormat& format, std::string& error) {
    const PulseLibrary& pulse = library();
    if (!pulse.loaded()) {
        error = pulse.error;
        return false;
    }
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
    connection_.reset(pulse.simpleNew(nullptr, "Kestar", PA_STREAM_PLAYBACK, nullptr, "Radio", &sample,
                                      nullptr, &attr, &code));
    if (!connection_) {
        error = pulse.strerror(code);
        return false;
    }
    bytesPerFrame_ = format.bytesPerFrame;
    return true;
}

bool PulseSink::writeDevice(const int16_t* samples, uint32_t frames) noexcept {
    int code = 0;
    return library().simpleWrite(connection_.get(), samples, static_cast<size_t>(frames) * bytesPerFrame_,
                                 &code) == 0;
}

void PulseSink::closeDevice() noexcept {
    connection_.reset();
}

}  // namespace platform::audio
