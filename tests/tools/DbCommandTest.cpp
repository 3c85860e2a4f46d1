#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

// Runs `zkx db ...`.
zkxtest::ToolRun zkxDb(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "db");
    return zkxtest::runZkx(arguments);
}

TEST(DbCommand, InitSqlAndSearch) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv env("ZKX_HOME", home.path().c_str());

    auto first = zkxDb({"init"});
    EXPECT_EQ(first.exitCode, 0);
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_EQ(first.lines[0]["action"], "copied");
    EXPECT_EQ(first.lines[0]["version"], "1");
    EXPECT_EQ(first.lines[0]["journal_mode"], "wal");
    EXPECT_EQ(first.lines[0]["path"],
              (home.path() / "Documents" / "KestarOSX" / "KestarOSX.sqlite").string());
    EXPECT_EQ(zkxDb({"init"}).lines.at(0)["action"], "kept");

    auto sql = zkxDb({"sql",
                      "SELECT id, name, distance(0, 0, 1, 0) > 111 AS far, NULL AS n FROM country "
                      "WHERE id <= 2 ORDER BY id"});
    EXPECT_EQ(sql.exitCode, 0);
    ASSERT_EQ(sql.lines.size(), 2u);
    EXPECT_EQ(sql.lines[1],
              (nlohmann::json{{"id", 2}, {"name", "United States"}, {"far", 1}, {"n", nullptr}}));

    auto failed = zkxDb({"sql", "SELECT * FROM nowhere"});
    EXPECT_NE(failed.exitCode, 0);
    ASSERT_EQ(failed.lines.size(), 1u);
    EXPECT_EQ(failed.lines[0]["error"], "no such table: nowhere");
    EXPECT_NE(zkxDb({"sql"}).exitCode, 0);

    auto search = zkxDb({"search", "  Café' "});
    EXPECT_EQ(search.exitCode, 0);
    ASSERT_EQ(search.lines.size(), 3u);
    EXPECT_EQ(search.lines[0], (nlohmann::json{{"id", 27}, {"name", "Radio Cafe Lounge"}, {"ord", 27}}));
    EXPECT_EQ(zkxDb({"search", "\"; DROP TABLE radio; --"}).exitCode, 0);
    EXPECT_EQ(zkxDb({"sql", "SELECT count(*) AS n FROM radio"}).lines.at(0)["n"], 63);
}

TEST(DbCommand, StreamsAndNearestStations) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv env("ZKX_HOME", home.path().c_str());
    zkxtest::ScopedEnv lcAll("LC_ALL", nullptr);
    zkxtest::ScopedEnv lang("LANG", "en_GB.UTF-8");

    auto streams = zkxDb({"streams", "22"});
    EXPECT_EQ(streams.exitCode, 0);
    ASSERT_EQ(streams.lines.size(), 3u);
    EXPECT_EQ(streams.lines[0], (nlohmann::json{{"id", 1027},
                                                {"url", "https://ice1.somafm.com/groovesalad-128-mp3"},
                                                {"quality", 128},
                                                {"rank", 1}}));
    EXPECT_EQ(streams.lines[2]["url"], "https://ice4.somafm.com/groovesalad-128-mp3");
    EXPECT_TRUE(zkxDb({"streams", "999"}).lines.empty());

    // Near Lyon: FIP once, at Lyon's place, then Lyon Électro, then Genève.
    auto near = zkxDb({"near", "45.764", "4.8357", "3"});
    EXPECT_EQ(near.exitCode, 0);
    ASSERT_EQ(near.lines.size(), 3u);
    EXPECT_EQ(near.lines[0], (nlohmann::json{{"id", 4}, {"name", "FIP"}, {"ord", 2}, {"country", 3}}));
    EXPECT_EQ(near.lines[1]["id"], 40);
    EXPECT_EQ(near.lines[2]["id"], 36);
    EXPECT_GT(zkxDb({"near", "45.764", "4.8357"}).lines.size(), 50u);

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"streams", "1; DROP TABLE stream"},
                                               {"near", "north", "4"},
                                               {"near", "1", "2", "-1"},
                                               {"near", "1"}}) {
        auto run = zkxDb(bad);
        EXPECT_NE(run.exitCode, 0) << bad[0] << " " << bad[1];
    }
}

TEST(DbCommand, InitWithoutAPackagedCatalogueFails) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv envHome("ZKX_HOME", home.path().c_str());
    zkxtest::ScopedEnv envResources("ZKX_RESOURCES_DIR", (home.path() / "no-resources").c_str());
    auto run = zkxDb({"init"});
    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0]["error"], "no packaged catalogue");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Documents" / "KestarOSX" / "KestarOSX.sqlite"));
}

}  // namespace
