/*
 * Runs ZKXDatabaseWrapper against a temporary catalogue home and checks the life of its working
 * file: copied from the packaged file at the first start, kept at the next, removed together with
 * its WAL. Further tests cover queries, updates, transactions and trips, both on an open
 * connection and after close. A hook stops the first copy just before its rename, so that the
 * tests can see what reads, writes and the wrapper's end do in the meantime. Each test makes its
 * CatalogueHome before the wrapper, because the wrapper's start already looks for the files there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/FileAttributes.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/Gate.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;
using zkxtest::CatalogueHome;

// Gives "" for no rows as well as for a null or missing column, so a match with a text that is not
// empty proves both a row and a value.
std::string textOf(const ZKXDatabaseRows& rows, const char* column) {
    return rows.empty() ? "" : ZKXRowValue::text(rows.front(), column).value_or("");
}

TEST(ZKXDatabaseWrapper, FirstStartCopiesThePackagedFileWritableInWalMode) {
    CatalogueHome home;
    // The packaged file is made read-only, so the insert below succeeds only if the copy does not
    // take over that mode.
    ASSERT_EQ(chmod(home.packagedFile().c_str(), 0444), 0);
    EXPECT_FALSE(ZKXDatabaseWrapper::databaseFileExist());
    EXPECT_EQ(ZKXDatabaseWrapper::workingDirectory(), home.root() / "home" / "Documents" / "KestarOSX");
    EXPECT_EQ(ZKXDatabaseWrapper::bundleDatabaseFilePath(), home.packagedFile());

    // The checks above come first because starting the wrapper creates the working file.
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    auto& wrapper = ZKXDatabaseWrapper::sharedInstance();
    EXPECT_EQ(&wrapper, &scoped.instance());
    EXPECT_EQ(wrapper.preparation().action, ZKXDatabaseWrapper::Preparation::Action::Copied);
    EXPECT_TRUE(ZKXDatabaseWrapper::databaseFileExist());
    EXPECT_EQ(textOf(wrapper.executeQuery("PRAGMA journal_mode"), "journal_mode"), "wal");
    EXPECT_EQ(textOf(wrapper.executeQuery("PRAGMA synchronous"), "synchronous"), "1");  // NORMAL
    EXPECT_TRUE(wrapper.executeUpdate("INSERT INTO settings(key, value) VALUES(?, ?)",
                                      {std::string("written"), std::string("yes")}));
    EXPECT_EQ(
        textOf(wrapper.executeQuery("SELECT value FROM settings WHERE key = 'setting_key.database_version'"),
               "value"),
        "1");
    // The backup exclusion is set where the file system keeps user attributes.
    if (platform::FileAttributes::setExtendedAttribute(home.root() / "resources" / "deployment.json", "probe",
                                                       "1")) {
        // The expected value is a single byte of value 1, not the digit "1". The probe goes to
        // another file, so it cannot stand in for the wrapper's own attribute.
        EXPECT_EQ(platform::FileAttributes::extendedAttribute(home.workingFile(), "com.apple.MobileBackup"),
                  std::string(1, '\1'));
    }
}

// Holds the first copy, whole and checked, before its rename until opened (at
// the latest at its end). Made before the wrapper, so that the wrapper's end
// comes first.
class HeldFirstCopy {
public:
    HeldFirstCopy() {
        ZKXDatabaseWrapper::setReplacementHookForTesting([this](ZKXDatabaseWrapper::ReplacementStep step) {
            // Other replacement steps pass straight through; only the first copy is held.
            if (step != ZKXDatabaseWrapper::ReplacementStep::FirstCopyChecked) return;
            // Set before the wait: set after it, the flag would stay false until the gate opened,
            // and a test waiting for reached() before calling open() would time out.
            reached_ = true;
            gate_.wait();
        });
    }
    ~HeldFirstCopy() {
        gate_.open();
        // The hook captures this object, so it is taken away before the gate and the flag are
        // destroyed.
        ZKXDatabaseWrapper::setReplacementHookForTesting(nullptr);
    }
    // Not copyable, because the installed hook points to this very object.
    HeldFirstCopy(const HeldFirstCopy&) = delete;
    HeldFirstCopy& operator=(const HeldFirstCopy&) = delete;

    bool reached() const { return reached_; }
    void open() { gate_.open(); }

private:
    zkxtest::Gate gate_;
    // Atomic because the copying thread sets it while the test's thread reads it.
    std::atomic<bool> reached_{false};
};

TEST(ZKXDatabaseWrapper, DuringTheFirstCopyThePackagedFileAnswersAndWritesWaitForTheWorkingFile) {
    CatalogueHome home;
    HeldFirstCopy held;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    auto& wrapper = scoped.instance();
    const std::string insert = "INSERT INTO settings(key, value) VALUES(?, ?)";
    const auto row = [](const char* key) {
        return ZKXDatabaseArguments{std::string(key), std::string("mine")};
    };

    // Every way of writing, asked for while the copy runs.
    std::vector<std::future<bool>> writes;
    // Each write gets a thread of its own, since it blocks until the working file is there. The
    // test's thread stays free to read and then to open the gate.
    const auto write = [&](std::function<bool()> call) {
        writes.push_back(std::async(std::launch::async, std::move(call)));
    };
    write([&] { return wrapper.executeUpdate(insert, row("update")); });
    write([&] {
        bool ok = false;
        wrapper.executeTransaction(
            [&](ZKXDatabase& db, bool&) { ok = db.executeUpdate(insert, row("transaction")); });
        return ok;
    });
    // A statement that writes, asked for as a query.
    write([&] {
        // An insert returns no rows whether it worked or failed, so success is read from the
        // capture.
        ZKXDatabaseWrapper::FailureCapture capture;
        wrapper.executeQueryWithFormat(insert, row("query"));
        return !capture.firstFailure();
    });
    // A write among the reads of a trip, which go to the packaged file.
    write([&] {
        bool ok = false;
        wrapper.inOneTrip([&] {
            // The write is tried only after the read has found stations, so true stands for both.
            ok = wrapper.countResultForQueryWithFormat("SELECT * FROM radio", {}) > 0 &&
                 wrapper.executeUpdate(insert, row("trip"));
        });
        return ok;
    });
    // The connection the catalogue update writes through.
    auto queue = std::async(std::launch::async, [&] { return wrapper.dataQueue(); });

    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return held.reached(); }, 10s));
    // The copy is whole but not yet renamed, so nothing exists under the working name.
    EXPECT_FALSE(ZKXDatabaseWrapper::databaseFileExist());
    // These reads run on the thread that opens the gate later; if they waited for the copy, the
    // test would hang here.
    EXPECT_EQ(
        wrapper.countResultForQueryWithFormat("SELECT id FROM radio WHERE country = ?", {std::int64_t{3}}),
        8);
    EXPECT_EQ(
        textOf(wrapper.executeQueryWithFormat("SELECT name FROM country WHERE id = ?", {std::int64_t{3}}),
               "name"),
        "France");
    // A wait of zero only asks for the state and does not block on writes that need the gate.
    for (auto& pending : writes) EXPECT_NE(pending.wait_for(0s), std::future_status::ready);
    EXPECT_NE(queue.wait_for(0s), std::future_status::ready);
    held.open();

    // Getting every result also waits for every write, so the counts below see them all.
    for (auto& pending : writes) EXPECT_TRUE(pending.get());
    EXPECT_EQ(queue.get()->path(), home.workingFile());
    EXPECT_EQ(wrapper.preparation().action, ZKXDatabaseWrapper::Preparation::Action::Copied);
    // Every row is in the working file, which the reads now use; the packaged file is as it was.
    const std::string mine = "SELECT key FROM settings WHERE value = 'mine'";
    // Four rows, with the keys update, transaction, query and trip. This query names the file by
    // its path while the next goes through the wrapper, so equal counts show that the wrapper's
    // reads have moved to the working file.
    EXPECT_EQ(zkxtest::query(home.workingFile(), mine).size(), 4u);
    EXPECT_EQ(wrapper.countResultForQueryWithFormat(mine, {}), 4);
    EXPECT_TRUE(zkxtest::query(home.packagedFile(), mine).empty());
    EXPECT_EQ(textOf(wrapper.executeQuery("PRAGMA journal_mode"), "journal_mode"), "wal");
}

TEST(ZKXDatabaseWrapper, AWrapperEndedDuringTheFirstCopyWaitsForTheCopyToBeWhole) {
    CatalogueHome home;
    HeldFirstCopy held;
    // Held by pointer so that the test chooses when, and on which thread, the wrapper ends.
    auto wrapper = std::make_unique<ZKXDatabaseWrapper>();
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return held.reached(); }, 10s));
    // Closed meanwhile: its statements fail, and the copy opens no connection for it.
    wrapper->close();
    EXPECT_TRUE(wrapper->executeQuery("SELECT 1").empty());
    // The wrapper's end blocks until the copy is finished. Run on this thread, it would never let
    // the test reach held.open().
    auto ended = std::async(std::launch::async, [&] { wrapper.reset(); });
    EXPECT_NE(ended.wait_for(0s), std::future_status::ready);
    held.open();
    ended.get();

    // The next start keeps the copy.
    EXPECT_TRUE(home.temporaries().empty());
    ZKXDatabaseWrapper next;
    // Kept, not Copied, shows that the first wrapper's copy was completed although that wrapper
    // had been closed.
    EXPECT_EQ(next.preparation().action, ZKXDatabaseWrapper::Preparation::Action::Kept);
    EXPECT_EQ(next.countResultForQueryWithFormat("SELECT id FROM radio WHERE country = ?", {std::int64_t{3}}),
              8);
}

TEST(ZKXDatabaseWrapper, WithoutAPackagedFileTheWorkingFileStartsEmpty) {
    CatalogueHome home(CatalogueHome::Packaged::None);
    EXPECT_EQ(ZKXDatabaseWrapper::bundleDatabaseFilePath(), std::nullopt);
    EXPECT_FALSE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
    platformtest::CapturedLog log;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    // With nothing to copy the wrapper still starts, and callers get no rows and a count of 0.
    EXPECT_TRUE(scoped.instance().executeQuery("SELECT * FROM radio").empty());
    EXPECT_EQ(scoped.instance().countResultForQueryWithFormat("SELECT * FROM radio", {}), 0);
}

TEST(ZKXDatabaseWrapper, QueryFormsAndTheirFailures) {
    CatalogueHome home;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    auto& wrapper = scoped.instance();

    auto rows = wrapper.executeQueryWithFormat("SELECT id, name FROM country WHERE id IN (?, ?) ORDER BY id",
                                               {std::int64_t{1}, std::int64_t{3}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(ZKXRowValue::text(rows[1], "name"), "France");
    EXPECT_EQ(
        wrapper.countResultForQueryWithFormat("SELECT id FROM radio WHERE country = ?", {std::int64_t{3}}),
        8);

    {
        platformtest::CapturedLog log;
        EXPECT_TRUE(wrapper.executeQuery("SELEKT 1").empty());
        EXPECT_EQ(wrapper.countResultForQueryWithFormat("SELECT * FROM nowhere", {}), 0);
        EXPECT_FALSE(wrapper.executeUpdate("INSERT INTO nowhere VALUES (?)", {std::int64_t{1}}));
        // Three statements failed but only two lines are logged: the failed update reports through
        // its return value alone. The count's line names executeQuery because it runs as a query.
        EXPECT_EQ(log.text(),
                  "SELEKT 1: executeQuery failed: near \"SELEKT\": syntax error\n"
                  "SELECT * FROM nowhere: executeQuery failed: no such table: nowhere\n");
    }

    // Asynchronous: the block gets the rows on the main queue, after the call returned.
    std::atomic<int> delivered{0};
    bool onMain = false;
    ZKXDatabaseRows asyncRows;
    wrapper.executeQuery("SELECT code FROM country WHERE id = ?", {std::int64_t{5}}, [&](ZKXDatabaseRows r) {
        onMain = platform::Queue::main().isCurrent();
        asyncRows = std::move(r);
        ++delivered;
    });
    // Blocks are delivered while runUntil turns the main run loop, which has not happened yet.
    EXPECT_EQ(delivered, 0);
    {
        platformtest::CapturedLog log;
        wrapper.executeQuery("SELEKT 2", [&](ZKXDatabaseRows r) {
            EXPECT_TRUE(r.empty());
            ++delivered;
        });
        // No block: the statement still runs.
        wrapper.executeQueryWithFormat("INSERT INTO settings(key, value) VALUES(?, ?)",
                                       {std::string("async"), std::string("ran")}, nullptr);
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return delivered == 2; }, 10s));
        // The insert has no block to raise delivered, so the loop is run until idle before the log
        // is compared.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        EXPECT_EQ(log.text(), "SELEKT 2: executeQuery failed: near \"SELEKT\": syntax error\n");
    }
    EXPECT_TRUE(onMain);
    EXPECT_EQ(textOf(asyncRows, "code"), "es");
    EXPECT_EQ(textOf(wrapper.executeQuery("SELECT value FROM settings WHERE key = 'async'"), "value"), "ran");
}

TEST(ZKXDatabaseWrapper, TransactionsAndCallsFromTheDatabaseQueue) {
    CatalogueHome home;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    auto& wrapper = scoped.instance();
    const std::string insert = "INSERT INTO settings(key, value) VALUES(?, ?)";

    // One failing statement rolls back the whole list.
    wrapper.executeUpdates({insert, "INSERT INTO nowhere VALUES (1)", insert},
                           {{std::string("a"), std::string("1")}, {}, {std::string("b"), std::string("2")}});
    // The row "a" went in before the failure and "b" was due after it; 0 shows that neither
    // stayed.
    EXPECT_EQ(wrapper.countResultForQueryWithFormat("SELECT * FROM settings WHERE key IN ('a', 'b')", {}), 0);
    // Lists of different lengths run the statements both hold.
    wrapper.executeUpdates({insert, insert}, {{std::string("a"), std::string("1")}});
    // Two statements but one list of arguments: only the first pair runs, which leaves the single
    // row "a".
    EXPECT_EQ(wrapper.countResultForQueryWithFormat("SELECT * FROM settings WHERE key IN ('a', 'b')", {}), 1);

    // Wrapper calls made inside a transaction block run inline on the queue.
    long long seen = -1;
    wrapper.executeTransaction([&](ZKXDatabase& db, bool& rollback) {
        db.executeUpdate(insert, {std::string("inside"), std::string("1")});
        // The row is not committed yet, and is visible because the call shares the transaction's
        // connection. Queued and waited for instead, the call would wait for the block it is in.
        seen = wrapper.countResultForQueryWithFormat("SELECT * FROM settings WHERE key = 'inside'", {});
        wrapper.executeUpdate(insert, {std::string("inside too"), std::string("1")});
        // Undoes both rows, including the one written through the wrapper, which shows that its
        // update joined this transaction.
        rollback = true;
    });
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(wrapper.countResultForQueryWithFormat("SELECT * FROM settings WHERE key LIKE 'inside%'", {}),
              0);

    // A series of calls in one trip runs on the queue, the calls inline.
    bool onQueue = false;
    std::string read;
    wrapper.inOneTrip([&] {
        onQueue = wrapper.dataQueue()->isCurrent();
        wrapper.executeUpdate(insert, {std::string("trip"), std::string("7")});
        read = textOf(wrapper.executeQuery("SELECT value FROM settings WHERE key = 'trip'"), "value");
    });
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(read, "7");
    {
        // The caller's capture hears of a statement of the trip that failed.
        ZKXDatabaseWrapper::FailureCapture capture;
        platformtest::CapturedLog log;
        wrapper.inOneTrip([&] { wrapper.executeQuery("SELECT * FROM nowhere"); });
        // The capture holds SQLite's message alone, without the statement that precedes it in the
        // log.
        EXPECT_EQ(capture.firstFailure(), std::optional<std::string>("no such table: nowhere"));
    }

    // reloadDataBase opens a new connection with the functions; close ends them all.
    wrapper.reloadDataBase();
    // SQLite has no distance function of its own, so this answers only if the new connection
    // registered it.
    EXPECT_EQ(textOf(wrapper.executeQuery("SELECT distance(0, 0, 0, 0) AS d"), "d"), "0");
    wrapper.close();
    EXPECT_EQ(wrapper.dataQueue(), nullptr);
    EXPECT_TRUE(wrapper.executeQuery("SELECT 1").empty());
    EXPECT_FALSE(wrapper.executeUpdate(insert, {std::string("c"), std::string("3")}));
    // Without a connection the trip's work still runs, its statements failing as alone.
    bool ran = false;
    wrapper.inOneTrip([&] { ran = wrapper.executeQuery("SELECT 1").empty(); });
    EXPECT_TRUE(ran);
    std::atomic<bool> called{false};
    wrapper.executeQuery("SELECT 1", [&](ZKXDatabaseRows rows) {
        EXPECT_TRUE(rows.empty());
        called = true;
    });
    // The block holds called by reference, so the test must not end before it has run.
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return called.load(); }, 10s));
}

TEST(ZKXDatabaseWrapper, RemovingTheFileTakesItsWalWithIt) {
    CatalogueHome home;
    ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
    const auto wal = std::filesystem::path(home.workingFile().string() + "-wal");
    std::ofstream(wal) << "stale";
    EXPECT_TRUE(ZKXDatabaseWrapper::removeDatabaseFile());
    EXPECT_FALSE(std::filesystem::exists(wal));
    // Nothing is left to remove the second time, which is reported as false.
    EXPECT_FALSE(ZKXDatabaseWrapper::removeDatabaseFile());
    // A WAL left beside the working path never meets a newly copied file.
    std::ofstream(wal) << "stale";
    ASSERT_TRUE(ZKXDatabaseWrapper::copyDatabaseFromMainBundle());
    EXPECT_FALSE(std::filesystem::exists(wal));
    // A count gives one row even for an empty table, so this shows that the copy opens and has a
    // radio table, not how many stations it holds.
    EXPECT_EQ(zkxtest::query(home.workingFile(), "SELECT count(*) AS n FROM radio").size(), 1u);

    platform::Error error;
    EXPECT_TRUE(ZKXDatabaseWrapper::makeWorkingDirectoryIfNecessary(&error));
    std::filesystem::remove_all(ZKXDatabaseWrapper::workingDirectory());
    // A plain file in the folder's place makes its creation fail whatever rights the test runs
    // with.
    std::ofstream(ZKXDatabaseWrapper::workingDirectory()) << "a file where the folder belongs";
    EXPECT_FALSE(ZKXDatabaseWrapper::makeWorkingDirectoryIfNecessary(&error));
    EXPECT_FALSE(error.domain.empty());
}

}  // namespace
