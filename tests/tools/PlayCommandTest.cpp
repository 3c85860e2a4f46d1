// zkx play: the events of one stream as JSON lines, against a loopback
// Icecast server and addresses that must be refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "tests/support/IcecastTest.h"
#include "tests/support/RunProgram.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

// A run of `seconds` that has to reach playing and record something first: a loaded machine
// gets the time the tests' other waits get.
std::string playSeconds(int seconds) {
    // The cast back to whole seconds drops any fraction, because the result becomes the text of a
    // `--seconds` argument. It must come out as at least 1: the tool refuses "0" as bad usage.
    const auto scaled = platform::RunLoop::scaledTimeout(std::chrono::seconds(seconds));
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(scaled).count());
}

// Runs the zkx tool with `arguments` (no shell between) in `directory` (the
// test's own when empty), its errors dropped, and hands each line of its
// output to `onLine` as it comes, with the tool's process id. Answers its
// exit code (-1 when a signal ended it).
int runZkxIn(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
             const std::function<void(const std::string& line, pid_t tool)>& onLine) {
    // The tool's own path goes in as the first element and the caller's arguments follow one by
    // one, so an address with spaces or shell characters reaches the tool unchanged.
    std::vector<std::string> argv = {std::string(ZKX_TOOLS_DIR) + "/zkx"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return zkxtest::runProgramByLine(argv, directory, onLine);
}

// For tests that need neither a working directory nor the process id. The lambda may capture
// `onLine` by reference because the call returns only with the exit code, after the last line was
// handed over.
int runZkx(const std::vector<std::string>& arguments, const std::function<void(const std::string&)>& onLine) {
    return runZkxIn({}, arguments, [&](const std::string& line, pid_t) { onLine(line); });
}

// Three ways to name something local: a file URL, a bare path and FFmpeg's pipe protocol. Each
// must be refused before any other event is printed, so the error is the only line.
TEST(PlayCommand, RefusesLocalFilesWithAnErrorEvent) {
    for (const char* address : {"file:///etc/hostname", "/etc/hostname", "pipe:0"}) {
        SCOPED_TRACE(address);
        std::vector<nlohmann::json> lines;
        // `parse` throws on text that is not JSON, so this also checks that each output line is a
        // complete JSON value by itself.
        const int status = runZkx({"play", address, "--sink", "null"}, [&](const std::string& line) {
            lines.push_back(nlohmann::json::parse(line));
        });
        EXPECT_EQ(status, 1);
        // Has to be an ASSERT, since indexing an empty vector below would be undefined. It leaves
        // the whole test, so addresses later in the list are then not run.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["event"], "error");
        EXPECT_EQ(lines[0]["domain"], "ExceptionDomainAVFormat");
        EXPECT_EQ(lines[0]["code"], 1);
        EXPECT_TRUE(lines[0]["t"].is_number());
    }
}

TEST(PlayCommand, AnswersBadUsageWithExitCode2) {
    // Missing and surplus addresses, run lengths that are zero, not a number, not finite or too
    // large, and an unknown sink. "inf", "nan" and "1e10" are listed because common number parsers
    // accept them, so a check for parse errors alone would let them through.
    const std::vector<std::vector<std::string>> cases = {
        {"play"},
        {"play", "http://127.0.0.1:1/", "http://127.0.0.1:2/"},
        {"play", "http://127.0.0.1:1/", "--seconds", "0"},
        {"play", "http://127.0.0.1:1/", "--seconds", "soon"},
        {"play", "http://127.0.0.1:1/", "--seconds", "inf"},
        {"play", "http://127.0.0.1:1/", "--seconds", "nan"},
        {"play", "http://127.0.0.1:1/", "--seconds", "1e10"},
        {"play", "http://127.0.0.1:1/", "--sink", "speaker"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.size());
        // Bad usage must leave standard output empty, so a program reading JSON lines never meets
        // a usage text there. Exit code 2 keeps this case apart from 1, the code of a run that
        // failed.
        std::string out;
        EXPECT_EQ(runZkx(arguments, [&](const std::string& line) { out += line; }), 2);
        EXPECT_EQ(out, "");
    }
}

using PlayCommandIcecast = zkxtest::IcecastTest;

// The callback drives the run: "playing" makes it set a title, hearing that title makes it stop
// the source, and the lost source ends the tool. The 60 seconds are only an upper bound for when
// one of these steps does not happen.
TEST_F(PlayCommandIcecast, PrintsBufferingPlayingTitlesAndTheLostStream) {
    icecast().startSource("/tool.mp3");
    std::vector<nlohmann::json> lines;
    bool titleSet = false;
    bool sourceStopped = false;
    const int status =
        runZkx({"play", icecast().mountUrl("/tool.mp3"), "--sink", "null", "--seconds", "60"},
               [&](const std::string& text) {
                   lines.push_back(nlohmann::json::parse(text));
                   // Valid only until the next `push_back`, which may move the elements, so it
                   // must not be kept beyond this call.
                   const auto& line = lines.back();
                   if (line["event"] == "playing" && !titleSet) {
                       titleSet = true;
                       // The title leaves here as Latin-1, where é is the single byte E9. The tool
                       // has to print it as UTF-8, C3 A9, for the comparison with `title` below to
                       // hold.
                       icecast().setTitle("/tool.mp3", "Caf\u00e9 M\u00fcller - Tr\u00e4umerei",
                                          zkxtest::IcecastServer::TitleEncoding::Latin1);
                   }
                   // Only the ASCII start is compared, so a wrongly decoded title still stops the
                   // source and the checks below report it. `value` supplies a default because not
                   // every event has a title. Waiting for "icy_heard" rather than "icy_received"
                   // matters: stopping earlier could end the run before the title is heard.
                   if (line["event"] == "icy_heard" && line.value("title", "").starts_with("Caf") &&
                       !sourceStopped) {
                       sourceStopped = true;
                       icecast().stopSource("/tool.mp3");
                   }
               });
    // The source going away closes the stream under the player: a read error.
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(lines.empty());

    // Gives the index of the first matching line, or `lines.size()` when there is none. With 8
    // lines a missing event yields 8, so `EXPECT_LT(first(a), first(b))` fails when `a` is missing
    // but passes when only `b` is. The last event of the chain, "error", is therefore checked
    // separately through `lines.back()`.
    auto first = [&](const std::string& event, const std::string& title = "") {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i]["event"] == event && (title.empty() || lines[i].value("title", "") == title))
                return i;
        return lines.size();
    };
    const std::string title = "Caf\u00e9 M\u00fcller - Tr\u00e4umerei";
    EXPECT_EQ(lines.front()["event"], "duration");
    EXPECT_LT(first("buffering"), first("playing"));
    ASSERT_LT(first("icy_received", title), lines.size()) << "the Latin-1 title did not arrive as UTF-8";
    EXPECT_LT(first("icy_received", title), first("icy_heard", title));
    EXPECT_LT(first("icy_heard", title), first("error"));
    EXPECT_EQ(lines.back()["event"], "error");
    EXPECT_EQ(lines.back()["domain"], "Playback");
    // Times may be equal but never go back. Starting at 1 keeps `i - 1` in range.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i]["t"], lines[i - 1]["t"]);
    // Buffering progress only when it changes.
    std::optional<double> progress;
    for (const auto& line : lines) {
        if (line["event"] != "buffering") continue;
        // An empty optional differs from every number, so the first buffering line passes. Each
        // later one is compared only with the one before: 0, 50, 0 is accepted, 50, 50 is not.
        EXPECT_NE(progress, line["progress"].get<double>());
        progress = line["progress"].get<double>();
    }
}

