#pragma once
// A sink that plays through the sound server (PulseAudio, or PipeWire's
// PulseAudio service) with the simple blocking client API. Thread rules as in
// AudioSink; nothing throws (no server, or no client library, makes start()
// fail).

#include <memory>

#include "platform/audio/RenderThreadSink.h"

struct pa_simple;

namespace platform::audio {

class PulseSink final : public RenderThreadSink {
public:
    PulseSink();
    ~PulseSink() override;
    std::string name() const override { return "pulse"; }

protected:
    bool openDevice(const StreamFormat& format, std::string& error) override;
    bool writeDevice(const int16_t* samples, uint32_t frames) noexcept override;
    void closeDevice() noexcept override;

private:
    struct ConnectionCloser {
        void operator()(pa_simple* connection) const noexcept;
    };

    std::unique_ptr<pa_simple, ConnectionCloser> connection_;
    uint32_t bytesPerFrame_ = 4;
};

}  // namespace platform::audio
