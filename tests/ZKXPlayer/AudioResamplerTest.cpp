// The resampler on frames made in the test: formats, rates and format changes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/ZKXAudioResampler.h"
#include "platform/media/ffmpeg/Frame.h"
#include "tests/support/FFmpegFixtures.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace {

// A frame of `samples` samples per channel; sample n of channel c is
// value(n, c) in the frame's format (s16 interleaved or float planar).
platform::ffmpeg::Frame makeFrame(AVSampleFormat format, int channels, int rate, int samples,
                                  const std::function<double(int, int)>& value) {
    auto frame = platform::ffmpeg::Frame::allocate();
    // Format, sample count and channel layout must be set before av_frame_get_buffer, which works
    // out the size and number of the planes from them.
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    av_channel_layout_default(&frame->ch_layout, channels);
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int n = 0; n < samples; ++n) {
        for (int c = 0; c < channels; ++c) {
            const double v = value(n, c);
            if (format == AV_SAMPLE_FMT_S16) {
                // Interleaved channels share plane 0: in stereo, sample 3 of channel 1 lands at 3
                // * 2 + 1 = 7. The factor 32767 keeps a value of 1.0 inside 16 bits.
                reinterpret_cast<int16_t*>(frame->data[0])[n * channels + c] =
                    static_cast<int16_t>(std::lrint(v * 32767));
            } else {
                // Each channel has its own plane, so n alone is the index. Every format other than
                // s16 takes this branch and is written as planar float.
                reinterpret_cast<float*>(frame->data[c])[n] = static_cast<float>(v);
            }
        }
    }
    return frame;
}

class AudioResampler : public ::testing::Test {
protected:
    void SetUp() override { zkxtest::loadFFmpeg(); }
};

// Copies the samples out, so the result stays valid after a temporary Pcm is gone. Channels remain
// interleaved, and the size counts the samples of both.
std::vector<int16_t> samplesOf(const ZKXAudioResampler::Pcm& pcm) {
    const auto* p = reinterpret_cast<const int16_t*>(pcm.data.get());
    return std::vector<int16_t>(p, p + pcm.byteCount / 2);
}

TEST_F(AudioResampler, SixteenBitStereoComesOutUnchanged) {
    ZKXAudioResampler resampler(2, AV_SAMPLE_FMT_S16, 44100, 2, AV_SAMPLE_FMT_S16, 44100);
    auto frame = makeFrame(AV_SAMPLE_FMT_S16, 2, 44100, 1152,
                           [](int n, int c) { return std::sin(n * 0.01 * (c + 1)) * 0.9; });
    const auto pcm = resampler.convert(*frame.get());
    // 1152 samples of 2 channels at 2 bytes make 4608 bytes.
    ASSERT_EQ(pcm.byteCount, 1152u * 4);
    const auto* in = reinterpret_cast<const int16_t*>(frame->data[0]);
    EXPECT_EQ(samplesOf(pcm), std::vector<int16_t>(in, in + 1152 * 2));
}

TEST_F(AudioResampler, MonoBecomesStereoWithEqualChannels) {
    ZKXAudioResampler resampler(1, AV_SAMPLE_FMT_FLTP, 44100, 2, AV_SAMPLE_FMT_S16, 44100);
    auto frame =
        makeFrame(AV_SAMPLE_FMT_FLTP, 1, 44100, 1152, [](int n, int) { return std::sin(n * 0.05) * 0.5; });
    const auto samples = samplesOf(resampler.convert(*frame.get()));
    ASSERT_EQ(samples.size(), 1152u * 2);
    bool equal = true;
    // Silence would also have equal channels, so the output must hold at least one nonzero left
    // sample for the comparison to mean something.
    bool silent = true;
    for (size_t i = 0; i < samples.size(); i += 2) {
        equal = equal && samples[i] == samples[i + 1];
        silent = silent && samples[i] == 0;
    }
    EXPECT_TRUE(equal);
    EXPECT_FALSE(silent);
}

TEST_F(AudioResampler, FormatChangesKeepTheOutputRateAndNothingPilesUp) {
    // The chain plays at 44,100 Hz; the station's frames change format under
    // it. Over many frames the output must match the input's duration: a
    // resampler that asks for too few samples per frame falls further behind.
    struct Case {
        const char* name;
        AVSampleFormat format;
        int channels;
        int rate;
    };
    const Case cases[] = {
        {"same", AV_SAMPLE_FMT_FLTP, 2, 44100},
        {"half rate, mono", AV_SAMPLE_FMT_S16, 1, 22050},
        {"48 kHz", AV_SAMPLE_FMT_FLTP, 2, 48000},
        {"32 kHz", AV_SAMPLE_FMT_S16, 2, 32000},
    };
    // One resampler serves all cases, so each case after the first begins with a format change
    // against the frames before it. It is built for the first case's input.
    ZKXAudioResampler resampler(2, AV_SAMPLE_FMT_FLTP, 44100, 2, AV_SAMPLE_FMT_S16, 44100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kFrames = 400;
        constexpr int kSamples = 1152;
        size_t out = 0;
        for (int f = 0; f < kFrames; ++f) {
            // f * kSamples + n is the running sample number, so the sine goes on without a jump
            // from one frame to the next.
            auto frame = makeFrame(c.format, c.channels, c.rate, kSamples, [&](int n, int) {
                return std::sin(2 * M_PI * 440 * (f * kSamples + n) / c.rate) * 0.5;
            });
            // Four bytes are one stereo pair of 16-bit samples, which makes out a count of samples
            // per channel.
            out += resampler.convert(*frame.get()).byteCount / 4;
        }
        EXPECT_EQ(resampler.outputRate(), 44100);
        // 460,800 input samples become 921,600 at 22,050 Hz, 423,360 at 48,000 Hz and 635,040 at
        // 32,000 Hz. The product passes the range of int, hence the double. Losing just one sample
        // per frame would leave the total 400 short, well outside the tolerance of 64.
        const double expected = static_cast<double>(kFrames) * kSamples * 44100 / c.rate;
        // The resampler's filter holds back a few dozen samples at most.
        EXPECT_NEAR(static_cast<double>(out), expected, 64);
    }
}

TEST_F(AudioResampler, ParametersItCannotTakeAreRefused) {
    struct Case {
        const char* name;
        AVSampleFormat inputFormat;
        int inputRate;
    };
    const Case cases[] = {
        {"past the known sample formats", AV_SAMPLE_FMT_NB, 44100},
        {"no sample rate", AV_SAMPLE_FMT_S16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor itself has to throw. Both cases must give the same domain, code and
        // text, although a different argument is bad in each.
        try {
            ZKXAudioResampler resampler(2, c.inputFormat, c.inputRate, 2, AV_SAMPLE_FMT_S16, 44100);
            ADD_FAILURE() << "no exception";
        } catch (const ZKX::Exception& e) {
            EXPECT_STREQ(e.domainName(), "ExceptionDomainAudioStreamReader");
            EXPECT_EQ(e.code(), 7);
            EXPECT_STREQ(e.message(), "Invalid argument");
        }
    }
}

}  // namespace
