// Several programs of the application started at once in one home, as a script,
// a desktop link opened while a session starts, or a served run beside
// `orbelin play` do: real processes on real files. The working catalogue is
// prepared by one of them at a time, so every start answers, the user's rows
// survive a catalogue upgrade, and nothing piles up beside the working file.
// Where the first copy cannot be made (a full disk, a read-only home), the
// packaged catalogue answers and nothing is created.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedTmpfs.h"

namespace {

namespace fs = std::filesystem;
using zkxtest::CatalogueHome;
using zkxtest::execute;
using zkxtest::query;

const std::string kOrbelinProgram = std::string(ZKX_TOOLS_DIR) + "/orbelin";
const std::string kZkxProgram = std::string(ZKX_TOOLS_DIR) + "/zkx";

constexpr int kStartsAtOnce = 8;

std::string catalogueVersion(const fs::path& file) {
    auto rows = query(file, "SELECT value FROM settings WHERE key = 'setting_key.database_version'");
    return rows.empty() ? "<none>" : ZKXRowValue::text(rows[0], "value").value_or("<null>");
}

std::int64_t rowsIn(const fs::path& file, const std::string& table) {
    auto rows = query(file, "SELECT count(*) AS n FROM " + table);
    return rows.empty() ? -1 : std::get<std::int64_t>(rows[0].at("n"));
}

// A new packaged catalogue, 24 MB larger than the old one, so that its copies take long enough to overlap.
void upgradePackagedFile(const fs::path& packaged) {
    execute(packaged,
            "UPDATE settings SET value = '2' WHERE key = 'setting_key.database_version';"
            "CREATE TABLE padding(bytes BLOB);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24) "
            "INSERT INTO padding SELECT randomblob(1048576) FROM n;");
}

// `orbelin search jazz` started `starts` times at once; the runs, in start order.
std::vector<zkxtest::ProgramRun> searchesAtOnce(int starts) {
    std::vector<zkxtest::ProgramRun> runs(starts);
    std::vector<std::thread> threads;
    for (int i = 0; i < starts; ++i)
        threads.emplace_back([&runs, i] {
            runs[i] = zkxtest::runProgram({kOrbelinProgram, "search", "jazz"});
        });
    for (auto& thread : threads) thread.join();
    return runs;
}

void expectAllAnswered(const std::vector<zkxtest::ProgramRun>& runs) {
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].status, 0) << "start " << i << ": " << runs[i].err;
}

// Whatever lies beside the working file but the file itself and SQLite's companions of it.
std::vector<std::string> leftBeside(const fs::path& working) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(working.parent_path())) {
        const auto name = entry.path().filename().string();
        const auto base = working.filename().string();
        if (name == base || name == base + "-wal" || name == base + "-shm") continue;
        left.push_back(name);
    }
    return left;
}

}  // namespace

TEST(StartsAtOnce, EightStartsAfterAnUpgradeKeepEveryFavourite) {
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        CatalogueHome home;
        ASSERT_EQ(zkxtest::runProgram({kOrbelinProgram, "search", "jazz"}).status, 0);
        execute(home.workingFile(),
                "INSERT INTO user_selected_entities (id, type, subtype) VALUES "
                "(14, 0, 0), (32, 0, 0), (49, 0, 0)");
        upgradePackagedFile(home.packagedFile());

        expectAllAnswered(searchesAtOnce(kStartsAtOnce));

        EXPECT_EQ(catalogueVersion(home.workingFile()), "2");
        EXPECT_EQ(rowsIn(home.workingFile(), "user_selected_entities"), 3);
        EXPECT_EQ(rowsIn(home.workingFile(), "padding"), 24) << "the new catalogue is whole";
        EXPECT_EQ(leftBeside(home.workingFile()), std::vector<std::string>{});
    }
}

