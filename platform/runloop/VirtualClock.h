#pragma once
// A clock that moves only when its owner advances it (a test, or a headless run of the interface
// stepping its script); monotonic and wall time move together.
//
// advance() jumps to the new time in one step and, before it returns, hands every delayed call and
// timer firing that has become due (on any queue) to its queue, in deadline order and first-come
// first-served for equal deadlines. Nothing fires before its deadline. Because the jump is a single
// step, a repeating timer that falls several periods behind fires once (see Timer.h); advance in
// smaller steps to see every period.
//
// Monotonic time starts at an arbitrary non-zero point (so that a default TimePoint never looks like
// "now"); wall time starts at `wallStart`. Thread-safe.

#include <mutex>
#include <optional>

#include "platform/runloop/Clock.h"

namespace platform {

class VirtualClock final : public Clock {
public:
    // 2020-01-01 00:00:00 UTC.
    static constexpr WallTime kDefaultWallStart = WallTime(std::chrono::seconds(1577836800));

    explicit VirtualClock(WallTime wallStart = kDefaultWallStart);

    TimePoint now() const override;
    WallTime wallNow() const override;

    // Moves time forward by `delta`. Throws std::invalid_argument when `delta` is negative.
    void advance(Duration delta);

    // The earliest deadline of delayed work or timers still waiting on any queue, cancelled delayed
    // work aside, if any (it may lie in the past when work is due but not yet handed over). Lets a
    // test step from deadline to deadline, so that work scheduled by work that ran still fires at
    // its own deadline, and tells it when a worker waits on the clock.
    std::optional<TimePoint> nextDeadline() const;

private:
    mutable std::mutex mutex_;
    TimePoint now_;
    WallTime wallNow_;
};

}  // namespace platform
