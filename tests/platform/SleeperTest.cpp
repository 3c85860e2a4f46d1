#include <gtest/gtest.h>

#include <future>

#include "platform/runloop/Sleeper.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;
using platformtest::VirtualTimeTest;

class SleeperTest : public VirtualTimeTest {
protected:
    // A pause of `duration` on another thread; it is waiting once its end is pending on the clock.
    std::future<bool> pauseFor(platform::Clock::Duration duration) {
        auto slept = std::async(std::launch::async, [this, duration] { return sleeper_.sleepFor(duration); });
        EXPECT_TRUE(platformtest::waitFor([&] {
            const auto next = clock_->nextDeadline();
            return next && *next > clock_->now();
        }));
        return slept;
    }

    platform::Sleeper sleeper_;
};

TEST_F(SleeperTest, APauseLastsUntilTheClockHasPassedItsEnd) {
    auto slept = pauseFor(10s);
    clock_->advance(9s);
    EXPECT_EQ(slept.wait_for(0s), std::future_status::timeout);
    clock_->advance(1s);
    EXPECT_TRUE(slept.get());
    EXPECT_TRUE(sleeper_.sleepFor(0s));
}

TEST_F(SleeperTest, AnInterruptionEndsThePauseAndEveryLaterOneUntilResumed) {
    auto slept = pauseFor(10s);
    sleeper_.interrupt();
    EXPECT_FALSE(slept.get());
    EXPECT_FALSE(sleeper_.sleepFor(1h));
    sleeper_.resume();
    slept = pauseFor(1s);
    clock_->advance(1s);
    EXPECT_TRUE(slept.get());
}

TEST_F(SleeperTest, AWakeEndsThePauseOrElseTheNextOneButNoLaterOne) {
    auto slept = pauseFor(10s);
    sleeper_.wake();
    EXPECT_TRUE(slept.get());
    // Before a pause, the wake ends the next one at its start; the one after lasts.
    sleeper_.wake();
    EXPECT_TRUE(sleeper_.sleepFor(1h));
    slept = pauseFor(1s);
    clock_->advance(999ms);
    EXPECT_EQ(slept.wait_for(0s), std::future_status::timeout);
    clock_->advance(1ms);
    EXPECT_TRUE(slept.get());
}

// On the machine's clock the pausing thread waits by itself, and a wake or an
// interruption still ends its pause.
TEST(SleeperOnTheRealClock, AWakeOrAnInterruptionEndsAPause) {
    platform::Sleeper sleeper;
    auto slept = std::async(std::launch::async, [&] { return sleeper.sleepFor(1h); });
    sleeper.wake();
    EXPECT_TRUE(slept.get());
    slept = std::async(std::launch::async, [&] { return sleeper.sleepFor(1h); });
    sleeper.interrupt();
    EXPECT_FALSE(slept.get());
}

}  // namespace
