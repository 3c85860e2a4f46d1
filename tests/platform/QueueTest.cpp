/*
 * Runs work on the main, serial and global queues and checks order, nesting, exceptions,
 * cancellation and delays. The test thread stands for the main queue, whose posted work runs only
 * while this thread drives RunLoop; runUntilIdle and runUntil therefore come before the checks on
 * asynchronous work. The QueueAfter tests replace real time with a clock they move by hand, and
 * one last test uses the real clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;
using platform::Queue;
using platform::RunLoop;
using platformtest::everyQueueKind;
using platformtest::Record;
using platformtest::VirtualTimeTest;

// The numbers 1 to 5 come out in order only if each nested sync finishes before the line after it
// runs.
TEST(Queue, SyncOntoTheCurrentQueueRunsInlineAtAnyDepth) {
    for (const auto& kind : everyQueueKind()) {
        SCOPED_TRACE(kind.name);
        Queue queue = kind.make();
        std::vector<int> steps;
        // From the test thread: inline for the main queue, a hop to a worker for the others; every
        // nested sync then targets the queue the work already runs on.
        queue.sync([&] {
            EXPECT_TRUE(queue.isCurrent());
            steps.push_back(1);
            queue.sync([&] {
                steps.push_back(2);
                queue.sync([&] { steps.push_back(3); });
                steps.push_back(4);
            });
            steps.push_back(5);
        });
        EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

TEST(Queue, SyncOntoTheGlobalQueueFromEveryPoolThreadAtOnceDoesNotDeadlock) {
    // More blocking tasks than pool threads: a sync that queued behind them instead of running inline
    // would never run.
    Queue global = Queue::global();
    std::atomic<int> done{0};
    for (int i = 0; i < 16; ++i) {
        global.async([&] { global.sync([&] { global.sync([&] { ++done; }); }); });
    }
    // Waiting here also keeps the queue and the counter, which the tasks use by reference, alive
    // until the last task is done.
    EXPECT_TRUE(RunLoop::runUntilIdle());
    EXPECT_EQ(done.load(), 16);
}

TEST(Queue, SerialQueueRunsWorkOneAtATimeInPostingOrder) {
    Queue queue = Queue::serial("com.calderwood.player");
    std::atomic<int> running{0};
    std::vector<int> order;  // touched only on the queue
    bool overlapped = false;
    for (int i = 0; i < 500; ++i) {
        queue.async([&, i] {
            // fetch_add returns the earlier count, so anything but 0 means another task was
            // between its add and its subtract.
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    std::vector<int> seen;
    // On a serial queue this runs after the 500 tasks posted before it, so it doubles as the wait
    // for them. The copy is made on the queue, where the vector may be read.
    queue.sync([&] { seen = order; });
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(seen[i], i);
}

TEST(Queue, KnowsWhichQueueIsCurrent) {
    Queue main = Queue::main();
    Queue player = Queue::serial("com.calderwood.player");
    Queue other = Queue::serial("com.calderwood.other");

    EXPECT_TRUE(main.isCurrent());
    EXPECT_FALSE(player.isCurrent());
    EXPECT_EQ(Queue::currentLabel(), "main");
    EXPECT_EQ(player.label(), "com.calderwood.player");

    player.sync([&] {
        EXPECT_TRUE(player.isCurrent());
        EXPECT_FALSE(main.isCurrent());
        EXPECT_FALSE(other.isCurrent());
        EXPECT_EQ(Queue::currentLabel(), "com.calderwood.player");
    });
    Queue::global().sync([&] {
        EXPECT_EQ(Queue::currentLabel(), "global");
        EXPECT_FALSE(main.isCurrent());
    });
    std::string plainThreadLabel = "unset";
    bool mainCurrentOnPlainThread = true;
    // A thread that belongs to no queue has an empty label and is not main. The results go into
    // variables and are checked after the join.
    std::thread([&] {
        plainThreadLabel = Queue::currentLabel();
        mainCurrentOnPlainThread = main.isCurrent();
    }).join();
    EXPECT_EQ(plainThreadLabel, "");
    EXPECT_FALSE(mainCurrentOnPlainThread);
}

TEST(Queue, WorkOnAnotherQueueCanSyncOntoTheMainQueueWhileTheLoopRuns) {
    Queue player = Queue::serial("com.calderwood.player");
    std::atomic<bool> finished{false};
    std::string ranOn;
    player.async([&] {
        Queue::main().sync([&] { ranOn = Queue::currentLabel(); });
        finished = true;
    });
    // The loop must run while waiting: the worker is blocked until this thread executes its sync,
    // so a plain wait here would leave both stuck.
    EXPECT_TRUE(RunLoop::runUntil([&] { return finished.load(); }, 10s));
    // The text was written before the atomic flag was set, so having seen the flag makes it
    // readable.
    EXPECT_EQ(ranOn, "main");
}

TEST(Queue, ExceptionsFromPostedWorkAreLoggedAndTheQueueGoesOn) {
    for (const auto& kind : everyQueueKind()) {
        SCOPED_TRACE(kind.name);
        platformtest::CapturedLog log;
        Queue queue = kind.make();
        std::atomic<bool> after{false};
        queue.async([] { throw std::runtime_error("boom"); });
        // A thrown int has no what() text, so the log can only report it as an unknown type.
        queue.async([] { throw 42; });
        queue.async([&] { after = true; });
        EXPECT_TRUE(RunLoop::runUntilIdle());
        EXPECT_TRUE(after.load());
        EXPECT_NE(log.text().find("boom"), std::string::npos) << log.text();
        EXPECT_NE(log.text().find("unknown type"), std::string::npos) << log.text();
    }
}

// The counterpart of the test above: a sync has a caller waiting, so the exception goes there. The
// queue must still take work afterwards.
TEST(Queue, SyncHandsAnExceptionToItsCaller) {
    for (const auto& kind : everyQueueKind()) {
        SCOPED_TRACE(kind.name);
        Queue queue = kind.make();
        EXPECT_THROW(queue.sync([] { throw std::runtime_error("sync"); }), std::runtime_error);
        bool ranAfter = false;
        queue.sync([&] { ranAfter = true; });
        EXPECT_TRUE(ranAfter);
    }
}

TEST(Queue, DroppingTheLastHandleOfASerialQueueStillRunsTheWorkItHolds) {
    Record record;
    {
        Queue queue = Queue::serial("com.calderwood.short-lived");
        // Each task copies its item, because the loop variable is gone when it runs, and refers to
        // the record, which outlives the queue handle.
        for (auto item : {"a", "b", "c"}) queue.async([&record, item] { record.add(item); });
    }
    EXPECT_TRUE(RunLoop::runUntilIdle());
    EXPECT_EQ(record.items(), (std::vector<std::string>{"a", "b", "c"}));
}

using QueueAfter = VirtualTimeTest;

TEST_F(QueueAfter, DueWorkRunsInDeadlineOrderFirstComeFirstServedAndNeverEarly) {
    for (const auto& kind : everyQueueKind()) {
        if (std::string(kind.name) == "global") continue;  // no order among concurrent work
        SCOPED_TRACE(kind.name);
        Queue queue = kind.make();
        Record record;
        auto note = [&](const char* item) { return [&record, item] { record.add(item); }; };
        queue.after(3s, note("3s"));
        queue.after(1s, note("1s first"));
        queue.after(2s, note("2s"));
        queue.after(1s, note("1s second"));
        queue.after(0s, note("now"));
        // A negative delay counts as due now. It runs after "now", which was posted first, and not
        // before it as a deadline five seconds ago would suggest.
        queue.after(-5s, note("past"));

        EXPECT_TRUE(RunLoop::runUntilIdle());
        EXPECT_EQ(record.items(), (std::vector<std::string>{"now", "past"}));
        // One nanosecond short of the deadline nothing more may run; the next step of 1 ns makes
        // both 1s items due, in the order they were posted.
        clock_->advance(1s - 1ns);
        EXPECT_TRUE(RunLoop::runUntilIdle());
        EXPECT_EQ(record.items().size(), 2u);
        clock_->advance(1ns);
        EXPECT_TRUE(RunLoop::runUntilIdle());
        EXPECT_EQ(record.items(), (std::vector<std::string>{"now", "past", "1s first", "1s second"}));
        // Passes both remaining deadlines in one step: 2s must still come before 3s, although 3s
        // was posted first.
        clock_->advance(10s);
        EXPECT_TRUE(RunLoop::runUntilIdle());
        EXPECT_EQ(record.items(),
                  (std::vector<std::string>{"now", "past", "1s first", "1s second", "2s", "3s"}));
    }
}

// Cancels at two stages: before the deadline, and after it while the work waits for the loop to
// run.
TEST_F(QueueAfter, CancelledWorkNeverRuns) {
    Queue player = Queue::serial("com.calderwood.player");
    std::atomic<int> runs{0};
    auto cancelledEarly = player.after(5s, [&] { ++runs; });
    auto cancelledWhenDue = Queue::main().after(5s, [&] { ++runs; });
    cancelledEarly.cancel();
    clock_->advance(5s);  // now on the main queue's list, not run yet
    cancelledWhenDue.cancel();
    EXPECT_TRUE(RunLoop::runUntilIdle());
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(cancelledEarly.isCancelled());
}

TEST_F(QueueAfter, DelayedWorkForAQueueThatIsGoneIsDropped) {
    std::atomic<bool> ran{false};
    // The only handle is a temporary that is gone at the end of this statement. Work posted with
    // async would still run, as shown above; delayed work does not hold its queue.
    Queue::serial("com.calderwood.short-lived").after(1s, [&] { ran = true; });
    clock_->advance(1s);
    EXPECT_TRUE(RunLoop::runUntilIdle());
    EXPECT_FALSE(ran.load());
}

TEST(QueueAfterRealTime, DelayedWorkRunsOnceTheRealClockReachesItsDeadline) {
    Queue player = Queue::serial("com.calderwood.player");
    std::atomic<bool> ran{false};
    // Taken before the delay is requested, so the measured time cannot come out shorter than the
    // delay itself.
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point ranAt;
    player.after(20ms, [&] {
        ranAt = std::chrono::steady_clock::now();
        // Set after the time is stored, so the test thread reads the time only once it is
        // complete.
        ran = true;
    });
    EXPECT_TRUE(RunLoop::runUntil([&] { return ran.load(); }, 10s));
    EXPECT_GE(ranAt - start, 20ms);
}

}  // namespace
