#pragma once
// Guards FFmpeg's blocking calls: FFmpeg polls interruptCallback while it
// waits, and the call gives up once the abort flag is set (a stop) or more than
// the time-out has passed since the last reset. Time is monotonic, read from
// the process clock (platform::Clock), so a change of the wall clock neither
// ends nor stretches a wait.
//
// Threads: reset on the thread that makes the guarded calls; abort, isExpired
// and the callback from any thread. Nothing here throws.

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/runloop/Clock.h"

class ZKXTimeoutHandler {
public:
    static constexpr std::chrono::seconds kDefaultTimeout{30};

    explicit ZKXTimeoutHandler(std::chrono::seconds timeout = kDefaultTimeout);

    // Starts the time-out again from now.
    void reset() noexcept;
    // True when strictly more than the time-out has passed since the last reset.
    bool isExpired() const noexcept;

    void abort() noexcept { abort_.store(true); }
    bool isAborted() const noexcept { return abort_.load(); }
    // True once the callback has interrupted a call because the time-out
    // passed (FFmpeg keeps that failure and answers later calls with it).
    bool hasTimedOut() const noexcept { return timedOut_.load(); }

    std::chrono::seconds timeout() const noexcept { return timeout_; }
    // Changes the time-out (and resets): tests that must not wait 30 seconds.
    void setTimeoutForTesting(std::chrono::seconds timeout) noexcept;

    // FFmpeg's interrupt callback (AVIOInterruptCB) with a handler as its
    // argument: 0 (go on) without a handler, 1 (interrupt) once aborted or
    // expired, else 0.
    static int interruptCallback(void* handler) noexcept;

private:
    std::shared_ptr<platform::Clock> clock_;
    std::chrono::seconds timeout_;
    std::atomic<platform::Clock::Duration::rep> start_{0};
    std::atomic<bool> abort_{false};
    mutable std::atomic<bool> timedOut_{false};
};
