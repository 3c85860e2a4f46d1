/*
 * Runs the db subcommands of zkx as processes and checks their exit statuses and the JSON lines
 * they print. Each test points ZKX_HOME at a temporary directory of its own, so the working
 * database below it is the state that passes from one run to the next within a test. init copies
 * the packaged catalogue there or keeps the copy it finds; sql, search, streams and near then
 * answer from the catalogue. Failures must give a nonzero status and, where the output is checked,
 * a single line with an error member. Several tests first spoil the surroundings: the file, its
 * size limit, the mount or the resources folder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

// Runs `zkx db ...`, through the argument list `wrapper` when given.
zkxtest::ToolRun zkxDb(std::vector<std::string> arguments, const std::vector<std::string>& wrapper = {}) {
    // The subcommand goes in front of the caller's words, so a test writes only what follows db.
    arguments.insert(arguments.begin(), "db");
    return zkxtest::runZkx(arguments, wrapper);
}

// The runs share one home, so order matters: the first init must copy, the second must keep, and
// the count at the end looks back on all the statements before it.
TEST(DbCommand, InitSqlAndSearch) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv env("ZKX_HOME", home.path().c_str());

    auto first = zkxDb({"init"});
    EXPECT_EQ(first.exitCode, 0);
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_EQ(first.lines[0]["action"], "copied");
    EXPECT_EQ(first.lines[0]["version"], "1");
    EXPECT_EQ(first.lines[0]["journal_mode"], "wal");
    const auto working = home.path() / "Documents" / "KestarOSX" / "KestarOSX.sqlite";
    EXPECT_EQ(first.lines[0]["path"], working.string());
    // Compared for equality, not by mask: a single permission bit for group or others fails the
    // test.
    EXPECT_EQ(std::filesystem::status(working).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(zkxDb({"init"}).lines.at(0)["action"], "kept");

    // SQLite has no distance function of its own, so the tool must register one on its connection.
    // One degree at the equator is about 111.2 km, so the comparison with 111 yields 1 without
    // depending on the last decimals. The NULL column must arrive as JSON null, not be dropped.
    auto sql = zkxDb({"sql",
                      "SELECT id, name, distance(0, 0, 1, 0) > 111 AS far, NULL AS n FROM country "
                      "WHERE id <= 2 ORDER BY id"});
    EXPECT_EQ(sql.exitCode, 0);
    ASSERT_EQ(sql.lines.size(), 2u);
    EXPECT_EQ(sql.lines[1],
              (nlohmann::json{{"id", 2}, {"name", "United States"}, {"far", 1}, {"n", nullptr}}));

    // The text is SQLite's own message, handed on in the error member.
    auto failed = zkxDb({"sql", "SELECT * FROM nowhere"});
    EXPECT_NE(failed.exitCode, 0);
    ASSERT_EQ(failed.lines.size(), 1u);
    EXPECT_EQ(failed.lines[0]["error"], "no such table: nowhere");
    EXPECT_NE(zkxDb({"sql"}).exitCode, 0);
    // A second statement is refused, not silently left out.
    auto two = zkxDb({"sql", "SELECT 1 AS one; DELETE FROM radio"});
    EXPECT_NE(two.exitCode, 0);
    ASSERT_EQ(two.lines.size(), 1u);
    EXPECT_EQ(two.lines[0]["error"], "the text holds more than one statement");
    // What follows the semicolon here is only a comment, so it does not count as a second
    // statement.
    EXPECT_EQ(zkxDb({"sql", "SELECT 1 AS one; -- and a comment"}).lines.at(0)["one"], 1);

    // The outer spaces and the apostrophe must not spoil the match: Le Café Crème is found
    // although its name has no apostrophe.
    auto search = zkxDb({"search", "  Café' "});
    EXPECT_EQ(search.exitCode, 0);
    // The names are compared without their accents too.
    ASSERT_EQ(search.lines.size(), 5u);
    EXPECT_EQ(search.lines[0], (nlohmann::json{{"id", 26}, {"name", "Café del Mar Ibiza"}, {"ord", 26}}));
    EXPECT_EQ(search.lines[3], (nlohmann::json{{"id", 29}, {"name", "Le Café Crème"}, {"ord", 29}}));
    EXPECT_EQ(zkxDb({"search", "\"; DROP TABLE radio; --"}).exitCode, 0);
    // Had the DELETE refused above or the DROP inside the search text been run, this query would
    // fail or count fewer than 63.
    EXPECT_EQ(zkxDb({"sql", "SELECT count(*) AS n FROM radio"}).lines.at(0)["n"], 63);
}

TEST(DbCommand, StreamsAndNearestStations) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv env("ZKX_HOME", home.path().c_str());
    // LC_ALL takes precedence over LANG, so it has to be out of the way for the en_GB setting
    // below to count.
    zkxtest::ScopedEnv lcAll("LC_ALL", nullptr);
    zkxtest::ScopedEnv lang("LANG", "en_GB.UTF-8");

    // No init comes first: a query in a fresh home must find the catalogue by itself.
    auto streams = zkxDb({"streams", "22"});
    EXPECT_EQ(streams.exitCode, 0);
    ASSERT_EQ(streams.lines.size(), 3u);
    EXPECT_EQ(streams.lines[0], (nlohmann::json{{"id", 1027},
                                                {"url", "https://ice1.somafm.com/groovesalad-128-mp3"},
                                                {"quality", 128},
                                                {"rank", 1}}));
    EXPECT_EQ(streams.lines[2]["url"], "https://ice4.somafm.com/groovesalad-128-mp3");
    // An unknown station id gives no lines at all, not an error line.
    EXPECT_TRUE(zkxDb({"streams", "999"}).lines.empty());

    // Near Lyon: FIP once, at Lyon's place, then Lyon Électro, then Genève.
    auto near = zkxDb({"near", "45.764", "4.8357", "3"});
    EXPECT_EQ(near.exitCode, 0);
    ASSERT_EQ(near.lines.size(), 3u);
    EXPECT_EQ(near.lines[0], (nlohmann::json{{"id", 4}, {"name", "FIP"}, {"ord", 2}, {"country", 3}}));
    EXPECT_EQ(near.lines[1]["id"], 40);
    EXPECT_EQ(near.lines[2]["id"], 36);
    // The third argument limits the number of stations; without it the answer runs past 50.
    EXPECT_GT(zkxDb({"near", "45.764", "4.8357"}).lines.size(), 50u);

    // Latitude is bounded by 90 and longitude by 180, on both sides. nan and inf are separate
    // cases because common number parsers accept them, and nan compares false with either bound,
    // so a plain "too small or too large" test would let it through.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"streams", "1; DROP TABLE stream"},
                                               {"near", "north", "4"},
                                               {"near", "1", "2", "-1"},
                                               {"near", "1"},
                                               {"near", "90.5", "4"},
                                               {"near", "-91", "4"},
                                               {"near", "45", "180.01"},
                                               {"near", "45", "-200"},
                                               {"near", "nan", "4"},
                                               {"near", "45", "inf"}}) {
        auto run = zkxDb(bad);
        // The message reads bad[1], so each list above needs at least two entries.
        EXPECT_NE(run.exitCode, 0) << bad[0] << " " << bad[1];
    }
}

TEST(DbCommand, ControlCharactersInTheCatalogueArePrintedEscaped) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv env("ZKX_HOME", home.path().c_str());
    ASSERT_EQ(zkxDb({"init"}).exitCode, 0);
    // Escape, DEL and the C1 control sequence introducer, which JSON itself leaves as they are.
    ASSERT_EQ(
        zkxDb({"sql", "UPDATE radio SET name = 'FIP' || char(27, 127, 155) || '2J' WHERE id = 4"}).exitCode,
        0);
    const auto run = zkxDb({"search", "fip"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char byte : run.output) {
        // Plain char may be signed; without the cast, a UTF-8 byte such as 0xC3 would be negative
        // and fail the comparison with 0x20.
        const auto code = static_cast<unsigned char>(byte);
        EXPECT_TRUE(code == '\n' || (code >= 0x20 && code != 0x7F)) << "a control byte " << int{code};
    }
    // Code point 155 is the two bytes C2 9B in UTF-8. Both lie above 0x7F and pass the loop, so
    // the pair needs a check of its own.
    EXPECT_EQ(run.output.find("\xC2\x9B"), std::string::npos);
    ASSERT_FALSE(run.lines.empty());
    // Once parsed, the name holds the original characters again: escaping changes the printed
    // form, not the value. The literal is split because the 2 would otherwise be read as a further
    // hex digit of \x9B.
    EXPECT_EQ(run.lines[0]["name"],
              "FIP\x1B\x7F\xC2\x9B"
              "2J");
}

TEST(DbCommand, ADamagedFileIsAnErrorNotAnEmptyAnswer) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv env("ZKX_HOME", home.path().c_str());
    ASSERT_EQ(zkxDb({"init"}).exitCode, 0);
    const auto working = home.path() / "Documents" / "KestarOSX" / "KestarOSX.sqlite";
    // The damage comes after init, which has to create the file first.
    zkxtest::damageTable(working, "radio");
    zkxtest::damageTable(working, "stream");
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"search", "fip"}, {"streams", "22"}, {"near", "45", "4"}}) {
        SCOPED_TRACE(arguments[0]);
        auto run = zkxDb(arguments);
        EXPECT_NE(run.exitCode, 0);
        // One line means that no rows were printed ahead of the error.
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_EQ(run.lines[0]["error"],
                  "the working database cannot be read: database disk image is malformed");
    }
}

TEST(DbCommand, AFullDiskFailsTheInitAndLeavesNoPartialCopy) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv env("ZKX_HOME", home.path().c_str());
    // Declared outside the block so that the result outlives the limit, which covers the tool's
    // run but not the checks and their output.
    zkxtest::ToolRun run;
    {
        // The tool inherits the limit: its writes past 64 KiB fail (EFBIG) as writes to a full disk do.
        zkxtest::ScopedFileSizeLimit limit(64 * 1024);
        run = zkxDb({"init"});
    }
    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_NE(run.lines[0].value("error", "").find("cannot copy"), std::string::npos) << run.lines[0];
    // Nothing is left where the copy was to go: no partial copy, no empty catalogue in its place.
    const auto folder = home.path() / "Documents" / "KestarOSX";
    // The folder itself may or may not have been made. The existence test goes first because
    // is_empty throws on a missing path.
    EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder));
}

// On a read-only file system the working database is read as it is: init keeps it and a search
// answers from it. A first copy cannot be written there: that is an error.
TEST(DbCommand, OnAReadOnlyFileSystemTheDatabaseIsReadAndAFirstCopyIsAnError) {
    // Having unshare installed is not enough, as creating a mount namespace usually needs
    // privileges; a trial run of true settles it.
    if (!zkxtest::ChildProcess::findProgram("unshare") ||
        zkxtest::runProgram({"unshare", "-m", "true"}).status != 0)
        GTEST_SKIP() << "no mount namespaces here";
    zkxtest::TempDir home;
    zkxtest::ScopedEnv env("ZKX_HOME", home.path().c_str());
    // The tool runs in a mount namespace of its own where the home is mounted read-only.
    const std::vector<std::string> readOnly = {
        "unshare", "-m", "sh", "-c", "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"", home.path().string()};
    // sh -c takes the word after its script as $0, here the home, and the words after that as
    // "$@", here the zkx command. exec runs that command only if the mount succeeded.
    const auto copy = zkxDb({"init"}, readOnly);
    EXPECT_NE(copy.exitCode, 0);
    ASSERT_EQ(copy.lines.size(), 1u);
    EXPECT_TRUE(copy.lines[0].contains("error")) << copy.lines[0];

    // Run without the wrapper, so the home is writable and the copy is made that the two read-only
    // runs below depend on.
    ASSERT_EQ(zkxDb({"init"}).exitCode, 0);
    const auto init = zkxDb({"init"}, readOnly);
    EXPECT_EQ(init.exitCode, 0);
    ASSERT_EQ(init.lines.size(), 1u);
    EXPECT_EQ(init.lines[0]["action"], "kept");
    const auto search = zkxDb({"search", "fip"}, readOnly);
    EXPECT_EQ(search.exitCode, 0);
    ASSERT_FALSE(search.lines.empty());
    EXPECT_EQ(search.lines[0]["name"], "FIP");
}

TEST(DbCommand, InitWithoutAPackagedCatalogueFails) {
    zkxtest::TempDir home;
    zkxtest::ScopedEnv envHome("ZKX_HOME", home.path().c_str());
    // This folder is never created, so there is no catalogue to copy from.
    zkxtest::ScopedEnv envResources("ZKX_RESOURCES_DIR", (home.path() / "no-resources").c_str());
    auto run = zkxDb({"init"});
    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0]["error"], "no packaged catalogue");
    // The failed init must not leave a database file behind, which a later init could take for a
    // copy to keep.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Documents" / "KestarOSX" / "KestarOSX.sqlite"));
}

}  // namespace
