#pragma once
// One result row of a database query: result-column name to value. The
// database wrapper fills it; every entity reader takes one.
//
// A value is a 64-bit integer, a double, a text, a data blob or the null
// marker for SQL NULL (a NULL column is present with the marker, not absent).
//
// The accessors below are what the entity readers use. They give "absent" for
// a missing column and for SQL NULL, so a NULL never lands in a typed field:
//   integer(): an integer as is; a finite double truncated towards zero; a text
//              that is wholly a decimal integer (blanks around it allowed).
//   text():    a text as is; an integer or double as its decimal text; a blob
//              as its bytes.
//   truth():   NULL or a missing column read NO; numbers are YES when not 0;
//              a text is YES when, after blanks, an optional sign and zeros,
//              it starts with Y, y, T, t or a digit 1-9.
// Plain value types: thread-safe as any standard container; nothing throws
// apart from allocation failure.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct ZKXDatabaseNull {
    bool operator==(const ZKXDatabaseNull&) const = default;
};

using ZKXDatabaseBlob = std::vector<std::uint8_t>;
using ZKXDatabaseValue = std::variant<ZKXDatabaseNull, std::int64_t, double, std::string, ZKXDatabaseBlob>;
using ZKXDatabaseRow = std::map<std::string, ZKXDatabaseValue, std::less<>>;
using ZKXDatabaseRows = std::vector<ZKXDatabaseRow>;

namespace ZKXRowValue {

bool has(const ZKXDatabaseRow& row, std::string_view column);
std::optional<std::int64_t> integer(const ZKXDatabaseRow& row, std::string_view column);
std::optional<std::string> text(const ZKXDatabaseRow& row, std::string_view column);
bool truth(const ZKXDatabaseRow& row, std::string_view column);

}  // namespace ZKXRowValue
