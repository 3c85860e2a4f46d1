/*
 * Holds the process-wide clock behind a mutex and converts between seconds and clock durations.
 * Readers get a shared pointer, so a clock exchanged meanwhile lives on until they let it go.
 */
#include "platform/runloop/Clock.h"

#include <algorithm>
#include <mutex>

#include "platform/runloop/SystemClock.h"

namespace platform {
namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
};

Current& current() {
    // Never destroyed: worker threads may still read the clock while the process exits.
    static Current* c = new Current;
    return *c;
}

}  // namespace

double Clock::wallSecondsSince1970() const {
    return std::chrono::duration<double>(wallNow().time_since_epoch()).count();
}

Clock::Duration Clock::fromSeconds(double seconds) {
    constexpr double kLongest = 100.0 * 365 * 24 * 3600;
    // Written as a negation so that NaN, for which each comparison is false, also gives zero.
    if (!(seconds > 0)) return Duration::zero();
    // Capped before rounding, since a huge value would overflow the tick count: 1e12 seconds
    // becomes 3,153,600,000.
    return std::chrono::round<Duration>(std::chrono::duration<double>(std::min(seconds, kLongest)));
}

std::shared_ptr<Clock> Clock::current() {
    auto& c = platform::current();
    std::lock_guard lock(c.mutex);
    return c.clock;
}

std::shared_ptr<Clock> Clock::exchange(std::shared_ptr<Clock> clock) {
    auto& c = platform::current();
    std::lock_guard lock(c.mutex);
    c.clock.swap(clock);
    return clock;
}

}  // namespace platform
