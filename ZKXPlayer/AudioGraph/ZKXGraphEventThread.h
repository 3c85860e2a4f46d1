#pragma once
// Carries a graph's events off the audio render thread: the render thread
// posts them into a lock-free queue (no lock, no allocation, no delegate call)
// and this object's own thread delivers them, in order, to the graph.
//
// When the queue is full (the delivery is held up), the event is dropped and
// so is every later one until the queue has been emptied; then `resync` runs
// on the delivery thread, so that the graph can report the state it is in
// (an event such as "playing" must never be lost for good). Events posted
// after that follow it in order. Another thread that changed the graph's
// state asks for a resync with requestResync, so that the state reaches the
// delivery without a second poster in the queue.
//
// Threads: post from one thread at a time (the render thread); requestResync
// from any thread; stop and the destructor from the owner's thread, never from
// the delivery itself. Events posted before stop are delivered before it
// returns. The constructor throws std::system_error when the thread cannot be
// created; nothing else throws.

#include <atomic>
#include <boost/lockfree/spsc_queue.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class ZKXGraphEventThread {
public:
    struct Event {
        int code = 0;
        float value = 0;
        std::shared_ptr<const std::string> text;
        // A text the render thread let go of; freed here, off the render thread.
        std::shared_ptr<const std::string> retired;
    };
    using Deliver = void (*)(void* context, const Event& event);
    using Resync = void (*)(void* context);

    static constexpr size_t kCapacity = 1024;

    ZKXGraphEventThread(Deliver deliver, Resync resync, void* context);
    ~ZKXGraphEventThread();
    ZKXGraphEventThread(const ZKXGraphEventThread&) = delete;
    ZKXGraphEventThread& operator=(const ZKXGraphEventThread&) = delete;

    // Queues an event; false when it was dropped (the queue is full, or was
    // full and has not been emptied yet).
    bool post(const Event& event) noexcept;

    // Runs `resync` on the delivery thread once the events posted so far were
    // delivered; requests made before that resync runs are answered by it.
    void requestResync() noexcept;

    // Delivers what is queued, then ends the thread. Idempotent.
    void stop();

    bool isDeliveryThread() const { return std::this_thread::get_id() == threadId_; }

    // Waits until every event posted before the call has been delivered.
    void waitUntilDeliveredForTesting();

private:
    void run() noexcept;
    void deliverQueued() noexcept;
    // After events were dropped, or when a resync was asked for: delivers what
    // is queued, then resyncs.
    void resyncWhenDue() noexcept;

    Deliver deliver_;
    Resync resync_;
    void* context_;
    // Set by the posting thread when an event was dropped; cleared by the
    // delivery thread once the queue is empty, just before the resync.
    std::atomic<bool> overflowed_{false};
    // Set by requestResync, cleared by the delivery thread just before the resync.
    std::atomic<bool> resyncRequested_{false};
    boost::lockfree::spsc_queue<Event> queue_;
    std::atomic<uint32_t> wake_{0};
    std::atomic<uint32_t> posted_{0};
    std::atomic<uint32_t> delivered_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::thread::id threadId_;
};
