// orbelin, the command-line front end: a station played through the sound manager against a loopback
// Icecast server and stopped with Ctrl-C while it records, each song and state said once, a station's
// title with terminal control sequences, the failure of an address that cannot be opened, the region rule,
// and the catalogue search. The program runs from an argument list, never through a shell.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/IcecastTest.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

struct OrbelinRun {
    int status = -1;
    std::vector<std::string> lines;
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Runs orbelin with `arguments`; `onLine` sees each line as it comes, with the program's id.
OrbelinRun runOrbelin(const std::vector<std::string>& arguments,
                      const std::function<void(const std::string& line, pid_t program)>& onLine = {}) {
    std::vector<std::string> argv = {zkxtest::kOrbelin};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    OrbelinRun run;
    run.status = zkxtest::runProgramByLine(argv, {}, [&](const std::string& text, pid_t program) {
        std::string line = text;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        run.lines.push_back(line);
        if (onLine) onLine(line, program);
    });
    return run;
}

using OrbelinIcecast = zkxtest::IcecastTest;

TEST_F(OrbelinIcecast, PlaysTheCountrysTopStationAndCtrlCLeavesACompleteRecording) {
    const auto ffprobe = zkxtest::ChildProcess::findProgram("ffprobe");
    if (!ffprobe) GTEST_SKIP() << "ffprobe is not installed";
    icecast().startSource("/top.mp3");
    zkxtest::CatalogueHome home;
    // A 64-bit identifier, made the top station of France.
    const std::int64_t id = (std::int64_t{1} << 40) + 26;
    zkxtest::addStations(home.packagedFile(), {{id, {icecast().mountUrl("/top.mp3")}}});
    zkxtest::execute(home.packagedFile(), "UPDATE radio SET country = 3, ord = 0 WHERE id = ?", {id});
    zkxtest::ScopedEnv locale("LC_ALL", "fr_FR.UTF-8");

    bool titled = false;
    bool interrupted = false;
    const auto run = runOrbelin({"play", "--record", "--sink", "null", "--seconds", "120"},
                                [&](const std::string& line, pid_t program) {
                                    if (line == "Playing" && !titled) {
                                        titled = true;
                                        icecast().setTitle("/top.mp3", "orbelin test song");
                                    }
                                    // Once the title is heard, several seconds have been recorded.
                                    if (line == "Now playing: Orbelin Test Song" && !interrupted)
                                        interrupted = kill(program, SIGINT) == 0;
                                });
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front(), "Station " + std::to_string(id) + ": Test FM");
    EXPECT_TRUE(run.has("Loading"));
    EXPECT_TRUE(run.has("Recording"));
    EXPECT_TRUE(run.has("Stopped"));
    // The recordings come last: one named after the station, and one more per
    // song title when recordings are split by song (the default).
    const std::string recorded = "Recorded: ";
    std::vector<std::filesystem::path> files;
    for (const auto& line : run.lines)
        if (line.starts_with(recorded)) files.emplace_back(line.substr(recorded.size()));
    ASSERT_FALSE(files.empty());
    EXPECT_TRUE(run.lines.back().starts_with(recorded));
    EXPECT_TRUE(files.front().filename().string().starts_with("Test FM - ")) << files.front();
    EXPECT_TRUE(files.back().filename().string().starts_with("Orbelin Test Song - ")) << files.back();
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const auto probe = zkxtest::runProgram({ffprobe->string(), "-v", "error", "-show_entries",
                                                "format=format_name,duration", "-of", "json", file.string()});
        ASSERT_EQ(probe.status, 0) << probe.err;
        EXPECT_TRUE(probe.err.empty()) << probe.err;
        const auto format = nlohmann::json::parse(probe.out)["format"];
        EXPECT_EQ(format["format_name"], "mp3");
        // The first file ends when the title arrives, which can be soon after the start.
        EXPECT_GT(std::stod(format.value("duration", "0")), 0.0);
    }
}

