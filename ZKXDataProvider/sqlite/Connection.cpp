/*
 * Owns a SQLite handle from opening to closing and wraps the calls made on it. A handle is either
 * open or null, and moving passes it on and leaves null behind, so just one object closes it. Most
 * state queries answer for a null handle themselves, without calling SQLite.
 */
#include "ZKXDataProvider/sqlite/Connection.h"

#include <cstdio>
#include <utility>

#include "ZKXDataProvider/sqlite/SqliteError.h"

namespace sqlite {

Connection::~Connection() {
    close();
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    // Closing first keeps the old handle from leaking. On self-assignment that would close the
    // very handle to be kept, hence the test.
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection Connection::open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must still be closed.
        // The message belongs to that handle, so it is copied before the close. A null handle
        // means there was no memory for one.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw Error(rc, message + ": " + path);
    }
    sqlite3_extended_result_codes(db, 1);
    return Connection(db);
}

Connection Connection::openImmutable(const std::string& path) {
    // In a URI's path '%' starts an escape, '?' the parameters and '#' the fragment.
    std::string uri = "file://";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            // Room for '%', two hex digits and the closing zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return open(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

void Connection::close() noexcept {
    // The member is cleared as the handle is taken, so a second call finds null and does nothing.
    if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
}

int Connection::exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

int Connection::errorCode() const {
    return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
}

std::string Connection::errorMessage() const {
    return db_ ? sqlite3_errmsg(db_) : "no open connection";
}

bool Connection::autocommit() const {
    return db_ && sqlite3_get_autocommit(db_) != 0;
}

bool Connection::readOnly() const {
    // SQLite answers -1 when there is no database of that name, so only 1 counts as read-only.
    return db_ && sqlite3_db_readonly(db_, "main") == 1;
}

sqlite3_int64 Connection::lastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Connection::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

int Connection::createFunction(const std::string& name, int argumentCount, int textFlags,
                               ScalarFunction function) {
    return sqlite3_create_function_v2(db_, name.c_str(), argumentCount, textFlags, nullptr, function, nullptr,
                                      nullptr, nullptr);
}

}  // namespace sqlite
