#include "platform/Clock.h"

#include <mutex>

#include "platform/SystemClock.h"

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
