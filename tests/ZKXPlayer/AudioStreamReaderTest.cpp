// The reader and resampler on fixture files: the PCM that reaches the queue
// against ffmpeg's own decoding of the same file.

#include <gtest/gtest.h>

#include <cmath>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/ZKXAudioStreamReader.h"
#include "platform/media/ffmpeg/Dictionary.h"
#include "platform/media/ffmpeg/Packet.h"
#include "tests/support/FFmpegFixtures.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using zkxtest::audioStream;
using zkxtest::openFile;
using zkxtest::runFFmpeg;
using zkxtest::sine;
using zkxtest::TempDir;

// What the reader gave for one file. The samples are interleaved stereo, so one frame takes two
// entries.
struct Decoded {
    std::vector<int16_t> samples;
    // Stays 0 when the file does not open or has no audio stream, so a comparison with the
    // expected rate fails instead of passing on empty output.
    int sampleRate = 0;
    size_t blocks = 0;
    size_t blocksWithIcyText = 0;
};

class AudioStreamReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so neither the loading below nor the test body runs.
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
        zkxtest::loadFFmpeg();
    }

    // Empties the queue into out. Calls add up, so decodeFile can take chunks after each packet
    // and once more after draining.
    static void takeQueued(ZKXAudioStreamReader& reader, Decoded& out) {
        while (auto chunk = reader.popChunk()) {
            const auto* samples = reinterpret_cast<const int16_t*>(chunk->data.get());
            // byteCount / 2 is the number of 16-bit samples over both channels.
            out.samples.insert(out.samples.end(), samples, samples + chunk->byteCount / 2);
            ++out.blocks;
            if (chunk->icyText && !chunk->icyText->empty()) ++out.blocksWithIcyText;
        }
    }

    // Every packet of the file's audio stream through a reader, as the decode
    // loop hands them on, and the decoder drained at the end.
    static Decoded decodeFile(const std::filesystem::path& path) {
        Decoded out;
        auto context = openFile(path);
        if (!context) return out;
        const int index = audioStream(context);
        EXPECT_GE(index, 0);
        if (index < 0) return out;
        // Built from a stream that belongs to context, which is declared earlier and so outlives
        // the reader.
        ZKXAudioStreamReader reader(*context->streams[index], index);
        out.sampleRate = reader.sampleRate();
        auto packet = platform::ffmpeg::Packet::allocate();
        while (av_read_frame(context.get(), packet.get()) >= 0) {
            if (packet->stream_index == index) {
                EXPECT_TRUE(reader.decode(packet.get()));
            }
            // av_read_frame overwrites the packet without releasing what it held, so each one is
            // released here, including those of other streams.
            packet.unref();
            takeQueued(reader, out);
        }
        // A decoder can hold frames back until it is told that the input has ended. Without this
        // step and the take after it, the tail would be missing and the length would not match the
        // reference.
        reader.drainDecoder();
        takeQueued(reader, out);
        EXPECT_EQ(reader.queuedBytes(), 0);
        return out;
    }

    // A reader on a 1-second stereo MP3 file, with the file's input.
    struct OpenedReader {
        // Must come before the reader: members are destroyed in reverse order, and the reader is
        // built from a stream the context owns.
        platform::ffmpeg::InputFormatContext context;
        std::unique_ptr<ZKXAudioStreamReader> reader;
    };
    // Answers a null reader on failure, because the ASSERT macros work only in functions that
    // return void. The tests check it with ASSERT_TRUE.
    OpenedReader openReader(const std::string& name) {
        OpenedReader opened;
        auto arguments = sine(440, 1);
        arguments.insert(arguments.end(), {"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame"});
        const auto file = runFFmpeg(dir_, arguments, name);
        if (file.empty()) return opened;
        opened.context = openFile(file);
        if (!opened.context) return opened;
        const int index = audioStream(opened.context);
        opened.reader = std::make_unique<ZKXAudioStreamReader>(*opened.context->streams[index], index);
        return opened;
    }

    // Zero crossings a second of the left channel between two frame indexes.
    static double leftFrequency(const std::vector<int16_t>& samples, size_t fromFrame, size_t toFrame,
                                int rate) {
        // A sine crosses zero twice per cycle, so 880 crossings in 44,100 frames at 44,100 Hz give
        // 440. The left sample of frame i is at 2 * i. Zero counts as positive, so touching it
        // does not add a second crossing. toFrame must not exceed the number of frames, as nothing
        // checks it here.
        int crossings = 0;
        for (size_t i = fromFrame + 1; i < toFrame; ++i)
            if ((samples[2 * (i - 1)] < 0) != (samples[2 * i] < 0)) ++crossings;
        return crossings / 2.0 / (static_cast<double>(toFrame - fromFrame) / rate);
    }

    TempDir dir_;
};

