// The catalogue file under faults, with real files and real processes: damaged
// and cut-short files, a disk that fills up during a replacement, and the tool
// killed with SIGKILL while it copies the packaged catalogue for the first
// time or replaces the working one. Each time the system keeps working, says
// what went wrong, and every stored user row is still there.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/runloop/RunLoop.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedTmpfs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zkxtest::CatalogueHome;
using zkxtest::execute;
using zkxtest::query;

const std::string kZkx = std::string(ZKX_TOOLS_DIR) + "/zkx";
const std::string kOrbelinCommand = std::string(ZKX_TOOLS_DIR) + "/orbelin";

// The user's rows of every table a replacement keeps, oldest first; none when
// the file cannot be read.
std::map<std::string, ZKXDatabaseRows> userRows(const fs::path& file) {
    std::map<std::string, ZKXDatabaseRows> rows;
    auto db = ZKXDatabase::open(file, ZKXDatabase::OpenMode::ReadOnly);
    if (!db) return rows;
    for (const auto& table : ZKXDatabaseWrapper::keptTables()) {
        auto result = db->executeQuery("SELECT * FROM " + table + " ORDER BY rowid");
        if (!result) return {};
        while (result->next()) rows[table].push_back(result->resultDictionary());
        if (result->failed()) return {};
    }
    return rows;
}

std::string version(const fs::path& file) {
    auto rows = query(file, "SELECT value FROM settings WHERE key = 'setting_key.database_version'");
    return rows.empty() ? "<none>" : ZKXRowValue::text(rows[0], "value").value_or("<null>");
}

std::int64_t stations(const fs::path& file) {
    auto rows = query(file, "SELECT count(*) AS n FROM radio");
    return rows.empty() ? -1 : std::get<std::int64_t>(rows[0].at("n"));
}

// Favourites, a recording, a pending operation and a listening event in the
// working file (made from the packaged one at version 1).
void addUserRows(const fs::path& working) {
    execute(
        working,
        "INSERT INTO user_selected_entities(id, type, subtype, timestamp) VALUES "
        "(4, 0, 0, 1400000000), (2, 0, 1, 1400000001);"
        "INSERT INTO records(name, file_name, image_url, record_date, top_id) VALUES "
        "('FIP', 'FIP - 2024-01-01 10-00-00.mp3', '', '2024-01-01T10:00:00+0100', 0);"
        "INSERT INTO operations(object_id, operation_type, object_type, element, timestamp) VALUES "
        "(4, 2, 1, '{\"action\":\"add\"}', 1400000004);"
        "INSERT INTO app_song_events VALUES (4, 12, '2024-01-01T10:00:00+0100', '', 1, 'Artist - Title');");
}

// The working file made from the packaged one with the rows of addUserRows, which it answers.
std::map<std::string, ZKXDatabaseRows> workingFileWithUserRows(const CatalogueHome& home) {
    EXPECT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
    addUserRows(home.workingFile());
    return userRows(home.workingFile());
}

// Makes the packaged file version 2 and `megabytes` larger, so that copying it
// takes long enough to be caught in the middle.
void makeBigVersionTwo(const fs::path& packaged, int megabytes) {
    execute(packaged,
            "UPDATE settings SET value = '2' WHERE key = 'setting_key.database_version';"
            "CREATE TABLE padding(bytes BLOB);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(megabytes) + ") INSERT INTO padding SELECT randomblob(1048576) FROM n;");
}

