#pragma once
// The one connection of the system to the catalogue and user database, and
// the preparation of its file.
//
// The working file is "<Documents>/KestarOSX/KestarOSX.sqlite". On first use
// the packaged database (resource "KestarOSX.sqlite", platform::Paths::
// resources()) is copied there: a big catalogue's copy takes seconds, so it
// runs on a thread of its own while the packaged file answers the reads
// through a read-only connection; everything that writes waits for the copy
// (see Threads). When the packaged file carries another
// "setting_key.database_version" the working file is replaced by it and the
// user's rows are carried over (favourites and recents, podcasts, chart songs,
// recordings, pending operations and the four statistics event tables). The
// replacement builds the new file beside the old one and renames it into
// place, so an interrupted replacement leaves either the old file or the new
// one, each with every user row; a working file that cannot be read is kept
// as "KestarOSX.sqlite.old" (".old.2", ".old.3", ... when that name is taken:
// a file kept earlier is never overwritten). A packaged file that is damaged
// (its version cannot be read, or SQLite's quick check of its copy finds a
// problem) is never copied nor replaces the working file, and the error names
// it. The working file is readable and
// writable by the user alone.
//
// Several programs of the application may start at once in one home. Each
// prepares the working file (first copy, replacement, recovery of an
// unreadable file) holding an exclusive lock on the working folder, from its
// first look at the files until its connection has read the file it opened,
// and looks at the versions again once it holds the lock; its temporary file
// ("KestarOSX.sqlite.new-<pid>") is its own, and what a killed preparation
// left is removed under the lock. A program that another one keeps from the
// lock for 5 seconds (one stopped or hung while it prepares) says so once and
// prepares nothing: it answers from the working file as it is, or from the
// packaged file read-only when there is none yet, as when a copy fails. A
// working file that another program has open or keeps busy is in use: it is
// neither set aside nor replaced (the new catalogue waits for a start that
// finds it free), also when that program opened it while the replacement was
// being built. A working file that cannot be written (a read-only mount) is
// read read-only, or as an unchanging file where SQLite cannot make its WAL's
// shared-memory file beside it, and a console line says that nothing can be
// stored; one that can be neither written nor read gives way to the packaged
// file. A replacement carries every
// user row over or does not happen, the reason logged. A first copy that fails
// (a full disk, a read-only home, a damaged packaged file) creates nothing: the
// packaged file answers, read-only, for the session, and the next start copies
// again. Statements that find the file locked by another program wait for it
// (ZKXDatabase::kBusyTimeoutMilliseconds). The connection then gets the custom SQL
// functions (CustomFuntions.h), synchronous writes NORMAL and the WAL journal;
// a working file made before the stations' names were stored and indexed
// without their diacritical marks gets the folded names and index
// (ZKXSearchStatements::kSchemaSteps), its other rows untouched.
//
// Query forms:
//   synchronous    the statement runs on the database queue while the caller
//                  waits; the rows are returned.
//   asynchronous   returns at once; the statement runs on the database queue
//                  from a global queue and the block gets the rows on the main
//                  queue (an empty block is skipped; the statement still runs).
// A statement that fails logs "<SQL>: executeQuery failed: <message>" and
// yields no rows (count 0); executeUpdate answers false without a line.
// Without an open connection every query yields no rows and the asynchronous
// block still gets the empty list.
//
// Threads: sharedInstance() and every member may be called from any thread,
// also from a block already running on the database queue (the call then runs
// inline). Nothing throws: exceptions of the work are logged and the call
// yields its failure result.
//
// The first copy: while it runs, the queries go to the packaged file; a
// statement that would change it, executeUpdate(), executeUpdates(),
// executeTransaction(), dataQueue(), reloadDataBase() and preparation() wait
// for the copy and then use the working file, which the reads use too from
// then on (or, when the copy failed, the packaged file goes on answering). The
// packaged file's connection ends with the last read running on it. A copy cut
// short (the process killed) leaves no working file, and the next start copies
// again. The wrapper's end waits for the copy to finish;
// after close() the copy opens no connection. A packaged file made before the
// folded names is copied first, as a replacement is.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/database/ZKXDatabaseQueue.h"
#include "platform/Error.h"
#include "platform/SharedInstance.h"

class ZKXDatabaseWrapper {
public:
    using RowsBlock = std::function<void(ZKXDatabaseRows rows)>;
    using TransactionBlock = std::function<void(ZKXDatabase& db, bool& rollback)>;

