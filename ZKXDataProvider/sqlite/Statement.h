#pragma once
// Move-only owner of one prepared statement (sqlite3_stmt), finalised in the
// destructor, and a scope guard that resets it and clears its bindings when
// the scope ends, so a statement kept for reuse never carries old values. A
// thin layer over the C API: no logic of the system's own lives here.
//
// Threads: as the connection it was prepared on (Connection.h). prepare()
// throws sqlite::Error; the rest reports through result codes.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sqlite {

class Connection;

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares the one statement of `sql`; throws sqlite::Error (with the
    // text) when it does not compile or when more than blanks and comments
    // follow it. An empty or comment-only text prepares to no statement:
    // explicit operator bool is then false.
    static Statement prepare(const Connection& connection, const std::string& sql);

    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

    int parameterCount() const;
    // Indexes start at 1, as in the C API. Texts and blobs are copied.
    int bindNull(int index);
    int bindInt64(int index, std::int64_t value);
    int bindDouble(int index, double value);
    int bindText(int index, std::string_view value);
    int bindBlob(int index, const void* data, std::size_t size);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    int reset();
    int clearBindings();

    int columnCount() const;
    std::string columnName(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    std::string columnText(int column) const;
    // Pointer valid until the next step, reset or type conversion.
    const void* columnBlob(int column) const;
    int columnBytes(int column) const;

    // The statement's text as prepared.
    std::string sql() const;
    bool readOnly() const;

private:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets the statement and clears its bindings when the scope ends.
class ScopedReset {
public:
    explicit ScopedReset(Statement& statement) : statement_(statement) {}
    ~ScopedReset() {
        statement_.reset();
        statement_.clearBindings();
    }
    ScopedReset(const ScopedReset&) = delete;
    ScopedReset& operator=(const ScopedReset&) = delete;

private:
    Statement& statement_;
};

}  // namespace sqlite
