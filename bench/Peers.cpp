// The player side by side with mpv and the ffmpeg program on loopback Icecast
// mounts, all timed as whole processes, each pair run interleaved:
//
//   bench_Peers [--runs N] [--seconds S] [--long SECONDS] [--part startup|playing]
//               [--quick]
//
// Two programs of ours play: `zkx play ADDRESS`, the developer tool that opens
// the address with the player core directly, and `orbelin play ADDRESS`, the
// system's program, which plays through the sound manager as the application
// does (the address resolved as a possible playlist first); orbelin runs in a
// home of its own whose catalogue was set up before the timing starts.
//
// ZKX_BENCH_TOOL names another `zkx` to time (an earlier build, to compare).
//
// Prints one JSON line per comparison (bench/run turns them into the table):
//   {"benchmark": ..., "unit": ..., "ours": NAME, "ourValues": [...],
//    "peer": NAME, "peerValues": [...]}
//
// - Time to first audio, per format (MP3, AAC, Ogg Vorbis) and server burst
//   (Icecast's 64 KiB and the fixture's 8 KiB): `zkx play` from its start to
//   its "playing" line (the chain holds 262,144 bytes of decoded audio, 1.49 s
//   of 44.1 kHz stereo); mpv to its first audio-output line ("AO: ..."); the
//   ffmpeg program to its exit after decoding as much audio, once probing the
//   stream and once with the format named and the smallest probe; and the
//   floor the cushion sets: the time from connecting to the mount until the
//   server has sent the encoded bytes of those 1.49 s (at the source's bit
//   rate), read by a bare socket client in this process. It holds what the
//   server itself takes to answer and to send its burst, which a figure worked
//   out from the burst size alone would miss. Beside it the bare FFmpeg client
//   (bench_ffmpeg_floor), from its start to its exit after decoding as much
//   audio, opening the stream as the player does (the format the server names,
//   the player's probe limits). `orbelin play` is timed to its "Playing" line,
//   against mpv and against `zkx play`.
// - While playing an MP3 mount in real time, all the programs at once for S
//   seconds after two settling seconds: CPU per second of audio (the threads'
//   run time), the threads' wake-ups (voluntary context switches) a second, and the
//   resident (RSS), proportional (PSS) and private memory at the end; with
//   --long, the memory again after that many seconds.
// --quick (bench/run --quick) sets the start-up servers up at the same time
// and times the small burst's formats on two threads; see main().
// Everything stays on 127.0.0.1; the audio goes to null outputs. The playing
// rows also hold bench_ffmpeg_floor (the least client of the same FFmpeg
// libraries) and, when ZKX_BENCH_BASELINE_TOOL names another `zkx`, that
// build playing at the same time (to compare a change under the same load).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/ffmpeg/OpenOptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
using zkxtest::ChildProcess;
using zkxtest::IcecastServer;

constexpr double kCushionBytes = 262144.0;
constexpr double kCushionSeconds = kCushionBytes / (44100 * 4);
constexpr double kSourceBytesPerSecond = 128000.0 / 8;
const auto kGiveUp = std::chrono::seconds(20);

// The tool beside this program, or ZKX_BENCH_TOOL (to time another build of it).
std::string zkxPath() {
    const char* other = std::getenv("ZKX_BENCH_TOOL");
    return other && *other ? other : std::string(ZKX_TOOLS_DIR) + "/zkx";
}

std::vector<std::string> zkxPlaying(const std::string& url, const std::string& seconds) {
    return {zkxPath(), "play", url, "--sink", "null", "--seconds", seconds};
}

std::vector<std::string> orbelinPlaying(const std::string& url, const std::string& seconds) {
    return {std::string(ZKX_TOOLS_DIR) + "/orbelin", "play", url, "--sink", "null", "--seconds", seconds};
}

// What orbelin prints once the station plays.
constexpr const char* kOrbelinPlaying = "Playing\n";

