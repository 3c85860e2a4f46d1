#pragma once
// Sound fixture files made by the ffmpeg program for the tests of the reader
// and the stream player, and the program's own decoding of them as the
// reference PCM. Each helper runs ffmpeg from an argument list (never a
// shell) in the test's temporary directory.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/media/ffmpeg/InputFormatContext.h"
#include "platform/media/ffmpeg/Library.h"
#include "platform/media/ffmpeg/OpenOptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/version.h>
}

namespace zkxtest {

// "" when ffmpeg is installed; otherwise why the test must skip.
inline std::string ffmpegUnavailableReason() {
    return ChildProcess::findProgram("ffmpeg") ? "" : "ffmpeg is not installed (Debian package ffmpeg)";
}

// Runs `ffmpeg -y <arguments> output` and answers the output's path; fails the
// test (answering an empty path) when ffmpeg gives no output.
inline std::filesystem::path runFFmpeg(const TempDir& dir, const std::vector<std::string>& arguments,
                                       const std::string& output) {
    std::vector<std::string> command = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto path = dir / output;
    command.push_back(path.string());
    const ProgramRun run = runProgram(command);
    std::error_code error;
    if (std::filesystem::file_size(path, error) == 0 || error) {
        ADD_FAILURE() << "ffmpeg made no " << output << ": " << run.err;
        return {};
    }
    return path;
}

// A sine of `frequency` Hz lasting `seconds`, as lavfi input arguments.
inline std::vector<std::string> sine(double frequency, double seconds) {
    return {"-f", "lavfi", "-i",
            "sine=frequency=" + std::to_string(frequency) + ":duration=" + std::to_string(seconds)};
}

// Loads FFmpeg's libraries, as the player's open does, for a test that calls
// FFmpeg itself first.
inline void loadFFmpeg() {
    ASSERT_EQ(platform::ffmpeg::Library::load(), "");
}

// A fixture file opened as the stream player opens its input (files allowed,
// not live), with its stream information read.
inline platform::ffmpeg::InputFormatContext openFile(const std::filesystem::path& path) {
    loadFFmpeg();
    platform::ffmpeg::OpenOptions openOptions;
    openOptions.allowFileForTesting = true;
    openOptions.liveStream = false;
    auto options = openOptions.build();
    auto context = platform::ffmpeg::InputFormatContext::allocate();
    EXPECT_GE(context.openInput(path.string(), nullptr, options), 0) << path;
    if (context) {
        EXPECT_GE(context.findStreamInfo(), 0);
    }
    return context;
}

// The index of the file's best audio stream; negative when it has none.
inline int audioStream(const platform::ffmpeg::InputFormatContext& context) {
    return av_find_best_stream(context.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

// ffmpeg's own decoding of `file` as signed 16-bit interleaved stereo at `rate`.
inline std::vector<int16_t> referencePcm(const TempDir& dir, const std::filesystem::path& file,
                                         int rate = 44100) {
    const auto raw =
        runFFmpeg(dir, {"-i", file.string(), "-f", "s16le", "-ac", "2", "-ar", std::to_string(rate)},
                  file.filename().string() + ".raw");
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The largest difference between two sample runs of the same length, in LSB.
inline int largestDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace zkxtest
