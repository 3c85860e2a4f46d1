#pragma once
// The chain's ends, over the platform's audio output. As "Output AU" it is the
// last unit: started, its render thread pulls the unit connected before it and
// plays the frames (converting them to its 16-bit input format). As "Input AU"
// it is the first: it is never started, and the unit after it pulls frames
// from its render callback.
//
// Threads and errors as in ZKXGraphAU; start and stop on the owner's thread
// (stop joins the render thread). The constructor throws ZKXAudioUnitError
// when the given format or callback cannot be set; SetRenderCallback throws
// std::invalid_argument for a missing callback.

#include "ZKXPlayer/AudioGraph/ZKXGraphAU.h"
#include "platform/audio/AudioOutput.h"

class ZKXRemoteIOAU : public ZKXGraphAU {
public:
    using RenderCallback = platform::audio::AudioOutput::RenderCallback;

    explicit ZKXRemoteIOAU(std::string name, const StreamFormat* format = nullptr,
                           RenderCallback callback = nullptr, void* callbackArgument = nullptr);
    ~ZKXRemoteIOAU() override;

    // Installs the callback that answers this unit's render requests.
    Status SetRenderCallback(RenderCallback callback, void* callbackArgument);

    // Starts and stops the platform output; no render runs after stop returns.
    Status start();
    Status stop();
    bool isRunning() const { return output_.isRunning(); }

    // The sink the output plays to ("pulse", "null", ...) while it runs.
    std::string sinkName() const { return output_.sinkName(); }

protected:
    Status applyStreamFormat(Scope scope, const StreamFormat& format) override;
    bool acceptsSource(const StreamFormat& format) const override;
    Status process(uint32_t frames, AudioBuffer& out) noexcept override;

private:
    static Status outputRender(void* refCon, uint32_t frames, AudioBuffer& buffer) noexcept;

    platform::audio::AudioOutput output_;
    RenderCallback callback_ = nullptr;
    void* callbackArgument_ = nullptr;
};
