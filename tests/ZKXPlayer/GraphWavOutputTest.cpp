// The chain played in real time to a WAV file: the volume and the equaliser as
// a listener would hear them.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZKXPlayer/AudioGraph/ZKXFFmpegGraphPlayer.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "platform/audio/WavFileSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/GraphTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using zkxtest::GraphEvent;
using zkxtest::GraphEventLog;

// Also the rate that readWav demands in the WAV header, so the input, the chain and the file
// agree. It is a double so that products with seconds and frequencies stay in floating point.
constexpr double kRate = 44100;

// Stereo samples with the same signal on both channels.
std::vector<int16_t> tones(double seconds,
                           const std::vector<std::pair<double, double>>& frequencyAndAmplitude) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        double v = 0;
        // Amplitudes are fractions of full scale. Their sum must stay at or below 1, or the cast
        // to int16_t below would not hold the value; 0.5 + 0.2 peaks at about 22937 of 32767.
        for (auto [f, a] : frequencyAndAmplitude)
            v += a * std::sin(2 * M_PI * f * static_cast<double>(i) / kRate);
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(std::lrint(v * 32767));
    }
    return samples;
}

// Checks the header field by field and returns the interleaved samples behind it. The offsets hold
// only for a plain 44-byte header with the data chunk directly after the format chunk.
std::vector<int16_t> readWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GE(bytes.size(), 44u);
    // EXPECT_GE only records the failure, so the return is what keeps the fixed offsets below
    // inside the buffer.
    if (bytes.size() < 44) return {};
    // memcpy avoids unaligned reads. The bytes are taken in the host's order, which matches WAV on
    // a little-endian machine.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    };
    EXPECT_EQ(std::string(&bytes[0], 4), "RIFF");
    EXPECT_EQ(std::string(&bytes[8], 4), "WAVE");
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 2);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u16(34), 16);
    // The two sizes count from different places: the data size leaves out the whole 44-byte
    // header, the RIFF size only the first 8 bytes.
    EXPECT_EQ(u32(40), bytes.size() - 44);
    EXPECT_EQ(u32(4), bytes.size() - 8);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), &bytes[44], samples.size() * 2);
    return samples;
}

// Plays `input` through a new chain to a WAV file, until the chain has played
// it all and gone back to buffering, and answers the file's samples from the
// first sample that is not silent.
std::vector<int16_t> playToWav(const std::vector<int16_t>& input) {
    // The file lies in this directory, so it is declared outside the inner block and still exists
    // when readWav runs.
    zkxtest::TempDir dir;
    const auto path = dir / "out.wav";
    std::vector<int16_t> out;
    {
        // The inner block destroys the player and then the sink before the file is read, since
        // readWav compares the header's sizes with the size of the file. Within the block the
        // queue and the log come before the player, so they outlive it.
        platform::audio::ScopedAudioSinkForTesting sink(std::make_shared<platform::audio::WavFileSink>(path));
        ZKXAudioChunkQueue queue;
        // Samples per chunk: 4608 bytes are 2304 samples, or 1152 stereo frames. The last chunk
        // may be shorter, and make() below takes its size in bytes, hence n * 2.
        const size_t block = 4608 / 2;
        for (size_t at = 0; at < input.size(); at += block) {
            const size_t n = std::min(block, input.size() - at);
            queue.push(ZKXAudioChunk::make(&input[at], static_cast<uint32_t>(n * 2)));
        }
        GraphEventLog log;
        ZKXFFmpegGraphPlayer graph(queue, kRate, ZKXAudioSettingsManager::getInstance());
        // Set before start() so that the first events are logged too.
        graph.setEventCallback(&GraphEventLog::callback, &log);
        EXPECT_TRUE(graph.start());
        EXPECT_EQ(graph.sinkName(), "wav");
        EXPECT_TRUE(log.waitFor([](const std::vector<GraphEvent>& events) {
            // The search for event 1 begins at the first event 0, so buffering reported before
            // playback does not end the wait.
            auto playing = std::find(events.begin(), events.end(), GraphEvent{0, 0.0f, ""});
            return playing != events.end() &&
                   std::find(playing, events.end(), GraphEvent{1, 0.0f, ""}) != events.end();
        }));
        graph.clearEventCallback();
        EXPECT_TRUE(graph.stop());
    }
    out = readWav(path);
    // Dropping the leading silence lines the output up with the input's own first nonzero sample.
    // An output of nothing but silence becomes an empty vector.
    auto first = std::find_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    return std::vector<int16_t>(first, out.end());
}

