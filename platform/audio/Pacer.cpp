#include "platform/audio/Pacer.h"

namespace platform::audio {

namespace {
// A render thread that fell further behind than this (a stopped debugger, a
// suspended machine) starts counting afresh instead of rushing to catch up.
constexpr std::chrono::milliseconds kMaximumLag{500};
}  // namespace

void Pacer::begin(double sampleRate) {
    std::lock_guard lock(mutex_);
    interrupted_ = false;
    sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
    start_ = Clock::now();
    frames_ = 0;
}

void Pacer::wait(uint32_t frames) {
    std::unique_lock lock(mutex_);
    frames_ += frames;
    auto due = start_ + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(static_cast<double>(frames_) / sampleRate_));
    auto now = Clock::now();
    if (now - due > kMaximumLag) {
        start_ = now;
        frames_ = 0;
        return;
    }
    wake_.wait_until(lock, due, [this] { return interrupted_; });
}

void Pacer::interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    wake_.notify_all();
}

}  // namespace platform::audio
