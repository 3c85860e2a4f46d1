/*
 * Keeps the app's SQLite file in the working folder, opens one connection queue to it and runs
 * queries, updates and transactions through that queue. Construction prepares the folder, then
 * installs or replaces the database file, and opens the connection last. When the packaged file's
 * version text differs from the working one's, a new file is built beside the working file, filled
 * with the rows of the kept tables and renamed over it. Later calls take a copy of the queue
 * pointer under a mutex and work without holding it. Synchronous calls block their caller, while
 * those with a completion block run on a global queue and answer on the main queue.
 */
#include "ZKXDataProvider/ZKXDatabaseWrapper.h"

#include <exception>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "ZKXDataProvider/CustomFuntions.h"
#include "platform/FileAttributes.h"
#include "platform/FileSync.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Queue.h"
#include "platform/Utils.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkingFolder = "KestarOSX";
constexpr const char* kDatabaseFile = "KestarOSX.sqlite";
constexpr const char* kVersionQuery = "select value from settings where key = 'setting_key.database_version'";
constexpr const char* kBackupAttribute = "com.apple.MobileBackup";

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ZKXDatabaseWrapper>& sharedSlot() {
    static std::shared_ptr<ZKXDatabaseWrapper> slot;
    return slot;
}

ZKXDatabaseWrapper::ReplacementHook& replacementHook() {
    static ZKXDatabaseWrapper::ReplacementHook hook;
    return hook;
}

// Tells the test hook which replacement step has just finished; with no hook set it does nothing.
void reached(ZKXDatabaseWrapper::ReplacementStep step) {
    if (replacementHook()) replacementHook()(step);
}

// Appends to the whole file name instead of replacing the extension, because SQLite names its
// companions that way: "KestarOSX.sqlite" gives "KestarOSX.sqlite-wal".
fs::path withSuffix(const fs::path& file, const char* suffix) {
    return fs::path(file.string() + suffix);
}

// Removes a database file together with its journal, WAL and shared-memory files.
void removeWithCompanions(const fs::path& file) {
    std::error_code ec;
    // The empty suffix stands for the database file itself. A file that is missing is no error for
    // fs::remove.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(withSuffix(file, suffix), ec);
}

// Copies `from` to `to`, leaving `to` readable and writable by the user.
bool copyWritable(const fs::path& from, const fs::path& to) {
    // Companions left by an earlier copy go first, since SQLite could apply an old journal or WAL
    // to the new content.
    removeWithCompanions(to);
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
        platform::log("ZKXDatabaseWrapper: cannot copy %s to %s: %s", from.c_str(), to.c_str(),
                      ec.message().c_str());
        return false;
    }
    // copy_file carries the source's permissions over, so a read-only packaged file would give a
    // copy that cannot be updated.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    return !ec;
}

// The version text of a database file; none when it does not open.
std::optional<std::string> versionOf(const fs::path& file, ZKXDatabase::OpenMode mode) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    auto db = ZKXDatabase::open(file, mode);
    if (!db) return std::nullopt;
    std::string version;
    // A file that opens but yields no version row gives an empty text, not none. It can therefore
    // still compare as different and be replaced, while a file that does not open is left alone.
    if (auto result = db->executeQuery(kVersionQuery)) {
        if (result->next()) version = result->stringForColumn("value").value_or("");
    }
    return version;
}

using KeptRows = std::map<std::string, ZKXDatabaseRows>;

// Returns none both when the statement fails and when stepping breaks off midway, so a partial
// result never passes for a complete one.
std::optional<ZKXDatabaseRows> readAll(ZKXDatabase& db, const std::string& sql) {
    auto result = db.executeQuery(sql);
    if (!result) return std::nullopt;
    ZKXDatabaseRows rows;
    while (result->next()) {
        auto row = result->resultDictionary();
        if (!row.empty()) rows.push_back(std::move(row));
    }
    if (result->failed()) return std::nullopt;
    return rows;
}

// Readable and Unreadable both let the replacement go on, the latter after the old file has been
// set aside. InUse stops it, because content still in the WAL would be lost.
enum class Readability { Readable, Unreadable, InUse };

