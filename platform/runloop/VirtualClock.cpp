/*
 * Holds monotonic and wall time under one mutex, moves them only in advance(), and leaves the
 * waiting work itself to the Scheduler.
 */
#include "platform/runloop/VirtualClock.h"

#include <stdexcept>

#include "platform/runloop/Scheduler.h"

namespace platform {

VirtualClock::VirtualClock(WallTime wallStart)
    : now_(TimePoint(std::chrono::hours(1))), wallNow_(wallStart) {}

Clock::TimePoint VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Clock::WallTime VirtualClock::wallNow() const {
    std::lock_guard lock(mutex_);
    return wallNow_;
}

void VirtualClock::advance(Duration delta) {
    if (delta < Duration::zero()) throw std::invalid_argument("VirtualClock::advance: negative delta");
    {
        std::lock_guard lock(mutex_);
        now_ += delta;
        wallNow_ += std::chrono::duration_cast<WallTime::duration>(delta);
    }
    // Called after the lock is released: mutex_ is not recursive, so code reached from here that
    // read now() on this thread would deadlock.
    Scheduler::instance().timeChanged();
}

std::optional<Clock::TimePoint> VirtualClock::nextDeadline() const {
    return Scheduler::instance().nextDeadline();
}

}  // namespace platform
