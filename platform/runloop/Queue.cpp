/*
 * Hands work from handles to a shared TaskQueue, which holds it until a thread takes it. Delayed
 * work goes to the Scheduler first, which posts it to that same TaskQueue once it is due. Copies
 * of a serial handle also share one Closer, whose destructor closes the queue.
 */
#include "platform/runloop/Queue.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/runloop/Scheduler.h"
#include "platform/runloop/TaskQueue.h"

namespace platform {

// Counts handles apart from the TaskQueue's own references: a worker thread holds one of those
// while its loop runs, so that count cannot reach zero while the worker waits for work.
struct Queue::Closer {
    explicit Closer(std::shared_ptr<TaskQueue> c) : core(std::move(c)) {}
    ~Closer() { core->close(); }
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;

    std::shared_ptr<TaskQueue> core;
};

Queue::Queue(std::shared_ptr<TaskQueue> core, std::shared_ptr<Closer> closer)
    : core_(std::move(core)), closer_(std::move(closer)) {}

Queue Queue::main() {
    return Queue(TaskQueue::main());
}

Queue Queue::global() {
    return Queue(TaskQueue::global());
}

Queue Queue::serial(std::string label) {
    auto core = TaskQueue::createSerial(std::move(label));
    auto closer = std::make_shared<Closer>(core);
    return Queue(std::move(core), std::move(closer));
}

const std::string& Queue::label() const {
    return core_->label();
}

void Queue::async(Work work) const {
    core_->post(std::move(work));
}

void Queue::sync(const Work& work) const {
    if (core_->isCurrent()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::exception_ptr error;
    core_->post([&] {
        try {
            work();
        } catch (...) {
            // Kept for the caller: if it escaped, the queue would log it and `done` would stay
            // false, leaving the caller waiting forever.
            error = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        // Notified under the lock: the waiter owns the condition variable and may return at once.
        doneChanged.notify_one();
    });
    std::unique_lock lock(mutex);
    doneChanged.wait(lock, [&] { return done; });
    if (error) std::rethrow_exception(error);
}

Cancelable Queue::after(Clock::Duration delay, Work work) const {
    Cancelable handle;
    // The scheduler holds the queue only weakly, so waiting work does not keep it alive.
    Scheduler::instance().schedule(core_, Clock::current()->now() + delay, handle.wrap(std::move(work)),
                                   handle);
    return handle;
}

bool Queue::isCurrent() const {
    return core_->isCurrent();
}

std::string Queue::currentLabel() {
    return TaskQueue::currentLabel();
}

}  // namespace platform