// Reads the rows of the kept tables, oldest first, and leaves the file
// checkpointed (no WAL content left beside it).
Readability readKeptRows(const fs::path& file, KeptRows& kept) {
    // Opened for writing because the checkpoint below has to move WAL content into the main file.
    auto db = ZKXDatabase::open(file, ZKXDatabase::OpenMode::ReadWrite);
    if (!db) return Readability::Unreadable;
    auto tables = readAll(*db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables) return Readability::Unreadable;
    std::set<std::string> names;
    for (const auto& row : *tables) {
        if (auto name = ZKXRowValue::text(row, "name")) names.insert(*name);
    }
    bool readable = true;
    for (const auto& table : ZKXDatabaseWrapper::keptTables()) {
        // A table that the working file does not have is no failure; it simply gets no entry in
        // the result.
        if (!names.count(table)) continue;
        const std::string from = "SELECT * FROM " + ZKXDatabase::quotedIdentifier(table);
        // Rowid order lets the rows be inserted again in their old sequence. Tables made WITHOUT
        // ROWID reject that ordering, hence the second attempt without it.
        auto rows = readAll(*db, from + " ORDER BY rowid");
        if (!rows) rows = readAll(*db, from);
        if (!rows) {
            platform::log("ZKXDatabaseWrapper: cannot read %s: %s", table.c_str(),
                          db->lastErrorMessage().c_str());
            // One bad table marks the file as unreadable, but the loop goes on so that the rows of
            // the other tables are still saved.
            readable = false;
            continue;
        }
        kept[table] = std::move(*rows);
    }
    // TRUNCATE moves the committed WAL content into the database file and cuts the WAL to zero
    // bytes. The caller later deletes the WAL, so this has to come first.
    db->executeStatements("PRAGMA wal_checkpoint(TRUNCATE)");
    db->close();
    std::error_code ec;
    auto walSize = fs::file_size(withSuffix(file, "-wal"), ec);
    // A missing WAL sets the error code and an empty one has size 0; both pass. Bytes left over
    // mean the checkpoint did not finish, for instance because another connection is reading, and
    // this result outranks an unreadable table.
    if (!ec && walSize > 0) return Readability::InUse;
    return readable ? Readability::Readable : Readability::Unreadable;
}

// Keeps an unreadable working file as "<file>.old" (hard-linked, so that the
// working path never goes missing), with its WAL and shared-memory files.
void keepUnreadableFile(const fs::path& file) {
    const fs::path old = withSuffix(file, ".old");
    // One kept copy exists at a time: an earlier ".old" file and its companions make way for the
    // new one.
    removeWithCompanions(old);
    std::error_code ec;
    // The link gives the same content a second name. The later rename replaces just the working
    // name, so the old content lives on under ".old". A plain copy serves where links are not
    // possible.
    fs::create_hard_link(file, old, ec);
    if (ec) fs::copy_file(file, old, fs::copy_options::overwrite_existing, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(withSuffix(file, suffix), ignored)) {
            // SQLite looks for a WAL by the database's name, so the companions must take the new
            // name too. This has to happen before the caller deletes the stale files beside the
            // working path.
            fs::rename(withSuffix(file, suffix), withSuffix(old, suffix), ignored);
        }
    }
    platform::log("ZKXDatabaseWrapper: the unreadable database was kept as %s", old.c_str());
}

}  // namespace

// Creation and the shared instance.

ZKXDatabaseWrapper::ZKXDatabaseWrapper() {
    // The order matters: the folder must exist before a file is copied into it, and the file must
    // be settled before a connection opens it.
    makeWorkingDirectoryIfNecessary(nullptr);
    copyDataBaseToLibrary();
    reloadDataBase();
}

ZKXDatabaseWrapper::~ZKXDatabaseWrapper() {
    close();
}

ZKXDatabaseWrapper& ZKXDatabaseWrapper::sharedInstance() {
    // The lock is held while the instance is built, so that callers arriving together wait and get
    // the same one. The mutex is not recursive: nothing the constructor runs, a replacement hook
    // included, may call this method.
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) slot.reset(new ZKXDatabaseWrapper());
    return *slot;
}

