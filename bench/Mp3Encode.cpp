// MP3 encoding speed of the recorder against the lame program at the same
// settings, on the same 30 s of 44.1 kHz stereo PCM (two pink-noise channels
// with a tone, made by ffmpeg):
//
//   bench_Mp3Encode [runs]
//
// The recorder gets the PCM in blocks of 1,152 frames (4,608 bytes), the size
// the decode queue hands it for an MP3 stream, and is timed from its
// construction to its destruction (the file finished and closed). lame is
// timed from its start to its exit: `-V 4` (LAME's default VBR mode and
// quality), without the ReplayGain analysis the program adds by default and
// the library does not; at the same settings both files come out the same
// size. Both write to a temporary directory.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ZKXPlayer/ZKXAudioChunk.h"
#include "ZKXPlayer/ZKXAudioStreamRecorder.h"
#include "platform/Log.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kSeconds = 30;
constexpr int kBytesPerSecond = 44100 * 4;
constexpr uint32_t kBlockBytes = 1152 * 4;

// Runs `arguments` to its exit; the wall time it took.
double runProgram(const std::vector<std::string>& arguments, const zkxtest::TempDir& dir) {
    const auto start = Clock::now();
    {
        zkxtest::ChildProcess child(arguments, dir / "program.log");
        while (child.running()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return Seconds(Clock::now() - start).count();
}

std::vector<char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double recorderRun(const std::vector<std::unique_ptr<ZKXAudioChunk>>& blocks, const zkxtest::TempDir& dir) {
    // The recorder never writes over a file: each run starts without the last run's.
    std::filesystem::remove(dir / "recorder.mp3");
    const auto start = Clock::now();
    {
        ZKXAudioStreamRecorder recorder(nullptr, dir.path().string(), "recorder");
        for (const auto& block : blocks) recorder.encodeChunk(block.get());
    }
    return Seconds(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const char* program : {"ffmpeg", "lame"}) {
        if (!zkxtest::ChildProcess::findProgram(program)) {
            std::fprintf(stderr, "skipped: %s is not installed\n", program);
            return 0;
        }
    }
    zkxtest::TempDir dir;
    const auto pcmPath = dir / "input.raw";
    const std::string duration = std::to_string(kSeconds);
    runProgram({"ffmpeg",
                "-hide_banner",
                "-nostdin",
                "-loglevel",
                "error",
                "-y",
                "-f",
                "lavfi",
                "-i",
                "anoisesrc=color=pink:amplitude=0.3:seed=1:duration=" + duration,
                "-f",
                "lavfi",
                "-i",
                "anoisesrc=color=pink:amplitude=0.3:seed=2:duration=" + duration,
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=440:duration=" + duration,
                "-filter_complex",
                "[0][2]amix=inputs=2[l];[1][2]amix=inputs=2[r];[l][r]amerge=inputs=2",
                "-f",
                "s16le",
                "-ac",
                "2",
                "-ar",
                "44100",
                pcmPath.string()},
               dir);
    const std::vector<char> pcm = readFile(pcmPath);
    if (pcm.size() < static_cast<size_t>(kSeconds) * kBytesPerSecond) {
        std::fprintf(stderr, "ffmpeg made %zu bytes of PCM, expected %d\n", pcm.size(),
                     kSeconds * kBytesPerSecond);
        return 1;
    }
    std::vector<std::unique_ptr<ZKXAudioChunk>> blocks;
    for (size_t offset = 0; offset < pcm.size(); offset += kBlockBytes) {
        const auto size = static_cast<uint32_t>(std::min<size_t>(kBlockBytes, pcm.size() - offset));
        blocks.push_back(ZKXAudioChunk::make(pcm.data() + offset, size));
    }
    const double audioSeconds = static_cast<double>(pcm.size()) / kBytesPerSecond;

    const std::vector<std::string> lame = {"lame",
                                           "--quiet",
                                           "-r",
                                           "-s",
                                           "44.1",
                                           "--bitwidth",
                                           "16",
                                           "--signed",
                                           "--little-endian",
                                           "-V",
                                           "4",
                                           "--vbr-new",
                                           "--noreplaygain",
                                           pcmPath.string(),
                                           (dir / "lame.mp3").string()};
    // The recorder's closing lines ("Writing LAME Tag...") would mix with the table.
    platform::setLogSinkForTesting([](const std::string&) {});
    std::vector<double> recorderTimes;
    std::vector<double> lameTimes;
    for (int i = 0; i < runs; ++i) {
        recorderTimes.push_back(recorderRun(blocks, dir));
        lameTimes.push_back(runProgram(lame, dir));
    }
    platform::setLogSinkForTesting(nullptr);
    const double recorder = median(recorderTimes);
    const double program = median(lameTimes);
    const auto size = [&](const char* name) { return std::filesystem::file_size(dir / name); };

    std::printf("MP3 encoding of %.1f s of 44.1 kHz stereo PCM, VBR -V 4, median of %d runs\n", audioSeconds,
                runs);
    std::printf("%-10s %9s %12s %10s\n", "", "seconds", "x realtime", "bytes");
    std::printf("%-10s %9.3f %11.1fx %10ju\n", "recorder", recorder, audioSeconds / recorder,
                static_cast<uintmax_t>(size("recorder.mp3")));
    std::printf("%-10s %9.3f %11.1fx %10ju\n", "lame", program, audioSeconds / program,
                static_cast<uintmax_t>(size("lame.mp3")));
    std::printf("recorder speed / lame speed: %.2fx (goal: >= 0.90x)\n", program / recorder);
    // The runs for bench/run's table.
    const nlohmann::json line = {{"benchmark", "MP3 encoding of " + duration + " s, -V 4"},
                                 {"unit", "s"},
                                 {"ours", "recorder"},
                                 {"ourValues", recorderTimes},
                                 {"peer", "lame"},
                                 {"peerValues", lameTimes}};
    std::printf("%s\n", line.dump().c_str());
    return 0;
}
