#pragma once
// Dispatch queues: a handle on a list of work run in order on a thread of the queue's own.
//
//   Queue::main()           the main queue, run by the main run loop (RunLoop) on the process's main
//                           thread: the thread of a tool's main() or of a test. On the main thread
//                           the main queue is always current, inside the run loop or not.
//   Queue::serial(label)    a new serial queue with a worker thread of its own, e.g.
//                           Queue::serial("com.calderwood.player"). Work runs one at a time, first
//                           in first out. Each call makes a new queue, whatever the label.
//   Queue::global()         the concurrent queue: a small thread pool shared by every kind of
//                           background work (the phone's priorities all map to it); work starts in
//                           order but runs side by side.
//
// Handles are cheap to copy; the copies share the queue. When the last handle of a serial queue goes,
// the queue runs the work it already holds and its thread ends; delayed work for it that is not yet
// due is dropped. Keep a handle for as long as you post to a queue.
//
// Delays are measured by the process clock (Clock::current()), so that tests drive them with a
// VirtualClock. An exception thrown by work posted with async() or after() is logged and swallowed;
// one thrown by sync() work reaches the caller of sync().
//
// Every member is thread-safe and may be called from any thread. Queue::serial() throws
// std::system_error when its thread cannot be started; the rest throws only std::bad_alloc (and
// sync() what its work throws).

#include <functional>
#include <memory>
#include <string>

#include "platform/runloop/Cancelable.h"
#include "platform/runloop/Clock.h"

namespace platform {

class TaskQueue;

class Queue {
public:
    using Work = std::function<void()>;

    static Queue main();
    static Queue global();
    static Queue serial(std::string label);

    const std::string& label() const;

    // Runs `work` later on this queue.
    void async(Work work) const;

    // Runs `work` on this queue and returns once it has run. Called from work already running on
    // this queue (or, for the main queue, on the main thread) it runs `work` at once, inline, so that
    // nested syncs never deadlock. Waiting on a queue whose work is waiting for the caller does.
    void sync(const Work& work) const;

    // Runs `work` on this queue once `delay` has passed on the process clock; a delay of zero or less
    // is the same as async(). The handle cancels the call (see Cancelable.h).
    Cancelable after(Clock::Duration delay, Work work) const;

    // True when the caller runs as work of this queue (for the main queue: on the main thread).
    bool isCurrent() const;
    // The label of the queue the caller runs on ("main" on the main thread, "global" on the pool),
    // or an empty text on a thread that is not a queue's.
    static std::string currentLabel();

private:
    friend class Timer;
    struct Closer;

    explicit Queue(std::shared_ptr<TaskQueue> core, std::shared_ptr<Closer> closer = nullptr);

    std::shared_ptr<TaskQueue> core_;
    // Closes a serial queue when its last handle goes; none for the main and global queues.
    std::shared_ptr<Closer> closer_;
};

}  // namespace platform
