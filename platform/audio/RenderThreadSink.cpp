/*
 * Runs the thread that carries audio from a RenderSource to a derived sink's device. start() opens
 * the device, sizes a buffer for one period and launches run(), which alternates render and
 * writeDevice until running_ goes false. stop() undoes this in a fixed order: clear the flag, wake
 * whatever blocks, join, close. A device that fails does not end the loop; the source is still
 * pulled, at the pace of fallbackPacer_.
 */
#include "platform/audio/RenderThreadSink.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <system_error>

#include "platform/Log.h"
#include "platform/audio/AudioBuffer.h"

namespace platform::audio {

RenderThreadSink::~RenderThreadSink() {
    // Derived sinks stop in their own destructors, while their device still
    // exists; this only catches a thread that is somehow still running.
    if (thread_.joinable()) {
        running_.store(false, std::memory_order_release);
        fallbackPacer_.interrupt();
        thread_.join();
    }
}

bool RenderThreadSink::start(const StreamFormat& format, RenderSource source, std::string& error) {
    // A restart ends the previous run first, so the fields set below never change under a live
    // render thread.
    stop();
    if (!format.isInt16() || source.render == nullptr) {
        error = "unsupported stream format";
        return false;
    }
    if (!openDevice(format, error)) return false;
    format_ = format;
    source_ = source;
    periodFrames_ = std::min(periodFrames(), kMaximumFramesPerSlice);
    buffer_.assign(static_cast<size_t>(periodFrames_) * format.channelsPerFrame, 0);
    fallbackPacer_.begin(format.sampleRate);
    // Set before the thread exists, because run() leaves at once when it reads false.
    running_.store(true, std::memory_order_release);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        running_.store(false, std::memory_order_release);
        // stop() returns early when there is no thread, so the opened device has to be closed
        // here.
        closeDevice();
        error = e.what();
        return false;
    }
    return true;
}

void RenderThreadSink::stop() noexcept {
    if (!thread_.joinable()) return;
    running_.store(false, std::memory_order_release);
    interruptDevice();
    fallbackPacer_.interrupt();
    thread_.join();
    // Only after the join: until then the render thread may still be inside writeDevice.
    closeDevice();
}

void RenderThreadSink::run() noexcept {
    // Ask for real-time scheduling; without the privilege the thread simply
    // runs at normal priority.
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);

    bool deviceFailed = false;
    while (running_.load(std::memory_order_acquire)) {
        source_.render(source_.context, buffer_.data(), periodFrames_);
        if (!deviceFailed) {
            if (writeDevice(buffer_.data(), periodFrames_)) continue;
            deviceFailed = true;
            platform::log("Audio output: the %s device stopped answering; the audio is dropped from now on",
                          name().c_str());
            fallbackPacer_.begin(format_.sampleRate);
        }
        fallbackPacer_.wait(periodFrames_);
    }
}

}  // namespace platform::audio
