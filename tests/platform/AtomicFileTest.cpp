#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/PropertyListFile.h"
#include "tests/support/TempDir.h"

namespace {

using platform::AtomicFile;
using platform::PropertyListFile;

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
    EXPECT_FALSE(std::filesystem::exists(dir / "sub" / "state.tmp"));
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
    zkxtest::TempDir dir;
    auto file = dir / "state";
    ASSERT_FALSE(AtomicFile::write(file, "kept"));
    // A directory standing where the file goes cannot be replaced by a rename.
    auto blocked = dir / "blocked";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_TRUE(AtomicFile::write(blocked, "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "blocked.tmp"));
    EXPECT_EQ(AtomicFile::read(file), "kept");
    EXPECT_FALSE(AtomicFile::read(dir / "missing"));
}

TEST(AtomicFile, APlantedLinkAtTheTemporaryIsNotFollowed) {
    zkxtest::TempDir dir;
    auto victim = dir / "victim";
    std::ofstream(victim) << "untouched";
    std::filesystem::create_symlink(victim, dir / "state.tmp");
    ASSERT_FALSE(AtomicFile::write(dir / "state", "new"));
    EXPECT_EQ(AtomicFile::read(victim), "untouched");
    EXPECT_EQ(AtomicFile::read(dir / "state"), "new");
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

}  // namespace
