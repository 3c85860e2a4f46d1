#include "ZKXPlayer/ZKXAudioChunkQueue.h"

#include <thread>

namespace {
// Room for every block that can be released between two pushes in practice;
// a release that finds no room frees the block where it is.
constexpr size_t kReleasedCapacity = 4096;
}  // namespace

void ZKXAudioChunkQueue::Release::operator()(ZKXAudioChunk* chunk) const noexcept {
    if (chunk == nullptr) return;
    if (queue == nullptr || !queue->released_.push(chunk)) delete chunk;
}

ZKXAudioChunkQueue::ZKXAudioChunkQueue()
    : head_(new Segment(kReservedNodes)), tail_(head_), takingSegment_(head_), released_(kReleasedCapacity) {}

ZKXAudioChunkQueue::~ZKXAudioChunkQueue() {
    flush();
    while (head_) delete std::exchange(head_, head_->next.load(std::memory_order_acquire));
}

void ZKXAudioChunkQueue::push(std::unique_ptr<ZKXAudioChunk> chunk) {
    freeReleased();
    freePassedSegments();
    if (!chunk) return;
    queuedBytes_.fetch_add(chunk->byteCount, std::memory_order_acq_rel);
    if (!tail_->ring.push(chunk.get())) {
        Segment* next;
        try {
            next = new Segment(kReservedNodes);
        } catch (...) {
            queuedBytes_.fetch_sub(chunk->byteCount, std::memory_order_acq_rel);
            throw;
        }
        next->ring.push(chunk.get());
        // Everything pushed to the full ring is visible before the link.
        tail_->next.store(next, std::memory_order_release);
        tail_ = next;
    }
    chunk.release();
}

ZKXAudioChunk* ZKXAudioChunkQueue::takeOldest() noexcept {
    Segment* segment = takingSegment_.load(std::memory_order_relaxed);
    ZKXAudioChunk* chunk = nullptr;
    while (true) {
        if (segment->ring.pop(chunk)) return chunk;
        Segment* next = segment->next.load(std::memory_order_acquire);
        if (next == nullptr) return nullptr;
        // The ring was full when the next one was linked; what was pushed to
        // it before the link is visible now.
        if (segment->ring.pop(chunk)) return chunk;
        segment = next;
        takingSegment_.store(segment, std::memory_order_release);
    }
}

ZKXAudioChunkQueue::ChunkPtr ZKXAudioChunkQueue::popChunk() noexcept {
    ChunkPtr result(nullptr, Release{this});
    if (taking_.exchange(true, std::memory_order_acquire)) return result;  // a flush is at work
    ZKXAudioChunk* chunk = takeOldest();
    taking_.store(false, std::memory_order_release);
    if (chunk) {
        queuedBytes_.fetch_sub(chunk->byteCount, std::memory_order_acq_rel);
        result.reset(chunk);
    }
    return result;
}

int64_t ZKXAudioChunkQueue::queuedBytes() const noexcept {
    return queuedBytes_.load(std::memory_order_acquire);
}

void ZKXAudioChunkQueue::flush() noexcept {
    freeReleased();
    // A pop holds the flag for one take only.
    while (taking_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
    while (ZKXAudioChunk* chunk = takeOldest()) {
        queuedBytes_.fetch_sub(chunk->byteCount, std::memory_order_acq_rel);
        delete chunk;
    }
    taking_.store(false, std::memory_order_release);
    freePassedSegments();
}

void ZKXAudioChunkQueue::freeReleased() noexcept {
    ZKXAudioChunk* chunk = nullptr;
    while (released_.pop(chunk)) delete chunk;
}

void ZKXAudioChunkQueue::freePassedSegments() noexcept {
    Segment* taking = takingSegment_.load(std::memory_order_acquire);
    while (head_ != taking) delete std::exchange(head_, head_->next.load(std::memory_order_acquire));
}