TEST(StartsAtOnce, FirstStartsMakeOneWholeWorkingFile) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        CatalogueHome home;
        upgradePackagedFile(home.packagedFile());

        expectAllAnswered(searchesAtOnce(kStartsAtOnce));

        EXPECT_EQ(catalogueVersion(home.workingFile()), "2");
        EXPECT_EQ(rowsIn(home.workingFile(), "radio"), rowsIn(home.packagedFile(), "radio"));
        EXPECT_EQ(rowsIn(home.workingFile(), "padding"), 24);
        EXPECT_EQ(leftBeside(home.workingFile()), std::vector<std::string>{});
    }
}

// Another program holds the working file locked for longer than a start waits: the start leaves the file
// as it is (never set aside as unreadable), and a later one carries the user's rows into the new catalogue.
TEST(StartsAtOnce, AWorkingFileInUseIsNeverSetAside) {
    CatalogueHome home;
    ASSERT_EQ(zkxtest::runProgram({kOrbelinProgram, "search", "jazz"}).status, 0);
    execute(home.workingFile(), "INSERT INTO user_selected_entities (id, type, subtype) VALUES (14, 0, 0)");
    upgradePackagedFile(home.packagedFile());
    {
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(home.workingFile().c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        zkxtest::runProgram({kZkxProgram, "db", "init"});
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    EXPECT_EQ(catalogueVersion(home.workingFile()), "1");
    EXPECT_EQ(rowsIn(home.workingFile(), "user_selected_entities"), 1);
    EXPECT_EQ(leftBeside(home.workingFile()), std::vector<std::string>{});

    const auto next = zkxtest::runProgram({kZkxProgram, "db", "init"});
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(catalogueVersion(home.workingFile()), "2");
    EXPECT_EQ(rowsIn(home.workingFile(), "user_selected_entities"), 1);
    EXPECT_EQ(leftBeside(home.workingFile()), std::vector<std::string>{});
}

// Where the first copy cannot be made, the search answers from the packaged file and nothing is created
// in the working file's place; the next start that can copies it.
TEST(StartsAtOnce, AFirstCopyThatFailsReadsThePackagedFileAndCreatesNothing) {
    {
        SCOPED_TRACE("a full disk");
        CatalogueHome home;
        const fs::path documents = home.workingFile().parent_path().parent_path();
        {
            zkxtest::ScopedTmpfs disk(documents, fs::file_size(home.packagedFile()) / 2);
            if (!disk.mounted()) GTEST_SKIP() << disk.unavailableReason();
            const auto run = zkxtest::runProgram({kOrbelinProgram, "search", "jazz"});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_FALSE(fs::exists(home.workingFile()));
            EXPECT_TRUE(home.temporaries().empty());
            EXPECT_NE(run.out, "") << "the packaged file answered";
        }
        EXPECT_EQ(zkxtest::runProgram({kOrbelinProgram, "search", "jazz"}).status, 0);
        EXPECT_EQ(rowsIn(home.workingFile(), "radio"), rowsIn(home.packagedFile(), "radio"));
    }
    if (!zkxtest::ChildProcess::findProgram("unshare") ||
        zkxtest::runProgram({"unshare", "-m", "true"}).status != 0)
        GTEST_SKIP() << "no mount namespaces here for a read-only home";
    {
        SCOPED_TRACE("a read-only home");
        CatalogueHome home;
        const fs::path zkxHome = home.root() / "home";
        fs::create_directories(zkxHome);
        const auto run = zkxtest::runProgram({"unshare", "-m", "sh", "-c",
                                              "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"",
                                              zkxHome.string(), kOrbelinProgram, "search", "jazz"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out, "") << "the packaged file answered";
        EXPECT_TRUE(fs::is_empty(zkxHome)) << "nothing is created in a read-only home";

        const auto next = zkxtest::runProgram({kOrbelinProgram, "search", "jazz"});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(next.out, run.out);
        EXPECT_EQ(rowsIn(home.workingFile(), "radio"), rowsIn(home.packagedFile(), "radio"));
    }
}
