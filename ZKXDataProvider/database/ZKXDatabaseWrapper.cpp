#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "ZKXDataProvider/ZKXSearchStatements.h"
#include "ZKXDataProvider/database/CustomFuntions.h"
#include "platform/Log.h"
#include "platform/Utils.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/FileAttributes.h"
#include "platform/storage/FileSync.h"
#include "platform/storage/FolderLock.h"
#include "platform/storage/Paths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkingFolder = "KestarOSX";
constexpr const char* kDatabaseFile = "KestarOSX.sqlite";
constexpr const char* kVersionQuery = "select value from settings where key = 'setting_key.database_version'";
constexpr const char* kBackupAttribute = "com.apple.MobileBackup";
// The name the working file is attached under while its rows are carried over.
constexpr const char* kKeptSchema = "kept";
// What a preparation's temporary file is named after the working one's name.
constexpr const char* kTemporaryMark = ".new";

ZKXDatabaseWrapper::ReplacementHook& replacementHook() {
    static ZKXDatabaseWrapper::ReplacementHook hook;
    return hook;
}

void reached(ZKXDatabaseWrapper::ReplacementStep step) {
    if (replacementHook()) replacementHook()(step);
}

fs::path withSuffix(const fs::path& file, const char* suffix) {
    return fs::path(file.string() + suffix);
}

// Removes a database file together with its journal, WAL and shared-memory files.
void removeWithCompanions(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(withSuffix(file, suffix), ec);
}

// The user's own files are readable and writable by the user alone.
constexpr fs::perms kUserOnly = fs::perms::owner_read | fs::perms::owner_write;

// Copies `from` to `to`, readable and writable by the user alone; nothing is
// left at `to` when the copy fails (a full disk). Answers why it failed.
std::optional<std::string> copyUserOnly(const fs::path& from, const fs::path& to) {
    removeWithCompanions(to);
    std::error_code ec;
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
        fs::permissions(to, kUserOnly, fs::perm_options::replace, ec);
        if (!ec) return std::nullopt;
    }
    // A copy cut short by a full disk is reported by the library as an I/O error:
    // say what the user can act on.
    std::error_code spaceError;
    const auto free = fs::space(to.parent_path(), spaceError).available;
    if (ec == std::errc::io_error && !spaceError && free < fs::file_size(from, spaceError))
        ec = std::make_error_code(std::errc::no_space_on_device);
    const std::string why = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    platform::log("ZKXDatabaseWrapper: %s", why.c_str());
    removeWithCompanions(to);
    return why;
}

// A failure that only a damaged working file causes: its table is left out
// (and the file kept as ".old"); any other failure ends the replacement.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Another program has the file open and is writing it, or holds it locked: the
// file is in use, never damaged.
bool isInUse(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The version text of a database file (the empty text without a version row).
struct Version {
    enum class Read { Done, NotOpened, Failed };
    Read read = Read::NotOpened;
    std::string text;   // Done
    std::string error;  // Failed: SQLite's message
    int code = 0;       // Failed: SQLite's code
};

Version versionOf(const fs::path& file, ZKXDatabase::OpenMode mode) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {};
    auto db = ZKXDatabase::open(file, mode);
    if (!db) return {};
    Version version{Version::Read::Done, "", "", 0};
    auto result = db->executeQuery(kVersionQuery);
    if (result && result->next()) version.text = result->stringForColumn("value").value_or("");
    if (!result || result->failed())
        version = {Version::Read::Failed, "", db->lastErrorMessage(), db->lastErrorCode()};
    return version;
}