    // The single wrapper, created (file prepared, connection open) on first
    // use; a second thread asking during creation waits for it. It is closed
    // when the program ends.
    static ZKXDatabaseWrapper& sharedInstance();
    // A wrapper of its own (tests): working folder made, file prepared and
    // connection opened for the Documents and resource folders in force.
    ZKXDatabaseWrapper();
    ~ZKXDatabaseWrapper();
    ZKXDatabaseWrapper(const ZKXDatabaseWrapper&) = delete;
    ZKXDatabaseWrapper& operator=(const ZKXDatabaseWrapper&) = delete;

    // Synchronous query without arguments.
    ZKXDatabaseRows executeQuery(const std::string& sql);
    // Asynchronous queries.
    void executeQuery(const std::string& sql, RowsBlock completedBlock);
    void executeQuery(const std::string& sql, ZKXDatabaseArguments withArguments, RowsBlock completedBlock);
    // Synchronous query with arguments bound to its "?" placeholders in order.
    ZKXDatabaseRows executeQueryWithFormat(const std::string& sql, const ZKXDatabaseArguments& withArguments);
    void executeQueryWithFormat(const std::string& sql, ZKXDatabaseArguments withArguments,
                                RowsBlock completedBlock);
    // Synchronous query: the first column of each row when it holds an integer (other rows are
    // skipped), read without building the rows.
    std::vector<std::int64_t> integersForQueryWithFormat(const std::string& sql,
                                                         const ZKXDatabaseArguments& withArguments);
    // The number of rows the query yields.
    long long countResultForQueryWithFormat(const std::string& sql,
                                            const ZKXDatabaseArguments& withArguments);
    // Whether the statement succeeded.
    bool executeUpdate(const std::string& sql, const ZKXDatabaseArguments& withArguments);
    // The outcome is not reported.
    void executeUpdate(const std::string& sql);
    // Statement i with argument list i, for every i both lists hold, in one
    // transaction (rolled back when one fails).
    void executeUpdates(const std::vector<std::string>& sqls,
                        const std::vector<ZKXDatabaseArguments>& withArguments);
    // Runs the block in one transaction, committed unless it sets rollback.
    void executeTransaction(const TransactionBlock& block);
    // Runs `work` on the database queue and waits. The calls `work` makes to
    // this wrapper run inline there, so that a series of statements takes one
    // trip to the queue; their failures reach the caller's FailureCapture as
    // if they ran on its thread. Without a connection, and during the first
    // copy, `work` runs on the caller's thread, where its statements run (or
    // fail) as they would alone.
    void inOneTrip(const std::function<void()>& work);

    // The connection queue of the working file (none when the file did not
    // open); the catalogue update runs its transactions on it.
    std::shared_ptr<ZKXDatabaseQueue> dataQueue() const;
    // Closes the connection and opens a new one on the working file.
    void reloadDataBase();
    // Closes the connection; later statements fail.
    void close();

    // Places.
    static std::filesystem::path workingDirectory();
    static std::filesystem::path databaseFilePath();
    static std::optional<std::filesystem::path> bundleDatabaseFilePath();

    // What the preparation of the working file did.
    struct Preparation {
        enum class Action { Kept, Copied, Replaced, Failed };
        Action action = Action::Kept;
        // Why it failed (Failed only); the working file, if any, is unchanged.
        std::string error;
        // Replaced only: where the working file was kept when its user rows
        // could not all be read.
        std::optional<std::filesystem::path> keptAside;
    };
    // What the preparation did when this wrapper was created (once the first
    // copy is over).
    const Preparation& preparation() const;

