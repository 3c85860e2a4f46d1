#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "platform/storage/FolderLock.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using platform::FolderLock;

mode_t folderModeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A holder that does not let go (a program stopped while it holds the lock) keeps another taker
// waiting no longer than the taker's patience; one that lets go meanwhile hands the lock over.
TEST(FolderLock, AnotherHolderKeepsATakerWaitingAtMostItsPatience) {
    zkxtest::TempDir dir;
    auto holder = FolderLock::lock(dir.path());
    ASSERT_TRUE(holder);
    errno = 0;
    EXPECT_FALSE(FolderLock::lock(dir.path(), 0ms));
    EXPECT_EQ(errno, EWOULDBLOCK);
    errno = 0;
    EXPECT_FALSE(FolderLock::lock(dir.path(), 30ms));
    EXPECT_EQ(errno, EWOULDBLOCK);

    auto taker = std::async(std::launch::async, [&] { return bool(FolderLock::lock(dir.path(), 600s)); });
    holder = FolderLock();
    EXPECT_TRUE(taker.get());
}

// The folder is made the user's alone; a folder found is a lock's place, whose mode is not the
// lock's to change.
TEST(FolderLock, AFolderMadeIsTheUsersAloneAndOneFoundKeepsItsMode) {
    zkxtest::TempDir dir;
    const auto made = dir / "made" / "here";
    EXPECT_TRUE(FolderLock::lock(made));
    EXPECT_EQ(folderModeOf(made), 0700u);

    const auto found = dir / "found";
    std::filesystem::create_directory(found);
    ASSERT_EQ(::chmod(found.c_str(), 0755), 0);
    EXPECT_TRUE(FolderLock::lock(found));
    EXPECT_EQ(folderModeOf(found), 0755u);
}

}  // namespace