// Why `file` cannot be written where it lies (a read-only file system, a file or folder the user
// may not write); none when it can. SQLite makes its WAL's files beside the file.
std::optional<std::string> whyUnwritable(const fs::path& file) {
    for (const auto& path : {file, file.parent_path()}) {
        if (::access(path.c_str(), W_OK) != 0) return path.string() + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

// How a working file that cannot be written is read: read-only, or, where SQLite cannot make its WAL's
// shared-memory file beside it on a read-only file system, as a file that nothing changes. None when
// neither reads it.
std::optional<ZKXDatabase::OpenMode> readingModeOf(const fs::path& file) {
    for (const auto mode : {ZKXDatabase::OpenMode::ReadOnly, ZKXDatabase::OpenMode::Immutable}) {
        auto db = ZKXDatabase::open(file, mode);
        if (!db) continue;
        auto schema = db->executeQuery("SELECT count(*) FROM sqlite_master");
        if (schema && schema->next() && !schema->failed()) return mode;
    }
    return std::nullopt;
}

enum class Readability { Readable, Unreadable, InUse };

// Checks the working file before its rows are carried over. Another program
// that has it open holds it (SQLite's last connection to close takes the WAL
// away, so a WAL left after this check's connection is another's), or keeps it
// busy: InUse, never Unreadable, which sets the file aside.
Readability checkWorkingFile(const fs::path& file) {
    auto db = ZKXDatabase::open(file, ZKXDatabase::OpenMode::ReadWrite);
    if (!db) return Readability::Unreadable;
    Readability readability = Readability::Readable;
    if (auto schema = db->executeQuery("SELECT count(*) FROM sqlite_master");
        !schema || !schema->next() || schema->failed()) {
        readability = isInUse(db->lastErrorCode()) ? Readability::InUse : Readability::Unreadable;
    }
    db->close();
    std::error_code ec;
    if (readability == Readability::Readable && fs::exists(withSuffix(file, "-wal"), ec))
        return Readability::InUse;
    return readability;
}

// The first problem SQLite's quick check finds in the database attached to
// `db` as `schema`; none when it finds none.
std::optional<std::string> damageIn(ZKXDatabase& db, const std::string& schema) {
    auto result = db.executeQuery("PRAGMA " + ZKXDatabase::quotedIdentifier(schema) + ".quick_check(1)");
    if (!result) return db.lastErrorMessage();
    std::optional<std::string> problem;
    if (result->next()) {
        const auto text = result->stringForColumn("quick_check").value_or("");
        if (text != "ok") problem = text;
    }
    if (result->failed()) return db.lastErrorMessage();
    return problem;
}

// Why the copy of the packaged catalogue at `copy` must not be used (a
// download cut short, a damaged page); none when it is whole.
std::optional<std::string> damagedPackagedCopy(ZKXDatabase& copy, const fs::path& packaged) {
    const auto problem = damageIn(copy, "main");
    if (!problem) return std::nullopt;
    return "the packaged catalogue " + packaged.string() + " is damaged (" + sqlite3_errstr(SQLITE_CORRUPT) +
           "): " + *problem;
}

// A name beside `file` that nothing uses: "<file>.old", else "<file>.old.2",
// ".old.3", ... so that a file kept earlier, which may hold the user's rows,
// is never overwritten.
fs::path unusedOldName(const fs::path& file) {
    std::error_code ec;
    fs::path old = withSuffix(file, ".old");
    for (int n = 2; fs::exists(old, ec) || fs::exists(withSuffix(old, "-wal"), ec); ++n)
        old = withSuffix(file, (".old." + std::to_string(n)).c_str());
    return old;
}

// Keeps an unreadable working file under an unused ".old" name (hard-linked,
// so that the working path never goes missing), with its WAL and
// shared-memory files; answers that name, or none when it cannot be kept.
std::optional<fs::path> keepUnreadableFile(const fs::path& file) {
    const fs::path old = unusedOldName(file);
    std::error_code ec;
    fs::create_hard_link(file, old, ec);
    if (ec && !fs::copy_file(file, old, fs::copy_options::none, ec)) {
        platform::log("ZKXDatabaseWrapper: cannot keep %s as %s: %s", file.c_str(), old.c_str(),
                      ec.message().c_str());
        removeWithCompanions(old);
        return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(withSuffix(file, suffix), ignored)) {
            fs::rename(withSuffix(file, suffix), withSuffix(old, suffix), ignored);
        }
    }
    platform::log("ZKXDatabaseWrapper: the unreadable database was kept as %s", old.c_str());
    return old;
}

// Whether the working file is to be replaced by the packaged one.
struct Comparison {
    bool replace = false;
    std::optional<std::string> error;
    // Another program holds the working file: it is kept, and the new
    // catalogue waits for a start that finds it free.
    bool inUse = false;
};

Comparison compareVersions() {
    auto bundle = ZKXDatabaseWrapper::bundleDatabaseFilePath();
    if (!bundle) return {};
    const Version packaged = versionOf(*bundle, ZKXDatabase::OpenMode::ReadOnly);
    // A damaged packaged file must never take the place of a working one.
    if (packaged.read == Version::Read::Failed)
        return {false, "the packaged catalogue " + bundle->string() + " cannot be read: " + packaged.error};
    const auto workingFile = ZKXDatabaseWrapper::databaseFilePath();
    // A working file that cannot be written is compared as it reads; were the versions to differ, its
    // replacement could not be written either and fails.
    std::error_code ec;
    const auto workingMode = fs::is_regular_file(workingFile, ec) && whyUnwritable(workingFile)
                                 ? readingModeOf(workingFile)
                                 : ZKXDatabase::OpenMode::ReadWrite;
    if (!workingMode) return {};
    const Version working = versionOf(workingFile, *workingMode);
    if (working.read == Version::Read::NotOpened || packaged.read == Version::Read::NotOpened) return {};
    if (working.read == Version::Read::Failed) {
        if (isInUse(working.code)) return {false, std::nullopt, true};
        // A working file that cannot be read is replaced, and kept as ".old".
        return {true, std::nullopt};
    }
    return {working.text != packaged.text, std::nullopt};
}

using Preparation = ZKXDatabaseWrapper::Preparation;

Preparation failed(std::string why) {
    return {Preparation::Action::Failed, std::move(why), std::nullopt};
}

// The file a preparation builds the new working file in, beside it: this
// process's own.
fs::path temporaryFile() {
    return withSuffix(ZKXDatabaseWrapper::databaseFilePath(),
                      (std::string(kTemporaryMark) + "-" + std::to_string(::getpid())).c_str());
}

// Removes what preparations that were cut short (the program killed) left
// beside the working file: their temporaries with their journals.
void removeLeftTemporaries() {
    const auto working = ZKXDatabaseWrapper::databaseFilePath();
    const std::string prefix = working.filename().string() + kTemporaryMark;
    std::error_code ec;
    for (fs::directory_iterator it(working.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

// How long a start waits for another program's preparation: a stopped or hung
// program must not hold every start of the home.
constexpr std::chrono::seconds kPreparationPatience{5};

std::string heldByAnotherProgram() {
    return "another program holds the catalogue in " + ZKXDatabaseWrapper::workingDirectory().string();
}

// Programs of one home that start together prepare the working file one at a
// time: each holds the working folder's lock from the first look at the files
// until its connection has read the file it opened, so that the next one sees
// what it did (and that it has the file open). The lock is taken once per
// thread: the outermost holder takes it, the inner ones just go on.
class PreparationLock {
public:
    PreparationLock() {
        if (depth_++ > 0) return;
        const auto folder = ZKXDatabaseWrapper::workingDirectory();
        lock_ = platform::FolderLock::lock(folder, std::chrono::milliseconds(0));
        if (!lock_ && errno == EWOULDBLOCK) {
            static std::once_flag said;
            std::call_once(said, [] {
                platform::log(
                    "ZKXDatabaseWrapper: %s; waiting for it at most %lld s, then the catalogue is read as "
                    "it is and its preparation left to a later start",
                    heldByAnotherProgram().c_str(), static_cast<long long>(kPreparationPatience.count()));
            });
            lock_ = platform::FolderLock::lock(folder, kPreparationPatience);
        }
        if (lock_) {
            // Nobody else prepares now: a temporary found is one a killed program left.
            removeLeftTemporaries();
        } else if (errno == EWOULDBLOCK) {
            mayPrepare_ = false;
        } else {
            // A file system without locks: this program prepares as a lone one would.
            platform::log("ZKXDatabaseWrapper: cannot lock %s: %s", folder.c_str(), std::strerror(errno));
        }
    }
    ~PreparationLock() {
        if (--depth_ == 0) mayPrepare_ = true;
    }
    PreparationLock(const PreparationLock&) = delete;
    PreparationLock& operator=(const PreparationLock&) = delete;

    // False when another program held the lock all the time this one waited: nothing is to be
    // prepared then.
    bool mayPrepare() const { return mayPrepare_; }

private:
    static thread_local int depth_;
    static thread_local bool mayPrepare_;
    platform::FolderLock lock_;
};

thread_local int PreparationLock::depth_ = 0;
thread_local bool PreparationLock::mayPrepare_ = true;

// Copies the packaged file to the working path through a temporary file
// renamed into place.
Preparation copyPackagedFile() {
    PreparationLock lock;
    if (!lock.mayPrepare()) return failed(heldByAnotherProgram());
    auto bundle = ZKXDatabaseWrapper::bundleDatabaseFilePath();
    if (!bundle) return failed("no packaged catalogue");
    const auto working = ZKXDatabaseWrapper::databaseFilePath();
    const auto temporary = temporaryFile();
    if (auto why = copyUserOnly(*bundle, temporary)) return failed(*why);
    auto copy = ZKXDatabase::open(temporary, ZKXDatabase::OpenMode::ReadOnly);
    auto problem = copy ? damagedPackagedCopy(*copy, *bundle) : "cannot open " + temporary.string();
    if (copy) copy->close();
    if (problem) {
        platform::log("ZKXDatabaseWrapper: %s", problem->c_str());
        removeWithCompanions(temporary);
        return failed(*problem);
    }
    reached(ZKXDatabaseWrapper::ReplacementStep::FirstCopyChecked);
    // A WAL left by an earlier file must not be applied to the new one.
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(withSuffix(working, suffix), ec);
    fs::rename(temporary, working, ec);
    if (!ec) return {Preparation::Action::Copied, "", std::nullopt};
    removeWithCompanions(temporary);
    return failed("cannot rename " + temporary.string() + ": " + ec.message());
}

// The integer in the first row's `column`; none without one.
std::optional<std::int64_t> integerOf(ZKXDatabase& db, const char* sql, std::string_view column) {
    auto result = db.executeQuery(sql);
    if (!result || !result->next()) return std::nullopt;
    return ZKXRowValue::integer(result->resultDictionary(), column);
}

// The user_version of a file of the catalogue, none for a file without the
// name index, which is not the catalogue.
std::optional<std::int64_t> catalogueVersion(ZKXDatabase& db) {
    if (integerOf(db, "SELECT count(*) AS found FROM sqlite_master WHERE name = 'radio_name_search'",
                  "found") != 1)
        return std::nullopt;
    return integerOf(db, ZKXSearchStatements::kSchemaVersionQuery, "user_version").value_or(0);
}

// Whether the file is a catalogue made before the schema's latest parts (the
// folded name index, the stored folded names).
bool schemaOutdated(ZKXDatabaseQueue& queue) {
    bool outdated = false;
    queue.inDatabase([&](ZKXDatabase& db) {
        const auto version = catalogueVersion(db);
        outdated = version && *version < ZKXSearchStatements::kSchemaVersion;
    });
    return outdated;
}

// A working file made before the schema's latest parts gets them, in one
// transaction; a file without the name index is not the catalogue and is left alone.
void upgradeSchema(ZKXDatabaseQueue& queue) {
    if (!schemaOutdated(queue)) return;
    std::string failure;
    const bool upgraded = queue.inTransaction(
        [](ZKXDatabase& db, bool& rollback) {
            const auto version = catalogueVersion(db).value_or(ZKXSearchStatements::kSchemaVersion);
            for (const auto& step : ZKXSearchStatements::kSchemaSteps) {
                if (step.version > version && !db.executeStatements(step.statements)) {
                    rollback = true;
                    return;
                }
            }
            rollback = !db.executeStatements("PRAGMA user_version = " +
                                             std::to_string(ZKXSearchStatements::kSchemaVersion));
        },
        &failure);
    if (!upgraded)
        platform::log("ZKXDatabaseWrapper: the catalogue's schema was not upgraded: %s", failure.c_str());
}

}  // namespace

struct ZKXDatabaseWrapper::Current {
    // Trip: a series of calls in one trip to the queue.
    enum class Access { Read, Write, Trip };

    // The connection for `access`: reads take the current one, writes wait
    // for the first copy, and a trip gets none while it runs (a write of the
    // trip waiting on the packaged file's queue would hold up every read).
    std::shared_ptr<ZKXDatabaseQueue> queueFor(Access access) {
        std::unique_lock lock(mutex);
        if (access == Access::Write) waitForCopy(lock);
        if (access == Access::Trip && copying) return nullptr;
        return queue;
    }

    void waitForCopy(std::unique_lock<std::mutex>& lock) {
        if (!copying) return;
        copied.wait(lock, [&] { return !copying; });
    }

    std::mutex mutex;
    std::condition_variable copied;
    std::shared_ptr<ZKXDatabaseQueue> queue;  // guarded by mutex
    bool copying = false;                     // guarded by mutex
    // close() came after the last opening: the copy opens nothing. Guarded by mutex.
    bool closed = false;
};

// Creation and the shared instance.

ZKXDatabaseWrapper::ZKXDatabaseWrapper() : current_(std::make_shared<Current>()) {
    makeWorkingDirectoryIfNecessary(nullptr);
    if (!databaseFileExist() && startFirstCopy()) return;
    PreparationLock lock;
    preparation_ = copyDataBaseToLibrary();
    reloadDataBase();
}

ZKXDatabaseWrapper::~ZKXDatabaseWrapper() {
    close();
    // A copy cut short here would only be made again at the next start.
    if (copier_.joinable()) copier_.join();
}

bool ZKXDatabaseWrapper::startFirstCopy() {
    const auto bundle = bundleDatabaseFilePath();
    if (!bundle) return false;
    std::shared_ptr<ZKXDatabaseQueue> packaged;
    try {
        packaged = ZKXDatabaseQueue::databaseQueueWithPath(*bundle, ZKXDatabase::OpenMode::ReadOnly);
        // An older catalogue is upgraded first: its searches would not find what
        // the working file's folded names find.
        if (packaged && schemaOutdated(*packaged)) return false;
        if (packaged) CustomFuntions::addCustomFunctions(*packaged);
    } catch (const std::exception& e) {
        platform::log("ZKXDatabaseWrapper: cannot read %s: %s", bundle->c_str(), e.what());
        return false;
    }
    if (!packaged) return false;
    {
        std::lock_guard lock(current_->mutex);
        current_->queue = std::move(packaged);
        current_->copying = true;
    }
    try {
        copier_ = std::thread([this] { finishFirstCopy(); });
        return true;
    } catch (const std::system_error& e) {
        platform::log("ZKXDatabaseWrapper: the copy of the catalogue is made first: %s", e.what());
    }
    std::lock_guard lock(current_->mutex);
    current_->queue.reset();
    current_->copying = false;
    return false;
}

void ZKXDatabaseWrapper::finishFirstCopy() {
    PreparationLock preparationLock;
    Preparation preparation = copyDataBaseToLibrary();
    bool closed = false;
    {
        std::lock_guard lock(current_->mutex);
        closed = current_->closed;
    }
    // A copy that failed left no working file: the packaged file goes on
    // answering, read-only, for the session.
    auto working = closed || !databaseFileExist() ? nullptr : openWorkingFile();
    // The packaged file's connection (or, once closed, the working one) ends
    // here, or with the last read still running on it.
    std::shared_ptr<ZKXDatabaseQueue> released;
    {
        std::lock_guard lock(current_->mutex);
        preparation_ = std::move(preparation);
        if (current_->closed) {
            released = std::move(working);
        } else if (working) {
            released = std::exchange(current_->queue, std::move(working));
        }
        current_->copying = false;
    }
    current_->copied.notify_all();
}

const ZKXDatabaseWrapper::Preparation& ZKXDatabaseWrapper::preparation() const {
    std::unique_lock lock(current_->mutex);
    current_->waitForCopy(lock);
    return preparation_;
}

ZKXDatabaseWrapper& ZKXDatabaseWrapper::sharedInstance() {
    // Unlike other shared instances, the wrapper is closed when the program ends: closing the last
    // connection folds the write-ahead log into the file, which a later run may only read.
    static const struct CloseAtExit {
        ~CloseAtExit() { platform::SharedInstance<ZKXDatabaseWrapper>::exchange(nullptr); }
    } closeAtExit;
    return *platform::SharedInstance<ZKXDatabaseWrapper>::get(
        [] { return std::make_shared<ZKXDatabaseWrapper>(); });
}

namespace {

thread_local ZKXDatabaseWrapper::FailureCapture* tlsFailureCapture = nullptr;

}  // namespace

ZKXDatabaseWrapper::FailureCapture::FailureCapture() : previous_(tlsFailureCapture) {
    tlsFailureCapture = this;
}

ZKXDatabaseWrapper::FailureCapture::~FailureCapture() {
    tlsFailureCapture = previous_;
}

void ZKXDatabaseWrapper::noteFailure(const std::string& message) {
    if (tlsFailureCapture && !tlsFailureCapture->first_) tlsFailureCapture->first_ = message;
}

void ZKXDatabaseWrapper::setReplacementHookForTesting(ReplacementHook hook) {
    replacementHook() = std::move(hook);
}

// Connection.

std::shared_ptr<ZKXDatabaseQueue> ZKXDatabaseWrapper::dataQueue() const {
    return current_->queueFor(Current::Access::Write);
}

std::shared_ptr<ZKXDatabaseQueue> ZKXDatabaseWrapper::openWorkingFile() {
    const auto working = databaseFilePath();
    const bool exists = databaseFileExist();
    // A working file that cannot be written (a read-only mount) is read as it is.
    const auto unwritable = exists ? whyUnwritable(working) : std::nullopt;
    const auto readingMode = unwritable ? readingModeOf(working) : std::nullopt;
    try {
        if (readingMode) {
            platform::log(
                "ZKXDatabaseWrapper: %s cannot be written (%s); it is read, and nothing can be stored in "
                "this session",
                working.c_str(), unwritable->c_str());
            auto queue = ZKXDatabaseQueue::databaseQueueWithPath(working, *readingMode);
            if (queue) CustomFuntions::addCustomFunctions(*queue);
            return queue;
        }
        // Where the first copy failed (a full disk, a read-only home, a damaged
        // packaged file), or the working file can be neither written nor read,
        // the packaged file answers, read-only, for the session: nothing is
        // created in the working file's place, and the next start copies again.
        if (const auto bundle = exists && !unwritable ? std::nullopt : bundleDatabaseFilePath()) {
            const std::string why =
                exists ? working.string() + " can be neither written (" + *unwritable + ") nor read"
                       : "there is no working copy of the catalogue";
            platform::log("ZKXDatabaseWrapper: %s; %s is read, and nothing can be stored in this session",
                          why.c_str(), bundle->c_str());
            auto queue = ZKXDatabaseQueue::databaseQueueWithPath(*bundle, ZKXDatabase::OpenMode::ReadOnly);
            if (queue) CustomFuntions::addCustomFunctions(*queue);
            return queue;
        }
        auto queue = ZKXDatabaseQueue::databaseQueueWithPath(working);
        if (queue) {
            CustomFuntions::addCustomFunctions(*queue);
            CustomFuntions::addPragmas(*queue);
            upgradeSchema(*queue);
        }
        return queue;
    } catch (const std::exception& e) {
        platform::log("ZKXDatabaseWrapper: cannot open the database: %s", e.what());
        return nullptr;
    }
}

void ZKXDatabaseWrapper::reloadDataBase() {
    {
        std::unique_lock lock(current_->mutex);
        current_->waitForCopy(lock);
    }
    close();
    auto queue = openWorkingFile();
    std::lock_guard lock(current_->mutex);
    current_->queue = std::move(queue);
    current_->closed = false;
}

void ZKXDatabaseWrapper::close() {
    std::shared_ptr<ZKXDatabaseQueue> queue;
    {
        std::lock_guard lock(current_->mutex);
        queue = std::exchange(current_->queue, nullptr);
        current_->closed = true;
    }
    if (queue) queue->close();
}

bool ZKXDatabaseWrapper::inDatabase(const std::shared_ptr<ZKXDatabaseQueue>& queue, const Work& work) {
    if (!queue) {
        noteFailure("the database is not open");
        return false;
    }
    try {
        queue->inDatabase(work);
        return true;
    } catch (const std::exception& e) {
        platform::log("ZKXDatabaseWrapper: %s", e.what());
        noteFailure(e.what());
    } catch (...) {
        platform::log("ZKXDatabaseWrapper: unknown exception");
        noteFailure("unknown exception");
    }
    return false;
}

bool ZKXDatabaseWrapper::inDatabaseFor(Current& current, const std::shared_ptr<ZKXDatabaseQueue>& queue,
                                       const std::string& sql, const Work& work) {
    bool changes = false;
    const bool ran = inDatabase(queue, [&](ZKXDatabase& db) {
        // Only the packaged file, read while the first copy runs, is open read-only.
        changes = db.isReadOnly() && db.changesDatabase(sql);
        if (!changes) work(db);
    });
    return changes ? inDatabase(current.queueFor(Current::Access::Write), work) : ran;
}

bool ZKXDatabaseWrapper::reading(const std::string& sql, const Work& work) {
    return inDatabaseFor(*current_, current_->queueFor(Current::Access::Read), sql, work);
}

bool ZKXDatabaseWrapper::writing(const Work& work) {
    return inDatabase(current_->queueFor(Current::Access::Write), work);
}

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

ZKXDatabaseRows ZKXDatabaseWrapper::executeQueryWithFormat(const std::string& sql,
                                                           const ZKXDatabaseArguments& withArguments) {
    ZKXDatabaseRows rows;
    std::optional<std::string> failure;
    reading(sql, [&](ZKXDatabase& db) {
        if (auto collected = collectRows(db, sql, withArguments)) {
            rows = std::move(*collected);
        } else {
            failure = db.lastErrorMessage();
        }
    });
    if (failure) noteFailure(*failure);
    return rows;
}

void ZKXDatabaseWrapper::executeQueryWithFormat(const std::string& sql, ZKXDatabaseArguments withArguments,
                                                RowsBlock completedBlock) {
    // The connection queue is taken now: a later reload does not redirect
    // a query already asked for.
    auto current = current_;
    auto queue = current->queueFor(Current::Access::Read);
    platform::Queue::global().async([current, queue, sql, arguments = std::move(withArguments),
                                     block = std::move(completedBlock)]() mutable {
        ZKXDatabaseRows rows;
        inDatabaseFor(*current, queue, sql, [&](ZKXDatabase& db) {
            if (auto collected = collectRows(db, sql, arguments)) rows = std::move(*collected);
        });
        if (!block) return;
        platform::Queue::main().async(
            [block = std::move(block), rows = std::move(rows)]() mutable { block(std::move(rows)); });
    });
}

std::vector<std::int64_t> ZKXDatabaseWrapper::integersForQueryWithFormat(
    const std::string& sql, const ZKXDatabaseArguments& withArguments) {
    std::vector<std::int64_t> integers;
    std::optional<std::string> failure;
    reading(sql, [&](ZKXDatabase& db) {
        auto result = db.executeQuery(sql, withArguments);
        if (result) {
            while (result->next()) {
                if (auto value = result->integerForColumnIndex(0)) integers.push_back(*value);
            }
            if (result->failed()) integers.clear();
        }
        if (!result || result->failed()) {
            failure = db.lastErrorMessage();
            platform::log("%s: executeQuery failed: %s", sql.c_str(), failure->c_str());
        }
    });
    if (failure) noteFailure(*failure);
    return integers;
}

long long ZKXDatabaseWrapper::countResultForQueryWithFormat(const std::string& sql,
                                                            const ZKXDatabaseArguments& withArguments) {
    long long count = 0;
    std::optional<std::string> failure;
    reading(sql, [&](ZKXDatabase& db) {
        auto result = db.executeQuery(sql, withArguments);
        if (result) {
            while (result->next()) ++count;
            if (result->failed()) count = 0;
        }
        if (!result || result->failed()) {
            failure = db.lastErrorMessage();
            platform::log("%s: executeQuery failed: %s", sql.c_str(), failure->c_str());
        }
    });
    if (failure) noteFailure(*failure);
    return count;
}

bool ZKXDatabaseWrapper::executeUpdate(const std::string& sql, const ZKXDatabaseArguments& withArguments) {
    bool ok = false;
    std::optional<std::string> failure;
    writing([&](ZKXDatabase& db) {
        ok = db.executeUpdate(sql, withArguments);
        if (!ok) failure = db.lastErrorMessage();
    });
    if (failure) noteFailure(*failure);
    return ok;
}

void ZKXDatabaseWrapper::executeUpdate(const std::string& sql) {
    executeUpdate(sql, {});
}

void ZKXDatabaseWrapper::executeUpdates(const std::vector<std::string>& sqls,
                                        const std::vector<ZKXDatabaseArguments>& withArguments) {
    executeTransaction([&](ZKXDatabase& db, bool& rollback) {
        const std::size_t count = std::min(sqls.size(), withArguments.size());
        for (std::size_t i = 0; i < count && !rollback; ++i)
            rollback = !db.executeUpdate(sqls[i], withArguments[i]);
    });
}

void ZKXDatabaseWrapper::executeTransaction(const TransactionBlock& block) {
    auto queue = current_->queueFor(Current::Access::Write);
    if (!queue) return;
    try {
        queue->inTransaction(block);
    } catch (const std::exception& e) {
        platform::log("ZKXDatabaseWrapper: %s", e.what());
    }
}

void ZKXDatabaseWrapper::inOneTrip(const std::function<void()>& work) {
    auto queue = current_->queueFor(Current::Access::Trip);
    if (!queue) {
        work();
        return;
    }
    // The statements note their failures on the queue's thread: handed on to the caller's capture.
    std::optional<std::string> failure;
    inDatabase(queue, [&](ZKXDatabase&) {
        FailureCapture capture;
        work();
        failure = capture.firstFailure();
    });
    if (failure) noteFailure(*failure);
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
    // The user's own rows are for the user alone.
    if (fs::create_directories(folder, ec)) {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ignored);
    }
    if (ec && error) *error = Utils::errorWithDomain(ec.category().name(), ec.value(), ec.message());
    return !ec;
}

bool ZKXDatabaseWrapper::copyDatabaseFromMainBundle() {
    return copyPackagedFile().action == Preparation::Action::Copied;
}

bool ZKXDatabaseWrapper::removeDatabaseFile() {
    const auto working = databaseFilePath();
    std::error_code ec;
    bool removed = fs::remove(working, ec);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        fs::remove(withSuffix(working, suffix), ignored);
    }
    return removed && !ec;
}

bool ZKXDatabaseWrapper::databaseFileExist() {
    std::error_code ec;
    return fs::exists(databaseFilePath(), ec);
}

ZKXDatabaseWrapper::Preparation ZKXDatabaseWrapper::copyDataBaseToLibrary() {
    PreparationLock lock;
    const Preparation preparation =
        databaseFileExist() ? copyDBFromBundleIfLibraryDBVersionDiffers() : copyPackagedFile();
    const auto working = databaseFilePath();
    // Also the files of earlier versions, which were readable by everyone.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(withSuffix(working, suffix), ignored))
            fs::permissions(withSuffix(working, suffix), kUserOnly, fs::perm_options::replace, ignored);
    }
    addSkipBackupAttributeToItemAtURL(working);
    return preparation;
}

