/*
 * Steps a prepared SQLite statement and turns its current row into C++ values. Each next() notes
 * in onRow_ whether a row is there, and the row readers test that flag before touching a column,
 * so they yield an empty result before the first step, past the end and after close(). The cursor
 * holds the statement while open; the destructor and move assignment both go through close() to
 * give it up.
 */
#include "ZKXDataProvider/database/ZKXResultSet.h"

#include <utility>

#include "ZKXDataProvider/database/ZKXDatabase.h"

ZKXResultSet::ZKXResultSet(ZKXDatabase* database, std::unique_ptr<sqlite::Statement> statement)
    : database_(database), statement_(std::move(statement)) {}

ZKXResultSet::~ZKXResultSet() {
    close();
}

// The source loses its statement and onRow_, so its own close() later returns nothing; failed_ is
// copied and stays set there too.
ZKXResultSet::ZKXResultSet(ZKXResultSet&& other) noexcept
    : database_(std::exchange(other.database_, nullptr)),
      statement_(std::move(other.statement_)),
      onRow_(std::exchange(other.onRow_, false)),
      failed_(other.failed_) {}

ZKXResultSet& ZKXResultSet::operator=(ZKXResultSet&& other) noexcept {
    if (this != &other) {
        // Must come before database_ is overwritten, as the old statement belongs to the old
        // connection.
        close();
        database_ = std::exchange(other.database_, nullptr);
        statement_ = std::move(other.statement_);
        onRow_ = std::exchange(other.onRow_, false);
        failed_ = other.failed_;
    }
    return *this;
}

bool ZKXResultSet::next() {
    if (!statement_) return false;
    int rc = statement_->step();
    onRow_ = rc == SQLITE_ROW;
    // SQLITE_DONE is the normal end and leaves failed_ untouched.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        failed_ = true;
        if (database_) database_->recordConnectionError();
    }
    return onRow_;
}

int ZKXResultSet::columnCount() const {
    return statement_ ? statement_->columnCount() : 0;
}

ZKXDatabaseRow ZKXResultSet::resultDictionary() const {
    ZKXDatabaseRow row;
    if (!statement_ || !onRow_) return row;
    const int count = statement_->columnCount();
    for (int i = 0; i < count; ++i) {
        ZKXDatabaseValue value;
        switch (statement_->columnType(i)) {
            case SQLITE_INTEGER:
                value = statement_->columnInt64(i);
                break;
            case SQLITE_FLOAT:
                value = statement_->columnDouble(i);
                break;
            case SQLITE_TEXT:
                value = statement_->columnText(i);
                break;
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const std::uint8_t*>(statement_->columnBlob(i));
                value = ZKXDatabaseBlob(bytes, bytes + statement_->columnBytes(i));
                break;
            }
            default:
                value = ZKXDatabaseNull{};
        }
        row.insert_or_assign(statement_->columnName(i), std::move(value));
    }
    return row;
}

std::optional<std::string> ZKXResultSet::stringForColumn(std::string_view name) const {
    if (!statement_ || !onRow_) return std::nullopt;
    const int count = statement_->columnCount();
    for (int i = 0; i < count; ++i) {
        // The first match wins, unlike in resultDictionary(): for "SELECT 1 AS a, 2 AS a" this
        // gives "1" while the dictionary holds 2.
        if (statement_->columnName(i) != name) continue;
        if (statement_->columnType(i) == SQLITE_NULL) return std::nullopt;
        return statement_->columnText(i);
    }
    return std::nullopt;
}

std::optional<std::int64_t> ZKXResultSet::integerForColumnIndex(int index) const {
    if (!statement_ || !onRow_ || index < 0 || index >= statement_->columnCount()) return std::nullopt;
    // Without this test SQLite would convert: the text '12' would read as 12 instead of none.
    if (statement_->columnType(index) != SQLITE_INTEGER) return std::nullopt;
    return statement_->columnInt64(index);
}

void ZKXResultSet::close() {
    // failed_ is kept, so failed() still answers after closing.
    onRow_ = false;
    if (!statement_) return;
    if (database_) {
        database_->returnStatement(std::move(statement_));
    } else {
        statement_.reset();
    }
}