TEST_F(PlayCommandIcecast, RecordsIntoADirectoryAndPrintsTheFileLast) {
    icecast().startSource("/rec.mp3");
    zkxtest::TempDir dir;
    std::vector<nlohmann::json> lines;
    // A relative directory is below the current one.
    const int status =
        runZkxIn(dir.path(),
                 {"play", icecast().mountUrl("/rec.mp3"), "--sink", "null", "--seconds", playSeconds(3),
                  "--record", "new"},
                 [&](const std::string& line, pid_t) { lines.push_back(nlohmann::json::parse(line)); });
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "recording");
    const std::filesystem::path path = lines.back().value("path", "");
    // The argument was just "new", yet the printed path must include the directory the tool ran
    // in, and the tool has to create "new" itself.
    EXPECT_EQ(path.parent_path(), dir / "new");
    EXPECT_TRUE(path.filename().string().starts_with("recording - ")) << path;
    EXPECT_EQ(path.extension(), ".mp3");
    // `file_size` throws when the file does not exist, which GoogleTest reports as a failure too.
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST_F(PlayCommandIcecast, ASignalEndsTheRunTheNormalWayAndTheRecordingIsKept) {
    icecast().startSource("/sig.mp3");
    zkxtest::TempDir dir;
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::vector<nlohmann::json> lines;
        bool sent = false;
        // No `--seconds` here, so the signal is what has to end the run.
        const int status = runZkxIn(
            {}, {"play", icecast().mountUrl("/sig.mp3"), "--sink", "null", "--record", dir.path().string()},
            [&](const std::string& line, pid_t tool) {
                lines.push_back(nlohmann::json::parse(line));
                // `sent` becomes true only when `kill` succeeds, and from then on no second signal
                // is sent that could disturb the orderly end.
                if (lines.back()["event"] == "playing" && !sent) sent = kill(tool, signal) == 0;
            });
        EXPECT_TRUE(sent);
        // A signal left to its default action would end the process and give -1, so 0 shows that
        // the tool handled it.
        EXPECT_EQ(status, 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()["event"], "recording");
        const std::filesystem::path path = lines.back().value("path", "");
        EXPECT_EQ(path.parent_path(), dir.path());
        // A missing file counts as size 0 and fails the check, where `file_size` alone would throw
        // and skip the second signal.
        EXPECT_GT(std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0u, 0u);
    }
}