bool ZKXDatabaseWrapper::bundleDBVersionEqualsToLibraryDBVersion() {
    return !compareVersions().replace;
}

ZKXDatabaseWrapper::Preparation ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers() {
    // Under the lock the versions are read again: another program may have
    // replaced the file while this one waited.
    PreparationLock lock;
    if (!lock.mayPrepare()) return {};
    const Comparison comparison = compareVersions();
    if (comparison.error) {
        platform::log("ZKXDatabaseWrapper: %s; the working database is kept", comparison.error->c_str());
        return failed(*comparison.error);
    }
    const auto working = databaseFilePath();
    const auto waitForNextStart = [&] {
        platform::log(
            "ZKXDatabaseWrapper: %s is in use by another program; the new catalogue waits for the next "
            "start",
            working.c_str());
        return Preparation{};
    };
    if (comparison.inUse) return waitForNextStart();
    if (!comparison.replace) return {};
    auto bundle = bundleDatabaseFilePath();
    if (!bundle) return {};
    const auto temporary = temporaryFile();

    Readability readability = checkWorkingFile(working);
    if (readability == Readability::InUse) return waitForNextStart();
    reached(ReplacementStep::KeptRowsRead);

    if (auto why = copyUserOnly(*bundle, temporary)) return failed(*why);
    // The copy goes to the disk while the user's rows are carried over.
    platform::FileSync::startWriting(temporary);
    reached(ReplacementStep::PackagedFileCopied);

    auto db = ZKXDatabase::open(temporary, ZKXDatabase::OpenMode::ReadWrite);
    if (!db) {
        removeWithCompanions(temporary);
        return failed("cannot open " + temporary.string());
    }
    // A packaged file whose version page reads may still be cut short or
    // damaged further on; it must never take the working file's place.
    if (auto damage = damagedPackagedCopy(*db, *bundle)) {
        platform::log("ZKXDatabaseWrapper: %s; the working database is kept", damage->c_str());
        db->close();
        removeWithCompanions(temporary);
        return failed(*damage);
    }
    // The new file is renamed into place whole, or removed when anything here
    // fails: its rollback journal (a skipped row's statement, a failed commit)
    // stays in memory and no journal file is written beside it. The file is
    // synchronised once, before the rename, instead of at every commit.
    db->executeStatements(
        "PRAGMA main.journal_mode = MEMORY; PRAGMA main.synchronous = OFF; PRAGMA main.locking_mode = "
        "EXCLUSIVE");
    // The kept rows go from the working file to the new one inside SQLite, a
    // table in one statement, never through copies in memory.
    std::optional<std::string> failure;
    if (readability == Readability::Readable &&
        !db->executeUpdate("ATTACH DATABASE ? AS " + std::string(kKeptSchema), {working.string()})) {
        failure = "cannot read " + working.string() + ": " + db->lastErrorMessage();
    }
    if (readability == Readability::Readable && !failure) {
        // A table each in a transaction of its own: a damaged one rolls back
        // alone (the file is synchronised once, below, not at these commits).
        for (const auto& table : keptTables()) {
            if (copyDBFromBundleIfLibraryDBVersionDiffers_aux(*db, kKeptSchema, table)) continue;
            if (!isDamage(db->lastErrorCode())) {
                failure = "cannot carry the user's rows over: " + db->lastErrorMessage();
                break;
            }
            // Damage the quick check missed may be on either side: only the
            // working file's is worked around.
            const std::string message = db->lastErrorMessage();
            if ((failure = damagedPackagedCopy(*db, *bundle))) break;
            platform::log("ZKXDatabaseWrapper: cannot read %s of %s: %s", table.c_str(), working.c_str(),
                          message.c_str());
            readability = Readability::Unreadable;
        }
    }
    if (failure) {
        platform::log("ZKXDatabaseWrapper: %s", failure->c_str());
        db->close();
        removeWithCompanions(temporary);
        return failed(*failure);
    }
    db->close();
    if (!platform::FileSync::syncFile(temporary)) {
        platform::log("ZKXDatabaseWrapper: cannot write %s to disk", temporary.c_str());
        removeWithCompanions(temporary);
        return failed("cannot write " + temporary.string() + " to disk");
    }
    reached(ReplacementStep::KeptRowsInserted);

    // A program that gave up waiting for the lock may have opened the working file since it was
    // looked at: what it writes there would be lost with the file.
    if (checkWorkingFile(working) == Readability::InUse) {
        removeWithCompanions(temporary);
        return waitForNextStart();
    }
    std::optional<fs::path> keptAside;
    if (readability == Readability::Unreadable && !(keptAside = keepUnreadableFile(working))) {
        removeWithCompanions(temporary);
        return failed("cannot keep the unreadable " + working.string() + " aside");
    }
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(withSuffix(working, suffix), ec);
    reached(ReplacementStep::StaleFilesRemoved);

    fs::rename(temporary, working, ec);
    if (ec) {
        const std::string why = "cannot replace " + working.string() + ": " + ec.message();
        platform::log("ZKXDatabaseWrapper: %s", why.c_str());
        removeWithCompanions(temporary);
        return failed(why);
    }
    platform::FileSync::syncDirectory(working.parent_path());
    reached(ReplacementStep::Renamed);
    return {Preparation::Action::Replaced, "", keptAside};
}