ZKXDatabaseWrapper::ScopedSharedInstanceForTesting::ScopedSharedInstanceForTesting()
    : current_(new ZKXDatabaseWrapper()) {
    // The new instance was built in the initialiser list, before the lock, so its file work does
    // not hold up other users of the slot.
    std::lock_guard lock(sharedMutex());
    previous_ = std::exchange(sharedSlot(), current_);
}

ZKXDatabaseWrapper::ScopedSharedInstanceForTesting::~ScopedSharedInstanceForTesting() {
    {
        // The previous instance goes back into the slot before the temporary one is closed, so a
        // new caller does not pick up an instance that is being closed.
        std::lock_guard lock(sharedMutex());
        sharedSlot() = std::move(previous_);
    }
    current_->close();
}

void ZKXDatabaseWrapper::setReplacementHookForTesting(ReplacementHook hook) {
    replacementHook() = std::move(hook);
}

// Connection.

std::shared_ptr<ZKXDatabaseQueue> ZKXDatabaseWrapper::dataQueue() const {
    // Hands out a shared pointer, so a caller can go on using the queue object after a reload has
    // put another in its place, and mutex_ need not be held during database work.
    std::lock_guard lock(mutex_);
    return dataQueue_;
}

// Closes the present connection before opening the next. If opening or setting up throws, the
// wrapper is left without a queue: inDatabase then returns false and queries give no rows.
void ZKXDatabaseWrapper::reloadDataBase() {
    close();
    std::shared_ptr<ZKXDatabaseQueue> queue;
    try {
        queue = ZKXDatabaseQueue::databaseQueueWithPath(databaseFilePath());
        if (queue) {
            CustomFuntions::addCustomFunctions(*queue);
            CustomFuntions::addPragmas(*queue);
        }
    } catch (const std::exception& e) {
        platform::log("ZKXDatabaseWrapper: cannot open the database: %s", e.what());
        queue.reset();
    }
    std::lock_guard lock(mutex_);
    dataQueue_ = std::move(queue);
}

void ZKXDatabaseWrapper::close() {
    std::shared_ptr<ZKXDatabaseQueue> queue;
    {
        std::lock_guard lock(mutex_);
        // The pointer is taken out under the lock but closed after it, so that a slow close does
        // not block dataQueue(). A second call finds null and does nothing.
        queue = std::exchange(dataQueue_, nullptr);
    }
    if (queue) queue->close();
}

// True means that the work ran to its end without throwing. It says nothing about whether its SQL
// succeeded, so callers have to record that themselves.
bool ZKXDatabaseWrapper::inDatabase(const std::function<void(ZKXDatabase& db)>& work) {
    auto queue = dataQueue();
    if (!queue) return false;
    try {
        queue->inDatabase(work);
        return true;
    } catch (const std::exception& e) {
        platform::log("ZKXDatabaseWrapper: %s", e.what());
    } catch (...) {
        platform::log("ZKXDatabaseWrapper: unknown exception");
    }
    return false;
}

// Returns none for a failure and an empty list for a query that matched nothing. Rows gathered
// before a failing step are dropped.
std::optional<ZKXDatabaseRows> ZKXDatabaseWrapper::collectRows(ZKXDatabase& db, const std::string& sql,
                                                               const ZKXDatabaseArguments& arguments) {
    std::optional<ZKXDatabaseRows> rows;
    if (auto result = db.executeQuery(sql, arguments)) {
        rows.emplace();
        while (result->next()) rows->push_back(result->resultDictionary());
        if (result->failed()) rows.reset();
    }
    if (!rows) platform::log("%s: executeQuery failed: %s", sql.c_str(), db.lastErrorMessage().c_str());
    return rows;
}

// Queries.

ZKXDatabaseRows ZKXDatabaseWrapper::executeQuery(const std::string& sql) {
    return executeQueryWithFormat(sql, {});
}

void ZKXDatabaseWrapper::executeQuery(const std::string& sql, RowsBlock completedBlock) {
    executeQueryWithFormat(sql, {}, std::move(completedBlock));
}

void ZKXDatabaseWrapper::executeQuery(const std::string& sql, ZKXDatabaseArguments withArguments,
                                      RowsBlock completedBlock) {
    executeQueryWithFormat(sql, std::move(withArguments), std::move(completedBlock));
}

