#pragma once
// What the row readers share: the plural form (the non-empty results of the
// single reader, in row order) and date columns. Thread-safe as the reader
// it runs.

#include <memory>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/database/ZKXDatabaseRow.h"

namespace ENTReaders {

// A date column stored as a date text; none when absent, empty or malformed.
inline std::optional<ZKXDate> dateColumn(const ZKXDatabaseRow& row, std::string_view column) {
    auto text = ZKXRowValue::text(row, column);
    return text ? ZKXDateFormatter::sharedInstance().dateFromString(*text) : std::nullopt;
}

template <class T, class Reader>
std::vector<std::shared_ptr<T>> readAll(const ZKXDatabaseRows& rows, Reader reader) {
    std::vector<std::shared_ptr<T>> results;
    results.reserve(rows.size());
    for (const auto& row : rows) {
        if (std::shared_ptr<T> result = reader(&row)) results.push_back(std::move(result));
    }
    return results;
}

template <class T>
std::vector<std::shared_ptr<T>> readAll(const ZKXDatabaseRows& rows,
                                        std::shared_ptr<T> (*reader)(const ZKXDatabaseRow*)) {
    return readAll<T, std::shared_ptr<T> (*)(const ZKXDatabaseRow*)>(rows, reader);
}

}  // namespace ENTReaders
