#pragma once
// Internal to platform/: the first-in first-out list of ready work behind each Queue, and the threads
// that service it. Use Queue, RunLoop and Timer instead.
//
// A serial queue has one worker thread, the global queue a small pool, and the main queue none: the
// main run loop (RunLoop) services it on the process's main thread. Workers are detached; a closed
// queue lets them finish the work already queued and exit. Every task runs inside runCatching(), so
// an exception from posted work is logged and swallowed. Thread-safe unless said otherwise.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class TaskQueue : public std::enable_shared_from_this<TaskQueue> {
public:
    using Task = std::function<void()>;

    // Throws std::system_error when its thread cannot be started.
    static std::shared_ptr<TaskQueue> createSerial(std::string label);
    static const std::shared_ptr<TaskQueue>& main();
    static const std::shared_ptr<TaskQueue>& global();

    // The label of the queue whose work is running on this thread ("main" on the main thread), or
    // an empty text on other threads.
    static std::string currentLabel();
    static bool isMainThread();

    const std::string& label() const { return label_; }
    bool isCurrent() const;

    // Queues `task` at the back. Work posted after close() is dropped.
    void post(Task task);
    // The same, but a task that is not taken stays with the caller; answers whether it was taken.
    bool tryPost(Task& task);
    void close();

    // True when no posted work is waiting or running on any queue.
    static bool allIdle();
    // True when no posted work is waiting on any queue and none is running but work inside outside
    // work that is not waited for (OutsideWork.h: a stream, a pause): the application's own work is
    // done.
    static bool ownWorkIdle();
    // Moves whenever a piece of work finishes, on any queue.
    static unsigned long finishedCount();
    // The workers' queues that run the application's own work now, with how long the piece has run
    // ("com.calderwood.database for 12 s"), for a run that says what it waited for.
    static std::vector<std::string> runningWork();

    // Main queue, main thread only: the run loop's side.
    bool runOne();
    // A counter that moves whenever the run loop should look again: work posted to this queue, wake(),
    // and work finished on any queue while a WatchFinishedWork exists.
    unsigned long wakeCount() const;
    // Returns when wakeCount() differs from `seen` or at `until`, whichever comes first.
    void waitForWake(unsigned long seen, std::chrono::steady_clock::time_point until);
    void wake();

    // While one exists, work finished on any queue wakes the main queue: the run loop waits for a
    // condition that such work may set. Without one, finished work wakes nobody.
    class WatchFinishedWork {
    public:
        WatchFinishedWork();
        ~WatchFinishedWork();
        WatchFinishedWork(const WatchFinishedWork&) = delete;
        WatchFinishedWork& operator=(const WatchFinishedWork&) = delete;
    };

private:
    friend class OutsideWork;
    // The calling worker's running work stops counting as the application's own (answers whether
    // it did: not on the main thread or a thread that is no queue's, nor when it had already
    // stopped), and counts again.
    static bool excuseCurrentWork();
    static void resumeCurrentWork();

    explicit TaskQueue(std::string label);
    void startWorkers(int count);
    static void workerLoop(std::shared_ptr<TaskQueue> self);
    void runTask(Task& task);

    const std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    bool closed_ = false;
    unsigned long wakeCount_ = 0;
};

}  // namespace platform