// Runs on the connection queue and blocks until the rows are there. A failure is logged but looks
// the same to the caller as a query without matches.
ZKXDatabaseRows ZKXDatabaseWrapper::executeQueryWithFormat(const std::string& sql,
                                                           const ZKXDatabaseArguments& withArguments) {
    ZKXDatabaseRows rows;
    inDatabase([&](ZKXDatabase& db) {
        if (auto collected = collectRows(db, sql, withArguments)) rows = std::move(*collected);
    });
    return rows;
}

// Returns at once. The statement runs from a global queue on the connection queue, and the block
// then gets the rows on the main queue.
void ZKXDatabaseWrapper::executeQueryWithFormat(const std::string& sql, ZKXDatabaseArguments withArguments,
                                                RowsBlock completedBlock) {
    // The connection queue is taken now: a later reload does not redirect
    // a query already asked for.
    auto queue = dataQueue();
    platform::Queue::global().async(
        [queue, sql, arguments = std::move(withArguments), block = std::move(completedBlock)]() mutable {
            ZKXDatabaseRows rows;
            // Without a connection, or after a failed query, the block is still called, with an
            // empty list, so a caller waiting for it is not left hanging.
            if (queue) {
                try {
                    queue->inDatabase([&](ZKXDatabase& db) {
                        if (auto collected = collectRows(db, sql, arguments)) rows = std::move(*collected);
                    });
                } catch (const std::exception& e) {
                    platform::log("ZKXDatabaseWrapper: %s", e.what());
                }
            }
            if (!block) return;
            platform::Queue::main().async(
                [block = std::move(block), rows = std::move(rows)]() mutable { block(std::move(rows)); });
        });
}

// Counts the rows the statement returns and does not read a number from them: a query giving five
// rows yields 5, whereas "select count(*) ..." yields 1. A failure, even after some rows, gives 0.
long long ZKXDatabaseWrapper::countResultForQueryWithFormat(const std::string& sql,
                                                            const ZKXDatabaseArguments& withArguments) {
    long long count = 0;
    inDatabase([&](ZKXDatabase& db) {
        auto result = db.executeQuery(sql, withArguments);
        if (result) {
            while (result->next()) ++count;
            if (result->failed()) count = 0;
        }
        if (!result || result->failed()) {
            platform::log("%s: executeQuery failed: %s", sql.c_str(), db.lastErrorMessage().c_str());
        }
    });
    return count;
}

// False covers a missing connection, an exception and a refused statement alike.
bool ZKXDatabaseWrapper::executeUpdate(const std::string& sql, const ZKXDatabaseArguments& withArguments) {
    bool ok = false;
    inDatabase([&](ZKXDatabase& db) { ok = db.executeUpdate(sql, withArguments); });
    return ok;
}

void ZKXDatabaseWrapper::executeUpdate(const std::string& sql) {
    executeUpdate(sql, {});
}

void ZKXDatabaseWrapper::executeUpdates(const std::vector<std::string>& sqls,
                                        const std::vector<ZKXDatabaseArguments>& withArguments) {
    executeTransaction([&](ZKXDatabase& db, bool& rollback) {
        // Statements and arguments are paired by position, and the shorter list decides: three
        // statements with two argument lists run the first two.
        const std::size_t count = std::min(sqls.size(), withArguments.size());
        // The first failing statement sets the rollback flag, which ends the loop and asks the
        // transaction to undo the earlier ones.
        for (std::size_t i = 0; i < count && !rollback; ++i)
            rollback = !db.executeUpdate(sqls[i], withArguments[i]);
    });
}

// The caller gets no result: a missing connection returns silently and an exception is just
// logged. A block that needs to know the outcome must note it itself.
void ZKXDatabaseWrapper::executeTransaction(const TransactionBlock& block) {
    auto queue = dataQueue();
    if (!queue) return;
    try {
        queue->inTransaction(block);
    } catch (const std::exception& e) {
        platform::log("ZKXDatabaseWrapper: %s", e.what());
    }
}

// Places.

fs::path ZKXDatabaseWrapper::workingDirectory() {
    return platform::Paths::documents() / kWorkingFolder;
}

fs::path ZKXDatabaseWrapper::databaseFilePath() {
    return workingDirectory() / kDatabaseFile;
}

