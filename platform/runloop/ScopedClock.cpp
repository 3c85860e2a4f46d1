/*
 * Swaps the process clock and, after each swap, has the Scheduler hand over work due by the clock
 * now installed.
 */
#include "platform/runloop/ScopedClock.h"

#include "platform/runloop/Scheduler.h"

namespace platform {

ScopedClock::ScopedClock(std::shared_ptr<Clock> clock) : previous_(Clock::exchange(std::move(clock))) {
    Scheduler::instance().timeChanged();
}

ScopedClock::~ScopedClock() {
    Clock::exchange(std::move(previous_));
    Scheduler::instance().timeChanged();
}

}  // namespace platform
