/*
 * Checks how the working database is replaced by a newer packaged one without losing the user's
 * rows. A test builds a temporary home with both files, changes them with plain SQL, runs the
 * replacement and then reads the files back. The replacement reports its progress through a hook,
 * which the tests use to interfere at a chosen step, either by opening the file from a second
 * connection or by ending the process. Throughout, the working file must hold the old catalogue or
 * the new one, with the rows of the kept tables that can be read.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/ScopedFileSizeLimit.h"

namespace {

using zkxtest::CatalogueHome;
using zkxtest::execute;
using zkxtest::query;
using Step = ZKXDatabaseWrapper::ReplacementStep;

// The user's rows of every kept table, oldest first.
std::map<std::string, ZKXDatabaseRows> userRows(const std::filesystem::path& file) {
    // The table list comes from the wrapper itself, so a table added there is compared here
    // without a change to the tests. The order by rowid makes two snapshots comparable with ==,
    // and also checks that rows are carried over in their old order.
    std::map<std::string, ZKXDatabaseRows> rows;
    for (const auto& table : ZKXDatabaseWrapper::keptTables()) {
        rows[table] = query(file, "SELECT * FROM " + table + " ORDER BY rowid");
    }
    return rows;
}

std::string setting(const std::filesystem::path& file, const std::string& key) {
    auto rows = query(file, "SELECT value FROM settings WHERE key = ?", {key});
    return rows.empty() ? "<none>" : ZKXRowValue::text(rows[0], "value").value_or("<null>");
}

std::string radioName(const std::filesystem::path& file, std::int64_t id) {
    auto rows = query(file, "SELECT name FROM radio WHERE id = ?", {id});
    return rows.empty() ? "<none>" : ZKXRowValue::text(rows[0], "name").value_or("");
}

// A working file of version 1 holding user rows of every kind (favourites
// with old timestamps, a podcast, a chart song, a recording, an operation,
// statistics events, a cached stream), and a packaged file of version 2
// whose first station has another name.
void prepareVersions(const CatalogueHome& home) {
    // The working file has to be copied before the packaged one is edited below. In the other
    // order both would carry version 2 and no replacement would take place.
    ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
    execute(
        home.workingFile(),
        "PRAGMA journal_mode = WAL;"
        "INSERT INTO user_selected_entities(id, type, subtype, timestamp) VALUES "
        "(4, 0, 0, 1400000000), (2, 0, 1, 1400000001), (900, 2, 0, 1400000002), (77, 1, 1, 1400000003);"
        "INSERT INTO user_selected_entities(id, type, subtype) VALUES (5, 0, 0);"
        "INSERT INTO podcasts(id, name, artist, image_url, country_code, description) VALUES "
        "(900, 'A Podcast', 'Someone', 'https://img.example/p.png', 'gb', 'About things');"
        "INSERT INTO tops(id, name, artist, stream_url, itunes_url, image_url, country_code) VALUES "
        "(77, 'A Song', 'A Band', 'https://audio.example/a.m4a', 'https://store.example/77', '', 'us');"
        "INSERT INTO records(name, file_name, image_url, record_date, top_id) VALUES "
        "('FIP', 'FIP - 2024-01-01 10-00-00.mp3', '', '2024-01-01T10:00:00+0100', 0);"
        "INSERT INTO operations(object_id, operation_type, object_type, element, timestamp) VALUES "
        "(4, 2, 1, '{\"action\":\"add\"}', 1400000004);"
        "INSERT INTO app_usage_events(session_id, date, startup) VALUES ('s1', '2024-01-01T10:00:00+0100', "
        "0);"
        "INSERT INTO app_playback_events(radio, start_date, play_date, end_date, success, stream, "
        "stream_url, "
        "metadata, error_domain, error_code, error_description) VALUES "
        "(4, '2024-01-01T10:00:00+0100', '', '', 0, 1007, 'https://x.example/a', 1, 'Domain', 5, 'Failed');"
        "INSERT INTO app_song_events VALUES (4, 12, '2024-01-01T10:00:00+0100', '', 1, 'Artist - Title');"
        "INSERT INTO app_podcast_events VALUES (900, -1, '2024-01-01T10:00:00+0100', '', 30, 1);"
        "INSERT INTO last_open_urls(radio, stream, stream_url) VALUES (4, 1007, 'https://x.example/a');"
        "UPDATE settings SET value = '1800000000' WHERE key = 'setting_key.server_timestamp';");
    // Version and station name change together, so a test can tell from either one which catalogue
    // a file holds.
    execute(home.packagedFile(),
            "UPDATE settings SET value = '2' WHERE key = 'setting_key.database_version';"
            "UPDATE radio SET name = 'Renamed in version 2' WHERE id = 1;");
}

TEST(DatabaseReplacement, ANewVersionKeepsEveryUserRowWithTheNewCatalogue) {
    CatalogueHome home;
    prepareVersions(home);
    // An older file may carry columns the new schema dropped.
    execute(home.workingFile(), "ALTER TABLE podcasts ADD COLUMN legacy TEXT DEFAULT 'old'");
    // The snapshot is taken after the extra column was added, so each podcast row contains
    // "legacy". It is removed from the expectation because the new table has no such column, while
    // the rest of the row must survive.
    auto before = userRows(home.workingFile());
    for (auto& row : before["podcasts"]) row.erase("legacy");
    ASSERT_EQ(before["user_selected_entities"].size(), 5u);
    // The packaged file is made read-only to check that the copy does not inherit its mode: the
    // permissions checked at the end must be read and write for the owner alone.
    ASSERT_EQ(chmod(home.packagedFile().c_str(), 0444), 0);

    EXPECT_FALSE(ZKXDatabaseWrapper::bundleDBVersionEqualsToLibraryDBVersion());
    // Creating the shared instance prepares the working file, so the replacement has already run
    // when the checks below start.
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;

    EXPECT_EQ(userRows(home.workingFile()), before);
    EXPECT_EQ(radioName(home.workingFile(), 1), "Renamed in version 2");
    EXPECT_EQ(setting(home.workingFile(), "setting_key.database_version"), "2");
    // Settings belong to the catalogue and not to the user: the 1800000000 written to the working
    // file must give way to the packaged value. The cached stream in last_open_urls is dropped in
    // the same way.
    EXPECT_EQ(setting(home.workingFile(), "setting_key.server_timestamp"),
              setting(home.packagedFile(), "setting_key.server_timestamp"));
    EXPECT_TRUE(query(home.workingFile(), "SELECT * FROM last_open_urls").empty());
    // The new file is the working one: writable, WAL, nothing left beside it.
    EXPECT_TRUE(scoped.instance().executeUpdate(
        "INSERT INTO user_selected_entities(id, type, subtype) VALUES (?, 0, 0)", {std::int64_t{6}}));
    EXPECT_TRUE(home.temporaries().empty());
    EXPECT_FALSE(std::filesystem::exists(home.workingFile().string() + ".old"));
    EXPECT_EQ(std::filesystem::status(home.workingFile()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(scoped.instance().preparation().action, ZKXDatabaseWrapper::Preparation::Action::Replaced);
}

// A program that gave up waiting for another's preparation answers from the working file, and may
// open it while the replacement is being built: the file is kept, with what that program writes
// there, and the new catalogue waits for a start that finds it free.
TEST(DatabaseReplacement, AWorkingFileOpenedWhileItsReplacementIsBuiltIsKept) {
    CatalogueHome home;
    prepareVersions(home);
    const std::string favourite = "SELECT id FROM user_selected_entities WHERE id = 31";
    sqlite3* other = nullptr;
    ZKXDatabaseWrapper::setReplacementHookForTesting([&](Step step) {
        // At this step the kept rows have already been read and inserted into the new file.
        // Favourite 31, written to the working file now, is missing from that copy and would be
        // lost if the new file took its place.
        if (step != Step::KeptRowsInserted) return;
        ASSERT_EQ(sqlite3_open(home.workingFile().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(other, "INSERT INTO user_selected_entities(id, type, subtype) VALUES (31, 0, 0)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
    });
    const auto preparation = ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers();
    // The hook refers to local variables and would open and write the file again during the second
    // attempt below, so it is removed first.
    ZKXDatabaseWrapper::setReplacementHookForTesting(nullptr);
    EXPECT_EQ(preparation.action, ZKXDatabaseWrapper::Preparation::Action::Kept);
    EXPECT_EQ(setting(home.workingFile(), "setting_key.database_version"), "1");
    EXPECT_EQ(query(home.workingFile(), favourite).size(), 1u);
    EXPECT_TRUE(home.temporaries().empty());
    // This connection stays open until the first attempt has been checked, because it is what
    // makes the working file count as in use. Once it is closed, the next attempt can replace the
    // file, and favourite 31 is carried over with the other rows.
    sqlite3_close(other);

    EXPECT_EQ(ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers().action,
              ZKXDatabaseWrapper::Preparation::Action::Replaced);
    EXPECT_EQ(setting(home.workingFile(), "setting_key.database_version"), "2");
    EXPECT_EQ(query(home.workingFile(), favourite).size(), 1u);
}

TEST(DatabaseReplacement, ADamagedPackagedFileNeverReplacesTheWorkingOne) {
    CatalogueHome home;
    prepareVersions(home);
    zkxtest::damageTable(home.packagedFile(), "settings");
    const auto before = userRows(home.workingFile());

    // A packaged version that cannot be read counts as equal, so an ordinary start does not
    // attempt a replacement. The direct copy below skips that comparison and has to fail by
    // itself, with the reason in the error text.
    EXPECT_TRUE(ZKXDatabaseWrapper::bundleDBVersionEqualsToLibraryDBVersion());
    const auto preparation = ZKXDatabaseWrapper::copyDataBaseToLibrary();
    EXPECT_EQ(preparation.action, ZKXDatabaseWrapper::Preparation::Action::Failed);
    EXPECT_NE(preparation.error.find("cannot be read: database disk image is malformed"), std::string::npos)
        << preparation.error;
    EXPECT_EQ(userRows(home.workingFile()), before);
    EXPECT_EQ(setting(home.workingFile(), "setting_key.database_version"), "1");
}

TEST(DatabaseReplacement, AFullDiskKeepsTheWorkingFileAndLeavesNoPartialCopy) {
    CatalogueHome home;
    prepareVersions(home);
    const auto bytes = zkxtest::readFile(home.workingFile());
    {
        // A limit of 64 KiB on the file size makes writing the new file fail partway, much as a
        // full disk would. The inner block lifts the limit again before the results are checked.
        zkxtest::ScopedFileSizeLimit limit(64 * 1024);
        EXPECT_EQ(ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers().action,
                  ZKXDatabaseWrapper::Preparation::Action::Failed);
    }
    // Comparing bytes is stricter than comparing rows: a failed attempt may not alter the working
    // file at all.
    EXPECT_EQ(zkxtest::readFile(home.workingFile()), bytes);
    EXPECT_TRUE(home.temporaries().empty());
}

TEST(DatabaseReplacement, VersionComparison) {
    struct Case {
        const char* name;
        std::optional<std::string> working;  // none: no version row
        std::optional<std::string> packaged;
        bool replaced;
    };
    const Case cases[] = {
        {"same version", "1", "1", false},
        {"other version", "1", "2", true},
        {"no version row in either", std::nullopt, std::nullopt, false},
        {"no version row in the working file", std::nullopt, "1", true},
        {"no version row in the packaged file", "1", std::nullopt, true},
    };
    // Versions are compared for being different, not for being newer, and a missing row counts as
    // a value of its own: missing on both sides is equal, missing on one side is a difference.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogueHome home;
        ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
        for (const auto& [file, version] :
             {std::pair{home.workingFile(), c.working}, {home.packagedFile(), c.packaged}}) {
            if (version) {
                execute(file, "UPDATE settings SET value = ? WHERE key = 'setting_key.database_version'",
                        {*version});
            } else {
                execute(file, "DELETE FROM settings WHERE key = 'setting_key.database_version'");
            }
        }
        // The changed station name shows which catalogue is in place afterwards: "Working copy" is
        // gone after a replacement. The favourite must be there in either case.
        execute(
            home.workingFile(),
            "UPDATE radio SET name = 'Working copy' WHERE id = 2;"
            "INSERT INTO user_selected_entities(id, type, subtype, timestamp) VALUES (2, 0, 0, 1400000000);");
        // The bytes are read after the last edit, so a later difference can only come from the
        // version check or the copy.
        const auto bytes = zkxtest::readFile(home.workingFile());
        EXPECT_EQ(ZKXDatabaseWrapper::bundleDBVersionEqualsToLibraryDBVersion(), !c.replaced);

        ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers();
        if (c.replaced) {
            EXPECT_EQ(radioName(home.workingFile(), 2), "BBC Radio 4");
        } else {
            EXPECT_EQ(zkxtest::readFile(home.workingFile()), bytes);  // not even opened for writing
        }
        EXPECT_EQ(query(home.workingFile(), "SELECT * FROM user_selected_entities").size(), 1u);
    }
}

TEST(DatabaseReplacement, AnUnreadableWorkingFileIsKeptAsOld) {
    CatalogueHome home;
    // The folder must exist before the garbage can be written, since an output stream does not
    // create folders.
    ASSERT_TRUE(ZKXDatabaseWrapper::makeWorkingDirectoryIfNecessary(nullptr));
    // 8192 bytes of "x" lack the header that SQLite expects, so the file exists but cannot be read
    // as a database.
    const std::string garbage(8192, 'x');
    std::ofstream(home.workingFile(), std::ios::binary) << garbage;

    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    // The unreadable file is moved aside byte for byte, and the working file is then made from the
    // packaged one.
    EXPECT_EQ(zkxtest::readFile(home.workingFile().string() + ".old"), garbage);
    EXPECT_EQ(radioName(home.workingFile(), 2), "BBC Radio 4");
    EXPECT_EQ(scoped.instance().countResultForQueryWithFormat("SELECT * FROM country", {}), 10);
}

TEST(DatabaseReplacement, ADamagedKeptTableIsLeftOutAndTheOthersAreCarriedOver) {
    CatalogueHome home;
    prepareVersions(home);
    // The rows may still sit in the write-ahead log. The checkpoint moves them into the main file
    // first, so that the damage done there is what a reader meets.
    execute(home.workingFile(), "PRAGMA wal_checkpoint(TRUNCATE)");
    // This has to come before the damage, after which podcasts can no longer be read.
    auto before = userRows(home.workingFile());
    zkxtest::damageTable(home.workingFile(), "podcasts");

    const auto preparation = ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers();
    EXPECT_EQ(preparation.action, ZKXDatabaseWrapper::Preparation::Action::Replaced) << preparation.error;
    // The damaged table is expected to be empty in the new file, and the other tables complete.
    before["podcasts"].clear();
    EXPECT_EQ(userRows(home.workingFile()), before);
    EXPECT_EQ(setting(home.workingFile(), "setting_key.database_version"), "2");
    // Because some rows could not be carried over, the old file stays beside the new one. After a
    // complete replacement no such file is left.
    EXPECT_TRUE(std::filesystem::exists(home.workingFile().string() + ".old"));
}

TEST(DatabaseReplacement, AProcessKilledInTheMiddleLeavesAFileWithEveryUserRow) {
    struct Case {
        Step step;
        bool kill;  // SIGKILL, else _exit
    };
    // One case for each step at which the process may end, from reading the old rows to just after
    // the rename.
    const Case cases[] = {{Step::KeptRowsRead, true},
                          {Step::PackagedFileCopied, false},
                          {Step::KeptRowsInserted, true},
                          {Step::StaleFilesRemoved, false},
                          {Step::Renamed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        CatalogueHome home;
        prepareVersions(home);
        const auto before = userRows(home.workingFile());

        // The child ends in the middle of the replacement while the parent, which owns the
        // temporary home, looks at what was left on disk.
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ZKXDatabaseWrapper::setReplacementHookForTesting([&](Step step) {
                if (step != c.step) return;
                if (c.kill) raise(SIGKILL);
                // _exit skips destructors and exit handlers, so the child can neither tidy up
                // after the replacement nor remove the home that the parent still needs.
                _exit(3);
            });
            ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers();
            // Reached only if the hook never fired. The status 0 then fails the parent's check,
            // which wants a signal or status 3, so a step that is no longer reported cannot pass
            // unnoticed.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.kill) {
            ASSERT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        }

        // The file left behind opens with every user row, old or new catalogue.
        EXPECT_EQ(userRows(home.workingFile()), before);
        const auto version = setting(home.workingFile(), "setting_key.database_version");
        // The rename is the moment of the switch: a process ended at an earlier step leaves
        // version 1 in place, and one ended right after it leaves version 2.
        EXPECT_EQ(version, c.step == Step::Renamed ? "2" : "1");
        // The next start finishes the work.
        ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
        // For the first four cases this start replaces the file again; for the last one the
        // versions already match. The user rows must be the same either way, with none lost or
        // doubled.
        EXPECT_EQ(userRows(home.workingFile()), before);
        EXPECT_EQ(setting(home.workingFile(), "setting_key.database_version"), "2");
    }
}

}  // namespace