TEST_F(OrbelinIcecast, AStationsTitleReachesTheTerminalWithItsControlCharactersEscaped) {
    icecast().startSource("/live.mp3");
    zkxtest::CatalogueHome home;
    // A window title with the bell, then clear screen.
    const std::string title = "\x1B]0;owned\x07\x1B[2Jsong";
    bool titled = false;
    bool interrupted = false;
    const auto run =
        runOrbelin({"play", icecast().mountUrl("/live.mp3"), "--sink", "null", "--seconds", "60"},
                   [&](const std::string& line, pid_t program) {
                       if (line == "Playing" && !titled) {
                           titled = true;
                           icecast().setTitle("/live.mp3", title);
                       }
                       if (line.starts_with("Now playing: ") && !interrupted)
                           interrupted = kill(program, SIGINT) == 0;
                   });
    EXPECT_TRUE(interrupted) << ::testing::PrintToString(run.lines);
    for (const auto& line : run.lines)
        for (const char byte : line) EXPECT_GE(static_cast<unsigned char>(byte), 0x20u) << line;
    const auto heard = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) {
        return line.starts_with("Now playing: ");
    });
    ASSERT_NE(heard, run.lines.end());
    // (The player changes the title's case: "[2J" may come as "[2j".)
    EXPECT_NE(heard->find("\\u001B]0;owned\\u0007\\u001B[2"), std::string::npos) << *heard;
}

TEST_F(OrbelinIcecast, EachSongAndThePlayingStateAreSaidOnce) {
    // A title known before the stream plays: the player reports it when it starts playing, again at
    // each further report of playing, and once more when its audio is heard.
    icecast().startSource("/songs.mp3");
    icecast().setTitle("/songs.mp3", "first song");
    zkxtest::CatalogueHome home;
    bool changed = false;
    bool interrupted = false;
    const auto run =
        runOrbelin({"play", icecast().mountUrl("/songs.mp3"), "--sink", "null", "--seconds", "120"},
                   [&](const std::string& line, pid_t program) {
                       if (line == "Now playing: First Song" && !changed) {
                           changed = true;
                           icecast().setTitle("/songs.mp3", "second song");
                       }
                       // The first song's audio was heard before the second's.
                       if (line == "Now playing: Second Song" && !interrupted)
                           interrupted = kill(program, SIGINT) == 0;
                   });
    EXPECT_TRUE(interrupted) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "Now playing: First Song"), 1)
        << ::testing::PrintToString(run.lines);
    // "Playing" comes again only after another state (buffering) was said.
    std::string lastState;
    for (const auto& line : run.lines) {
        if (line.starts_with("Now playing: ")) continue;
        EXPECT_FALSE(line == "Playing" && lastState == "Playing") << ::testing::PrintToString(run.lines);
        lastState = line;
    }
}

TEST(Orbelin, AnAddressThatCannotBeOpenedEndsWithThePlayersMessage) {
    zkxtest::CatalogueHome home;
    const auto run = runOrbelin({"play", "http://127.0.0.1:1/live", "--sink", "null", "--seconds", "60"});
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front(), "Address: http://127.0.0.1:1/live");
    EXPECT_TRUE(run.has("Error: Try other radio."));
    EXPECT_EQ(run.lines.back(), "Stopped");
}

TEST(Orbelin, RefusesAStationOutsideItsRegionAndFindsStationsByName) {
    zkxtest::CatalogueHome home;
    const std::int64_t id = 9260;
    zkxtest::addStations(home.packagedFile(), {{id, {"http://127.0.0.1:1/live"}}});
    zkxtest::execute(home.packagedFile(), "UPDATE radio SET geolocation_codes = 'zz' WHERE id = ?", {id});

    // By name, through the catalogue's search.
    auto run = runOrbelin({"play", "test fm", "--sink", "null", "--seconds", "60"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{"Station 9260: Test FM", "Not available in your region: Test FM"}));

    run = runOrbelin({"search", "test f"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"9260\tTest FM"}));

    // Accented names with or without their accents.
    for (const char* text : {"café", "crème", "Café Crème", "cafe creme"}) {
        run = runOrbelin({"search", text});
        EXPECT_EQ(run.status, 0) << text;
        EXPECT_TRUE(run.has("29\tLe Café Crème")) << text;
    }
    EXPECT_EQ(runOrbelin({"search", "no such station anywhere"}).status, 1);
    EXPECT_EQ(runOrbelin({"play", "424242424242"}).status, 1);
    EXPECT_EQ(runOrbelin({"play", "1", "2"}).status, 2);
    EXPECT_EQ(runOrbelin({"play", "--seconds", "0"}).status, 2);
    EXPECT_EQ(runOrbelin({"play", "--sink", "nowhere"}).status, 2);
    EXPECT_EQ(runOrbelin({"rewind"}).status, 2);
}

