// The MP3 recorder with real parts: fixture files and live Icecast mounts
// decoded by the reader while it records, the recordings read back by ffprobe.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/ZKXAudioStreamReader.h"
#include "ZKXPlayer/ZKXAudioStreamRecorder.h"
#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/media/ffmpeg/Packet.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/IcecastTest.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/ScopedFileSizeLimit.h"

namespace {

namespace fs = std::filesystem;
using zkxtest::ChildProcess;
using zkxtest::StreamEventLog;
using zkxtest::TempDir;
using Codec = zkxtest::IcecastServer::Codec;
using Events = StreamEventLog::Events;

// The newline belongs to the exception's message. The console capture hands the same text back as
// a line without it, so the directory test compares two spellings of one message.
constexpr char kUnableToOpen[] = "Unable to open mp3 file!\n";

// Reads in binary mode, so the byte counts and tag offsets taken from the result are those of the
// file. A file that cannot be opened reads as an empty string, which then fails the caller's
// comparison instead of throwing here.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes of the ID3v2 tag at the start of an MP3 file; 0 when it has none.
size_t id3v2TagSize(const std::string& bytes) {
    // An ID3v2 header is ten bytes long, so anything shorter cannot hold one. This also keeps the
    // reads of bytes 6 to 9 inside the string.
    if (bytes.size() < 10 || bytes.compare(0, 3, "ID3") != 0) return 0;
    size_t size = 0;
    // The size is stored in four bytes of seven bits each, highest first, and leaves out the
    // header. Bytes 00 00 02 01 give 2 * 128 + 1 = 257, so the function answers 267.
    for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7f);
    return 10 + size;
}

// Whether the first MP3 frame, right after the ID3v2 tag, is LAME's VBR tag
// frame: a frame header, then "Xing" (VBR) or "Info" (CBR) and "LAME".
bool startsWithVbrTagFrame(const std::string& bytes) {
    const size_t offset = id3v2TagSize(bytes);
    // Checked before the substr, which throws when the offset lies past the end. In an MPEG-1
    // stereo frame the VBR tag starts at byte 36, and with all its fields "LAME" follows at 36 +
    // 120 = 156, so 200 bytes are enough to find both.
    if (bytes.size() < offset + 200) return false;
    const std::string frame = bytes.substr(offset, 200);
    // An MP3 frame begins with eleven set bits: the whole first byte and the top three bits of the
    // second. The mask leaves only those three bits, so the comparison holds even where char is
    // signed.
    const bool header = static_cast<unsigned char>(frame[0]) == 0xff && (frame[1] & 0xe0) == 0xe0;
    const bool vbr = frame.find("Xing") != std::string::npos || frame.find("Info") != std::string::npos;
    return header && vbr && frame.find("LAME") != std::string::npos;
}

// The result of one ffprobe run: its key=value lines split into fields, and the complete output
// for the trace of a failed check.
struct Probe {
    std::map<std::string, std::string> fields;
    std::string text;

    // A key that was not printed reads as an empty string, so a failed ffprobe run shows up as
    // mismatched values, not as an exception. Answers by value because the empty string is a
    // temporary.
    std::string operator[](const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? "" : it->second;
    }
    // A missing or non-numeric duration becomes 0, which lies outside the tolerance of each
    // expected length used here.
    double duration() const { return std::atof((*this)["duration"].c_str()); }
};

// What ffprobe reads in `file`: its first stream's codec, rate and channels
// and the duration.
Probe probe(const fs::path& file) {
    Probe result;
    const zkxtest::ProgramRun run =
        zkxtest::runProgram({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                             "stream=codec_name,sample_rate,channels:format=duration", "-of",
                             "default=noprint_wrappers=1", file.string()});
    // Standard error is joined to the output so that ffprobe's own message appears in the trace
    // when a file is unreadable.
    result.text = run.out + run.err;
    std::istringstream lines(result.text);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first equals sign: "sample_rate=44100" is stored as "44100" under
        // "sample_rate". Lines without one, such as plain error messages, stay in the text only.
        const auto equals = line.find('=');
        if (equals != std::string::npos) result.fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return result;
}

// The codec, rate and channel count are fixed for all callers. Only the length and its tolerance
// depend on the test, because live recordings cannot be cut as exactly as files.
void expectMp3Recording(const fs::path& file, double seconds, double tolerance) {
    const Probe found = probe(file);
    SCOPED_TRACE(found.text);
    EXPECT_EQ(found["codec_name"], "mp3");
    EXPECT_EQ(found["sample_rate"], "44100");
    EXPECT_EQ(found["channels"], "2");
    EXPECT_NEAR(found.duration(), seconds, tolerance);
    EXPECT_TRUE(startsWithVbrTagFrame(readFile(file)));
}

class AudioStreamRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without
        // the tools reports a skip and not a failure.
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
        if (!ChildProcess::findProgram("ffprobe"))
            GTEST_SKIP() << "ffprobe is not installed (package ffmpeg)";
    }

    // A sine of `seconds` as a WAV file of `rate` Hz and `channels` channels.
    fs::path sineFile(const std::string& name, double seconds, int rate = 44100, int channels = 2) {
        // The conversion options go behind the generator's arguments, so they apply to the file
        // that is written. Callers check for an empty path before they use the result.
        auto arguments = zkxtest::sine(440, seconds);
        arguments.insert(arguments.end(), {"-ac", std::to_string(channels), "-ar", std::to_string(rate)});
        return zkxtest::runFFmpeg(dir_, arguments, name);
    }

    // Decodes all of `input` through a reader, as the decode loop does, with a
    // recording of <dir>/<prefix>.mp3 running from before the first block to
    // the end. Answers whether the recorder had failed before it was stopped.
    bool recordFile(const fs::path& input, const std::string& prefix) {
        auto context = zkxtest::openFile(input);
        const int index = zkxtest::audioStream(context);
        EXPECT_GE(index, 0);
        // An ASSERT cannot be used in a function that returns a value, so the expectation above
        // marks the failure and this line leaves. The false answered here means nothing by itself;
        // the test has already failed.
        if (index < 0) return false;
        ZKXAudioStreamReader reader(*context->streams[index], index);
        // Starting, asking for failed() and stopping are done with the recorder lock held. It is
        // released in between, so the decode loop below runs without it.
        reader.lockRecorder();
        ZKXAudioStreamRecorder* recorder = reader.startRecording(dir_.path().string(), prefix);
        reader.unlockRecorder();
        auto packet = platform::ffmpeg::Packet::allocate();
        while (av_read_frame(context.get(), packet.get()) >= 0) {
            // Packets of other streams are skipped but still unreferenced below, since the same
            // packet object is filled again by the next read.
            if (packet->stream_index == index) reader.decode(packet.get());
            packet.unref();
            // Nothing plays the decoded chunks here, so they are popped and dropped after each
            // packet instead of piling up in the reader.
            while (reader.popChunk()) {
            }
        }
        // A decoder may hold back its last frames until it is drained. This must come before the
        // stop, or the end of the input would be missing from the recording.
        reader.drainDecoder();
        reader.lockRecorder();
        // Read before stopRecording, since the recorder is a raw pointer obtained from the reader
        // and is not touched again after the stop.
        const bool failed = recorder->failed();
        reader.stopRecording();
        reader.unlockRecorder();
        return failed;
    }

    TempDir dir_;
};

