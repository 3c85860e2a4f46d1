#pragma once
// The queue of decoded audio between the decode queue, which pushes blocks,
// and the audio render thread, which pops them; with the count of queued
// bytes that the render thread reads to decide between buffering and playing.
//
// The queue is lock-free: single-producer rings of 1000 places, the first made
// up front; a push that finds the ring full links a further ring. Taking
// blocks is guarded by an atomic flag instead of a lock: the render thread
// never waits for it (a pop that finds a flush at work answers none), while a
// flush waits for the pop in progress to end. The byte count is atomic: a push
// adds a block's bytes before the block becomes visible and a pop subtracts
// them after taking it, so the count never falls below 0, also while a flush
// races a pop.
//
// Blocks finished on the render thread are not freed there: releasing a popped
// block hands it back to the queue, and the next push or flush (on the decode
// queue) frees it.
//
// Threads: push and flush from one producer thread at a time (the decode
// queue); popChunk and queuedBytes from any thread, without blocking or
// allocating. Popped blocks are released by one thread at a time (the render
// thread, or its owner once the render thread has stopped), and before the
// queue dies. Only push throws (std::bad_alloc).

#include <atomic>
#include <boost/lockfree/spsc_queue.hpp>
#include <cstdint>
#include <memory>

#include "ZKXPlayer/ZKXAudioChunk.h"

class ZKXAudioChunkQueue {
public:
    // Gives a popped block back to its queue instead of freeing it.
    struct Release {
        ZKXAudioChunkQueue* queue = nullptr;
        void operator()(ZKXAudioChunk* chunk) const noexcept;
    };
    using ChunkPtr = std::unique_ptr<ZKXAudioChunk, Release>;

    static constexpr size_t kReservedNodes = 1000;

    ZKXAudioChunkQueue();
    ~ZKXAudioChunkQueue();
    ZKXAudioChunkQueue(const ZKXAudioChunkQueue&) = delete;
    ZKXAudioChunkQueue& operator=(const ZKXAudioChunkQueue&) = delete;

    // Queues a block (and frees the blocks released since the last call).
    void push(std::unique_ptr<ZKXAudioChunk> chunk);

    // The oldest block, or none when the queue is empty (or being flushed).
    ChunkPtr popChunk() noexcept;

    // The sum of the byte counts of the queued blocks; never negative.
    int64_t queuedBytes() const noexcept;

    // Drops every queued block (after a seek).
    void flush() noexcept;

private:
    struct Segment {
        explicit Segment(size_t places) : ring(places) {}
        boost::lockfree::spsc_queue<ZKXAudioChunk*> ring;
        std::atomic<Segment*> next{nullptr};
    };

    // Takes the oldest block; the caller holds the taking flag.
    ZKXAudioChunk* takeOldest() noexcept;
    void freeReleased() noexcept;
    // Frees the rings the taking side has left behind (producer side).
    void freePassedSegments() noexcept;

    Segment* head_;  // oldest ring still allocated
    Segment* tail_;  // the ring pushes go to
    std::atomic<Segment*> takingSegment_;
    std::atomic<bool> taking_{false};
    // Blocks released by the render thread, waiting to be freed by the producer.
    boost::lockfree::spsc_queue<ZKXAudioChunk*> released_;
    std::atomic<int64_t> queuedBytes_{0};
};
