#pragma once
// Base of the sinks that own a render thread: the thread pulls one period from
// the RenderSource, hands it to the device and repeats; the device's blocking
// write (or a Pacer) keeps it at the sound card's pace.
//
// Threads: start/stop on the owner's thread; openDevice/closeDevice there too;
// writeDevice on the render thread only. stop() joins the thread. Nothing here
// throws; a thread that cannot be created makes start() fail.

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio/AudioSink.h"
#include "platform/audio/Pacer.h"

namespace platform::audio {

class RenderThreadSink : public AudioSink {
public:
    ~RenderThreadSink() override;

    bool start(const StreamFormat& format, RenderSource source, std::string& error) override;
    void stop() noexcept override;

protected:
    // Frames pulled and written at a time by a device sink: about a quarter of
    // the tenth of a second the device sinks buffer, so that a late wake-up
    // still finds audio queued.
    static constexpr uint32_t kDevicePeriodFrames = 1024;

    // Frames pulled at a time; fixed between start and stop. A sink with no
    // device buffer to keep filled (the null sink) pulls the largest slice,
    // so its thread wakes about eleven times a second instead of 43.
    virtual uint32_t periodFrames() const noexcept { return kDevicePeriodFrames; }

    virtual bool openDevice(const StreamFormat& format, std::string& error) = 0;
    // Plays `frames` frames; blocks until the device can take them. False when
    // the device failed (the thread then keeps its pace with a Pacer).
    virtual bool writeDevice(const int16_t* samples, uint32_t frames) noexcept = 0;
    virtual void closeDevice() noexcept = 0;
    // Ends a blocking writeDevice early when stopping (a paced sink interrupts
    // its Pacer); devices whose writes last one period need nothing.
    virtual void interruptDevice() noexcept {}

private:
    void run() noexcept;

    std::thread thread_;
    std::atomic<bool> running_{false};
    RenderSource source_;
    StreamFormat format_;
    std::vector<int16_t> buffer_;
    uint32_t periodFrames_ = kDevicePeriodFrames;
    Pacer fallbackPacer_;
};

}  // namespace platform::audio
