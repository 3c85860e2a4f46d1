/*
 * Checks platform::Timer against virtual time, so hours pass without waiting. Typically a timer is
 * built on a queue, the clock is moved forward and the loop is run until idle, because moving the
 * clock alone does not run a main-queue callback. The fixture's advance() joins these two steps,
 * and elapsed() measures from start_. Callbacks capture locals by reference, so those locals are
 * declared before the timer and outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/runloop/RunLoop.h"
#include "platform/runloop/Timer.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::Queue;
using platform::RunLoop;
using platform::Timer;
using platformtest::everyQueueKind;

class TimerTest : public platformtest::VirtualTimeTest {
protected:
    // Moves virtual time and lets every queue run what became due.
    void advance(Clock::Duration delta) {
        clock_->advance(delta);
        // A failed ASSERT_TRUE returns from advance() alone; the calling test still goes on.
        ASSERT_TRUE(RunLoop::runUntilIdle());
    }
    Clock::Duration elapsed() const { return clock_->now() - start_; }

    Clock::TimePoint start_ = clock_->now();
};

TEST_F(TimerTest, EightHourTimerFiresAtExactlyEightHoursAndOnlyOnce) {
    for (const auto& kind : everyQueueKind()) {
        SCOPED_TRACE(kind.name);
        auto created = clock_->now();
        std::atomic<int> fired{0};
        Clock::Duration firedAfter{};
        Timer timer(kind.make(), 28800s, Timer::Repeat::Once, [&] {
            firedAfter = clock_->now() - created;
            ++fired;
        });
        advance(28799s);
        EXPECT_EQ(fired.load(), 0);
        EXPECT_TRUE(timer.isValid());
        advance(1s);
        EXPECT_EQ(fired.load(), 1);
        EXPECT_EQ(firedAfter, 28800s);
        EXPECT_FALSE(timer.isValid());
        // Three more whole intervals would expose a timer that had rearmed itself.
        advance(3 * 28800s);
        EXPECT_EQ(fired.load(), 1);
    }
}

TEST_F(TimerTest, RepeatingTimerThatFallsBehindFiresOnceAndKeepsItsSchedule) {
    std::vector<Clock::Duration> firings;
    Timer timer(Queue::main(), 10s, Timer::Repeat::Repeating, [&] { firings.push_back(elapsed()); });
    struct Step {
        Clock::Duration advance;
        std::vector<Clock::Duration> expected;
    };
    const Step steps[] = {
        {9s, {}},
        {1s, {10s}},
        {10s, {10s, 20s}},
        {35s, {10s, 20s, 55s}},  // 30, 40 and 50 were missed: one firing for them
        {4s, {10s, 20s, 55s}},
        {1s, {10s, 20s, 55s, 60s}},  // back on the 10 s schedule
        {10s, {10s, 20s, 55s, 60s, 70s}},
    };
    for (const auto& step : steps) {
        // Steps add up: the clock reads 9, 10, 20, 55, 59, 60 and 70 s after them, and expected
        // lists the firings so far, not those of one step.
        advance(step.advance);
        EXPECT_EQ(firings, step.expected) << "after " << elapsed().count() << " ns";
    }
    EXPECT_TRUE(timer.isValid());
}

TEST_F(TimerTest, StoppedTimersNeverFire) {
    std::atomic<int> fired{0};
    auto count = [&] { ++fired; };

    Timer invalidated(Queue::main(), 5s, Timer::Repeat::Once, count);
    invalidated.invalidate();
    EXPECT_FALSE(invalidated.isValid());

    Timer replaced(Queue::main(), 5s, Timer::Repeat::Repeating, count);
    replaced = Timer();
    EXPECT_FALSE(replaced.isValid());

    { Timer destroyed(Queue::serial("com.calderwood.test"), 5s, Timer::Repeat::Repeating, count); }
    {
        // Due and handed to the main queue, then destroyed before the loop runs it.
        Timer destroyedWhenDue(Queue::main(), 1s, Timer::Repeat::Once, count);
        // The clock is moved directly, since advance() would also run the loop and let the
        // callback fire before the timer is destroyed.
        clock_->advance(1s);
    }
    advance(60s);
    EXPECT_EQ(fired.load(), 0);
}

TEST_F(TimerTest, RepeatingTimerStoppedFromItsOwnCallbackFiresNoMore) {
    for (const auto& kind : everyQueueKind()) {
        SCOPED_TRACE(kind.name);
        int fired = 0;
        Timer timer;
        // Assigned after its declaration so that the callback can name the variable that holds its
        // own timer.
        timer = Timer(kind.make(), 1s, Timer::Repeat::Repeating, [&] {
            if (++fired == 2) timer.invalidate();
        });
        advance(1s);
        advance(1s);
        // A timer still armed after invalidate() would bring fired to 3 here.
        advance(1s);
        EXPECT_EQ(fired, 2);
        EXPECT_FALSE(timer.isValid());
    }
}

TEST_F(TimerTest, RepeatingTimerGoesOnAfterItsCallbackThrows) {
    platformtest::CapturedLog log;
    int fired = 0;
    Timer timer(Queue::main(), 1s, Timer::Repeat::Repeating, [&] {
        ++fired;
        throw std::runtime_error("callback failed");
    });
    advance(1s);
    // The second firing proves that the exception neither escaped the loop nor ended the schedule.
    advance(1s);
    EXPECT_EQ(fired, 2);
    EXPECT_NE(log.text().find("callback failed"), std::string::npos);
}

TEST_F(TimerTest, RepeatingTimerNeedsAPositiveInterval) {
    EXPECT_THROW(Timer(Queue::main(), 0s, Timer::Repeat::Repeating, [] {}), std::invalid_argument);
    EXPECT_THROW(Timer(Queue::main(), -1s, Timer::Repeat::Repeating, [] {}), std::invalid_argument);
    int fired = 0;
    // Zero is accepted for a one-shot timer: it is due at once, so running the loop without moving
    // the clock is enough.
    Timer immediate(Queue::main(), 0s, Timer::Repeat::Once, [&] { ++fired; });
    EXPECT_TRUE(RunLoop::runUntilIdle());
    EXPECT_EQ(fired, 1);
}

}  // namespace
