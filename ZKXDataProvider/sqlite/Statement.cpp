/*
 * Wraps one prepared statement: prepare it, bind values, step through the rows, read columns, then
 * reset to run it again. Parameter indexes start at 1 and column indexes at 0, as in SQLite. Only
 * prepare throws; binding, stepping and resetting return result codes for the caller to check.
 * Column values belong to the current row, so they are read after step returns SQLITE_ROW and
 * before the next step or reset.
 */
#include "ZKXDataProvider/sqlite/Statement.h"

#include <utility>

#include "ZKXDataProvider/sqlite/Connection.h"
#include "ZKXDataProvider/sqlite/SqliteError.h"

namespace sqlite {

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalised first, or it would leak and keep a closed
        // connection's handle alive.
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement Statement::prepare(const Connection& connection, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(connection.get(), sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw Error(rc, connection.errorMessage(), sql);
    }
    // Ownership is taken before the rest of the text is checked, so the throw below still
    // finalises this statement.
    Statement statement(stmt);
    // What follows the first statement may only be blanks and comments, which
    // prepare to no statement; anything else would silently never run.
    const int rest = static_cast<int>(sql.c_str() + sql.size() - tail);
    sqlite3_stmt* next = nullptr;
    // "SELECT 1; -- done" passes, as its tail prepares to null. "SELECT 1; SELECT 2" gives a
    // second statement and throws, and so does a tail that doesn't parse.
    rc = sqlite3_prepare_v2(connection.get(), tail, rest, &next, nullptr);
    sqlite3_finalize(next);
    if (rc != SQLITE_OK || next) throw Error(SQLITE_ERROR, "the text holds more than one statement", sql);
    return statement;
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

int Statement::bindNull(int index) {
    return sqlite3_bind_null(stmt_, index);
}

int Statement::bindInt64(int index, std::int64_t value) {
    return sqlite3_bind_int64(stmt_, index, value);
}

int Statement::bindDouble(int index, double value) {
    return sqlite3_bind_double(stmt_, index, value);
}

int Statement::bindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view needs to live only for this call.
    // The length is passed because a view need not end in a zero.
    return sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int Statement::bindBlob(int index, const void* data, std::size_t size) {
    // A null pointer would bind SQL NULL, so an empty blob passes a non-null one with size 0.
    return sqlite3_bind_blob64(stmt_, index, size ? data : "", size, SQLITE_TRANSIENT);
}

int Statement::step() {
    return sqlite3_step(stmt_);
}

// Returns the error of the last step again if that failed, so a non-zero code needn't mean the
// reset itself went wrong. Bound values survive a reset; clearBindings sets them to NULL.
int Statement::reset() {
    return stmt_ ? sqlite3_reset(stmt_) : SQLITE_OK;
}

int Statement::clearBindings() {
    return stmt_ ? sqlite3_clear_bindings(stmt_) : SQLITE_OK;
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

// Ask for the type before reading the value: a read that converts the column leaves the type
// undefined afterwards.
int Statement::columnType(int column) const {
    return sqlite3_column_type(stmt_, column);
}

std::int64_t Statement::columnInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::columnText(int column) const {
    // The text is fetched before its size, since fetching may convert the value to UTF-8 and
    // change the byte count. SQL NULL gives an empty string, so only columnType tells it from an
    // empty text.
    const auto* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

// The pointer is SQLite's own and lasts until the next step, reset, finalise or converting read of
// this column. A zero-length blob gives null.
const void* Statement::columnBlob(int column) const {
    return sqlite3_column_blob(stmt_, column);
}

int Statement::columnBytes(int column) const {
    return sqlite3_column_bytes(stmt_, column);
}

std::string Statement::sql() const {
    // This is the text as prepared, with parameter marks in place of the bound values.
    const char* text = stmt_ ? sqlite3_sql(stmt_) : nullptr;
    return text ? text : "";
}

bool Statement::readOnly() const {
    return stmt_ && sqlite3_stmt_readonly(stmt_) != 0;
}

}  // namespace sqlite