TEST(Orbelin, AServerThatNeverAnswersIsNamedWhileItIsAwaited) {
    zkxtest::CatalogueHome home;
    zkxtest::TestServer server;
    server.on("GET", "/live", zkxtest::Answer::stalled());
    const std::string waiting =
        "Waiting for 127.0.0.1:" + std::to_string(server.port()) + " to answer (10 s)";
    bool interrupted = false;
    const auto run = runOrbelin({"play", server.url("/live"), "--sink", "null", "--seconds", "60"},
                                [&](const std::string& line, pid_t program) {
                                    if (line == waiting && !interrupted)
                                        interrupted = kill(program, SIGINT) == 0;
                                });
    EXPECT_TRUE(interrupted) << ::testing::PrintToString(run.lines);
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[1], "Loading");
    EXPECT_EQ(run.lines[2], waiting);
}

TEST(Orbelin, ControlCharactersFromTheCatalogueReachTheTerminalEscaped) {
    zkxtest::CatalogueHome home;
    const std::int64_t id = 9261;
    zkxtest::addStations(home.packagedFile(), {{id, {"http://127.0.0.1:1/live"}}});
    // Clear screen, a window title with the bell, a forged line and a C1 control sequence.
    zkxtest::execute(home.packagedFile(), "UPDATE radio SET name = ?, geolocation_codes = 'zz' WHERE id = ?",
                     {std::string("Evil\x1B[2J\x1B]0;owned\x07 FM\r\nError: Try other radio.\xC2\x9B"
                                  "1m"),
                      id});
    const std::string shown =
        "Evil\\u001B[2J\\u001B]0;owned\\u0007 FM\\u000D\\u000AError: Try other radio.\\u009B1m";

    auto run = runOrbelin({"search", "evil"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"9261\t" + shown}));
    run = runOrbelin({"play", "9261", "--sink", "null", "--seconds", "60"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{"Station 9261: " + shown, "Not available in your region: " + shown}));
}

TEST(Orbelin, ACatalogueThatCannotBeSearchedIsAnErrorNotNothingFound) {
    const bool namespaces = zkxtest::ChildProcess::findProgram("unshare") &&
                            zkxtest::runProgram({"unshare", "-m", "true"}).status == 0;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // The stations' table is damaged, also on a read-only file system, where the file is read as
        // it is.
        bool readOnly;
    };
    const Case cases[] = {
        {"search of a damaged file", {"search", "fip"}, false},
        {"play by name from a damaged file", {"play", "fip", "--sink", "null", "--seconds", "60"}, false},
        {"search of a damaged file on a read-only file system", {"search", "fip"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly && !namespaces) continue;
        zkxtest::CatalogueHome home;
        ASSERT_EQ(runOrbelin({"search", "fip"}).status, 0);  // makes the working file
        zkxtest::damageTable(home.workingFile(), "radio");
        std::vector<std::string> command;
        if (c.readOnly) {
            // In a mount namespace of its own where the home is mounted read-only.
            command = {"unshare",
                       "-m",
                       "sh",
                       "-c",
                       "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"",
                       (home.root() / "home").string()};
        }
        command.push_back(zkxtest::kOrbelin);
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const auto run = zkxtest::runProgram(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("orbelin: the catalogue cannot be searched: "), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("nothing found"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
