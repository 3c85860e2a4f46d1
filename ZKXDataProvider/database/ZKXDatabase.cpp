/*
 * Runs SQL on one SQLite connection and reuses the compiled statements. Except in
 * executeStatements, a run takes its statement out of the cache or compiles it, binds the values,
 * steps it and hands it back through returnStatement. A statement is thus either idle in the cache
 * or owned by the one call or result set that uses it. Outcomes go into a single last-error pair
 * that later calls overwrite, so a caller must read it before running anything else. Transactions
 * and savepoints are ordinary statements on the same path.
 */
#include "ZKXDataProvider/database/ZKXDatabase.h"

#include <type_traits>
#include <utility>

#include "ZKXDataProvider/database/CustomFuntions.h"
#include "ZKXDataProvider/sqlite/SqliteError.h"
#include "platform/Log.h"

namespace {

// Idle statements kept for reuse; the system's fixed statements fit easily.
constexpr std::size_t kStatementCacheLimit = 128;

// Picks the SQLite bind call from the type the variant holds and answers its result code. The
// index counts from 1, as SQLite's placeholders do.
int bindValue(sqlite::Statement& statement, int index, const ZKXDatabaseValue& value) {
    return std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ZKXDatabaseNull>) {
                return statement.bindNull(index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return statement.bindInt64(index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return statement.bindDouble(index, v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return statement.bindText(index, v);
            } else {
                // This branch takes whatever type is left, which is the blob. A type added to
                // ZKXDatabaseValue needs its own branch above, or it is bound as bytes or does not
                // compile.
                return statement.bindBlob(index, v.data(), v.size());
            }
        },
        value);
}

}  // namespace

ZKXDatabase::ZKXDatabase(std::filesystem::path path, sqlite::Connection connection)
    : path_(std::move(path)), connection_(std::move(connection)) {}

ZKXDatabase::~ZKXDatabase() {
    close();
}

std::unique_ptr<ZKXDatabase> ZKXDatabase::open(const std::filesystem::path& path, OpenMode mode) {
    int flags = SQLITE_OPEN_READONLY;
    if (mode == OpenMode::ReadWrite) flags = SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::ReadWriteCreate) flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    try {
        std::error_code ec;
        std::unique_ptr<ZKXDatabase> database(new ZKXDatabase(
            path, mode == OpenMode::Immutable
                      ? sqlite::Connection::openImmutable(std::filesystem::absolute(path, ec).string())
                      : sqlite::Connection::open(path.string(), flags)));
        // Set before anything runs on the connection, so that the first statement already waits
        // for a lock held by another program.
        sqlite3_busy_timeout(database->connection_.get(), kBusyTimeoutMilliseconds);
        // The schema's triggers call it: without it no station could be written.
        if (!CustomFuntions::addSchemaFunctions(*database))
            platform::log("ZKXDatabase: %s: %s", path.c_str(), database->lastErrorMessage().c_str());
        // A failed registration does not fail the opening: the connection is still handed out, and
        // what fails later is a statement that calls the function.
        return database;
    } catch (const sqlite::Error& e) {
        platform::log("ZKXDatabase: cannot open %s", e.what());
        return nullptr;
    }
}

// The cached statements go first, because SQLite does not release a connection that still has
// unfinalised statements. The destructor comes through here too, so this also runs after an
// explicit close.
void ZKXDatabase::close() {
    cache_.clear();
    connection_.close();
}

void ZKXDatabase::recordError(int code, std::string message) {
    lastErrorCode_ = code;
    lastErrorMessage_ = std::move(message);
}

void ZKXDatabase::recordConnectionError() {
    recordError(connection_.errorCode(), connection_.errorMessage());
}

void ZKXDatabase::clearError() {
    recordError(0, "not an error");
}

// The statement leaves the cache while it is in use. A nested query with the same text therefore
// finds no entry and compiles a second statement, instead of resetting the cursor that is still
// being read. Both may be cached afterwards, which is why the cache is a multimap.
std::unique_ptr<sqlite::Statement> ZKXDatabase::preparedStatement(const std::string& sql) {
    if (!connection_) {
        recordError(SQLITE_MISUSE, "the database is not open");
        return nullptr;
    }
    std::unique_ptr<sqlite::Statement> statement;
    if (auto it = cache_.find(sql); it != cache_.end()) {
        statement = std::move(it->second);
        cache_.erase(it);
        return statement;
    }
    try {
        statement = std::make_unique<sqlite::Statement>(sqlite::Statement::prepare(connection_, sql));
    } catch (const sqlite::Error& e) {
        recordError(e.code(), e.message());
        return nullptr;
    }
    // SQLite compiles an empty text, or one holding only a comment, without error but to no
    // statement at all; stepping that would be misuse.
    if (!*statement) {
        recordError(SQLITE_MISUSE, "the text holds no statement");
        return nullptr;
    }
    return statement;
}

std::unique_ptr<sqlite::Statement> ZKXDatabase::statementFor(const std::string& sql,
                                                             const ZKXDatabaseArguments& arguments) {
    auto statement = preparedStatement(sql);
    if (!statement) return nullptr;
    // SQLite leaves an unbound placeholder NULL without complaint, so a missing argument has to be
    // caught here. It counts up to the highest placeholder number: a text using ?1 twice and ?2
    // once takes two arguments.
    if (statement->parameterCount() != static_cast<int>(arguments.size())) {
        recordError(SQLITE_RANGE, "the statement takes " + std::to_string(statement->parameterCount()) +
                                      " arguments, " + std::to_string(arguments.size()) + " given");
        returnStatement(std::move(statement));
        return nullptr;
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (int rc = bindValue(*statement, static_cast<int>(i) + 1, arguments[i]); rc != SQLITE_OK) {
            // The message is copied before the statement goes back, since SQLite keeps only the
            // error of the latest call on the connection.
            recordConnectionError();
            returnStatement(std::move(statement));
            return nullptr;
        }
    }
    return statement;
}

