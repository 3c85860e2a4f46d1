#pragma once
// One SQLite connection of the system: statements with values bound to their
// "?" placeholders in order, a row cursor for queries, transactions, custom
// functions, and the last error. Prepared statements are cached by their text
// and reused, so the same statement run many times (the catalogue writes) is
// compiled once.
//
// Threads: not thread-safe. A connection belongs to one ZKXDatabaseQueue and
// is used only from blocks running on that queue (or, for the short-lived
// connections of the file preparation and the tools, from one thread).
// Nothing throws apart from allocation failure: failures are reported by the
// result and lastErrorMessage().

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/database/ZKXResultSet.h"
#include "ZKXDataProvider/sqlite/Connection.h"
#include "ZKXDataProvider/sqlite/Statement.h"

using ZKXDatabaseArguments = std::vector<ZKXDatabaseValue>;

class ZKXDatabase {
public:
    // Immutable: read-only, as a file that nothing changes (sqlite::Connection::openImmutable), for
    // a file on a read-only file system that holds no WAL shared-memory file SQLite could read.
    enum class OpenMode { ReadOnly, ReadWrite, ReadWriteCreate, Immutable };

    // Opens the file; none when SQLite cannot open it (the reason is logged).
    // Opening is lazy in SQLite: a file that is not a database opens, and its
    // first statement fails. The connection has the functions the catalogue's
    // schema calls (CustomFuntions::addSchemaFunctions). Several programs may
    // have the file open: a statement that finds it locked by another waits up
    // to kBusyTimeoutMilliseconds before it fails with SQLITE_BUSY.
    static constexpr int kBusyTimeoutMilliseconds = 5000;
    static std::unique_ptr<ZKXDatabase> open(const std::filesystem::path& path, OpenMode mode);
    ~ZKXDatabase();
    ZKXDatabase(const ZKXDatabase&) = delete;
    ZKXDatabase& operator=(const ZKXDatabase&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool isOpen() const { return static_cast<bool>(connection_); }
    // Whether the file was opened read-only.
    bool isReadOnly() const { return connection_.readOnly(); }

    // Prepares `sql` with `arguments` bound in order; none when the statement
    // does not compile, when the number of arguments differs from its
    // placeholders, or when the connection is closed.
    std::optional<ZKXResultSet> executeQuery(const std::string& sql,
                                             const ZKXDatabaseArguments& arguments = {});
    // Runs one statement to its end; whether it succeeded.
    bool executeUpdate(const std::string& sql, const ZKXDatabaseArguments& arguments = {});
    // Runs one statement once for each argument list, compiled and looked up
    // once; a run that fails (a row that collides with one already there) is
    // skipped. Answers how many runs succeeded; the last failure is recorded.
    int executeUpdateForEach(const std::string& sql, const std::vector<ZKXDatabaseArguments>& argumentLists);
    // Runs every statement of a text (no arguments); whether all succeeded.
    bool executeStatements(const std::string& sql);
    // Whether the statement would change the database (SQLite's judgement);
    // false when it does not compile, so that running it fails as usual.
    bool changesDatabase(const std::string& sql);

    // The message and extended result code of the last failure; "not an error"
    // and 0 after a success.
    std::string lastErrorMessage() const { return lastErrorMessage_; }
    int lastErrorCode() const { return lastErrorCode_; }

    // BEGIN IMMEDIATE: a transaction takes the write lock at once, waiting for
    // another program's transaction to end, instead of failing half way when
    // that program wrote first.
    bool beginTransaction();
    bool commit();
    bool rollback();
    bool isInTransaction() const;
    // Savepoints nest inside a transaction.
    bool startSavePoint(const std::string& name);
    bool releaseSavePoint(const std::string& name);
    bool rollbackToSavePoint(const std::string& name);

    std::int64_t lastInsertRowId() const { return connection_.lastInsertRowId(); }
    int changes() const { return connection_.changes(); }

    // Registers a scalar SQL function taking UTF-8 text (deterministic when
    // asked); whether SQLite accepted it.
    bool makeFunction(const std::string& name, int argumentCount, bool deterministic,
                      sqlite::Connection::ScalarFunction function);

    // Finalises the cached statements and closes the connection. Result sets
    // must be closed first.
    void close();

    sqlite::Connection& connection() { return connection_; }

    // `name` as an SQL identifier in double quotes, inner quotes doubled.
    static std::string quotedIdentifier(const std::string& name);

private:
    friend class ZKXResultSet;
    ZKXDatabase(std::filesystem::path path, sqlite::Connection connection);

    // A prepared statement for `sql` with `arguments` bound: from the cache or
    // newly prepared; none (with the error recorded) when that fails.
    std::unique_ptr<sqlite::Statement> statementFor(const std::string& sql,
                                                    const ZKXDatabaseArguments& arguments);
    // The statement for `sql` from the cache or newly prepared, unbound.
    std::unique_ptr<sqlite::Statement> preparedStatement(const std::string& sql);
    void returnStatement(std::unique_ptr<sqlite::Statement> statement);
    void recordError(int code, std::string message);
    void recordConnectionError();
    void clearError();

    std::filesystem::path path_;
    sqlite::Connection connection_;
    // Idle prepared statements by text; several when the same text is open in
    // nested cursors.
    std::multimap<std::string, std::unique_ptr<sqlite::Statement>> cache_;
    int lastErrorCode_ = 0;
    std::string lastErrorMessage_ = "not an error";
};