std::uintmax_t sizeOf(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// `zkx db init` (or another `zkx db` command) started as a real process and
// killed with SIGKILL as soon as `moment` holds (or left to finish when it ends
// first). Answers whether the kill came before the end.
bool initKilledWhen(const fs::path& log, const std::function<bool()>& moment,
                    const std::vector<std::string>& command = {"init"}) {
    std::vector<std::string> words = {kZkx, "db"};
    words.insert(words.end(), command.begin(), command.end());
    zkxtest::ChildProcess child(words, log);
    const auto deadline = std::chrono::steady_clock::now() + platform::RunLoop::scaledTimeout(60s);
    while (child.running() && !moment() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    const bool killed = child.running() && ::kill(child.pid(), SIGKILL) == 0;
    child.stop(0ms);
    return killed;
}

}  // namespace

TEST(CatalogueFaults, DamagedOrCutShortWorkingFilesGiveBackTheCatalogueAndLoseNoRow) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& working)> harm;
        // The user rows can still be read, so they are carried into the new file;
        // otherwise the harmed file is kept aside, byte for byte, for a repair.
        bool rowsReadable;
    };
    const Case cases[] = {
        {"cut to its first page", [](const fs::path& f) { fs::resize_file(f, 4096); }, false},
        {"cut in half", [](const fs::path& f) { fs::resize_file(f, sizeOf(f) / 2); }, false},
        {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }, false},
        {"settings page overwritten", [](const fs::path& f) { zkxtest::damageTable(f, "settings"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueHome home;
        ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
        addUserRows(home.workingFile());
        const auto before = userRows(home.workingFile());
        c.harm(home.workingFile());
        const auto harmed = zkxtest::readFile(home.workingFile());

        const auto run = zkxtest::runProgram({kZkx, "db", "search", "BBC"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("BBC"), std::string::npos) << run.out;
        EXPECT_EQ(version(home.workingFile()), "1");
        if (c.rowsReadable) {
            EXPECT_EQ(userRows(home.workingFile()), before);
        } else {
            EXPECT_TRUE(zkxtest::readFile(home.workingFile().string() + ".old") == harmed)
                << "the harmed file is not kept";
        }
    }
}

TEST(CatalogueFaults, ADamagedUserTableIsReportedAndNothingIsThrownAway) {
    CatalogueHome home;
    ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
    addUserRows(home.workingFile());
    zkxtest::damageTable(home.workingFile(), "user_selected_entities");

    // The catalogue itself still answers; a read of the damaged table is an error line, not an
    // empty list.
    const auto search = zkxtest::runProgram({kZkx, "db", "search", "BBC"});
    EXPECT_EQ(search.status, 0) << search.err;
    const auto favourites = zkxtest::runProgram({kZkx, "db", "sql", "SELECT * FROM user_selected_entities"});
    EXPECT_NE(favourites.status, 0) << favourites.out;
    EXPECT_NE((favourites.out + favourites.err).find("malformed"), std::string::npos) << favourites.err;
    // The file is neither replaced nor set aside: what is left of the rows stays for a repair.
    EXPECT_FALSE(fs::exists(home.workingFile().string() + ".old"));
    EXPECT_EQ(version(home.workingFile()), "1");
}

TEST(CatalogueFaults, ADamagedOrCutShortPackagedFileIsAnErrorAndAGoodOneIsTakenNextTime) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& packaged)> harm;
        bool working;  // a working file with user rows exists already
    };
    const auto versionTwo = [](const fs::path& f) {
        execute(f, "UPDATE settings SET value = '2' WHERE key = 'setting_key.database_version';");
    };
    const Case cases[] = {
        {"first copy of a file cut in half", [](const fs::path& f) { fs::resize_file(f, sizeOf(f) / 2); },
         false},
        {"first copy of a damaged file", [](const fs::path& f) { zkxtest::damageTable(f, "settings"); },
         false},
        {"replacement by a file cut in half",
         [&](const fs::path& f) {
             versionTwo(f);
             fs::resize_file(f, sizeOf(f) / 2);
         },
         true},
        {"replacement by a damaged file",
         [&](const fs::path& f) {
             versionTwo(f);
             zkxtest::damageTable(f, "settings");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueHome home;
        const auto good = zkxtest::readFile(home.packagedFile());
        std::map<std::string, ZKXDatabaseRows> before;
        if (c.working) {
            ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
            addUserRows(home.workingFile());
            before = userRows(home.workingFile());
        }
        c.harm(home.packagedFile());

        const auto init = zkxtest::runProgram({kZkx, "db", "init"});
        EXPECT_EQ(init.status, 1) << init.out << init.err;
        EXPECT_NE((init.out + init.err).find("malformed"), std::string::npos) << init.out << init.err;
        if (c.working) {
            EXPECT_EQ(userRows(home.workingFile()), before);
        }
        EXPECT_TRUE(home.temporaries().empty());

        // A sound packaged file (the next installation) is taken, with every user row.
        std::ofstream(home.packagedFile(), std::ios::binary | std::ios::trunc) << good;
        if (c.working) versionTwo(home.packagedFile());
        const auto again = zkxtest::runProgram({kZkx, "db", "init"});
        EXPECT_EQ(again.status, 0) << again.out << again.err;
        EXPECT_EQ(stations(home.workingFile()), stations(home.packagedFile()));
        if (c.working) {
            EXPECT_EQ(userRows(home.workingFile()), before);
        }
    }
}

// Zeros every page of `packaged` that reading its version does not need, as a download whose file
// was made to its full size and then got only those pages.
void zeroedButItsVersionPages(const fs::path& packaged) {
    std::string bytes = zkxtest::readFile(packaged);
    const auto pageSize = static_cast<std::size_t>(
        std::get<std::int64_t>(query(packaged, "PRAGMA page_size").at(0).at("page_size")));
    const fs::path trial = packaged.string() + ".trial";
    const auto versionReads = [&] {
        std::ofstream(trial, std::ios::binary | std::ios::trunc) << bytes;
        auto db = ZKXDatabase::open(trial, ZKXDatabase::OpenMode::ReadOnly);
        auto result =
            db ? db->executeQuery("SELECT value FROM settings WHERE key = 'setting_key.database_version'")
               : std::nullopt;
        return result && result->next() && result->stringForColumn("value") == "2";
    };
    for (std::size_t page = 1; page * pageSize < bytes.size(); ++page) {
        const std::string kept = bytes.substr(page * pageSize, pageSize);
        bytes.replace(page * pageSize, pageSize, std::string(pageSize, '\0'));
        if (!versionReads()) bytes.replace(page * pageSize, pageSize, kept);
    }
    fs::remove(trial);
    std::ofstream(packaged, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(CatalogueFaults, APackagedFileDamagedBeyondItsVersionPageIsNeverUsed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& packaged)> harm;
    };
    const Case cases[] = {
        {"nothing but its version pages", zeroedButItsVersionPages},
        {"a page of a kept table damaged",
         [](const fs::path& f) { zkxtest::damageTable(f, "user_selected_entities"); }},
        {"a page of the stations damaged", [](const fs::path& f) { zkxtest::damageTable(f, "radio"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueHome home;
        const auto before = workingFileWithUserRows(home);
        execute(home.packagedFile(),
                "UPDATE settings SET value = '2' WHERE key = 'setting_key.database_version';");
        c.harm(home.packagedFile());
        ASSERT_EQ(version(home.packagedFile()), "2");

        // Neither this start nor the next sets the user's file aside or takes the damaged one.
        for (const int start : {1, 2}) {
            SCOPED_TRACE(start);
            const auto init = zkxtest::runProgram({kZkx, "db", "init"});
            EXPECT_EQ(init.status, 1) << init.out << init.err;
            EXPECT_NE(init.out.find("the packaged catalogue " + home.packagedFile().string() + " is damaged"),
                      std::string::npos)
                << init.out;
            EXPECT_EQ(version(home.workingFile()), "1");
            EXPECT_EQ(userRows(home.workingFile()), before);
            EXPECT_FALSE(fs::exists(home.workingFile().string() + ".old"));
            EXPECT_TRUE(home.temporaries().empty());
        }

        // Nor is it copied where there is no working file yet.
        fs::remove(home.workingFile());
        const auto first = zkxtest::runProgram({kZkx, "db", "init"});
        EXPECT_EQ(first.status, 1) << first.out << first.err;
        EXPECT_NE(first.out.find("the packaged catalogue " + home.packagedFile().string() + " is damaged"),
                  std::string::npos)
            << first.out;
        // Nothing is created in its place, and the next start tries again.
        EXPECT_FALSE(fs::exists(home.workingFile()));
        EXPECT_TRUE(home.temporaries().empty());
    }
}

TEST(CatalogueFaults, EveryUnreadableWorkingFileIsKeptAsideNoneOverwritten) {
    CatalogueHome home;
    workingFileWithUserRows(home);
    std::vector<std::string> kept;
    for (const int next : {2, 3, 4}) {
        SCOPED_TRACE(next);
        fs::resize_file(home.workingFile(), 4096);
        kept.push_back(zkxtest::readFile(home.workingFile()));
        execute(home.packagedFile(), "UPDATE settings SET value = '" + std::to_string(next) +
                                         "' WHERE key = 'setting_key.database_version';");

        const auto init = zkxtest::runProgram({kZkx, "db", "init"});
        EXPECT_EQ(init.status, 0) << init.out << init.err;
        EXPECT_EQ(version(home.workingFile()), std::to_string(next));
        const std::string old = home.workingFile().string() + ".old";
        const std::string name = next == 2 ? old : old + "." + std::to_string(next - 1);
        EXPECT_NE(init.out.find("\"kept_aside\":\"" + name + "\""), std::string::npos) << init.out;
        // Each file set aside, which may hold the only copy of the user's rows, is still there.
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const std::string aside = i == 0 ? old : old + "." + std::to_string(i + 1);
            EXPECT_TRUE(zkxtest::readFile(aside) == kept[i]) << aside << " is not the file set aside";
        }
    }
}

TEST(CatalogueFaults, AFullDiskDuringAReplacementKeepsTheWorkingFileWhole) {
    CatalogueHome home;
    // The Documents folder on a small file system of its own: room for the
    // working file and a little more, not for a second copy.
    const fs::path documents = home.workingFile().parent_path().parent_path();
    const auto packagedSize = sizeOf(home.packagedFile());
    zkxtest::ScopedTmpfs disk(documents, packagedSize * 2 + 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.unavailableReason();
    ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
    addUserRows(home.workingFile());
    execute(home.packagedFile(),
            "UPDATE settings SET value = '2' WHERE key = 'setting_key.database_version';"
            "CREATE TABLE padding(bytes BLOB); INSERT INTO padding VALUES (randomblob(" +
                std::to_string(packagedSize * 2) + "));");
    const auto before = userRows(home.workingFile());

    const auto init = zkxtest::runProgram({kZkx, "db", "init"});
    EXPECT_EQ(init.status, 1) << init.out << init.err;
    EXPECT_NE((init.out + init.err).find("No space left on device"), std::string::npos) << init.err;
    EXPECT_EQ(userRows(home.workingFile()), before);
    EXPECT_TRUE(home.temporaries().empty());

    // The catalogue still answers from the kept file.
    const auto search = zkxtest::runProgram({kZkx, "db", "search", "BBC"});
    EXPECT_EQ(search.status, 0) << search.err;
    EXPECT_NE(search.out.find("BBC"), std::string::npos);
}

TEST(CatalogueFaults, KilledDuringTheFirstCopyTheNextStartCopiesTheWholeCatalogue) {
    int killed = 0;
    for (const double share : {0.0, 0.5, 0.9}) {
        SCOPED_TRACE(share);
        CatalogueHome home;
        makeBigVersionTwo(home.packagedFile(), 48);
        const auto packagedSize = sizeOf(home.packagedFile());

        // Half way, a search that the packaged file answers while the copy runs.
        killed += initKilledWhen(
            home.root() / "zkx.log",
            [&] {
                const auto copied = home.temporaryCopySize();
                return copied && *copied >= packagedSize * share;
            },
            share == 0.5 ? std::vector<std::string>{"search", "BBC"} : std::vector<std::string>{"init"});
        // Never a working file that is not the whole packaged one.
        if (fs::exists(home.workingFile())) {
            EXPECT_EQ(sizeOf(home.workingFile()), packagedSize);
        }

        const auto init = zkxtest::runProgram({kZkx, "db", "init"});
        EXPECT_EQ(init.status, 0) << init.err;
        EXPECT_EQ(version(home.workingFile()), "2");
        EXPECT_EQ(stations(home.workingFile()), stations(home.packagedFile()));
        EXPECT_EQ(query(home.workingFile(), "PRAGMA integrity_check").at(0).begin()->second,
                  ZKXDatabaseValue(std::string("ok")));
        EXPECT_TRUE(home.temporaries().empty());
    }
    EXPECT_GT(killed, 0) << "every run ended before it could be killed";
}

TEST(CatalogueFaults, KilledDuringAReplacementEveryUserRowSurvives) {
    int killed = 0;
    for (const double share : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(share);
        CatalogueHome home;
        ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
        addUserRows(home.workingFile());
        makeBigVersionTwo(home.packagedFile(), 48);
        const auto packagedSize = sizeOf(home.packagedFile());
        const auto before = userRows(home.workingFile());
        ASSERT_FALSE(before.empty());

        // 1.0: once the copy is whole, while the kept rows go in.
        killed += initKilledWhen(home.root() / "zkx.log", [&] {
            const auto copied = home.temporaryCopySize();
            return copied && *copied >= packagedSize * share;
        });
        EXPECT_EQ(userRows(home.workingFile()), before);

        const auto init = zkxtest::runProgram({kZkx, "db", "init"});
        EXPECT_EQ(init.status, 0) << init.err;
        EXPECT_EQ(version(home.workingFile()), "2");
        EXPECT_EQ(userRows(home.workingFile()), before);
        EXPECT_TRUE(home.temporaries().empty());
    }
    EXPECT_GT(killed, 0) << "every run ended before it could be killed";
}

// A working catalogue on a read-only mount is read as it is, also where SQLite can make no WAL files
// beside it and where a crash left its WAL there, and the run says once that nothing can be stored. A
// newer packaged catalogue cannot replace it there: the working file answers all the same.
TEST(CatalogueFaults, AWorkingFileOnAReadOnlyMountIsReadAndNothingIsStored) {
    if (!zkxtest::ChildProcess::findProgram("unshare") ||
        zkxtest::runProgram({"unshare", "-m", "true"}).status != 0)
        GTEST_SKIP() << "no mount namespaces here (they need root) for a read-only mount";
    const std::string rename = "UPDATE radio SET name = 'Readonly Mount Radio' WHERE id = 1";
    struct Case {
        const char* name;
        std::function<void(const CatalogueHome& home)> prepare;
    };
    const Case cases[] = {
        {"closed whole", [&](const CatalogueHome& home) { execute(home.workingFile(), rename); }},
        {"with the WAL a crash left",
         [&](const CatalogueHome& home) {
             auto db = ZKXDatabase::open(home.workingFile(), ZKXDatabase::OpenMode::ReadWrite);
             ASSERT_TRUE(db);
             sqlite3_db_config(db->connection().get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             ASSERT_TRUE(db->executeStatements("PRAGMA wal_autocheckpoint = 0; " + rename));
             db->close();
             ASSERT_TRUE(fs::exists(home.workingFile().string() + "-wal"));
         }},
        {"beside a newer packaged catalogue",
         [&](const CatalogueHome& home) {
             execute(home.workingFile(), rename);
             execute(home.packagedFile(),
                     "UPDATE settings SET value = '2' WHERE key = 'setting_key.database_version'");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueHome home;
        ASSERT_EQ(zkxtest::runProgram({kZkx, "db", "init"}).status, 0);
        c.prepare(home);
        const auto run = zkxtest::runProgram(
            {"unshare", "-m", "sh", "-c", "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"",
             home.workingFile().parent_path().string(), kOrbelinCommand, "search", "Readonly Mount"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "1\tReadonly Mount Radio\n");
        const auto said = run.err.find("nothing can be stored");
        EXPECT_NE(said, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("nothing can be stored", said + 1), std::string::npos)
            << "said once: " << run.err;
        EXPECT_EQ(run.err.find("executeQuery failed"), std::string::npos) << run.err;
    }
}