TEST_F(AudioStreamRecorderTest, WritesFortyFourKilohertzStereoWhateverTheInput) {
    struct Case {
        const char* name;
        int rate;
        int channels;
    };
    // The first case needs a higher rate and a second channel, the second a lower rate only, and
    // the third no conversion at all.
    const Case cases[] = {
        {"low", 22050, 1},
        {"high", 48000, 2},
        {"native", 44100, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = sineFile(std::string(c.name) + ".wav", 3, c.rate, c.channels);
        ASSERT_FALSE(input.empty());
        EXPECT_FALSE(recordFile(input, c.name));
        // LAME pads the last frame, so the recording is a little longer.
        expectMp3Recording(dir_ / (std::string(c.name) + ".mp3"), 3.0, 0.1);
    }
}

TEST_F(AudioStreamRecorderTest, AStopBeforeAnyBlockGivesAnEmptyTaggedRecording) {
    // The capture starts before the recorder exists, and the recorder's scope ends before the file
    // is read. The two console lines and the closing tags therefore come from its construction and
    // destruction alone.
    zkxtest::ScopedConsoleCapture console;
    { ZKXAudioStreamRecorder recorder(nullptr, dir_.path().string(), "empty"); }
    // LAME's flush still gives the frame it keeps for the VBR information, so
    // the closing tags follow; no audio frame does.
    const std::string bytes = readFile(dir_ / "empty.mp3");
    EXPECT_TRUE(startsWithVbrTagFrame(bytes));
    // The leading tag is subtracted by its own length, which leaves less than 1 KiB for the VBR
    // tag frame and whatever follows it. Audio written by mistake would soon exceed that.
    EXPECT_LT(bytes.size(), id3v2TagSize(bytes) + 1024);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Writing LAME Tag...", "done"}));
}

TEST_F(AudioStreamRecorderTest, AnExistingFileOrLinkIsNeverWrittenTo) {
    const auto input = sineFile("input.wav", 1);
    ASSERT_FALSE(input.empty());
    // The answer is ignored because this call only has to leave a finished again.mp3 behind, whose
    // bytes are compared at the end.
    recordFile(input, "again");
    const std::string first = readFile(dir_ / "again.mp3");
    TempDir elsewhere;
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // recorder tries the link that points to it.
    std::ofstream(elsewhere / "precious.txt") << "keep me";
    fs::create_symlink(elsewhere / "precious.txt", dir_ / "planted.mp3");
    // A link without a target is a case of its own: an open that follows links and may create
    // files would make missing.txt in the other directory. An existence check that follows links
    // would see nothing there beforehand.
    fs::create_symlink(elsewhere / "missing.txt", dir_ / "dangling.mp3");
    for (const char* prefix : {"again", "planted", "dangling"}) {
        SCOPED_TRACE(prefix);
        zkxtest::ScopedConsoleCapture console;
        EXPECT_THROW(ZKXAudioStreamRecorder(nullptr, dir_.path().string(), prefix), ZKX::Exception);
    }
    EXPECT_EQ(readFile(dir_ / "again.mp3"), first);
    EXPECT_EQ(readFile(elsewhere / "precious.txt"), "keep me");
    EXPECT_FALSE(fs::exists(elsewhere / "missing.txt"));
}

TEST_F(AudioStreamRecorderTest, StartAnswersTheRunningRecorderAndStartsAgainAfterAFailure) {
    const auto input = sineFile("input.wav", 1);
    ASSERT_FALSE(input.empty());
    auto context = zkxtest::openFile(input);
    const int index = zkxtest::audioStream(context);
    ASSERT_GE(index, 0);
    ZKXAudioStreamReader reader(*context->streams[index], index);
    const std::string directory = dir_.path().string();

    reader.lockRecorder();
    // The exception is caught by the macro while the lock stays held, so the next start runs under
    // the same lock. It must give a new recorder, which shows that the failed start left nothing
    // behind.
    EXPECT_THROW(reader.startRecording(directory + "/missing", "first"), ZKX::Exception);
    ZKXAudioStreamRecorder* recorder = reader.startRecording(directory, "second");
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->filePath(), directory + "/second.mp3");
    // While a recording runs, the arguments of a further start are ignored and the same pointer
    // comes back. The missing third.mp3 below confirms that no second file was opened.
    EXPECT_EQ(reader.startRecording(directory, "third"), recorder);
    reader.stopRecording();
    reader.unlockRecorder();

    EXPECT_TRUE(fs::exists(dir_ / "second.mp3"));
    EXPECT_FALSE(fs::exists(dir_ / "third.mp3"));
}