// Takes interleaved samples, so `from` and `count` cover both channels. The range must lie within
// the vector and must not be empty.
double rms(const std::vector<int16_t>& samples, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// The amplitude of `frequency` in the left channel over `frames` frames from
// `fromFrame`; exact for a whole number of periods.
double amplitudeAt(const std::vector<int16_t>& samples, size_t fromFrame, size_t frames, double frequency) {
    // Correlates the signal with a rotating unit vector. A sine of amplitude A adds up to a
    // magnitude of A * frames / 2, which the factor 2 / frames turns back into A, in sample units.
    std::complex<double> sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        sum +=
            double(samples[2 * (fromFrame + i)]) * std::polar(1.0, -2 * M_PI * frequency * double(i) / kRate);
    }
    return 2 * std::abs(sum) / double(frames);
}

// Compares the output with the input sample by sample, so besides the level it catches lost,
// repeated or filtered samples.
TEST(GraphWavOutput, PlaysAtTheVolumeAndTheFlatPresetChangesNothing) {
    const auto input = tones(1.6, {{1000, 0.5}, {150, 0.2}});
    // Frame 0 is zero because each sine starts at 0, so the comparison starts at frame 1, as it
    // does in the output that playToWav has trimmed.
    const size_t firstInput =
        std::find_if(input.begin(), input.end(), [](int16_t s) { return s != 0; }) - input.begin();
    const float volumes[] = {ZKXAudioSettingsManager::kDefaultVolume, 1.0f};
    for (float volume : volumes) {
        SCOPED_TRACE(volume);
        // Must live across the playToWav call, which gets its settings from getInstance().
        ZKXAudioSettingsManager::ScopedInstanceForTesting settings;
        settings.instance().setVolume(volume);
        settings.instance().setPreset(0);
        const auto output = playToWav(input);
        const size_t count = input.size() - firstInput;
        // Stops the test before the loops below read past a short output.
        ASSERT_GE(output.size(), count);

        EXPECT_NEAR(rms(output, 0, count) / rms(input, firstInput, count), volume, 0.01);
        int worst = 0;
        for (size_t i = 0; i < count; ++i) {
            // The volume is a plain linear factor. The limit of 1 below leaves room for a
            // different rounding in the chain.
            int expected = static_cast<int>(std::lrint(input[firstInput + i] * volume));
            worst = std::max(worst, std::abs(output[i] - expected));
        }
        EXPECT_LE(worst, 1) << "largest difference in LSB";
        // Silence after the end.
        EXPECT_TRUE(std::all_of(output.begin() + count, output.end(), [](int16_t s) { return s == 0; }));
    }
}

TEST(GraphWavOutput, TheBassBoosterRaisesTheBassAndLeavesTheTreble) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting settings;
    const auto& presets = settings.instance().getPresets();
    auto booster =
        std::find_if(presets.begin(), presets.end(), [](const auto& p) { return p.name == "Bass Booster"; });
    ASSERT_NE(booster, presets.end());
    settings.instance().setVolume(1.0f);
    settings.instance().setPreset(booster->number);

    // The amplitudes leave headroom: the bass can grow threefold, about 9.5 dB, before the two
    // tones together reach full scale.
    const auto input = tones(1.8, {{60, 0.25}, {4000, 0.25}});
    const auto output = playToWav(input);
    // One second (a whole number of periods of both tones) after the filters settled.
    const size_t from = static_cast<size_t>(0.3 * kRate);
    const size_t frames = static_cast<size_t>(kRate);
    ASSERT_GE(output.size(), 2 * (from + frames));
    // Compares magnitudes only, so a phase shift from the filters or from the trimmed start does
    // not count. A gain of 3 dB is a factor of about 1.41; 1 dB either way is about 0.89 to 1.12.
    auto gainDb = [&](double f) {
        return 20 * std::log10(amplitudeAt(output, from, frames, f) / amplitudeAt(input, from, frames, f));
    };
    EXPECT_GT(gainDb(60), 3.0);
    EXPECT_LT(std::abs(gainDb(4000)), 1.0);
}

}  // namespace
