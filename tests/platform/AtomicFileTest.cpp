#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/config/DeploymentSettings.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/PropertyListFile.h"
#include "platform/storage/SettingsStore.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/TempDir.h"

namespace {

using platform::AtomicFile;
using platform::PropertyListFile;

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(AtomicFile, ReplacesTheWholeFileForTheUserAloneAndLeavesNoTemporary) {
    zkxtest::TempDir dir;
    auto file = dir / "sub" / "state";
    ASSERT_FALSE(AtomicFile::write(file, "a longer first version"));
    ASSERT_FALSE(AtomicFile::write(file, "second"));
    EXPECT_EQ(AtomicFile::read(file), "second");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(dir / "sub"), 0700u);
    EXPECT_EQ(namesIn(dir / "sub"), std::vector<std::string>{"state"}) << "no temporary left";
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
    zkxtest::TempDir dir;
    auto file = dir / "state";
    ASSERT_FALSE(AtomicFile::write(file, "kept"));
    // A directory standing where the file goes cannot be replaced by a rename.
    auto blocked = dir / "blocked";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_TRUE(AtomicFile::write(blocked, "x"));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"blocked", "state"})) << "no temporary left";
    EXPECT_EQ(AtomicFile::read(file), "kept");
    EXPECT_FALSE(AtomicFile::read(dir / "missing"));
}

TEST(AtomicFile, APlantedLinkAtATemporaryIsNotFollowed) {
    zkxtest::TempDir dir;
    auto victim = dir / "victim";
    std::ofstream(victim) << "untouched";
    // Links at the names this process's next writes of "state" would take.
    for (int n = 0; n < 2000; ++n) {
        std::filesystem::create_symlink(
            victim, dir / ("state.tmp-locked-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
    }
    const auto error = AtomicFile::write(dir / "state", "new");
    EXPECT_EQ(AtomicFile::read(victim), "untouched");
    if (!error) {
        EXPECT_EQ(AtomicFile::read(dir / "state"), "new");
    }
}

// Several writers of one file at once (programs of one home, or threads): each write that reports
// success put its whole bytes in place, a reader meanwhile sees one whole version, and no
// temporary is left.
TEST(AtomicFile, SeveralWritersOfOneFileAtOnce) {
    zkxtest::TempDir dir;
    const auto file = dir / "PendingNotifications.json";
    constexpr int kWriters = 4;
    constexpr int kWrites = 40;
    // Versions of different lengths, so that a mix of two would show.
    auto version = [](int writer, int write) {
        return std::string(static_cast<std::size_t>(100 + writer * 1000 + write),
                           static_cast<char>('a' + writer));
    };
    ASSERT_FALSE(AtomicFile::write(file, version(0, 0)));
    std::atomic<bool> writing{true};
    std::atomic<int> failures{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (writing) {
            const auto bytes = AtomicFile::read(file);
            if (!bytes || bytes->empty() || bytes->find_first_not_of(bytes->front()) != std::string::npos)
                ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWrites; ++i) {
                if (AtomicFile::write(file, version(w, i))) ++failures;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    writing = false;
    reader.join();
    EXPECT_EQ(failures, 0) << "every write succeeds";
    EXPECT_EQ(torn, 0) << "a reader sees a whole version every time";
    const auto last = AtomicFile::read(file);
    ASSERT_TRUE(last);
    bool isALastWrite = false;
    for (int w = 0; w < kWriters; ++w) isALastWrite = isALastWrite || *last == version(w, kWrites - 1);
    EXPECT_TRUE(isALastWrite) << "the file holds one writer's last version";
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"PendingNotifications.json"});
}

// What writes that ended without their rename (crashed) left goes with the first write into the
// folder, whichever file they were writing; a live write's stays. A write locks its temporary, which
// tells a live one from a crashed one whose process id has since gone to another program; an older
// version's temporary names only its writer's process, and stays while a process of that id lives.
TEST(AtomicFile, TheFirstWriteIntoAFolderRemovesWhatEndedWritesLeft) {
    zkxtest::TempDir dir;
    const auto ended = std::to_string(zkxtest::endedProcessId());
    const auto living = std::to_string(::getppid());
    const auto own = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool lockedByAWrite;
        bool removed;
    };
    const Case cases[] = {
        {"state.tmp-locked-" + ended + "-0", false, true},
        {"state.tmp-locked-" + living + "-0", false, true},
        {"other.tmp-locked-" + living + "-7", false, true},
        {"state.tmp-locked-" + own + "-900000", true, false},
        {"state.tmp-" + ended + "-0", false, true},
        {"other.tmp-" + ended + "-0", false, true},
        {"state.tmp-" + living + "-0", false, false},
        {"state.tmp-notes", false, false},
    };
    std::vector<int> locks;
    for (const auto& c : cases) {
        std::ofstream(dir / c.name) << "half";
        if (!c.lockedByAWrite) continue;
        locks.push_back(::open((dir / c.name).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
    }
    ASSERT_FALSE(AtomicFile::write(dir / "state", "whole"));
    for (const auto& c : cases) {
        EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    }
    for (const int fd : locks) ::close(fd);
}

// A folder is looked into once per process: what a crash leaves later waits for the next process
// that writes there, and a folder of many files costs one listing, not one a write.
TEST(AtomicFile, AFolderIsLookedIntoOncePerProcess) {
    zkxtest::TempDir dir;
    ASSERT_FALSE(AtomicFile::write(dir / "state", "first"));
    const std::string left = "state.tmp-" + std::to_string(zkxtest::endedProcessId()) + "-0";
    std::ofstream(dir / left) << "half";
    ASSERT_FALSE(AtomicFile::write(dir / "other", "second"));
    ASSERT_FALSE(AtomicFile::write(dir / "state", "third"));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"other", "state", left}));
}

