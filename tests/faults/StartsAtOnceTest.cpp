// Several programs of the application started at once in one home, as a script,
// a desktop link opened while a session starts, or a served run beside
// `orbelin play` do: real processes on real files. The working catalogue is
// prepared by one of them at a time, so every start answers, the user's rows
// survive a catalogue upgrade, and nothing piles up beside the working file.
// Where the first copy cannot be made (a full disk, a read-only home), the
// packaged catalogue answers and nothing is created. A program that keeps the
// others from the catalogue (stopped while it prepares it) holds a start a few
// seconds at most, and a served run's end not even that.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/FolderLock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/OfflineNetwork.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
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

// The lock on the catalogue's folder that a program holds while it prepares the catalogue, held here
// as by a program stopped in the middle (Ctrl-Z).
platform::FolderLock holdTheCatalogue() {
    auto held = platform::FolderLock::lock(ZKXDatabaseWrapper::workingDirectory());
    EXPECT_TRUE(held);
    return held;
}

// `orbelin search jazz` run while the catalogue is held; a run that waits for ever gets the lock after
// a minute, so that it ends.
zkxtest::ProgramRun searchWhileHeld(platform::FolderLock& held) {
    auto run = std::async(std::launch::async, [] {
        return zkxtest::runProgram({kOrbelinProgram, "search", "jazz"});
    });
    if (run.wait_for(platform::RunLoop::scaledTimeout(60s)) != std::future_status::ready) {
        ADD_FAILURE() << "the search still waits for the catalogue after a minute";
        held = platform::FolderLock();
    }
    return run.get();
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

// While another program holds the catalogue (stopped while it prepares it), a start waits a few seconds,
// says why, and answers from what reads: the working file as it is, or the packaged file when there is
// none yet. It prepares nothing; a later start does.
TEST(StartsAtOnce, AStartThatAnotherProgramKeepsFromTheCatalogueAnswersAndPreparesNothing) {
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "a first start" : "an upgrade");
        CatalogueHome home;
        if (!firstStart) {
            ASSERT_EQ(zkxtest::runProgram({kOrbelinProgram, "search", "jazz"}).status, 0);
            execute(home.workingFile(),
                    "INSERT INTO user_selected_entities (id, type, subtype) VALUES (14, 0, 0)");
        }
        upgradePackagedFile(home.packagedFile());
        {
            auto held = holdTheCatalogue();
            const auto run = searchWhileHeld(held);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.out, "") << "the catalogue answered";
            EXPECT_NE(run.err.find("another program holds the catalogue"), std::string::npos) << run.err;
            EXPECT_EQ(fs::exists(home.workingFile()), !firstStart);
            if (!firstStart) {
                EXPECT_EQ(catalogueVersion(home.workingFile()), "1");
                EXPECT_EQ(rowsIn(home.workingFile(), "user_selected_entities"), 1);
            }
            EXPECT_EQ(leftBeside(home.workingFile()), std::vector<std::string>{});
        }
        const auto next = zkxtest::runProgram({kOrbelinProgram, "search", "jazz"});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(catalogueVersion(home.workingFile()), "2");
        EXPECT_EQ(rowsIn(home.workingFile(), "user_selected_entities"), firstStart ? 0 : 1);
    }
}

// SIGTERM ends a served run within 2 s, also when its end would wait for a first copy of the catalogue
// that another program keeps from it.
TEST(StartsAtOnce, AServedRunEndsSoonAfterSigtermWhileAnotherProgramHoldsTheCatalogue) {
    CatalogueHome home;
    zkxtest::OfflineNetwork offline;
    zkxtest::TempDir runtime;
    zkxtest::ScopedEnv ownRuntime("XDG_RUNTIME_DIR", runtime.path().c_str());
    auto held = holdTheCatalogue();
    const auto log = home.root() / "served.log";
    zkxtest::ChildProcess served(
        {kOrbelinProgram, "ui", "--serve", "--print-url", "--device", "phone", "--sink", "null"}, log);
    zkxtest::waitUntil("the served run's address", 60s, [&](std::string& seen) {
        seen = zkxtest::readFile(log);
        if (!served.running()) throw zkxtest::GiveUp("the run " + served.howItEnded() + ": " + seen);
        return seen.find("http://127.0.0.1:") != std::string::npos;
    });
    ASSERT_EQ(::kill(served.pid(), SIGTERM), 0);
    EXPECT_TRUE(zkxtest::waitFor(2s, [&] { return !served.running(); })) << zkxtest::readFile(log);
}
