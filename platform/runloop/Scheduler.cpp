#include "platform/runloop/Scheduler.h"

#include <pthread.h>

#include <thread>

#include "platform/runloop/RunCatching.h"
#include "platform/runloop/TaskQueue.h"

namespace platform {

Scheduler& Scheduler::instance() {
    // Never destroyed: its thread runs until the process exits.
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

Scheduler::Scheduler() {
    std::thread thread(&Scheduler::run, this);
    pthread_setname_np(thread.native_handle(), "scheduler");
    thread.detach();
}

void Scheduler::schedule(std::weak_ptr<TaskQueue> queue, Clock::TimePoint deadline, Task task,
                         std::optional<Cancelable> handle) {
    bool earliest = false;
    {
        std::lock_guard lock(mutex_);
        // The thread sleeps until the earliest deadline: only an earlier one
        // needs to wake it (a timeout re-armed for every packet would
        // otherwise wake it as often).
        earliest = entries_.empty() || deadline < entries_.top().deadline;
        entries_.push(Entry{deadline, nextSequence_++, std::move(queue), std::move(task), std::move(handle)});
    }
    if (earliest) changed_.notify_one();
    handOverDue();
}

void Scheduler::timeChanged() {
    changed_.notify_one();
    handOverDue();
}

std::optional<Clock::TimePoint> Scheduler::nextDeadline() {
    // Destroyed after the lock is released: what the work captured may schedule more work.
    std::vector<Task> dropped;
    std::lock_guard lock(mutex_);
    while (!entries_.empty() && entries_.top().handle && entries_.top().handle->isCancelled()) {
        // The heap gives only const access to its top; the entry is removed right after.
        dropped.push_back(std::move(const_cast<Entry&>(entries_.top()).task));
        entries_.pop();
    }
    if (entries_.empty()) return std::nullopt;
    return entries_.top().deadline;
}

void Scheduler::handOverDue() {
    std::vector<Entry> due;
    // Work that could not be posted is destroyed after the locks are released: what it captured may
    // schedule more work from its destructor.
    std::vector<Task> dropped;
    std::lock_guard handOver(handOverMutex_);
    {
        std::lock_guard lock(mutex_);
        if (entries_.empty()) return;
        auto now = Clock::current()->now();
        while (!entries_.empty() && entries_.top().deadline <= now) {
            // The heap gives only const access to its top; the entry is removed right after.
            due.push_back(std::move(const_cast<Entry&>(entries_.top())));
            entries_.pop();
        }
    }
    for (auto& entry : due) {
        auto queue = entry.queue.lock();
        if (!queue || !queue->tryPost(entry.task)) dropped.push_back(std::move(entry.task));
    }
}

void Scheduler::run() {
    for (;;) {
        runCatching("scheduler", [this] { handOverDue(); });
        std::unique_lock lock(mutex_);
        if (entries_.empty()) {
            changed_.wait(lock);
        } else {
            // With a VirtualClock this real-time wait ends early only through timeChanged(); waking
            // at the real deadline finds nothing due and waits again.
            changed_.wait_for(lock, entries_.top().deadline - Clock::current()->now());
        }
    }
}

}  // namespace platform