bool ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers_aux(ZKXDatabase& db,
                                                                       const std::string& schema,
                                                                       const std::string& tableName) {
    // The columns both files' tables have, in the new table's order.
    auto result = db.executeQuery(
        "SELECT n.name FROM pragma_table_info(?1, 'main') AS n "
        "JOIN pragma_table_info(?1, ?2) AS o ON o.name = n.name ORDER BY n.cid",
        {tableName, schema});
    if (!result) return false;
    std::string names;
    while (result->next()) {
        if (auto name = result->stringForColumn("name"))
            names += (names.empty() ? "" : ",") + ZKXDatabase::quotedIdentifier(*name);
    }
    if (result->failed()) return false;
    result.reset();
    // A table the working file lacks (or shares no column with) has nothing to carry.
    if (names.empty()) return true;
    // A row that collides with one the packaged file holds is skipped; the
    // rows keep their order.
    const std::string insert = "INSERT OR IGNORE INTO main." + ZKXDatabase::quotedIdentifier(tableName) +
                               "(" + names + ") SELECT " + names + " FROM " +
                               ZKXDatabase::quotedIdentifier(schema) + "." +
                               ZKXDatabase::quotedIdentifier(tableName);
    if (db.executeUpdate(insert + " ORDER BY rowid")) return true;
    // Tables without row ids keep the order the file gives.
    return isDamage(db.lastErrorCode()) ? false : db.executeUpdate(insert);
}

bool ZKXDatabaseWrapper::addSkipBackupAttributeToItemAtURL(const fs::path& url) {
    return platform::FileAttributes::setExtendedAttribute(url, kBackupAttribute, std::string(1, '\1'));
}