// A home of orbelin's own (ZKX_HOME, inherited by every program started
// afterwards; the other programs do not read it), with the catalogue copied
// and the settings written by a first run, as they are on every start of the
// application but its first.
void prepareOrbelinHome(const zkxtest::TempDir& dir) {
    const auto home = dir / "orbelin-home";
    std::filesystem::create_directories(home);
    ::setenv("ZKX_HOME", home.c_str(), 1);
    ChildProcess first({std::string(ZKX_TOOLS_DIR) + "/orbelin", "search", "a"}, dir / "orbelin-first.log");
    while (first.running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Runs `arguments` until its log holds `marker` (or, with no marker, until it
// exits); the seconds from its start, none when it failed or took too long.
std::optional<double> timeTo(const std::vector<std::string>& arguments, const std::string& marker,
                             const std::filesystem::path& log) {
    std::filesystem::remove(log);
    const auto start = Clock::now();
    ChildProcess child(arguments, log);
    while (Clock::now() - start < kGiveUp) {
        const bool running = child.running();
        if (!marker.empty()) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find(marker) != std::string::npos) return Seconds(Clock::now() - start).count();
            if (!running) return std::nullopt;
        } else if (!running) {
            // A program that gave up (ffmpeg failing to open the stream) did
            // not get there: its time is not a result.
            if (!child.succeeded()) return std::nullopt;
            return Seconds(Clock::now() - start).count();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::nullopt;
}

// Seconds from connecting to `url` (http://127.0.0.1:PORT/mount) until the
// server has sent `bodyBytes` bytes after its headers; none on failure.
std::optional<double> timeToReceive(const std::string& url, double bodyBytes) {
    const auto hostStart = url.find("://") + 3;
    const auto colon = url.find(':', hostStart);
    const auto slash = url.find('/', hostStart);
    if (colon == std::string::npos || slash == std::string::npos) return std::nullopt;
    const int port = std::atoi(url.substr(colon + 1, slash - colon - 1).c_str());
    const auto start = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::nullopt;
    std::optional<double> seconds;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request =
        "GET " + url.substr(slash) + " HTTP/1.0\r\nHost: 127.0.0.1\r\nIcy-MetaData: 1\r\n\r\n";
    timeval giveUp{static_cast<time_t>(kGiveUp.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &giveUp, sizeof giveUp);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string head;
        double body = -1;  // unknown until the headers end
        char buffer[16384];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            if (body < 0) {
                head.append(buffer, static_cast<size_t>(n));
                const auto end = head.find("\r\n\r\n");
                if (end == std::string::npos) continue;
                body = static_cast<double>(head.size() - end - 4);
            } else {
                body += static_cast<double>(n);
            }
            if (body >= bodyBytes) {
                seconds = Seconds(Clock::now() - start).count();
                break;
            }
        }
    }
    ::close(fd);
    return seconds;
}

// What every live thread of `pid` used so far: run time in seconds, and
// voluntary context switches (each one a thread going to sleep, to be woken
// later; preemptions by a loaded machine are left out).
struct ThreadTotals {
    double cpuSeconds = 0, contextSwitches = 0;
};

ThreadTotals threadTotals(pid_t pid) {
    ThreadTotals totals;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds) totals.cpuSeconds += nanoseconds / 1e9;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                totals.contextSwitches += std::atof(line.substr(line.find(':') + 1).c_str());
        }
    }
    return totals;
}

struct Memory {
    double rss = 0, pss = 0, priv = 0;  // MB
};

Memory memoryOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    Memory m;
    // The first line names the mapping; the others are "Key: N kB".
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        double kilobytes = 0;
        if (!(fields >> key >> kilobytes)) continue;
        if (key == "Rss:") m.rss = kilobytes / 1024;
        if (key == "Pss:") m.pss = kilobytes / 1024;
        if (key == "Private_Clean:" || key == "Private_Dirty:") m.priv += kilobytes / 1024;
    }
    return m;
}

struct Row {
    std::string benchmark, unit, ours, peer;
    std::vector<double> ourValues, peerValues;
};