    // File preparation. Each reports its outcome and never throws.
    static bool makeWorkingDirectoryIfNecessary(platform::Error* error);
    // Copies the packaged file to the working path (through a temporary file
    // renamed into place, removed when the copy fails), readable and writable
    // by the user alone. This and the other preparation steps take the
    // preparation lock (above) unless the thread holds it already.
    static bool copyDatabaseFromMainBundle();
    // Deletes the working file with its "-wal" and "-shm" companions.
    static bool removeDatabaseFile();
    static bool databaseFileExist();
    // First copy or replacement check, then the backup exclusion and the
    // user-only permissions of the working file.
    static Preparation copyDataBaseToLibrary();
    // Whether the working file is to be kept: both files carry the same
    // version text (a missing version row reads as the empty text), either
    // file does not open, or the packaged file's version cannot be read. A
    // working file whose version cannot be read is to be replaced.
    static bool bundleDBVersionEqualsToLibraryDBVersion();
    // The replacement, when the versions differ. A packaged file whose
    // version cannot be read fails it and keeps the working file.
    static Preparation copyDBFromBundleIfLibraryDBVersionDiffers();
    // Inserts the rows of `tableName` in the database attached to `db` as
    // `schema` into the same table of `db`'s main file, oldest first: only the
    // columns both tables have, identifiers quoted; a row that collides with
    // one the main file holds is skipped. False when the rows cannot be read
    // or written (the connection's last error says why).
    static bool copyDBFromBundleIfLibraryDBVersionDiffers_aux(ZKXDatabase& db, const std::string& schema,
                                                              const std::string& tableName);
    // Sets the backup-exclusion attribute on the file.
    static bool addSkipBackupAttributeToItemAtURL(const std::filesystem::path& url);

    // Collects, while alive, the failures of the synchronous statements that
    // this thread runs through the wrapper (the newest capture of the thread
    // gets them), for callers that must tell "no rows" from "the statement
    // failed" through operations that answer rows only. Lives on one thread.
    class FailureCapture {
    public:
        FailureCapture();
        ~FailureCapture();
        FailureCapture(const FailureCapture&) = delete;
        FailureCapture& operator=(const FailureCapture&) = delete;

        // SQLite's message of the first failure; none while every statement succeeded.
        const std::optional<std::string>& firstFailure() const noexcept { return first_; }

    private:
        friend class ZKXDatabaseWrapper;
        FailureCapture* previous_;
        std::optional<std::string> first_;
    };

    // The user tables whose rows a replacement carries over, in insert order.
    static const std::vector<std::string>& keptTables();

    // Points inside the replacement, and of the first copy, after which a
    // test may end the process or hold the copy.
    enum class ReplacementStep {
        KeptRowsRead,
        PackagedFileCopied,
        KeptRowsInserted,
        StaleFilesRemoved,
        Renamed,
        // The first copy is whole and checked, not yet renamed into place.
        FirstCopyChecked
    };
    using ReplacementHook = std::function<void(ReplacementStep step)>;
    // Installs a hook called after each step (none to remove it). Tests only,
    // before any thread uses the wrapper.
    static void setReplacementHookForTesting(ReplacementHook hook);

    // While alive, sharedInstance() is a new wrapper created for the current
    // Documents and resource folders; the previous one comes back at the end
    // and the new one is closed. References taken inside its life must not be
    // used after it. Create and end it on the test's thread while no other
    // thread uses the wrapper.
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKXDatabaseWrapper>::ScopedReplacement;

private:
    // The connection in use and the state of the first copy, shared with the
    // asynchronous queries.
    struct Current;
    using Work = std::function<void(ZKXDatabase& db)>;

    // Runs `work` with the connection on `queue`; false (and nothing run)
    // without a queue, or when the work threw.
    static bool inDatabase(const std::shared_ptr<ZKXDatabaseQueue>& queue, const Work& work);
    // Runs `work` for the statement `sql` on `queue`, or, when `sql` would
    // change the packaged file read during the first copy, on the working
    // file once it is there.
    static bool inDatabaseFor(Current& current, const std::shared_ptr<ZKXDatabaseQueue>& queue,
                              const std::string& sql, const Work& work);
    bool reading(const std::string& sql, const Work& work);
    bool writing(const Work& work);
    static std::optional<ZKXDatabaseRows> collectRows(ZKXDatabase& db, const std::string& sql,
                                                      const ZKXDatabaseArguments& arguments);
    // Opens the packaged file for the reads and starts the first copy on a
    // thread of its own; false (nothing started) when that cannot be done.
    bool startFirstCopy();
    // The copy's thread: copies, opens the working file and hands the reads
    // over to it.
    void finishFirstCopy();
    // A connection queue on the working file, with the functions and
    // pragmas every connection gets.
    static std::shared_ptr<ZKXDatabaseQueue> openWorkingFile();

    // Hands `message` to this thread's failure capture, if any.
    static void noteFailure(const std::string& message);

    Preparation preparation_;  // written before the first copy's end is noted
    std::shared_ptr<Current> current_;
    std::thread copier_;
};
