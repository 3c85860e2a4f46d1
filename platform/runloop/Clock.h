#pragma once
// The process clock. Every delay, timer and time-out of the platform layer reads time through
// Clock::current(), so that tests can install a VirtualClock (through ScopedClock) and move time
// forward instead of sleeping.
//
// Monotonic time (now()) measures delays and deadlines; wall time (wallNow()) is for dates shown or
// stored. Implementations must be thread-safe. Nothing here throws.

#include <chrono>
#include <memory>

namespace platform {

class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    virtual WallTime wallNow() const = 0;

    // wallNow() as seconds since 1970 with their fraction, the form the system stores times in.
    double wallSecondsSince1970() const;

    // A number of seconds as a duration, rounded to the nearest tick; negative or NaN seconds give
    // zero and more than 100 years give 100 years.
    static Duration fromSeconds(double seconds);

    // The clock in use: a SystemClock unless a ScopedClock installed another. Any thread. The
    // returned pointer keeps the clock alive while the caller uses it.
    static std::shared_ptr<Clock> current();

private:
    friend class ScopedClock;
    // Installs `clock` and returns the one it replaces.
    static std::shared_ptr<Clock> exchange(std::shared_ptr<Clock> clock);
};

}  // namespace platform
