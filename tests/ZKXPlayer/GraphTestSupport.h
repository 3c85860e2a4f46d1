#pragma once
// Helpers for the tests of the audio-unit chain: a recorder of graph events,
// and blocks of recognisable PCM.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ZKXPlayer/AudioGraph/ZKXFFmpegGraphPlayer.h"
#include "ZKXPlayer/ZKXAudioChunk.h"
#include "platform/runloop/RunLoop.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace zkxtest {

struct GraphEvent {
    int code = 0;
    float value = 0;
    std::string text;
    bool operator==(const GraphEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const GraphEvent& e) {
    return out << "{" << e.code << ", " << e.value << ", \"" << e.text << "\"}";
}

// Records the events a graph delivers, and the threads they arrive on.
class GraphEventLog {
public:
    static void callback(void* userData, ZKXFFmpegGraphPlayer*, int event, float value, const char* text) {
        auto* self = static_cast<GraphEventLog*>(userData);
        {
            std::lock_guard lock(self->mutex_);
            self->events_.push_back({event, value, text ? text : ""});
            self->threads_.push_back(std::this_thread::get_id());
        }
        self->changed_.notify_all();
    }

    // The events since the last take.
    std::vector<GraphEvent> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

    std::vector<std::thread::id> threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

    // Waits (at most a minute) until `done` holds for the events so far.
    bool waitFor(const std::function<bool(const std::vector<GraphEvent>&)>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, platform::RunLoop::scaledTimeout(std::chrono::minutes(1)),
                                 [&] { return done(events_); });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<GraphEvent> events_;
    std::vector<std::thread::id> threads_;
};

// Bytes whose values follow their position from `start`, so that any loss or
// reordering shows.
inline std::vector<uint8_t> patternBytes(uint32_t count, uint32_t start = 0) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((start + i) * 7 + 1);
    return bytes;
}

inline std::unique_ptr<ZKXAudioChunk> makeChunk(const std::vector<uint8_t>& bytes,
                                                const char* icyText = nullptr) {
    return ZKXAudioChunk::make(bytes.data(), static_cast<uint32_t>(bytes.size()),
                               icyText ? std::make_shared<const std::string>(icyText) : nullptr);
}

inline std::vector<uint8_t> asBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

}  // namespace zkxtest