std::optional<fs::path> ZKXDatabaseWrapper::bundleDatabaseFilePath() {
    auto path = platform::Paths::resources() / kDatabaseFile;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

// Tables whose rows survive a change of the packaged file. A table not listed here takes its
// content from the packaged file, so rows the user added to it are gone after a replacement. The
// list's order is also the order of insertion.
const std::vector<std::string>& ZKXDatabaseWrapper::keptTables() {
    static const std::vector<std::string> tables = {"user_selected_entities",
                                                    "podcasts",
                                                    "tops",
                                                    "records",
                                                    "operations",
                                                    "app_usage_events",
                                                    "app_playback_events",
                                                    "app_song_events",
                                                    "app_podcast_events"};
    return tables;
}

// File preparation.

bool ZKXDatabaseWrapper::makeWorkingDirectoryIfNecessary(platform::Error* error) {
    const auto folder = workingDirectory();
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    // The error argument may be null; the return value alone then tells whether the folder is
    // there.
    if (ec && error) *error = Utils::errorWithDomain(ec.category().name(), ec.value(), ec.message());
    return !ec;
}

// Puts the packaged file at the working path without carrying rows over. It is copied to ".new"
// first and then renamed, so a copy that breaks off never shows up under the working name.
bool ZKXDatabaseWrapper::copyDatabaseFromMainBundle() {
    makeWorkingDirectoryIfNecessary(nullptr);
    auto bundle = bundleDatabaseFilePath();
    if (!bundle) return false;
    const auto working = databaseFilePath();
    const auto temporary = withSuffix(working, ".new");
    if (!copyWritable(*bundle, temporary)) return false;
    // A WAL left by an earlier file must not be applied to the new one.
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(withSuffix(working, suffix), ec);
    fs::rename(temporary, working, ec);
    return !ec;
}

bool ZKXDatabaseWrapper::removeDatabaseFile() {
    const auto working = databaseFilePath();
    std::error_code ec;
    bool removed = fs::remove(working, ec);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        fs::remove(withSuffix(working, suffix), ignored);
    }
    // Also false when there was no database file to remove.
    return removed && !ec;
}

bool ZKXDatabaseWrapper::databaseFileExist() {
    std::error_code ec;
    return fs::exists(databaseFilePath(), ec);
}

void ZKXDatabaseWrapper::copyDataBaseToLibrary() {
    if (!databaseFileExist()) {
        copyDatabaseFromMainBundle();
    } else {
        copyDBFromBundleIfLibraryDBVersionDiffers();
    }
    // Set after every preparation, because a replacement puts a different file at this path and
    // the attribute belongs to the file, not to its name.
    addSkipBackupAttributeToItemAtURL(databaseFilePath());
}

// Answers true whenever the versions cannot be compared, that is with no packaged file or with
// either file failing to open, so that the working file is left as it is. The texts are compared
// for equality alone: a lower packaged version also counts as different.
bool ZKXDatabaseWrapper::bundleDBVersionEqualsToLibraryDBVersion() {
    auto bundle = bundleDatabaseFilePath();
    if (!bundle) return true;
    auto working = versionOf(databaseFilePath(), ZKXDatabase::OpenMode::ReadWrite);
    auto packaged = versionOf(*bundle, ZKXDatabase::OpenMode::ReadOnly);
    if (!working || !packaged) return true;
    return *working == *packaged;
}

