#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/runloop/OutsideWork.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/Sleeper.h"
#include "platform/runloop/TaskQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/Gate.h"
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

// The lines without their last words, " N s": how long the work has lasted.
std::vector<std::string> withoutSeconds(std::vector<std::string> lines) {
    for (auto& line : lines) line.erase(line.rfind(' ', line.rfind(' ') - 1));
    return lines;
}

// What a headless run's step waits for: the application's own work and network transfers (progress
// however long they last), not a stream that plays on nor a pause on a virtual clock; work that
// neither finishes nor transfers fails the wait once the stall limit passed, and is named.
TEST(RunLoop, RunUntilSettledWaitsForOwnWorkAndTransfersButNotStreamsOrPauses) {
    using platform::OutsideWork;
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    zkxtest::Gate streamEnds;
    zkxtest::Gate stuckEnds;
    std::atomic<bool> transferred{false};
    std::atomic<bool> paused{false};
    Queue stream = Queue::serial("com.test.stream");
    Queue transfer = Queue::serial("com.test.transfer");
    Queue pause = Queue::serial("com.test.pause");
    Queue stuck = Queue::serial("com.test.stuck");

    stream.async([&] {
        OutsideWork playing(OutsideWork::Kind::Stream, "http://127.0.0.1:1/mount?key=secret");
        streamEnds.wait();
    });
    pause.async([&] {
        platform::Sleeper sleeper;
        sleeper.sleepFor(std::chrono::seconds(30));
        paused = true;
    });
    // A transfer lasts longer than the stall limit: progress, waited for.
    transfer.async([&] {
        OutsideWork fetching(OutsideWork::Kind::Transfer, "http://127.0.0.1:1/picture.png");
        std::this_thread::sleep_for(300ms);
        transferred = true;
    });
    EXPECT_TRUE(RunLoop::runUntilSettled(100ms));
    EXPECT_TRUE(transferred);
    EXPECT_FALSE(paused);
    EXPECT_TRUE(RunLoop::runUntil([] { return OutsideWork::count(OutsideWork::Kind::Pause) == 1; }, 10s));
    // In the order they began, which the two queues decide.
    auto lines = withoutSeconds(OutsideWork::inProgress());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"a pause of 30 s on the clock on com.test.pause for",
                                        "the stream http://127.0.0.1:1/mount on com.test.stream for"}));

    // The pause ends when the clock moves.
    clock->advance(std::chrono::seconds(30));
    EXPECT_TRUE(RunLoop::runUntilSettled(100ms));
    EXPECT_TRUE(RunLoop::runUntil([&] { return paused.load(); }, 10s));

    stuck.async([&] { stuckEnds.wait(); });
    EXPECT_FALSE(RunLoop::runUntilSettled(100ms));
    EXPECT_EQ(withoutSeconds(platform::TaskQueue::runningWork()),
              std::vector<std::string>{"com.test.stuck for"});

    stuckEnds.open();
    streamEnds.open();
    EXPECT_TRUE(RunLoop::runUntilIdle());
    EXPECT_TRUE(OutsideWork::inProgress().empty());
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
