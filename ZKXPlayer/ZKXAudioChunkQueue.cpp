#include "ZKXPlayer/ZKXAudioChunkQueue.h"

namespace {
// Room for every block that can be released between two pushes in practice;
// a release that finds no room frees the block where it is.
constexpr size_t kReleasedCapacity = 4096;
}  // namespace

void ZKXAudioChunkQueue::Release::operator()(ZKXAudioChunk* chunk) const noexcept {
    if (chunk == nullptr) return;
    if (queue == nullptr || !queue->released_.push(chunk)) delete chunk;
}

ZKXAudioChunkQueue::ZKXAudioChunkQueue() : queue_(kReservedNodes), released_(kReleasedCapacity) {}

ZKXAudioChunkQueue::~ZKXAudioChunkQueue() {
    flush();
}

void ZKXAudioChunkQueue::push(std::unique_ptr<ZKXAudioChunk> chunk) {
    freeReleased();
    if (!chunk) return;
    const int64_t bytes = chunk->byteCount;
    queuedBytes_.fetch_add(bytes, std::memory_order_acq_rel);
    if (!queue_.push(chunk.get())) {
        queuedBytes_.fetch_sub(bytes, std::memory_order_acq_rel);
        throw std::bad_alloc();
    }
    chunk.release();
}

ZKXAudioChunkQueue::ChunkPtr ZKXAudioChunkQueue::popChunk() noexcept {
    ZKXAudioChunk* chunk = nullptr;
    if (!queue_.pop(chunk)) return ChunkPtr(nullptr, Release{this});
    queuedBytes_.fetch_sub(chunk->byteCount, std::memory_order_acq_rel);
    return ChunkPtr(chunk, Release{this});
}

int64_t ZKXAudioChunkQueue::queuedBytes() const noexcept {
    return queuedBytes_.load(std::memory_order_acquire);
}

void ZKXAudioChunkQueue::flush() noexcept {
    freeReleased();
    ZKXAudioChunk* chunk = nullptr;
    while (queue_.pop(chunk)) {
        queuedBytes_.fetch_sub(chunk->byteCount, std::memory_order_acq_rel);
        delete chunk;
    }
}

void ZKXAudioChunkQueue::freeReleased() noexcept {
    ZKXAudioChunk* chunk = nullptr;
    while (released_.pop(chunk)) delete chunk;
}
