#pragma once
// A sink that drops the audio at the pace of a sound card: the stand-in when no
// device answers, and the quiet choice for tools and tests. Thread rules as in
// AudioSink; nothing throws.

#include "platform/audio/AudioBuffer.h"
#include "platform/audio/RenderThreadSink.h"

namespace platform::audio {

class NullSink final : public RenderThreadSink {
public:
    ~NullSink() override;
    std::string name() const override { return "null"; }

protected:
    bool openDevice(const StreamFormat& format, std::string& error) override;
    bool writeDevice(const int16_t* samples, uint32_t frames) noexcept override;
    void closeDevice() noexcept override {}
    void interruptDevice() noexcept override;
    uint32_t periodFrames() const noexcept override { return kMaximumFramesPerSlice; }

private:
    Pacer pacer_;
};

}  // namespace platform::audio
