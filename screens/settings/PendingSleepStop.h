#pragma once
// The one sleep stop of the process, which every settings page schedules and cancels: choosing a time
// on any settings page replaces the stop pending, and cancelling on any of them cancels it, so a page
// made after the one that chose the time (the tablet makes a new page each time it opens the
// settings) still reaches it.
//
// Main thread only; the stop runs once on the main queue, timed by the process clock. The shared
// instance lives for the process; tests install a fresh one with ScopedSharedInstanceForTesting.
// Nothing here throws but std::bad_alloc.

#include <functional>

#include "platform/SharedInstance.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Timer.h"

class PendingSleepStop {
public:
    PendingSleepStop() = default;
    PendingSleepStop(const PendingSleepStop&) = delete;
    PendingSleepStop& operator=(const PendingSleepStop&) = delete;

    static PendingSleepStop& sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<PendingSleepStop>::ScopedReplacement;

    // Replaces the pending stop, if any, with `stop`, run once `delay` from now.
    void schedule(platform::Clock::Duration delay, std::function<void()> stop);
    void cancel();
    bool isScheduled() const { return timer_.isValid(); }

private:
    // Dropped when it runs or is cancelled, with what it holds.
    std::function<void()> stop_;
    // A member, so that it never calls back into a destroyed instance.
    platform::Timer timer_;
};