TEST_F(AudioStreamReaderTest, GivesWhatFFmpegGivesAsSixteenBitStereo) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int rate;
        bool mono;
    };
    // Left and right get different tones, so swapped or mixed channels would differ from the
    // reference.
    auto stereoSines = [](double left, double right) {
        std::vector<std::string> a = sine(left, 3);
        auto b = sine(right, 3);
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), {"-filter_complex", "amerge=inputs=2", "-ar", "44100"});
        return a;
    };
    auto with = [](std::vector<std::string> a, std::initializer_list<std::string> more) {
        a.insert(a.end(), more);
        return a;
    };
    const Case cases[] = {
        {"stereo.mp3", with(stereoSines(440, 660), {"-c:a", "libmp3lame", "-b:a", "128k"}), 44100, false},
        {"mono.mp3", with(sine(440, 3), {"-ac", "1", "-ar", "44100", "-c:a", "libmp3lame"}), 44100, true},
        {"stereo.aac", with(stereoSines(300, 500), {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}), 44100,
         false},
        // Already 16-bit interleaved stereo: the resampler copies it.
        {"s16.wav", with(stereoSines(440, 880), {"-c:a", "pcm_s16le"}), 44100, false},
        {"float.wav", with(stereoSines(440, 880), {"-c:a", "pcm_f32le"}), 44100, false},
        // The chain plays at the decoder's rate: nothing is resampled.
        {"mono22050.mp3", with(sine(440, 3), {"-ac", "1", "-ar", "22050", "-c:a", "libmp3lame"}), 22050,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = runFFmpeg(dir_, c.arguments, c.name);
        // With no file there is nothing to compare, so the loop goes on with the remaining cases.
        if (file.empty()) continue;
        const auto decoded = decodeFile(file);
        const auto reference = zkxtest::referencePcm(dir_, file, c.rate);
        EXPECT_EQ(decoded.sampleRate, c.rate);
        // The lengths must agree first, as the comparison below goes sample by sample.
        ASSERT_EQ(decoded.samples.size(), reference.size());
        // One step of 16 bits is allowed for rounding on the way from the decoder's format.
        EXPECT_LE(zkxtest::largestDifference(decoded.samples, reference), 1) << "largest difference in LSB";
        EXPECT_EQ(decoded.blocksWithIcyText, 0u) << "a file carries no ICY text";
        if (c.mono) {
            bool equal = true;
            for (size_t i = 0; i + 1 < decoded.samples.size(); i += 2)
                equal = equal && decoded.samples[i] == decoded.samples[i + 1];
            EXPECT_TRUE(equal) << "left and right of a mono stream differ";
        }
        // These samples are copied and not converted, so not even a difference of one step is
        // accepted.
        if (std::string(c.name) == "s16.wav") {
            EXPECT_EQ(decoded.samples, reference);
        }
    }
}

TEST_F(AudioStreamReaderTest, ARateSwitchInTheMiddleKeepsPlayingAtTheFirstRate) {
    // Two MP3 files back to back, as a station that changes its encoder
    // settings: 2 s of 440 Hz at 44,100 Hz, then 2 s of 880 Hz at 22,050 Hz.
    auto first = sine(440, 2);
    // Turning off the Xing header keeps an information frame out of the stream, so the file holds
    // only frames of sound.
    first.insert(first.end(), {"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-write_xing", "0"});
    auto second = sine(880, 2);
    // The second file also goes without an ID3v2 tag, since a tag or information frame at its
    // start would lie in the middle of the joined file.
    second.insert(second.end(), {"-ac", "2", "-ar", "22050", "-c:a", "libmp3lame", "-write_xing", "0",
                                 "-id3v2_version", "0"});
    const auto a = runFFmpeg(dir_, first, "a.mp3");
    const auto b = runFFmpeg(dir_, second, "b.mp3");
    ASSERT_FALSE(a.empty() || b.empty());
    const auto joined = dir_ / "switch.mp3";
    {
        // The block closes the output before decodeFile opens it, so the last buffered bytes are
        // on disk.
        std::ofstream out(joined, std::ios::binary);
        for (const auto& part : {a, b}) {
            std::ifstream in(part, std::ios::binary);
            out << in.rdbuf();
        }
    }

    const auto decoded = decodeFile(joined);
    ASSERT_EQ(decoded.sampleRate, 44100);
    const size_t frames = decoded.samples.size() / 2;
    // A few frames around the switch may be lost while the decoder finds its
    // feet; the rest comes out at 44,100 Hz.
    EXPECT_NEAR(static_cast<double>(frames) / 44100, 4.0, 0.15);
    // Frames 22,050 to 66,150 are seconds 0.5 to 1.5, well inside the first tone and away from the
    // switch.
    EXPECT_NEAR(leftFrequency(decoded.samples, 22050, 66150, 44100), 440, 5);
    // Counted back from the end, so frames lost at the switch do not shift the window. Had the
    // second part been passed on without resampling, its tone would measure 1760 Hz instead of
    // 880.
    EXPECT_NEAR(leftFrequency(decoded.samples, frames - 66150, frames - 22050, 44100), 880, 10);
}