// Builds the new database under ".new" and leaves the working file's name in place until the final
// rename. Each early return thus keeps the old database in use, and the next start tries again.
void ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers() {
    if (bundleDBVersionEqualsToLibraryDBVersion()) return;
    auto bundle = bundleDatabaseFilePath();
    if (!bundle) return;
    const auto working = databaseFilePath();
    const auto temporary = withSuffix(working, ".new");
    removeWithCompanions(temporary);

    KeptRows kept;
    const Readability readability = readKeptRows(working, kept);
    // Nothing has been changed at the working path yet, so giving up here costs just the delay.
    if (readability == Readability::InUse) {
        platform::log("ZKXDatabaseWrapper: %s is in use; the new catalogue waits for the next start",
                      working.c_str());
        return;
    }
    reached(ReplacementStep::KeptRowsRead);

    if (!copyWritable(*bundle, temporary)) return;
    reached(ReplacementStep::PackagedFileCopied);

    auto db = ZKXDatabase::open(temporary, ZKXDatabase::OpenMode::ReadWrite);
    if (!db) {
        removeWithCompanions(temporary);
        return;
    }
    // The new file is renamed into place whole: no journal may stay beside it.
    // It is synchronised once, before the rename, instead of at every commit.
    db->executeStatements("PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF");
    db->beginTransaction();
    for (const auto& table : keptTables()) {
        // Tables that were absent or could not be read have no entry and keep what the packaged
        // file holds.
        if (auto it = kept.find(table); it != kept.end())
            copyDBFromBundleIfLibraryDBVersionDiffers_aux(*db, it->second, table);
    }
    if (!db->commit()) {
        platform::log("ZKXDatabaseWrapper: cannot carry the user's rows over: %s",
                      db->lastErrorMessage().c_str());
        db->close();
        removeWithCompanions(temporary);
        return;
    }
    db->close();
    // With synchronous off, SQLite has not forced anything to disk. Renaming before this step
    // could, after a power cut, leave the working name on a file with missing content.
    if (!platform::FileSync::syncFile(temporary)) {
        platform::log("ZKXDatabaseWrapper: cannot write %s to disk", temporary.c_str());
        removeWithCompanions(temporary);
        return;
    }
    reached(ReplacementStep::KeptRowsInserted);

    if (readability == Readability::Unreadable) {
        // Done once the new file is complete, and before the removal below, which would otherwise
        // delete the WAL that belongs to the unreadable file.
        keepUnreadableFile(working);
    }
    std::error_code ec;
    // These belong to the old file, and SQLite could apply them to the new one under the same
    // name. For a readable file the checkpoint has already emptied its WAL.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(withSuffix(working, suffix), ec);
    reached(ReplacementStep::StaleFilesRemoved);

    // Both names are in one directory, so the rename swaps the file in a single step: an opener
    // finds either the old database or the new one. On success it also clears any error left by
    // the removals above.
    fs::rename(temporary, working, ec);
    if (ec) {
        platform::log("ZKXDatabaseWrapper: cannot replace %s: %s", working.c_str(), ec.message().c_str());
        removeWithCompanions(temporary);
        return;
    }
    // The rename is a change to the directory, which needs its own synchronisation to outlast a
    // power cut.
    platform::FileSync::syncDirectory(working.parent_path());
    reached(ReplacementStep::Renamed);
}

// Inserts saved rows into the new file using the columns both schemas share. A row with id, title
// and flag, for a table that no longer has flag, becomes an insert of id and title with two
// placeholders. Columns new to the table get their defaults.
void ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers_aux(ZKXDatabase& db,
                                                                       const ZKXDatabaseRows& args,
                                                                       const std::string& tableName) {
    if (args.empty()) return;
    std::set<std::string> columns;
    if (auto result = db.executeQuery("SELECT name FROM pragma_table_info(?)", {tableName})) {
        while (result->next()) {
            if (auto name = result->stringForColumn("name")) columns.insert(*name);
        }
    }
    // No columns means that the new schema lacks the table or could not be read; its rows are then
    // not carried over.
    if (columns.empty()) return;
    for (const auto& row : args) {
        std::string names;
        std::string placeholders;
        ZKXDatabaseArguments values;
        for (const auto& [column, value] : row) {
            if (!columns.count(column)) continue;
            if (!values.empty()) {
                names += ",";
                placeholders += ",";
            }
            names += ZKXDatabase::quotedIdentifier(column);
            placeholders += "?";
            // Names, placeholders and values grow together, so the value at each position matches
            // its column.
            values.push_back(value);
        }
        if (values.empty()) continue;
        const std::string sql = "insert into " + ZKXDatabase::quotedIdentifier(tableName) + "(" + names +
                                ") values(" + placeholders + ")";
        // A row that collides with one the packaged file holds is skipped.
        db.executeUpdate(sql, values);
    }
}

bool ZKXDatabaseWrapper::addSkipBackupAttributeToItemAtURL(const fs::path& url) {
    // The attribute's value is a single byte of value 1, not the character "1".
    return platform::FileAttributes::setExtendedAttribute(url, kBackupAttribute, std::string(1, '\1'));
}