TEST(PropertyListFile, RoundTripsADictionaryAndReadsJunkAsNothing) {
    zkxtest::TempDir dir;
    auto file = dir / "cache.plist";
    nlohmann::json value = {{"key", nlohmann::json::array({{{"name", "Top"}, {"n", 3}}})}};
    ASSERT_FALSE(PropertyListFile::write(file, value));
    EXPECT_EQ(PropertyListFile::read(file), value);

    std::ofstream(file, std::ios::trunc) << "junk";
    EXPECT_FALSE(PropertyListFile::read(file));
    EXPECT_TRUE(PropertyListFile::write(file, nlohmann::json::array()));
    EXPECT_TRUE(PropertyListFile::write(file, {{"null", nullptr}}));
    EXPECT_FALSE(PropertyListFile::read(file)) << "a refused value leaves the file as it was";
}

// A state, settings or cache file that is a pipe, a device or a folder, or a link to one: every
// reader of such files refuses it at once instead of waiting for a writer of the pipe or reading a
// device without end, and a store writes a regular file in its place.
TEST(AtomicFile, APrivateReadTakesOnlyTheUsersOwnFileThatNobodyElseMayTouch) {
    zkxtest::TempDir dir;
    struct Case {
        const char* name;
        mode_t mode;
        // Another user's, when the tests run as root and may give it away.
        bool otherOwner;
        const char* refusal;
    };
    const Case cases[] = {
        {"the user's, 0600", 0600, false, ""},
        {"the user's, read-only", 0400, false, ""},
        {"readable by all", 0644, false, "others may read or write it (mode 0644)"},
        {"writable by the group", 0620, false, "others may read or write it (mode 0620)"},
        {"another user's", 0600, true, "it belongs to another user"},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && ::geteuid() != 0) continue;
        const auto file = dir / ("file" + std::to_string(++made));
        std::ofstream(file) << "[1]";
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        const auto read = AtomicFile::readPrivate(file);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_EQ(read.bytes.has_value(), std::string(c.refusal).empty());
        if (read.bytes) {
            EXPECT_EQ(*read.bytes, "[1]");
        }
    }
    const auto missing = AtomicFile::readPrivate(dir / "missing");
    EXPECT_FALSE(missing.bytes);
    EXPECT_EQ(missing.refusal, "");
}

TEST(AtomicFile, ReadersRefuseWhatIsNoRegularFile) {
    zkxtest::TempDir dir;
    const auto pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Kind {
        const char* name;
        std::function<void(const std::filesystem::path& file)> make;
    };
    const Kind kinds[] = {
        {"a pipe", [&](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to a pipe", [&](const auto& file) { std::filesystem::create_symlink(pipe, file); }},
        {"a link to a device", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a folder", [](const auto& file) { std::filesystem::create_directory(file); }},
    };
    struct Reader {
        const char* name;
        // Reads the file; whether it was taken as holding something.
        std::function<bool(const std::filesystem::path& file)> read;
    };
    const Reader readers[] = {
        {"AtomicFile", [](const auto& file) { return AtomicFile::read(file).has_value(); }},
        {"AtomicFile private",
         [](const auto& file) { return AtomicFile::readPrivate(file).bytes.has_value(); }},
        {"PropertyListFile", [](const auto& file) { return PropertyListFile::read(file).has_value(); }},
        {"KeyedArchive",
         [](const auto& file) { return platform::KeyedArchive::readArray(file).has_value(); }},
        {"DeploymentSettings",
         [](const auto& file) { return !platform::DeploymentSettings::readFile(file.string()).empty(); }},
        {"SettingsStore",
         [](const auto& file) { return platform::SettingsStore(file).objectForKey("key").has_value(); }},
    };
    int made = 0;
    for (const auto& kind : kinds) {
        for (const auto& reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + " of " + kind.name);
            const auto file = dir / ("file" + std::to_string(++made));
            kind.make(file);
            auto read = std::async(std::launch::async, reader.read, file);
            if (read.wait_for(platform::RunLoop::scaledTimeout(std::chrono::seconds(10))) !=
                std::future_status::ready) {
                ADD_FAILURE() << "still waiting for a writer of the pipe after 10 s";
                // A writer that comes and goes lets the waiting reader end.
                ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
                ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
            }
            EXPECT_FALSE(read.get());
        }
    }

    // A store writes a regular file in place of the pipe.
    const auto settings = dir / "settings.plist";
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    platform::SettingsStore store(settings);
    store.setObject("key", "value");
    EXPECT_TRUE(store.synchronize());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(settings)));
    EXPECT_EQ(platform::SettingsStore(settings).stringForKey("key"), "value");
}

}  // namespace