TEST_F(AudioStreamReaderTest, APacketWithTwoFramesGivesTwoBlocks) {
    // The context stays in scope for the whole test because the packets are read from it.
    auto [context, opened] = openReader("two.mp3");
    ASSERT_TRUE(opened);
    auto& reader = *opened;

    auto first = platform::ffmpeg::Packet::allocate();
    auto second = platform::ffmpeg::Packet::allocate();
    ASSERT_GE(av_read_frame(context.get(), first.get()), 0);
    ASSERT_GE(av_read_frame(context.get(), second.get()), 0);
    auto both = platform::ffmpeg::Packet::allocate();
    // av_new_packet also reserves the zeroed padding that decoders may read past the payload. The
    // two compressed frames are then laid end to end.
    ASSERT_GE(av_new_packet(both.get(), first->size + second->size), 0);
    std::memcpy(both->data, first->data, first->size);
    std::memcpy(both->data + first->size, second->data, second->size);

    Decoded decoded;
    EXPECT_TRUE(reader.decode(both.get()));
    takeQueued(reader, decoded);
    // A single decode call has to carry on after the first frame until the packet's bytes are used
    // up.
    EXPECT_EQ(decoded.blocks, 2u);
}

TEST_F(AudioStreamReaderTest, FlushDropsTheQueueAndAGarbledPacketIsSkipped) {
    auto [context, opened] = openReader("flush.mp3");
    ASSERT_TRUE(opened);
    auto& reader = *opened;

    // A flush before anything was decoded has to work on an empty queue.
    reader.flush();
    EXPECT_EQ(reader.queuedBytes(), 0);

    auto packet = platform::ffmpeg::Packet::allocate();
    for (int i = 0; i < 5; ++i) {
        ASSERT_GE(av_read_frame(context.get(), packet.get()), 0);
        reader.decode(packet.get());
        packet.unref();
    }
    // Shows that there is something to drop; otherwise the check after the flush would prove
    // nothing.
    EXPECT_GT(reader.queuedBytes(), 0);
    reader.flush();
    EXPECT_EQ(reader.queuedBytes(), 0);
    EXPECT_FALSE(reader.popChunk());

    // Decoding goes on after a packet the decoder refuses.
    auto garbage = platform::ffmpeg::Packet::allocate();
    ASSERT_GE(av_new_packet(garbage.get(), 16), 0);
    // A new packet's payload is not initialised, so it is filled here. All ones look like the MP3
    // sync pattern, but the bitrate and sample rate fields of such a header are not valid.
    std::memset(garbage->data, 0xFF, 16);
    // The result is not checked; what matters is that the packets after it still give sound.
    reader.decode(garbage.get());
    for (int i = 0; i < 3; ++i) {
        ASSERT_GE(av_read_frame(context.get(), packet.get()), 0);
        reader.decode(packet.get());
        packet.unref();
    }
    EXPECT_GT(reader.queuedBytes(), 0);
}

TEST_F(AudioStreamReaderTest, ACodecWithoutDecoderIsRefused) {
    // Built by hand without a file. The stream added below belongs to the context and is freed
    // with it.
    auto context = platform::ffmpeg::InputFormatContext::allocate();
    ASSERT_TRUE(context);
    AVStream* stream = avformat_new_stream(context.get(), nullptr);
    ASSERT_NE(stream, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    // No decoder exists for this id, and its name, none, is the one that appears in the expected
    // message.
    stream->codecpar->codec_id = AV_CODEC_ID_NONE;
    try {
        ZKXAudioStreamReader reader(*stream, 0);
        ADD_FAILURE() << "no exception";
    } catch (const ZKX::Exception& e) {
        EXPECT_STREQ(e.domainName(), "ExceptionDomainAudioStreamReader");
        EXPECT_EQ(e.code(), 4);
        EXPECT_STREQ(e.message(), "ffmpeg error: codec not 'none' found");
    }
}

}  // namespace
