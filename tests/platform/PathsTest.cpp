/*
 * Sets environment variables for the length of a test and checks the folders Paths derives from
 * them.
 */
#include <gtest/gtest.h>

#include "platform/storage/Paths.h"
#include "tests/support/ScopedEnv.h"

namespace {

using zkxtest::ScopedEnv;

TEST(Paths, FollowXdgFoldersByDefault) {
    ScopedEnv home("ZKX_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", "/x/data");
    ScopedEnv cache("XDG_CACHE_HOME", nullptr);
    ScopedEnv user("HOME", "/home/u");
    EXPECT_EQ(platform::Paths::documents(), "/x/data/kestar");
    // With no XDG_CACHE_HOME the folder is built from HOME.
    EXPECT_EQ(platform::Paths::caches(), "/home/u/.cache/kestar");
    EXPECT_EQ(platform::Paths::preferences().parent_path(), "/home/u/.config");
}

// ZKX_HOME replaces the base, and no application folder is added under it.
TEST(Paths, OneVariableMovesEveryFolder) {
    ScopedEnv home("ZKX_HOME", "/tmp/h");
    EXPECT_EQ(platform::Paths::documents(), "/tmp/h/Documents");
    EXPECT_EQ(platform::Paths::caches(), "/tmp/h/Caches");
    EXPECT_EQ(platform::Paths::preferences(), "/tmp/h/Preferences");
}

}  // namespace
