/*
 * Checks that a VirtualClock moves its monotonic and wall times in step and only on request, and
 * that ScopedClock swaps the clock returned by Clock::current() and puts the previous one back as
 * each scope ends.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/runloop/Clock.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/SystemClock.h"
#include "platform/runloop/VirtualClock.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::VirtualClock;

TEST(VirtualClock, MovesOnlyWhenAdvancedAndMovesBothTimesTogether) {
    VirtualClock clock(VirtualClock::WallTime(1000s));
    auto start = clock.now();
    EXPECT_NE(start, Clock::TimePoint());
    EXPECT_EQ(clock.now(), start);
    EXPECT_EQ(clock.wallNow(), VirtualClock::WallTime(1000s));

    clock.advance(28800s);
    clock.advance(1ns);
    // The single nanosecond must survive next to eight hours, so neither time may round.
    EXPECT_EQ(clock.now() - start, 28800s + 1ns);
    EXPECT_EQ(clock.wallNow() - VirtualClock::WallTime(1000s), 28800s + 1ns);

    clock.advance(0s);
    EXPECT_EQ(clock.now() - start, 28800s + 1ns);
    // A refused step throws and leaves the time where it was.
    EXPECT_THROW(clock.advance(-1ns), std::invalid_argument);
    EXPECT_EQ(clock.now() - start, 28800s + 1ns);
}

TEST(ScopedClock, InstallsAClockAndRestoresThePreviousOneInNestedScopes) {
    auto original = Clock::current();
    // Holds only if no other ScopedClock is active when the test begins.
    EXPECT_NE(dynamic_cast<platform::SystemClock*>(original.get()), nullptr);

    auto outer = std::make_shared<VirtualClock>();
    auto inner = std::make_shared<VirtualClock>(VirtualClock::WallTime(5s));
    {
        platform::ScopedClock useOuter(outer);
        EXPECT_EQ(Clock::current(), outer);
        {
            platform::ScopedClock useInner(inner);
            EXPECT_EQ(Clock::current(), inner);
            EXPECT_EQ(Clock::current()->wallNow(), VirtualClock::WallTime(5s));
        }
        EXPECT_EQ(Clock::current(), outer);
    }
    EXPECT_EQ(Clock::current(), original);
}

}  // namespace
