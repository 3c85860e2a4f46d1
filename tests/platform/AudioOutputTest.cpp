/*
 * Drives AudioOutput through its public calls and checks which sink it ends up with, what reaches
 * that sink and what remains after a stop. The tests that start playback share one pattern:
 * ScopedAudioSinkForTesting picks the sink, Counter::render is registered as the callback with the
 * Counter as its context, and then start and stop are called. Counter fills the buffers with
 * consecutive numbers, so a lost, repeated or reordered sample shows up as a wrong value. Its call
 * count, guarded by a mutex and condition variable, lets the test thread wait for rendering done
 * elsewhere.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/audio/AudioOutput.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::audio::AudioBuffer;
using platform::audio::AudioOutput;
using platform::audio::kCannotDoInCurrentContext;
using platform::audio::kFormatNotSupported;
using platform::audio::kNoError;
using platform::audio::ManualSink;
using platform::audio::ScopedAudioSinkForTesting;
using platform::audio::Status;
using platform::audio::StreamFormat;

// Linux lists one directory per thread of the process here, the calling thread included, so
// threads that no test object knows about are counted too.
size_t threadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Writes a running 16-bit counter into every sample and counts the calls.
struct Counter {
    std::atomic<int> calls{0};
    std::atomic<bool> rendering{false};
    // Has no lock because only render touches it, which relies on render calls not overlapping. It
    // runs on across calls and wraps after 32767 to -32768, matching the int16_t casts in the
    // checks.
    int16_t next = 0;
    std::mutex mutex;
    std::condition_variable called;

    static Status render(void* refCon, uint32_t frames, AudioBuffer& buffer) noexcept {
        auto* self = static_cast<Counter*>(refCon);
        self->rendering.store(true);
        auto* samples = static_cast<int16_t*>(buffer.data);
        // The buffer is interleaved, so 100 stereo frames take 200 consecutive counter values.
        for (uint32_t i = 0; i < frames * buffer.channels; ++i) samples[i] = self->next++;
        {
            // Counting under the mutex keeps the wakeup from being lost: without it, the increment
            // and notify could fall between the waiter's check and its sleep.
            std::lock_guard lock(self->mutex);
            ++self->calls;
        }
        self->called.notify_all();
        // Cleared last, so a true flag means that a call has not yet finished its work.
        self->rendering.store(false);
        return kNoError;
    }

    // Returns false if the scaled minute runs out first. The count is cumulative, so calls made
    // before the wait began also satisfy it.
    bool waitForCalls(int count) {
        std::unique_lock lock(mutex);
        return called.wait_for(lock, platform::RunLoop::scaledTimeout(std::chrono::minutes(1)),
                               [&] { return calls.load() >= count; });
    }
};

TEST(AudioOutput, FallsBackToTheNullSinkWithOneLineWhenNoDeviceAnswers) {
    // Point the sound server and ALSA at nothing, so that no real device is
    // touched whatever this machine has.
    zkxtest::TempDir dir;
    const auto alsaConfig = dir / "asound.conf";
    std::ofstream(alsaConfig) << "# no devices\n";
    zkxtest::ScopedEnv pulse("PULSE_SERVER", "unix:/nonexistent/zkx-test-socket");
    zkxtest::ScopedEnv alsa("ALSA_CONFIG_PATH", alsaConfig.c_str());
    zkxtest::ScopedEnv autospawn("PULSE_CLIENTCONFIG", "/nonexistent/zkx-client.conf");

    const std::string descriptions[] = {"pulse", "alsa", "auto", "wav:/nonexistent/dir/out.wav", "speakers"};
    for (const auto& description : descriptions) {
        SCOPED_TRACE(description);
        ScopedAudioSinkForTesting chosen(description);
        // Declared before the output so that it is destroyed after it: the output holds a raw
        // pointer to this object.
        Counter counter;
        AudioOutput output;
        output.setRenderCallback(&Counter::render, &counter);
        // Capturing starts before start() and is read after stop(), so a second message from
        // anywhere in the run would break the count of one.
        zkxtest::ScopedConsoleCapture console;
        ASSERT_EQ(output.start(), kNoError);
        EXPECT_EQ(output.sinkName(), "null");
        EXPECT_TRUE(counter.waitForCalls(1));
        EXPECT_EQ(output.stop(), kNoError);
        auto lines = console.lines();
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(lines[0].rfind("Audio output: no sound device answered for '" + description + "' (", 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find("); playing to the null sink"), std::string::npos) << lines[0];
    }
}

TEST(AudioOutput, StartStopCyclesLeaveNoThreadBehind) {
    zkxtest::TempDir dir;
    const auto wav = dir / "cycles.wav";
    const std::string descriptions[] = {"null", "wav:" + wav.string()};
    for (const auto& description : descriptions) {
        SCOPED_TRACE(description);
        ScopedAudioSinkForTesting chosen(description);
        Counter counter;
        AudioOutput output;
        output.setRenderCallback(&Counter::render, &counter);
        // A first cycle lets any runtime thread (a sanitizer's) come up.
        ASSERT_EQ(output.start(), kNoError);
        ASSERT_EQ(output.stop(), kNoError);
        // The baseline is taken while stopped, so a single thread leaked per cycle would put the
        // count 1000 above it.
        const size_t before = threadCount();
        for (int cycle = 0; cycle < 1000; ++cycle) {
            ASSERT_EQ(output.start(), kNoError);
            ASSERT_EQ(output.stop(), kNoError);
            // Stop joined the render thread: no render call is running.
            ASSERT_FALSE(counter.rendering.load());
        }
        // A joined thread can stay listed a moment longer while the kernel finishes its exit.
        std::string seen;
        EXPECT_TRUE(zkxtest::waitFor(
            10s,
            [&](std::string& count) {
                count = std::to_string(threadCount()) + " threads, " + std::to_string(before) + " before";
                // Fewer threads than before also passes, as only growth would mean a leak.
                return threadCount() <= before;
            },
            zkxtest::kProbeInterval, &seen))
            << seen;
    }
}

TEST(AudioOutput, TheManualSinkRendersOnDemandOnly) {
    auto sink = std::make_shared<ManualSink>();
    ScopedAudioSinkForTesting chosen(sink);
    Counter counter;
    AudioOutput output;
    output.setRenderCallback(&Counter::render, &counter);
    ASSERT_EQ(output.setStreamFormat(StreamFormat::interleavedInt16(48000, 2)), kNoError);
    ASSERT_EQ(output.start(), kNoError);
    EXPECT_EQ(output.sinkName(), "manual");
    // The format is fixed while running; the same kind of call succeeded just before start().
    EXPECT_EQ(output.setStreamFormat(StreamFormat::interleavedInt16(44100, 2)), kCannotDoInCurrentContext);

    // Slices cap how many frames one callback is asked for, so 250 frames need three calls and
    // yield 250 * 2 = 500 samples, numbered without a break across the slices.
    sink->setSliceFrames(100);
    auto samples = sink->render(250);
    ASSERT_EQ(samples.size(), 500u);
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i], static_cast<int16_t>(i));
    EXPECT_EQ(counter.calls.load(), 3);  // 100 + 100 + 50 frames

    output.stop();
    // Once stopped, the sink still returns the full length, 10 frames * 2 channels, but as silence
    // and without calling the callback.
    EXPECT_EQ(sink->render(10), std::vector<int16_t>(20, 0));
    EXPECT_EQ(counter.calls.load(), 3);
}

TEST(AudioOutput, TakesSixteenBitInterleavedFormatsOnly) {
    AudioOutput output;
    EXPECT_EQ(output.setStreamFormat(StreamFormat::interleavedFloat32(44100, 2)), kFormatNotSupported);
    StreamFormat odd = StreamFormat::interleavedInt16(44100, 2);
    // Two channels of 16 bits make 4 bytes per frame, so 6 contradicts the other fields.
    odd.bytesPerFrame = 6;
    EXPECT_EQ(output.setStreamFormat(odd), kFormatNotSupported);
    EXPECT_EQ(output.setStreamFormat(StreamFormat::interleavedInt16(22050, 1)), kNoError);
    EXPECT_EQ(output.streamFormat().sampleRate, 22050);
}

TEST(AudioOutput, TheWavSinkWritesWhatItPlayed) {
    zkxtest::TempDir dir;
    const auto path = dir / "played.wav";
    {
        // The inner scope ends the output and the sink choice before the file is opened for
        // reading.
        ScopedAudioSinkForTesting chosen("wav:" + path.string());
        Counter counter;
        AudioOutput output;
        output.setRenderCallback(&Counter::render, &counter);
        ASSERT_EQ(output.setStreamFormat(StreamFormat::interleavedInt16(8000, 2)), kNoError);
        ASSERT_EQ(output.start(), kNoError);
        EXPECT_EQ(output.sinkName(), "wav");
        EXPECT_TRUE(counter.waitForCalls(3));
        output.stop();
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fixed offsets below index into a 44-byte header, so a shorter file has to end the test
    // here.
    ASSERT_GT(bytes.size(), 44u);
    // Copies the bytes because the offset carries no alignment promise. WAV fields are
    // little-endian, so the values match on a little-endian host.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    EXPECT_EQ(std::string(&bytes[0], 4), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes together.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(std::string(&bytes[8], 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), 8000u);
    // Bytes per second: 8000 frames * 2 channels * 2 bytes.
    EXPECT_EQ(u32(28), 32000u);
    EXPECT_EQ(std::string(&bytes[36], 4), "data");
    EXPECT_EQ(u32(40), bytes.size() - 44);
    const size_t samples = (bytes.size() - 44) / 2;
    // Three callbacks of at least 1024 stereo frames give 6144 samples or more.
    EXPECT_GE(samples, 3u * 1024 * 2);
    // The counter began at 0, so each sample equals its index modulo 65536; index 32768 reads as
    // -32768.
    for (size_t i = 0; i < samples; ++i) {
        int16_t s;
        std::memcpy(&s, &bytes[44 + 2 * i], 2);
        ASSERT_EQ(s, static_cast<int16_t>(i));
    }
}

}  // namespace
