#pragma once
// A pause of a worker thread measured by the process clock (Clock::current()), which another thread
// can cut short. On the real clock the pausing thread waits for the end itself, so that a pause
// wakes nothing else. With a VirtualClock the pause ends only when the test moves time past its
// end, so a test steps a worker's waits instead of sleeping; while a pause lasts, its end is one of
// the clock's pending deadlines (VirtualClock::nextDeadline()), which tells the test the worker is
// waiting.
//
// Threads: one thread sleeps at a time; interrupt(), resume() and wake() from any thread. Throws
// only std::bad_alloc.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/runloop/Clock.h"

namespace platform {

class Sleeper {
public:
    Sleeper();
    ~Sleeper();

    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    // Blocks until `duration` has passed on the process clock or interrupt() is called. Returns
    // false when interrupted (at once when interrupt() came before).
    bool sleepFor(Clock::Duration duration);

    // Ends the current pause and makes every later one return at once, until resume().
    void interrupt();
    void resume();

    // Ends the current pause early, or the next one at its start when none lasts now, for work
    // that the sleeping thread should do without waiting for the pause's end. Not an
    // interruption: sleepFor answers true.
    void wake();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool interrupted = false;
        // Set by wake(); the pause it ends clears it.
        bool woken = false;
        // Each pause has its own number, so that the end of an earlier one never ends a later one.
        std::uint64_t pause = 0;
        std::uint64_t ended = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace platform