void print(const Row& row) {
    const nlohmann::json line = {{"benchmark", row.benchmark}, {"unit", row.unit},
                                 {"ours", row.ours},           {"ourValues", row.ourValues},
                                 {"peer", row.peer},           {"peerValues", row.peerValues}};
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

struct Format {
    const char* name;
    const char* mount;
    IcecastServer::Codec codec;
    const char* ffmpegFormat;
    // Whether the player opens it with the smallest probe (OpenOptions::smallProbeSuffices).
    bool smallProbe;
    // The least probe the ffmpeg program opens the stream with, its format named, where the
    // server's burst starts amid a frame: FFmpeg's floor of 32 bytes, but for ADTS, whose demuxer
    // gives up unless the probe holds a whole frame after the cut one.
    const char* namedProbe;
};

const Format kFormats[] = {{"MP3", "/bench.mp3", IcecastServer::Codec::Mp3, "mp3", true, "32"},
                           {"AAC", "/bench.aac", IcecastServer::Codec::Aac, "aac", false, "4096"},
                           {"Ogg", "/bench.ogg", IcecastServer::Codec::OggVorbis, "ogg", true, "32"}};

// The bare FFmpeg client opening `format` as the player does, until it has decoded the cushion.
std::vector<std::string> bareClientDecoding(const std::string& url, const Format& format) {
    using platform::ffmpeg::OpenOptions;
    const auto probe = format.smallProbe ? OpenOptions::kNamedFormatProbeBytes : OpenOptions::kLiveProbeBytes;
    return {std::string(ZKX_TOOLS_DIR) + "/bench_ffmpeg_floor",
            url,
            std::to_string(kCushionSeconds),
            format.ffmpegFormat,
            std::to_string(probe),
            std::to_string(OpenOptions::kLiveAnalyzeMicroseconds)};
}

std::vector<std::string> ffmpegDecoding(const std::string& url, std::vector<std::string> inputOptions) {
    std::vector<std::string> a = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error"};
    a.insert(a.end(), inputOptions.begin(), inputOptions.end());
    for (const char* s : {"-i", url.c_str(), "-t", "", "-f", "null", "-"}) a.emplace_back(s);
    a[a.size() - 4] = std::to_string(kCushionSeconds);
    return a;
}

std::vector<std::string> mpvPlaying(const std::string& url) {
    return {"mpv", "--no-config", "--quiet", "--no-video", "--ao=null", url};
}

// The start-up rows of one format on one server; the programs it times run one
// after the other, interleaved run by run.
std::vector<Row> formatStartupRows(const IcecastServer& icecast, const Format& format, const char* burstName,
                                   int runs, const std::filesystem::path& logs) {
    const std::string url = icecast.mountUrl(format.mount);
    const std::string benchmark =
        std::string("time to first audio, ") + format.name + ", " + burstName + " burst";
    const bool haveMpv = ChildProcess::findProgram("mpv").has_value();
    std::vector<double> ours, orbelin, mpv, probed, named, floor, bare;
    for (int i = 0; i < runs; ++i) {
        auto take = [](std::vector<double>& into, std::optional<double> value) {
            if (value) into.push_back(*value);
        };
        take(ours, timeTo(zkxPlaying(url, "20"), "\"playing\"", logs / "zkx.log"));
        take(orbelin, timeTo(orbelinPlaying(url, "20"), kOrbelinPlaying, logs / "orbelin.log"));
        if (haveMpv) take(mpv, timeTo(mpvPlaying(url), "AO:", logs / "mpv.log"));
        take(probed, timeTo(ffmpegDecoding(url, {}), "", logs / "ffmpeg.log"));
        take(named, timeTo(ffmpegDecoding(url, {"-f", format.ffmpegFormat, "-probesize", format.namedProbe,
                                                "-analyzeduration", "0"}),
                           "", logs / "ffmpeg.log"));
        take(bare, timeTo(bareClientDecoding(url, format), "", logs / "bare.log"));
        if (format.codec != IcecastServer::Codec::OggVorbis)
            take(floor, timeToReceive(url, kCushionSeconds * kSourceBytesPerSecond));
    }
    const std::string player = "zkx play (playing)";
    const std::string orbelinName = "orbelin play (Playing)";
    std::vector<Row> rows;
    if (haveMpv) rows.push_back({benchmark, "s", player, "mpv (first audio output)", ours, mpv});
    rows.push_back({benchmark, "s", player, "ffmpeg, probing (1.49 s decoded)", ours, probed});
    rows.push_back({benchmark, "s", player,
                    "ffmpeg -f " + std::string(format.ffmpegFormat) + " -probesize " + format.namedProbe +
                        " (1.49 s decoded)",
                    ours, named});
    rows.push_back({benchmark, "s", player, "floor: bare FFmpeg client (1.49 s decoded)", ours, bare});
    // Ogg Vorbis has no fixed bit rate to turn the cushion into bytes.
    if (!floor.empty())
        rows.push_back(
            {benchmark, "s", player, "floor: the cushion's bytes sent by the server", ours, floor});
    if (haveMpv) rows.push_back({benchmark, "s", orbelinName, "mpv (first audio output)", orbelin, mpv});
    rows.push_back({benchmark, "s", orbelinName, player, orbelin, ours});
    return rows;
}

// The start-up rows of one server burst, in the order of kFormats. Once the
// mounts are filled and `turn` has come, the formats are measured by `threads`
// threads, each taking the next format when done (with one, in the order of
// kFormats); `measured` is called before the server stops. The server belongs
// to the calling thread, and each program timed to the thread that starts it
// (a child process dies with the thread that started it).
std::vector<Row> startupRows(int burstBytes, const char* burstName, int runs, int threads,
                             const zkxtest::TempDir& dir, std::shared_future<void> turn = {},
                             const std::function<void()>& measured = {}) {
    IcecastServer icecast({.burstBytes = burstBytes});
    for (const auto& format : kFormats) {
        IcecastServer::Source source;
        source.codec = format.codec;
        icecast.startSource(format.mount, source);
    }
    // The mounts settle into their steady state, and the server's queue fills beyond the burst.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (turn.valid()) turn.wait();
    std::vector<std::vector<Row>> rows(std::size(kFormats));
    std::atomic<std::size_t> next{0};
    auto measure = [&] {
        for (std::size_t i; (i = next++) < rows.size();) {
            // Logs of their own: other formats and bursts may be timed at the same time.
            const auto logs = dir / (std::to_string(burstBytes) + "-" + kFormats[i].ffmpegFormat);
            std::filesystem::create_directories(logs);
            rows[i] = formatStartupRows(icecast, kFormats[i], burstName, runs, logs);
        }
    };
    {
        std::vector<std::jthread> others;
        for (int t = 1; t < threads; ++t) others.emplace_back(measure);
        measure();
    }
    if (measured) measured();
    std::vector<Row> all;
    for (auto& format : rows) all.insert(all.end(), format.begin(), format.end());
    return all;
}

struct Playing {
    std::string name;
    std::unique_ptr<ChildProcess> process;
};

void playingRows(int runs, double seconds, double longSeconds, const zkxtest::TempDir& dir) {
    IcecastServer icecast({.burstBytes = IcecastServer::kDefaultBurstBytes});
    icecast.startSource("/play.mp3");
    const std::string url = icecast.mountUrl("/play.mp3");
    // As a station that has been on the air for a while: the server holds its
    // whole burst for the programs that connect (a mount started a moment ago
    // sends less, and the programs then play from a queue of a second or two).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const bool haveMpv = ChildProcess::findProgram("mpv").has_value();
    std::map<std::string, std::vector<double>> cpu, wakeUps, rss, pss, priv, longRss, longPss, longPriv;
    const double total = std::max(seconds, longSeconds) + 2;
    const std::string zkxName = "zkx play";
    const std::string orbelinName = "orbelin play";
    const std::string ffmpegName = "ffmpeg -f null";
    const std::string floorName = "floor: bare FFmpeg client (bench_ffmpeg_floor)";
    const std::string floorPath = std::string(ZKX_TOOLS_DIR) + "/bench_ffmpeg_floor";
    const bool haveFloor = std::filesystem::exists(floorPath);
    const char* baseline = std::getenv("ZKX_BENCH_BASELINE_TOOL");
    const std::string baselineName = "zkx play (ZKX_BENCH_BASELINE_TOOL)";
    for (int i = 0; i < runs; ++i) {
        const bool withLong = longSeconds > 0 && i == 0;
        const std::string length = std::to_string(static_cast<int>(withLong ? total + 2 : seconds + 4));
        std::vector<Playing> programs;
        programs.push_back(
            {zkxName, std::make_unique<ChildProcess>(zkxPlaying(url, length), dir / "zkx-play.log")});
        programs.push_back({orbelinName, std::make_unique<ChildProcess>(orbelinPlaying(url, length),
                                                                        dir / "orbelin-play.log")});
        if (haveMpv)
            programs.push_back(
                {"mpv", std::make_unique<ChildProcess>(mpvPlaying(url), dir / "mpv-play.log")});
        programs.push_back(
            {ffmpegName, std::make_unique<ChildProcess>(
                             std::vector<std::string>{"ffmpeg", "-hide_banner", "-nostdin", "-loglevel",
                                                      "error", "-i", url, "-f", "null", "-"},
                             dir / "ffmpeg-play.log")});
        if (haveFloor)
            programs.push_back(
                {floorName, std::make_unique<ChildProcess>(std::vector<std::string>{floorPath, url},
                                                           dir / "floor-play.log")});
        if (baseline && *baseline)
            programs.push_back({baselineName, std::make_unique<ChildProcess>(
                                                  std::vector<std::string>{baseline, "play", url, "--sink",
                                                                           "null", "--seconds", length},
                                                  dir / "baseline-play.log")});
        // Every program has left its start and its buffering behind.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::map<std::string, ThreadTotals> atStart;
        for (auto& p : programs) atStart[p.name] = threadTotals(p.process->pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(Seconds(seconds));
        const double elapsed = Seconds(Clock::now() - start).count();
        for (auto& p : programs) {
            const ThreadTotals now = threadTotals(p.process->pid());
            cpu[p.name].push_back((now.cpuSeconds - atStart[p.name].cpuSeconds) / elapsed * 1000);
            wakeUps[p.name].push_back((now.contextSwitches - atStart[p.name].contextSwitches) / elapsed);
            const Memory m = memoryOf(p.process->pid());
            rss[p.name].push_back(m.rss);
            pss[p.name].push_back(m.pss);
            priv[p.name].push_back(m.priv);
        }
        if (withLong) {
            std::this_thread::sleep_for(Seconds(longSeconds - seconds));
            for (auto& p : programs) {
                const Memory m = memoryOf(p.process->pid());
                longRss[p.name].push_back(m.rss);
                longPss[p.name].push_back(m.pss);
                longPriv[p.name].push_back(m.priv);
            }
        }
        for (auto& p : programs) p.process->stop();
    }
    std::vector<std::string> peers = {ffmpegName};
    if (haveMpv) peers.insert(peers.begin(), "mpv");
    if (haveFloor) peers.push_back(floorName);
    if (baseline && *baseline) peers.push_back(baselineName);
    // zkx play against every peer; orbelin play against the ffmpeg program, the peer of its goals.
    auto rows = [&](const std::string& benchmark, const std::string& unit,
                    std::map<std::string, std::vector<double>>& values) {
        if (values.empty()) return;
        for (const auto& peer : peers) print({benchmark, unit, zkxName, peer, values[zkxName], values[peer]});
        print({benchmark, unit, orbelinName, ffmpegName, values[orbelinName], values[ffmpegName]});
    };
    rows("CPU while playing MP3 in real time", "ms/s", cpu);
    rows("thread wake-ups while playing MP3", "/s", wakeUps);
    rows("RSS while playing", "MB", rss);
    rows("PSS while playing", "MB", pss);
    rows("private memory while playing", "MB", priv);
    const std::string after = "after " + std::to_string(static_cast<int>(longSeconds)) + " s";
    rows("RSS while playing, " + after, "MB", longRss);
    rows("PSS while playing, " + after, "MB", longPss);
    rows("private memory while playing, " + after, "MB", longPriv);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double seconds = 10;
    double longSeconds = 0;
    std::string part;  // "startup" or "playing"; empty for both
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--quick") {
            quick = true;
            continue;
        }
        if (i + 1 == argc) break;
        const char* value = argv[++i];
        if (option == "--part") part = value;
        if (option == "--runs") runs = std::max(1, std::atoi(value));
        if (option == "--seconds") seconds = std::max(1.0, std::atof(value));
        if (option == "--long") longSeconds = std::atof(value);
    }
    if (const std::string why = IcecastServer::unavailableReason(); !why.empty()) {
        std::fprintf(stderr, "skipped: %s\n", why.c_str());
        return 0;
    }
    zkxtest::TempDir dir;
    prepareOrbelinHome(dir);
    if (part != "playing") {
        // The quick schedule sets the two servers up and fills them at the same
        // time, and times the small burst's formats on two threads: its MP3
        // rows take as long as the whole 64 KiB series (the probing ffmpeg
        // reads eight seconds of the live stream), the AAC and then the Ogg
        // rows go on the second thread. Those rows wait on the live stream's
        // pace, and timed that way they match the rows timed one after the
        // other; the 64 KiB rows are mostly the programs' own start-up, which
        // another program starting at the same time slows (mpv by 10-30%), so
        // they are timed alone, first. Every mount holds its full burst when
        // timed (8 KiB is half a second of the MP3 and AAC mounts, under three
        // of the Ogg one; the 64 KiB series keeps its timeline).
        // Should the 64 KiB rows fail, the promise, declared after it, goes
        // first: the other thread goes on, and `later` waits for its end.
        std::future<std::vector<Row>> later;
        std::promise<void> smallBurstTurn;
        auto smallBurstRows = [&, turn = smallBurstTurn.get_future().share()] {
            return quick ? startupRows(IcecastServer::kSmallBurstBytes, "8 KiB", runs, 2, dir, turn)
                         : startupRows(IcecastServer::kSmallBurstBytes, "8 KiB", runs, 1, dir);
        };
        if (quick) later = std::async(std::launch::async, smallBurstRows);
        for (const Row& row : startupRows(IcecastServer::kDefaultBurstBytes, "64 KiB", runs, 1, dir, {},
                                          [&] { smallBurstTurn.set_value(); }))
            print(row);
        for (const Row& row : quick ? later.get() : smallBurstRows()) print(row);
    }
    if (part != "startup") playingRows(runs, seconds, longSeconds, dir);
    return 0;
}
