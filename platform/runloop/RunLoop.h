#pragma once
// The main run loop: runs the main queue's work on the main thread, for tools (run() until stop())
// and for tests (runUntil(), runUntilIdle()).
//
// Time-outs are real time, whatever the process clock: a test with a VirtualClock moves its clock
// and then runs the loop until the work that became due is done. They are multiplied by the number
// in the environment variable ZKX_TEST_TIMEOUT_SCALE (when it is one above 1), so that a slowed-down
// build of the tests (ThreadSanitizer's) gives its waits more time without a change to any test.
//
// run*() must be called on the process's main thread (they throw std::logic_error elsewhere) and
// may nest inside main-queue work. stop() may be called from any thread. Work run by the loop that
// throws is logged and swallowed; a predicate that throws propagates to the caller.

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class RunLoop {
public:
    // Runs main-queue work until stop().
    static void run();

    // Runs main-queue work until `done` answers true or `timeout` has passed; answers `done`'s last
    // answer. `done` is checked before running anything, after each piece of work the loop runs, when
    // work finishes on any other queue, and at least every few milliseconds. stop() ends it early.
    static bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Runs main-queue work until no queue has ready work left and no work is running anywhere
    // (delayed work that is not due yet does not count); answers false when `timeout` passed first.
    // Do not call it from inside main-queue work: that work counts as running.
    static bool runUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Runs main-queue work until the application's own work is done (TaskQueue::ownWorkIdle(): no
    // ready work, none running but streams and pauses, see OutsideWork.h), however long that takes
    // while it moves: while work finishes on some queue or a network transfer is in progress.
    // Answers false when nothing moved for `stall` (real time, not scaled). Delayed work that is not
    // due yet does not count. Do not call it from inside main-queue work.
    static bool runUntilSettled(std::chrono::milliseconds stall);

    // Runs the main-queue work that is ready and what it makes ready at once, for at most `limit`
    // (real time); other queues' work is not waited for.
    static void runReady(std::chrono::milliseconds limit);

    // Makes the running run() or runUntil() return; when none runs, the next one returns at once.
    static void stop();

    // Runs `observer` on the main thread after each piece of main-queue work the loop runs, so that a
    // watcher of main-thread state (the renderer, a script's watch) needs no timer while nothing
    // happens; observers run in the order they came, while their observation lives.
    class WorkObservation {
    public:
        WorkObservation() = default;
        WorkObservation(WorkObservation&& other) noexcept = default;
        WorkObservation& operator=(WorkObservation&& other) noexcept;
        ~WorkObservation();

    private:
        friend class RunLoop;
        explicit WorkObservation(std::shared_ptr<std::function<void()>> entry) : entry_(std::move(entry)) {}
        std::shared_ptr<std::function<void()>> entry_;
    };
    [[nodiscard]] static WorkObservation observeWork(std::function<void()> observer);

    // `timeout` times ZKX_TEST_TIMEOUT_SCALE: for the tests' other waits with a deadline.
    static std::chrono::milliseconds scaledTimeout(std::chrono::milliseconds timeout);
};

}  // namespace platform
