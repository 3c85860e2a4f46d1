#pragma once
// A sink that plays through ALSA's default device, for machines without a
// sound server. Thread rules as in AudioSink; nothing throws (no device makes
// start() fail).

#include <memory>

#include "platform/audio/RenderThreadSink.h"

typedef struct _snd_pcm snd_pcm_t;

namespace platform::audio {

class AlsaSink final : public RenderThreadSink {
public:
    AlsaSink();
    ~AlsaSink() override;
    std::string name() const override { return "alsa"; }

protected:
    bool openDevice(const StreamFormat& format, std::string& error) override;
    bool writeDevice(const int16_t* samples, uint32_t frames) noexcept override;
    void closeDevice() noexcept override;

private:
    struct DeviceCloser {
        void operator()(snd_pcm_t* device) const noexcept;
    };

    std::unique_ptr<snd_pcm_t, DeviceCloser> device_;
    uint32_t channels_ = 2;
};

}  // namespace platform::audio
