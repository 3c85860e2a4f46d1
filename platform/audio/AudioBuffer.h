#pragma once
// One buffer of interleaved samples handed to a render callback: the callback
// fills byteSize bytes at data. Plain value; nothing throws.

#include <cstdint>

namespace platform::audio {

// The largest render request any unit or sink makes, in frames.
constexpr uint32_t kMaximumFramesPerSlice = 4096;

struct AudioBuffer {
    uint32_t channels = 0;
    uint32_t byteSize = 0;
    void* data = nullptr;
};

}  // namespace platform::audio