TEST(PlayCommand, AStreamThatNeverStartsIsAnErrorWithinTheGivenSeconds) {
    zkxtest::TestServer server;
    server.on("GET", "/stalled.mp3", zkxtest::Answer::stalled());
    std::vector<nlohmann::json> lines;
    const int status = runZkx({"play", server.url("/stalled.mp3"), "--sink", "null", "--seconds", "1"},
                              [&](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); });
    EXPECT_EQ(status, 1);
    // The error is the only line: a server that stalls must not lead to duration or buffering
    // events.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "error");
    EXPECT_EQ(lines[0]["message"], "the stream did not start playing");
    // Ended at the second given, not at the player's own 30-second time-out.
    EXPECT_LT(lines[0]["t"].get<double>(), 10);
}

TEST_F(PlayCommandIcecast, ARecordingDirectoryThatCannotBeMadeEndsTheRunWithItsError) {
    icecast().startSource("/rec.mp3");
    zkxtest::TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // tool starts. A directory below a regular file cannot be made by any user, root included, and
    // the system reports ENOTDIR.
    std::ofstream(dir / "blocker") << "x";
    std::vector<nlohmann::json> lines;
    const int status = runZkx({"play", icecast().mountUrl("/rec.mp3"), "--sink", "null", "--seconds", "60",
                               "--record", (dir / "blocker" / "sub").string()},
                              [&](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); });
    EXPECT_EQ(status, 1);
    // Keeps `lines.size() - 2` from wrapping around, as the type is unsigned.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2]["event"], "playing");
    EXPECT_EQ(lines.back()["event"], "error");
    EXPECT_EQ(lines.back()["domain"], "NSPOSIXErrorDomain");
    EXPECT_EQ(lines.back()["code"], ENOTDIR);
}

