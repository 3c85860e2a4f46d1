#pragma once
// Internal to platform/: holds delayed work until its deadline, measured by the process clock, then
// hands it to its queue. Use Queue::after() and Timer instead.
//
// Due work is handed over in deadline order, first-come first-served for equal deadlines, and never
// before its deadline. A thread of its own waits for the next deadline in real time; when the clock
// is replaced or a VirtualClock moves, timeChanged() hands over what has become due before it
// returns, on the calling thread. Work whose queue no longer exists is dropped.
// Thread-safe. Throws std::system_error when its thread cannot be started (first use only).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <vector>

#include "platform/runloop/Cancelable.h"
#include "platform/runloop/Clock.h"

namespace platform {

class TaskQueue;

class Scheduler {
public:
    using Task = std::function<void()>;

    static Scheduler& instance();

    // Work whose `handle` is cancelled before its deadline is dropped.
    void schedule(std::weak_ptr<TaskQueue> queue, Clock::TimePoint deadline, Task task,
                  std::optional<Cancelable> handle = std::nullopt);
    void timeChanged();
    // The earliest deadline of the work still held, if any; cancelled work does not count.
    std::optional<Clock::TimePoint> nextDeadline();

private:
    struct Entry {
        Clock::TimePoint deadline;
        std::uint64_t sequence;
        std::weak_ptr<TaskQueue> queue;
        Task task;
        std::optional<Cancelable> handle;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.deadline != b.deadline ? a.deadline > b.deadline : a.sequence > b.sequence;
        }
    };

    Scheduler();
    void run();
    void handOverDue();

    // Held for a whole hand-over so that two of them (this thread's, a test's) never interleave.
    std::mutex handOverMutex_;
    // Guards the entries; taken inside handOverMutex_ when both are held.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::priority_queue<Entry, std::vector<Entry>, Later> entries_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace platform
