/*
 * Decides when a blocked FFmpeg call must give up. reset() stores a monotonic start time, and
 * interruptCallback, which FFmpeg polls while it waits, compares the clock with it on each poll.
 */
#include "ZKXPlayer/ZKXTimeoutHandler.h"

ZKXTimeoutHandler::ZKXTimeoutHandler(std::chrono::seconds timeout)
    : clock_(platform::Clock::current()), timeout_(timeout) {
    reset();
}

void ZKXTimeoutHandler::reset() noexcept {
    start_.store(clock_->now().time_since_epoch().count(), std::memory_order_relaxed);
}

bool ZKXTimeoutHandler::isExpired() const noexcept {
    const platform::Clock::Duration elapsed =
        clock_->now().time_since_epoch() - platform::Clock::Duration(start_.load(std::memory_order_relaxed));
    return elapsed > timeout_;
}

void ZKXTimeoutHandler::setTimeoutForTesting(std::chrono::seconds timeout) noexcept {
    timeout_ = timeout;
    reset();
}

int ZKXTimeoutHandler::interruptCallback(void* handler) noexcept {
    if (!handler) return 0;
    const auto* self = static_cast<const ZKXTimeoutHandler*>(handler);
    // The abort is tested first, so a stop during an overdue read is not recorded as a time-out.
    if (self->isAborted()) return 1;
    if (!self->isExpired()) return 0;
    self->timedOut_.store(true);
    return 1;
}