TEST_F(PlayCommandIcecast, AStationPlaysItsFirstStreamThatOpensAndListsEveryStreamTried) {
    icecast().startSource("/station.mp3");
    zkxtest::CatalogueHome home;
    const std::string refused = "http://127.0.0.1:1/live";
    // The refused address comes first, so the tool has to get past it to reach the stream that
    // works.
    zkxtest::addStations(home.packagedFile(), {{9201, {refused, icecast().mountUrl("/station.mp3")}}});
    zkxtest::TempDir dir;
    std::vector<nlohmann::json> lines;
    const int status = runZkx({"play", "--station", "9201", "--sink", "null", "--seconds", playSeconds(3),
                               "--record", dir.path().string()},
                              [&](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); });
    EXPECT_EQ(status, 0);
    std::vector<std::pair<std::string, std::string>> tried;
    size_t playing = 0;
    std::string recording;
    for (const auto& line : lines) {
        if (line["event"] == "tried") tried.emplace_back(line["url"], line["outcome"]);
        if (line["event"] == "playing") {
            ++playing;
            EXPECT_EQ(line["url"], icecast().mountUrl("/station.mp3"));
        }
        if (line["event"] == "recording") recording = line["path"];
    }
    EXPECT_EQ(playing, 1u);
    EXPECT_EQ(tried, (std::vector<std::pair<std::string, std::string>>{
                         {refused, "failed"},
                         {"mmsh" + refused.substr(4), "failed"},
                         {"mmst" + refused.substr(4), "failed"},
                         {icecast().mountUrl("/station.mp3"), "played"}}));
    // Named after the station.
    EXPECT_TRUE(std::filesystem::path(recording).filename().string().starts_with("Test FM - ")) << recording;
    EXPECT_GT(std::filesystem::file_size(recording), 0u);

    // A recording that cannot start ends the run with an error.
    std::ofstream(dir / "blocker") << "x";
    // The callbacks append, so lines of the previous run would otherwise count for this one.
    lines.clear();
    EXPECT_EQ(runZkx({"play", "--station", "9201", "--sink", "null", "--seconds", "60", "--record",
                      (dir / "blocker" / "sub").string()},
                     [&](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); }),
              1);
    // Searched for anywhere in the output, since other events may come before the error.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const nlohmann::json& line) {
        return line["event"] == "error" &&
               line.value("message", "").starts_with("the recording did not start");
    }));

    lines.clear();
    EXPECT_EQ(runZkx({"play", "--station", "424242", "--sink", "null"},
                     [&](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); }),
              1);
    ASSERT_EQ(lines.size(), 1u);
    // A station that cannot be looked up gives an object with an "error" key instead of an "event"
    // line.
    EXPECT_EQ(lines[0]["error"], "the station has no stream in the catalogue");
}

}  // namespace

namespace {

// With `--manager` each line names a delegate method under "call". The run ends by SIGTERM once
// the expected title has come through.
TEST_F(PlayCommandIcecast, AStationPlaysThroughTheStreamManagerWithEveryDelegateCallPrinted) {
    icecast().startSource("/manager.mp3");
    zkxtest::CatalogueHome home;
    zkxtest::addStations(home.packagedFile(), {{9202, {icecast().mountUrl("/manager.mp3")}}});
    std::vector<nlohmann::json> lines;
    bool stopped = false;
    const int status =
        runZkxIn({}, {"play", "--station", "9202", "--manager", "--sink", "null", "--seconds", "60"},
                 [&](const std::string& text, pid_t tool) {
                     lines.push_back(nlohmann::json::parse(text));
                     const auto& line = lines.back();
                     if (line["call"] == "streamDidStartPlayingObject")
                         icecast().setTitle("/manager.mp3", "lower case title été");
                     // The title was sent in lower case and is awaited with each word capitalised,
                     // É included. If it never comes in that form, no signal is sent and `stopped`
                     // stays false, which the check after the run reports.
                     if (line.value("title", "") == "Lower Case Title Été" && !stopped)
                         stopped = kill(tool, SIGTERM) == 0;
                 });
    EXPECT_EQ(status, 0);
    std::vector<std::string> calls;
    for (const auto& line : lines) {
        EXPECT_TRUE(line["t"].is_number());
        // Buffering, record status, position and duration come and go with the machine's speed.
        static const std::set<std::string> periodic = {
            "streamIsBufferingWithPercentage", "recordStateChanged", "streamDidReceiveCurrentPosition",
            "streamDidReceiveDuration"};
        // What remains are the calls whose order does not depend on timing, kept in the order they
        // were printed.
        if (!periodic.contains(line["call"].get<std::string>())) calls.push_back(line["call"]);
    }
    // Also makes `calls.begin() + 3` and `calls.back()` below valid.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"streamDidStartLoading", "streamDidStartPlayingObject",
                                        "streamDidReceiveNewMetaInfo"}));
    EXPECT_EQ(calls.back(), "streamDidStopWithResetMessage");
    EXPECT_TRUE(stopped);

    // A station without streams is an error.
    lines.clear();
    EXPECT_EQ(runZkx({"play", "--station", "424242", "--manager"},
                     [&](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); }),
              1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["error"], "the station is not in the catalogue");
}

}  // namespace
