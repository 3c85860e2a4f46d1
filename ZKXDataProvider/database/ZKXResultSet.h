#pragma once
// The row cursor of a query on a ZKXDatabase: advance with next(), read the
// current row as a ZKXDatabaseRow, or one column as text, then close (the
// destructor closes too). Closing hands the statement back to its
// connection's statement cache, reset and with its bindings cleared.
//
// Threads: as its connection (ZKXDatabase.h): used on the database queue
// only, and never after the connection is closed or destroyed. Nothing
// throws apart from allocation failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/sqlite/Statement.h"

class ZKXDatabase;

class ZKXResultSet {
public:
    ~ZKXResultSet();
    ZKXResultSet(ZKXResultSet&& other) noexcept;
    ZKXResultSet& operator=(ZKXResultSet&& other) noexcept;
    ZKXResultSet(const ZKXResultSet&) = delete;
    ZKXResultSet& operator=(const ZKXResultSet&) = delete;

    // Moves to the next row; false at the end, on an error (see failed()) and
    // once closed.
    bool next();
    // True when stepping stopped on an error rather than at the end; the
    // connection's lastErrorMessage() then tells which.
    bool failed() const { return failed_; }

    int columnCount() const;
    // The current row: column name (or alias, or expression text) to value;
    // of two columns with the same name the later one wins; SQL NULL is
    // ZKXDatabaseNull. Empty before the first next() and after the end.
    ZKXDatabaseRow resultDictionary() const;
    // The current row's column `name` as text (numbers as their decimal text);
    // none for NULL or an unknown column.
    std::optional<std::string> stringForColumn(std::string_view name) const;
    // The current row's column `index` (from 0) when it holds an integer; none otherwise.
    std::optional<std::int64_t> integerForColumnIndex(int index) const;

    void close();

private:
    friend class ZKXDatabase;
    ZKXResultSet(ZKXDatabase* database, std::unique_ptr<sqlite::Statement> statement);

    ZKXDatabase* database_ = nullptr;
    std::unique_ptr<sqlite::Statement> statement_;
    bool onRow_ = false;
    bool failed_ = false;
};
