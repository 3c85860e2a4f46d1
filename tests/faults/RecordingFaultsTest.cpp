// orbelin's recording under faults, with real parts: a loopback Icecast server, the program run as
// a process, and a small file system of its own for the Documents folder that fills up, or that
// cannot be written. A recording that could not be made is an error: never "Recorded: PATH" and
// exit code 0.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/Paths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/IcecastTest.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/StationCatalogue.h"

namespace {

namespace fs = std::filesystem;

const std::string kOrbelin = std::string(ZKX_TOOLS_DIR) + "/orbelin";

using RecordingFaults = zkxtest::IcecastTest;

// Plays the station `id` with --record through `wrapper` (a program that runs orbelin in changed
// surroundings) for `seconds` at most; `onLine` sees each line as it comes, with the program's pid.
// Answers the exit status.
int playAndRecord(std::int64_t id, std::vector<std::string> wrapper, std::vector<std::string>& lines,
                  const std::function<void(const std::string& line, pid_t program)>& onLine = {},
                  int seconds = 8) {
    for (const std::string& argument :
         {kOrbelin, std::string("play"), std::to_string(id), std::string("--record"), std::string("--sink"),
          std::string("null"), std::string("--seconds"), std::to_string(seconds)})
        wrapper.push_back(argument);
    return zkxtest::runProgramByLine(wrapper, {}, [&](const std::string& text, pid_t program) {
        lines.push_back(text.substr(0, text.find('\n')));
        if (onLine) onLine(lines.back(), program);
    });
}

TEST_F(RecordingFaults, ARecordingThatCannotBeWrittenIsAnErrorAndNamesNoFile) {
    icecast().startSource("/live.mp3");
    const std::int64_t id = 9262;
    const auto expectFailed = [](int status, const std::vector<std::string>& lines) {
        EXPECT_EQ(status, 1) << ::testing::PrintToString(lines);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Playing") != lines.end())
            << ::testing::PrintToString(lines);
        for (const auto& line : lines) EXPECT_FALSE(line.starts_with("Recorded: ")) << line;
    };
    {
        SCOPED_TRACE("the disk fills up while it records");
        zkxtest::CatalogueHome home;
        zkxtest::addStations(home.packagedFile(), {{id, {icecast().mountUrl("/live.mp3")}}});
        zkxtest::ScopedTmpfs disk(platform::Paths::documents(), 16 * 1024 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << disk.unavailableReason();
        std::vector<std::string> lines;
        std::thread ending;
        const int status = playAndRecord(
            id, {}, lines,
            [&](const std::string& line, pid_t program) {
                if (line != "Recording" || ending.joinable()) return;
                // No room for the next block of the file. What still fits in the file's last page
                // of the disk is written: the run goes on for three seconds of recording, about
                // 48 KiB, however long a busy machine took to start playing, and then ends the
                // normal way.
                disk.fillLeaving(0);
                ending = std::thread([program] {
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                    ::kill(program, SIGTERM);
                });
            },
            60);
        if (ending.joinable()) ending.join();
        expectFailed(status, lines);
        bool partial = false;
        for (const auto& entry : fs::directory_iterator(platform::Paths::documents()))
            partial = partial || entry.path().extension() == ".mp3";
        EXPECT_TRUE(partial) << "what was written is kept";
    }
    if (!zkxtest::ChildProcess::findProgram("unshare") ||
        zkxtest::runProgram({"unshare", "-m", "true"}).status != 0)
        GTEST_SKIP() << "no mount namespaces here for a read-only folder";
    {
        SCOPED_TRACE("the recordings' folder is read-only");
        zkxtest::CatalogueHome home;
        zkxtest::addStations(home.packagedFile(), {{id, {icecast().mountUrl("/live.mp3")}}});
        ASSERT_EQ(zkxtest::runProgram({kOrbelin, "search", "test fm"}).status, 0);  // makes the working file
        // In a mount namespace of its own: Documents read-only, the catalogue's folder in it writable.
        const std::string documents = platform::Paths::documents().string();
        std::vector<std::string> lines;
        const int status =
            playAndRecord(id,
                          {"unshare", "-m", "sh", "-c",
                           "mount --bind \"$0\" \"$0\" && mount --bind \"$0/KestarOSX\" \"$0/KestarOSX\" && "
                           "mount -o remount,bind,ro \"$0\" && exec \"$@\"",
                           documents},
                          lines);
        expectFailed(status, lines);
    }
}

}  // namespace
