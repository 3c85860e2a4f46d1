/*
 * Exercises the audio chunk queue from one thread and then from two. Bytes are added to the count
 * by a push and leave it with a pop or a flush, chunks come out in push order, and an empty queue
 * answers null at once. In the threaded tests the main thread pushes and flushes while a second
 * thread pops, and the consumer is joined before the final totals are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ZKXPlayer/ZKXAudioChunkQueue.h"
#include "tests/ZKXPlayer/GraphTestSupport.h"

namespace {

using zkxtest::makeChunk;
using zkxtest::patternBytes;

TEST(AudioChunkQueue, CountsTheBytesOfTheQueuedBlocks) {
    ZKXAudioChunkQueue queue;
    EXPECT_EQ(queue.popChunk(), nullptr);
    queue.push(makeChunk(patternBytes(100), "one"));
    queue.push(makeChunk(patternBytes(28)));
    EXPECT_EQ(queue.queuedBytes(), 128);
    auto first = queue.popChunk();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->byteCount, 100u);
    EXPECT_EQ(*first->icyText, "one");
    EXPECT_EQ(queue.queuedBytes(), 28);
    first.reset();  // handed back, freed by the next push or flush
    queue.flush();
    EXPECT_EQ(queue.queuedBytes(), 0);
    queue.flush();
    EXPECT_EQ(queue.queuedBytes(), 0);
    EXPECT_EQ(queue.popChunk(), nullptr);
}

TEST(AudioChunkQueue, GrowsBeyondItsReservedNodes) {
    ZKXAudioChunkQueue queue;
    // Nothing is popped while these go in, so the 500 beyond the reserve must find room of their
    // own without losing a chunk.
    const size_t count = ZKXAudioChunkQueue::kReservedNodes + 500;
    for (size_t i = 0; i < count; ++i) queue.push(makeChunk(patternBytes(4)));
    EXPECT_EQ(queue.queuedBytes(), int64_t(count * 4));
    size_t popped = 0;
    while (queue.popChunk()) ++popped;
    EXPECT_EQ(popped, count);
}

// Blocks cross from ring to ring in order while the render side takes them.
TEST(AudioChunkQueue, KeepsTheOrderAcrossRingsWhileBlocksAreTaken) {
    ZKXAudioChunkQueue queue;
    // Each chunk carries its own index as its payload, so a lost, repeated or swapped chunk shows
    // at the first i where taken[i] differs.
    const uint32_t count = 3 * ZKXAudioChunkQueue::kReservedNodes + 17;
    std::vector<uint32_t> taken;
    std::thread consumer([&] {
        while (taken.size() < count) {
            // Null only means that the producer is behind, so the loop polls again until the full
            // count has arrived.
            if (auto chunk = queue.popChunk()) {
                uint32_t n;
                std::memcpy(&n, chunk->data.get(), sizeof n);
                taken.push_back(n);
            }
        }
    });
    for (uint32_t i = 0; i < count; ++i) queue.push(ZKXAudioChunk::make(&i, sizeof i));
    consumer.join();
    ASSERT_EQ(taken.size(), count);
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(taken[i], i);
    EXPECT_EQ(queue.queuedBytes(), 0);
}

// A flush on the producer side while the render side pops must never make the
// count negative, and leaves it at 0 once both are done.
TEST(AudioChunkQueue, TheCountNeverFallsBelowZeroWhenAFlushRacesAPop) {
    ZKXAudioChunkQueue queue;
    std::atomic<bool> done{false};
    // Starts at 0, so ordinary positive counts are ignored.
    std::atomic<int64_t> lowest{0};
    std::thread consumer([&] {
        while (!done.load()) {
            auto chunk = queue.popChunk();
            int64_t seen = queue.queuedBytes();
            if (seen < lowest.load()) lowest.store(seen);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        for (int i = 0; i < 8; ++i) queue.push(makeChunk(patternBytes(4096)));
        queue.flush();
        if (queue.queuedBytes() < lowest.load()) lowest.store(queue.queuedBytes());
    }
    done.store(true);
    consumer.join();
    // The consumer is gone by now, so nothing competes with this flush and the count after it is
    // exact.
    queue.flush();
    EXPECT_EQ(lowest.load(), 0);
    EXPECT_EQ(queue.queuedBytes(), 0);
}

}  // namespace