// The inner block ends the ScopedReset before the statement is stored or destroyed. With 128
// statements idle, or the connection closed, the statement is finalised here instead of cached;
// nothing is evicted to make room.
void ZKXDatabase::returnStatement(std::unique_ptr<sqlite::Statement> statement) {
    { sqlite::ScopedReset reset(*statement); }
    if (!connection_ || cache_.size() >= kStatementCacheLimit) return;
    std::string sql = statement->sql();
    cache_.emplace(std::move(sql), std::move(statement));
}

// Success here means only that the statement compiled and its values were bound. No row has been
// read yet, so an error while stepping shows up later, through the result set. The result set
// keeps a pointer to this object, which must outlive it.
std::optional<ZKXResultSet> ZKXDatabase::executeQuery(const std::string& sql,
                                                      const ZKXDatabaseArguments& arguments) {
    auto statement = statementFor(sql, arguments);
    if (!statement) return std::nullopt;
    clearError();
    return ZKXResultSet(this, std::move(statement));
}

bool ZKXDatabase::executeUpdate(const std::string& sql, const ZKXDatabaseArguments& arguments) {
    auto statement = statementFor(sql, arguments);
    if (!statement) return false;
    int rc;
    do {
        rc = statement->step();
    } while (rc == SQLITE_ROW);
    bool ok = rc == SQLITE_DONE;
    if (ok) {
        clearError();
    } else {
        recordConnectionError();
    }
    returnStatement(std::move(statement));
    return ok;
}

// The first list is bound by statementFor and fixes the expected count: if it does not fit,
// nothing runs and the answer is 0. Each later list is compared with its size. Of three lists
// whose second violates a constraint, the first and third still run, the answer is 2 and the
// second's error is recorded.
int ZKXDatabase::executeUpdateForEach(const std::string& sql,
                                      const std::vector<ZKXDatabaseArguments>& argumentLists) {
    if (argumentLists.empty()) return 0;
    auto statement = statementFor(sql, argumentLists.front());
    if (!statement) return 0;
    int succeeded = 0;
    std::optional<std::pair<int, std::string>> failure;
    for (std::size_t i = 0; i < argumentLists.size(); ++i) {
        const auto& arguments = argumentLists[i];
        bool bound = arguments.size() == argumentLists.front().size();
        if (i > 0) {
            // SQLite refuses to bind to a statement that has been stepped until it is reset.
            statement->reset();
            for (std::size_t a = 0; bound && a < arguments.size(); ++a)
                bound = bindValue(*statement, static_cast<int>(a) + 1, arguments[a]) == SQLITE_OK;
        }
        if (!bound) {
            failure.emplace(SQLITE_RANGE, "the arguments do not fit the statement");
            continue;
        }
        int rc;
        do {
            rc = statement->step();
        } while (rc == SQLITE_ROW);
        if (rc == SQLITE_DONE) {
            ++succeeded;
        } else {
            // Kept aside at once, because a later run that succeeds would replace the connection's
            // own error.
            failure.emplace(connection_.errorCode(), connection_.errorMessage());
        }
    }
    returnStatement(std::move(statement));
    if (failure) {
        recordError(failure->first, failure->second);
    } else {
        clearError();
    }
    return succeeded;
}

// Bypasses the cache. Execution stops at the first statement that fails, and those before it keep
// their effect unless the caller has opened a transaction around the call, as the schema upgrade
// does.
bool ZKXDatabase::executeStatements(const std::string& sql) {
    if (!connection_) {
        recordError(SQLITE_MISUSE, "the database is not open");
        return false;
    }
    if (connection_.exec(sql) != SQLITE_OK) {
        recordConnectionError();
        return false;
    }
    clearError();
    return true;
}

bool ZKXDatabase::changesDatabase(const std::string& sql) {
    auto statement = preparedStatement(sql);
    if (!statement) return false;
    const bool changes = !statement->readOnly();
    returnStatement(std::move(statement));
    return changes;
}

bool ZKXDatabase::beginTransaction() {
    return executeUpdate("BEGIN IMMEDIATE");
}

bool ZKXDatabase::commit() {
    return executeUpdate("COMMIT");
}

bool ZKXDatabase::rollback() {
    return executeUpdate("ROLLBACK");
}

// SQLite leaves autocommit mode while a transaction or an outermost savepoint is open. It may also
// roll back by itself after a severe error, so the state is asked of SQLite and not tracked here.
bool ZKXDatabase::isInTransaction() const {
    return connection_ && !connection_.autocommit();
}

// Names cannot be bound as values, so they are quoted into the text: a"b becomes "a""b".
std::string ZKXDatabase::quotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

bool ZKXDatabase::startSavePoint(const std::string& name) {
    return executeUpdate("SAVEPOINT " + quotedIdentifier(name));
}

bool ZKXDatabase::releaseSavePoint(const std::string& name) {
    return executeUpdate("RELEASE " + quotedIdentifier(name));
}

// Undoes the work since the savepoint but leaves the savepoint itself open; releaseSavePoint must
// follow to remove it.
bool ZKXDatabase::rollbackToSavePoint(const std::string& name) {
    return executeUpdate("ROLLBACK TO " + quotedIdentifier(name));
}

// A success leaves the recorded error as it was, unlike the statement calls.
bool ZKXDatabase::makeFunction(const std::string& name, int argumentCount, bool deterministic,
                               sqlite::Connection::ScalarFunction function) {
    int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    if (connection_.createFunction(name, argumentCount, flags, function) != SQLITE_OK) {
        recordConnectionError();
        return false;
    }
    return true;
}
