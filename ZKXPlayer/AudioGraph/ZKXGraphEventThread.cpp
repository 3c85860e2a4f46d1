/*
 * Hands events from the posting thread to a delivery thread through a fixed-size queue. Each post,
 * resync request or stop first sets its data or flag and then raises wake_, the counter the
 * delivery thread sleeps on. Each round drains the queue, resyncs if asked to or if an event was
 * dropped, and then checks for stop.
 */
#include "ZKXPlayer/AudioGraph/ZKXGraphEventThread.h"

#include "platform/Log.h"

ZKXGraphEventThread::ZKXGraphEventThread(Deliver deliver, Resync resync, void* context)
    : deliver_(deliver), resync_(resync), context_(context), queue_(kCapacity) {
    thread_ = std::thread([this] { run(); });
    threadId_ = thread_.get_id();
}

ZKXGraphEventThread::~ZKXGraphEventThread() {
    stop();
}

bool ZKXGraphEventThread::post(const Event& event) noexcept {
    // Once one event was dropped, later ones wait for the resync: delivering
    // them first would put them out of order.
    const bool posted = !overflowed_.load(std::memory_order_acquire) && queue_.push(event);
    if (posted) {
        // Counts accepted events only; a dropped one would never be delivered and would leave the
        // waiter below hanging.
        posted_.fetch_add(1, std::memory_order_release);
    } else {
        overflowed_.store(true, std::memory_order_release);
    }
    // Raised for a dropped event too, so that the thread wakes up and runs the resync.
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
    return posted;
}

void ZKXGraphEventThread::requestResync() noexcept {
    resyncRequested_.store(true, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
}

void ZKXGraphEventThread::stop() {
    if (!thread_.joinable()) return;
    stopping_.store(true, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
    thread_.join();
}

void ZKXGraphEventThread::waitUntilDeliveredForTesting() {
    const uint32_t target = posted_.load(std::memory_order_acquire);
    // The signed difference survives the counters wrapping: with target 2 and seen 4294967295 it
    // is -3, so the wait goes on.
    for (uint32_t seen = delivered_.load(std::memory_order_acquire); static_cast<int32_t>(seen - target) < 0;
         seen = delivered_.load(std::memory_order_acquire)) {
        delivered_.wait(seen);
    }
}

void ZKXGraphEventThread::run() noexcept {
    while (true) {
        // Read before draining: a post that arrives after the drain has changed the counter, so
        // the wait below returns at once instead of sleeping over it.
        const uint32_t seen = wake_.load(std::memory_order_acquire);
        deliverQueued();
        resyncWhenDue();
        if (stopping_.load(std::memory_order_acquire)) {
            // Whatever was posted before stop() began is in the queue by now.
            deliverQueued();
            resyncWhenDue();
            break;
        }
        wake_.wait(seen, std::memory_order_acquire);
    }
}

void ZKXGraphEventThread::resyncWhenDue() noexcept {
    const bool overflowed = overflowed_.load(std::memory_order_acquire);
    if (!overflowed && !resyncRequested_.load(std::memory_order_acquire)) return;
    // Everything posted before the drop (or the request) is in the queue now.
    deliverQueued();
    // Cleared before the resync runs, so a drop or request that comes during it sets the flag
    // again and gets a resync of its own.
    if (overflowed) overflowed_.store(false, std::memory_order_release);
    resyncRequested_.store(false, std::memory_order_release);
    try {
        resync_(context_);
    } catch (const std::exception& e) {
        platform::log("graph event resync: %s", e.what());
    } catch (...) {
        platform::log("graph event resync: unknown exception");
    }
}

void ZKXGraphEventThread::deliverQueued() noexcept {
    Event event;
    while (queue_.pop(event)) {
        try {
            deliver_(context_, event);
        } catch (const std::exception& e) {
            platform::log("graph event %d: %s", event.code, e.what());
        } catch (...) {
            platform::log("graph event %d: unknown exception", event.code);
        }
        event = Event{};
        // Counted even when the delivery threw, and only after the event's texts were let go on
        // this thread.
        delivered_.fetch_add(1, std::memory_order_release);
        delivered_.notify_all();
    }
}
