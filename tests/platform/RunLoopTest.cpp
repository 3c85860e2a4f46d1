#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;
using platform::Queue;
using platform::RunLoop;
using platformtest::Record;

TEST(RunLoop, RunUntilIdleWaitsForWorkThatHopsBetweenQueues) {
    Queue player = Queue::serial("com.calderwood.player");
    Record record;
    // main -> player -> global -> main -> player: each hop posts the next before it returns.
    Queue::main().async([&] {
        record.add("main 1");
        player.async([&] {
            record.add("player 1");
            Queue::global().async([&] {
                record.add("global");
                Queue::main().async([&] {
                    record.add("main 2");
                    player.async([&] { record.add("player 2"); });
                });
            });
        });
    });
    EXPECT_TRUE(RunLoop::runUntilIdle());
    EXPECT_EQ(record.items(),
              (std::vector<std::string>{"main 1", "player 1", "global", "main 2", "player 2"}));
}

TEST(RunLoop, RunUntilAnswersWhetherThePredicateHeldBeforeTheTimeOut) {
    EXPECT_FALSE(RunLoop::runUntil([] { return false; }, 20ms));

    std::atomic<bool> flag{false};
    // Set by a thread that is not a queue's: the loop looks again without being woken.
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(RunLoop::runUntil([&] { return flag.load(); }, 10s));
    setter.join();
}

TEST(RunLoop, StopEndsTheRunningLoopAndIsKeptWhenNoneRuns) {
    Queue player = Queue::serial("com.calderwood.player");
    std::atomic<bool> mainWorkRan{false};
    player.async([&] {
        Queue::main().async([&] { mainWorkRan = true; });
        RunLoop::stop();
    });
    RunLoop::run();  // returns only through stop()
    // The main-queue work may or may not have run before the stop; it runs now.
    EXPECT_TRUE(RunLoop::runUntilIdle());
    EXPECT_TRUE(mainWorkRan.load());

    // A stop that comes before the loop runs is not lost (run() would never return).
    RunLoop::stop();
    RunLoop::run();
}

TEST(RunLoop, RunSleepsUntilDelayedWorkIsDue) {
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock scoped(clock);
    const auto deadline = clock->now() + 5s;
    std::optional<platform::Clock::TimePoint> ranAt;
    Queue::main().after(5s, [&] {
        ranAt = clock->now();
        RunLoop::stop();
    });
    // Time moves on another thread while the loop sleeps; the work due then
    // wakes it, and nothing else does.
    std::thread mover([&] {
        clock->advance(2s);
        clock->advance(3s);
    });
    RunLoop::run();
    mover.join();
    ASSERT_TRUE(ranAt.has_value());
    EXPECT_GE(*ranAt, deadline);
}

TEST(RunLoop, RefusesToRunOffTheMainThread) {
    bool threw = false;
    std::thread([&] {
        try {
            RunLoop::runUntilIdle();
        } catch (const std::logic_error&) {
            threw = true;
        }
    }).join();
    EXPECT_TRUE(threw);
}

}  // namespace