TEST_F(AudioStreamRecorderTest, OpensOnlyWritableFilesInsideTheDirectory) {
    fs::create_directory(dir_ / "sub");
    fs::create_directory(dir_ / "inner");
    fs::create_directory(dir_ / "locked");
    // Without write permission no entry can be created in this directory, though it can still be
    // listed and entered.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::ofstream(dir_ / "plain") << "not a directory";
    struct Case {
        const char* name;
        fs::path directory;
        std::string prefix;
        // Where the recording lands; empty when it must not start.
        fs::path file;
    };
    const Case cases[] = {
        {"directory", dir_.path(), "x", dir_ / "x.mp3"},
        {"existing subdirectory", dir_.path(), "sub/x", dir_ / "sub" / "x.mp3"},
        {"directory with a trailing slash", dir_.path() / "", "y", dir_ / "y.mp3"},
        {"missing directory", dir_ / "missing", "x", {}},
        // Not the root of the file system, where "" + "/x.mp3" would point.
        {"no directory", "", "x", {}},
        {"missing subdirectory", dir_.path(), "nosub/x", {}},
        {"a file for a directory", dir_ / "plain", "x", {}},
        {"a prefix leaving the directory", dir_ / "inner", "../escaped", {}},
        {"a prefix through a subdirectory leaving it", dir_ / "inner", "../inner/../escaped", {}},
        // Root writes into any directory but those of the kernel's own file systems.
        {"read-only directory", geteuid() == 0 ? fs::path("/proc") : dir_ / "locked", "x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkxtest::ScopedConsoleCapture console;
        // One body serves both outcomes. A constructor that returns must belong to a case with an
        // expected file, and one that throws to a case without, so neither can pass unnoticed.
        try {
            ZKXAudioStreamRecorder recorder(nullptr, c.directory.string(), c.prefix);
            EXPECT_FALSE(c.file.empty()) << "started in " << recorder.filePath();
            // The path is a plain join and is not normalised: the case with a trailing slash gives
            // two slashes before "y.mp3", which still names the file checked below.
            EXPECT_EQ(recorder.filePath(), c.directory.string() + "/" + c.prefix + ".mp3");
        } catch (const ZKX::Exception& e) {
            EXPECT_TRUE(c.file.empty()) << e.what();
            EXPECT_STREQ(e.domainName(), "ExceptionDomainAudioStreamRecorder");
            EXPECT_EQ(e.code(), ZKXAudioStreamRecorder::kUnableToOpenFile);
            EXPECT_STREQ(e.message(), kUnableToOpen);
            EXPECT_EQ(console.lines(), std::vector<std::string>{"Unable to open mp3 file!"});
        }
        if (!c.file.empty()) {
            EXPECT_TRUE(fs::exists(c.file));
        }
    }
    // Both leaving prefixes would end at this one place: inner/../escaped and
    // inner/../inner/../escaped each resolve to escaped.mp3 in dir_.
    EXPECT_FALSE(fs::exists(dir_ / "escaped.mp3"));
    // Given back before dir_ is cleaned up, since an ordinary user cannot remove entries from a
    // directory without write permission.
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

TEST_F(AudioStreamRecorderTest, AFullDiskStopsTheRecordingWithOneLine) {
    // Made before the limit is set: three seconds of 16-bit stereo at 44100 Hz take 3 * 44100 * 4
    // = 529200 bytes, far more than the limit lets a file grow to.
    const auto input = sineFile("input.wav", 3);
    ASSERT_FALSE(input.empty());
    zkxtest::ScopedConsoleCapture console;
    {
        // Writes past 4 KiB fail, as they do on a full disk.
        zkxtest::ScopedFileSizeLimit limit(4096);
        EXPECT_TRUE(recordFile(input, "full"));
    }
    const auto lines = console.lines();
    // A single line means that neither the blocks after the first failed write nor the stop adds
    // another message, and that the usual closing lines are absent.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find((dir_ / "full.mp3").string()), std::string::npos) << lines[0];
    // The size limit reports EFBIG, where a full disk would give a different error. The line has
    // to name the system's reason as well as the file.
    EXPECT_NE(lines[0].find(std::strerror(EFBIG)), std::string::npos) << lines[0];
}

class AudioStreamRecorderIcecastTest : public zkxtest::IcecastTest {
protected:
    void SetUp() override {
        // Checked first because the skip returns at once, so the base class's SetUp is not run for
        // a test that cannot check its recordings.
        if (!ChildProcess::findProgram("ffprobe"))
            GTEST_SKIP() << "ffprobe is not installed (package ffmpeg)";
        IcecastTest::SetUp();
    }

    // The decode position of the latest packet the player reported.
    static float lastPosition(const Events& events) {
        const auto positions = StreamEventLog::only(events, ZKXStreamPlayer::kEventPosition);
        // With no position reported yet the answer is -1. A ten-second case started then would
        // wait for position 9, still within the one second of tolerance.
        return positions.empty() ? -1 : positions.back().value;
    }

    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
    TempDir dir_;
};

TEST_F(AudioStreamRecorderIcecastTest, RecordsWhatTheStationSends) {
    struct Case {
        const char* mount;
        Codec codec;
        int sampleRate;
        float seconds;
    };
    // Vorbis decodes in blocks of a few hundred samples, far shorter than MP3's.
    const Case cases[] = {
        {"/record.mp3", Codec::Mp3, 44100, 10},
        {"/record.ogg", Codec::OggVorbis, 48000, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mount);
        icecast().startSource(c.mount, {.codec = c.codec, .sampleRate = c.sampleRate});
        // Declared before the player so that it is destroyed after it, also when a failed ASSERT
        // leaves the loop early.
        StreamEventLog log;
        auto player = zkxtest::startPlaying(icecast().mountUrl(c.mount), log);
        ASSERT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
        ZKXAudioStreamReader& reader = *player->reader();

        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index: station0 for MP3 and station1 for Vorbis.
        const std::string prefix = std::string("station") + std::to_string(&c - cases);
        reader.lockRecorder();
        ZKXAudioStreamRecorder* recorder = reader.startRecording(dir_.path().string(), prefix);
        reader.unlockRecorder();
        const float start = lastPosition(log.events());
        // The outcome is kept and asserted only after the recording, the player and the source
        // have been ended, so a time-out does not skip that teardown.
        const bool recorded =
            log.waitFor([&](const Events& events) { return lastPosition(events) >= start + c.seconds; },
                        std::chrono::seconds(60));
        reader.lockRecorder();
        EXPECT_FALSE(recorder->failed());
        reader.stopRecording();
        reader.unlockRecorder();
        // The callback goes first, then the player, so its teardown adds no events to the log.
        player->clearEventCallback();
        player.reset();
        icecast().stopSource(c.mount);

        ASSERT_TRUE(recorded);
        expectMp3Recording(dir_ / (prefix + ".mp3"), c.seconds, 1.0);
    }
}

}  // namespace
