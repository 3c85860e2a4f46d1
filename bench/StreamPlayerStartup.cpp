// Time to first audio and memory of the stream player on a loopback Icecast
// MP3 mount, side by side with the ffmpeg program (and mpv when installed)
// decoding the same amount of audio from the same mount:
//
//   bench_StreamPlayerStartup [runs]
//
// "First audio" for the player is its "playing" event: the chain has more than
// 262,144 bytes of decoded audio queued (1.49 s of 44.1 kHz stereo) and starts
// to play. The programs are timed from their start until they have decoded as
// much and exited. The resident memory is that of `zkx play` while it plays
// the mount. Everything stays on 127.0.0.1.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/audio/AudioSinkFactory.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double kChainSeconds = 262144.0 / (44100 * 4);

struct Playing {
    std::mutex mutex;
    std::condition_variable changed;
    bool playing = false;

    static void callback(void* userData, int event, float, int, const char*) {
        auto* self = static_cast<Playing*>(userData);
        if (event != ZKXStreamPlayer::kEventPlaying) return;
        std::lock_guard lock(self->mutex);
        self->playing = true;
        self->changed.notify_all();
    }
};

std::optional<double> playerStartup(const std::string& url) {
    Playing state;
    const auto start = Clock::now();
    ZKXStreamPlayer player;
    try {
        player.open(url);
        player.selectAudioStream();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "open failed: %s\n", e.what());
        return std::nullopt;
    }
    player.setEventCallback(&Playing::callback, &state);
    player.play();
    std::unique_lock lock(state.mutex);
    const bool playing =
        state.changed.wait_for(lock, std::chrono::seconds(30), [&] { return state.playing; });
    const double elapsed = Seconds(Clock::now() - start).count();
    lock.unlock();
    player.clearEventCallback();
    player.stop();
    if (!playing) return std::nullopt;
    return elapsed;
}

// Runs a program to its end; its wall time.
std::optional<double> programRun(const std::vector<std::string>& arguments, const zkxtest::TempDir& dir) {
    const auto start = Clock::now();
    zkxtest::ChildProcess child(arguments, dir / "program.log");
    const auto deadline = start + std::chrono::seconds(30);
    while (child.running()) {
        if (Clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Seconds(Clock::now() - start).count();
}

struct Summary {
    double median = 0, low = 0, high = 0;
    int failures = 0;
};

Summary summarise(const std::vector<std::optional<double>>& runs) {
    Summary s;
    std::vector<double> ok;
    for (const auto& r : runs) {
        if (r) {
            ok.push_back(*r);
        } else {
            ++s.failures;
        }
    }
    if (ok.empty()) return s;
    std::sort(ok.begin(), ok.end());
    s.median = ok[ok.size() / 2];
    s.low = ok.front();
    s.high = ok.back();
    return s;
}

long statusKilobytes(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return 0;
}

struct Memory {
    long rss = 0, anonymous = 0, file = 0;
};

// The largest resident sizes of a program over its run.
Memory watch(const std::vector<std::string>& arguments, const zkxtest::TempDir& dir) {
    Memory most;
    zkxtest::ChildProcess child(arguments, dir / "watched.log");
    while (child.running()) {
        most.rss = std::max(most.rss, statusKilobytes(child.pid(), "VmRSS"));
        most.anonymous = std::max(most.anonymous, statusKilobytes(child.pid(), "RssAnon"));
        most.file = std::max(most.file, statusKilobytes(child.pid(), "RssFile"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return most;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (const std::string why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) {
        std::fprintf(stderr, "skipped: %s\n", why.c_str());
        return 0;
    }
    platform::audio::AudioSinkFactory::setSinkDescription("null");
    zkxtest::TempDir dir;
    zkxtest::IcecastServer icecast;
    icecast.startSource("/bench.mp3");
    const std::string url = icecast.mountUrl("/bench.mp3");
    // Let the mount settle into its steady state.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    const std::string seconds = std::to_string(kChainSeconds);
    const std::vector<std::string> ffmpeg = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<std::optional<double>> player, probed, named, mpv;
    const auto mpvPath = zkxtest::ChildProcess::findProgram("mpv");
    for (int i = 0; i < runs; ++i) {
        player.push_back(playerStartup(url));
        probed.push_back(programRun(with(ffmpeg, {"-i", url, "-t", seconds, "-f", "null", "-"}), dir));
        // With the format named, as the player names it from the content type.
        named.push_back(
            programRun(with(ffmpeg, {"-f", "mp3", "-i", url, "-t", seconds, "-f", "null", "-"}), dir));
        if (mpvPath) {
            mpv.push_back(programRun({mpvPath->string(), "--no-config", "--really-quiet", "--no-video",
                                      "--ao=null", "--length=" + seconds, url},
                                     dir));
        }
    }

    std::printf("Time to first audio, loopback Icecast MP3 mount (128 kbit/s, 8 KiB burst), %d runs,\n",
                runs);
    std::printf("%.2f s of audio decoded (the chain's buffering threshold)\n\n", kChainSeconds);
    std::printf("%-28s %9s %9s %9s %7s %10s\n", "", "median s", "min s", "max s", "failed", "player/it");
    const Summary ours = summarise(player);
    auto row = [&](const char* name, const Summary& s) {
        std::printf("%-28s %9.3f %9.3f %9.3f %7d %9.2fx\n", name, s.median, s.low, s.high, s.failures,
                    s.median > 0 ? ours.median / s.median : 0.0);
    };
    row("ZKXStreamPlayer (playing)", ours);
    row("ffmpeg -t 1.49 -f null", summarise(probed));
    row("ffmpeg -f mp3 -t 1.49", summarise(named));
    if (mpvPath) {
        row("mpv --length=1.49", summarise(mpv));
    } else {
        std::printf("%-28s not installed\n", "mpv");
    }
    std::printf("(goal: player/ffmpeg <= 1.10x)\n\n");

    // Resident memory of the tool while it plays the mount: all of it, the
    // private part (heap, stacks), and the pages of the shared libraries; and
    // for comparison the tool with its libraries loaded but playing nothing,
    // and the ffmpeg program decoding the mount.
    const std::string zkx = std::string(ZKX_TOOLS_DIR) + "/zkx";
    const Memory playing = watch({zkx, "play", url, "--sink", "null", "--seconds", "8"}, dir);
    const Memory idle = watch({zkx, "version"}, dir);
    const Memory program = watch(with(ffmpeg, {"-i", url, "-t", "8", "-f", "null", "-"}), dir);
    std::printf("%-38s %8s %10s %13s\n", "Resident memory, largest seen (MB)", "total", "private",
                "shared libs");
    auto memoryRow = [](const char* name, const Memory& m) {
        std::printf("%-38s %8.1f %10.1f %13.1f\n", name, m.rss / 1024.0, m.anonymous / 1024.0,
                    m.file / 1024.0);
    };
    memoryRow("zkx play, 8 s of the mount", playing);
    memoryRow("zkx version (libraries, no player)", idle);
    memoryRow("ffmpeg -f null, 8 s of the mount", program);
    std::printf("(goal: <= 25 MB while playing)\n");
    return 0;
}
