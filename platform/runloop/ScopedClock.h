#pragma once
// Installs a clock as the process clock (Clock::current()) for the life of the object and restores
// the previous one afterwards. Guards nest; destroy them in reverse order of creation.
//
//     auto clock = std::make_shared<platform::VirtualClock>();
//     platform::ScopedClock useClock(clock);
//
// Delayed work already waiting keeps its deadline, which is compared with the new clock from then on.
// Create and destroy on one thread (a test's, or the main thread of a headless run). Nothing here
// throws.

#include <memory>

#include "platform/runloop/Clock.h"

namespace platform {

class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<Clock> clock);
    ~ScopedClock();

    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> previous_;
};

}  // namespace platform
