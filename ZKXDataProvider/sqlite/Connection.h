#pragma once
// Move-only owner of one sqlite3 connection, closed in the destructor. A thin
// layer over the C API: no logic of the system's own lives here.
//
// Threads: SQLite connections are opened in the "no mutex" mode; one thread at
// a time may use a connection and everything prepared on it (the database
// queue guarantees that). open() throws sqlite::Error when the file cannot be
// opened; the rest reports through result codes, as the C API does.

#include <sqlite3.h>

#include <string>

namespace sqlite {

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // sqlite3_open_v2 with `flags` (SQLITE_OPEN_READONLY, _READWRITE, _CREATE,
    // _URI, ...) plus SQLITE_OPEN_NOMUTEX. Extended result codes are switched on.
    static Connection open(const std::string& path, int flags);
    // Opens the file at the absolute `path` read-only as one that nothing changes (the URI parameter
    // "immutable"): no locks, and neither a WAL nor its shared-memory file is looked for or made.
    static Connection openImmutable(const std::string& path);

    sqlite3* get() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }

    // Closes now (sqlite3_close_v2: statements still alive keep the handle
    // until they are finalised). Safe to call twice.
    void close() noexcept;

    // sqlite3_exec of a text that may hold several statements; the result code.
    int exec(const std::string& sql);

    int errorCode() const;
    std::string errorMessage() const;
    bool autocommit() const;
    // Whether the main database was opened read-only.
    bool readOnly() const;
    sqlite3_int64 lastInsertRowId() const;
    int changes() const;

    // sqlite3_create_function_v2 for a scalar function; the result code.
    using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
    int createFunction(const std::string& name, int argumentCount, int textFlags, ScalarFunction function);

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

}  // namespace sqlite
