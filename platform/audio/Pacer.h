#pragma once
// Keeps a render thread at the pace of a sound card for sinks that have no
// device to block on (the null sink, the WAV file): each wait lasts until the
// frames written so far would have been played. The wait can be interrupted, so
// a stop never waits for a whole period.
//
// Threads: begin and wait run on the render thread; interrupt on any thread.
// The internal lock is private to the pacer (only the sleeping render thread and
// the stopping owner take it). Nothing here throws.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::audio {

class Pacer {
public:
    // Starts counting from now at `sampleRate` frames a second and clears an
    // earlier interruption.
    void begin(double sampleRate);

    // Waits until `frames` more frames would have played. Returns at once when
    // interrupted.
    void wait(uint32_t frames);

    // Ends the current wait and every later one until begin().
    void interrupt();

private:
    using Clock = std::chrono::steady_clock;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
    double sampleRate_ = 44100;
    Clock::time_point start_;
    uint64_t frames_ = 0;
};

}  // namespace platform::audio
