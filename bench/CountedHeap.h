#pragma once
// Counts every C++ allocation of the benchmark program that includes this header (in one of its
// files only: it replaces the global operator new and delete), so that the bytes a part holds, and
// the most it held since resetPeak(), can be read.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace countedheap {

inline std::atomic<long long> heapBytes{0};
inline std::atomic<long long> peakBytes{0};

// The peak starts again from what is held now.
inline void resetPeak() {
    peakBytes = heapBytes.load();
}

// Not inlined: the compiler would see std::free release what operator new gave, and warn.
[[gnu::noinline]] inline void release(void* block) noexcept {
    if (!block) return;
    heapBytes -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

}  // namespace countedheap

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    const long long now = countedheap::heapBytes += static_cast<long long>(malloc_usable_size(block));
    long long peak = countedheap::peakBytes.load();
    while (now > peak && !countedheap::peakBytes.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void operator delete(void* block) noexcept {
    countedheap::release(block);
}

void operator delete(void* block, std::size_t) noexcept {
    countedheap::release(block);
}
