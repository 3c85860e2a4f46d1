/*
 * Reads typed values out of a result row whose columns may hold any SQLite type. Each accessor
 * looks the column up through find and converts by the type actually stored, so a number kept as
 * text still reads as a number. What cannot be converted reads as none, or as false for truth.
 */
#include "ZKXDataProvider/database/ZKXDatabaseRow.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ZKXRowValue {
namespace {

// Merges several lambdas into one visitor, so that std::visit picks the one matching the stored
// type.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The map's std::less<> lets a string_view be looked up without building a string. The pointer is
// into the row and lasts only as long as that entry.
const ZKXDatabaseValue* find(const ZKXDatabaseRow& row, std::string_view column) {
    auto it = row.find(column);
    return it == row.end() ? nullptr : &it->second;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// from_chars takes no leading plus, so it is removed first: " +42 " gives 42. The whole text must
// be used up, so "12.5" gives none, as does a number beyond 64 bits.
std::optional<std::int64_t> integerFromText(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> integerFromDouble(double d) {
    // The range test keeps the conversion defined; 2^63 itself does not fit.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return std::nullopt;
    // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(d);
}

// Looks only at the first character left after blanks, one sign and zeros: "-007" leaves "7" and
// is true, "000" leaves nothing and is false.
bool truthFromText(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    while (!s.empty() && s.front() == '0') s.remove_prefix(1);
    if (s.empty()) return false;
    char c = s.front();
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace

// True for a column holding SQL NULL as well, where integer and text give none.
bool has(const ZKXDatabaseRow& row, std::string_view column) {
    return find(row, column) != nullptr;
}

std::optional<std::int64_t> integer(const ZKXDatabaseRow& row, std::string_view column) {
    const ZKXDatabaseValue* value = find(row, column);
    if (!value) return std::nullopt;
    return std::visit(Overloaded{
                          [](const ZKXDatabaseNull&) -> std::optional<std::int64_t> { return std::nullopt; },
                          [](std::int64_t i) -> std::optional<std::int64_t> { return i; },
                          [](double d) { return integerFromDouble(d); },
                          [](const std::string& s) { return integerFromText(s); },
                          [](const ZKXDatabaseBlob&) -> std::optional<std::int64_t> { return std::nullopt; },
                      },
                      *value);
}

std::optional<std::string> text(const ZKXDatabaseRow& row, std::string_view column) {
    const ZKXDatabaseValue* value = find(row, column);
    if (!value) return std::nullopt;
    return std::visit(Overloaded{
                          [](const ZKXDatabaseNull&) -> std::optional<std::string> { return std::nullopt; },
                          [](std::int64_t i) -> std::optional<std::string> { return std::to_string(i); },
                          [](double d) -> std::optional<std::string> {
                              char buffer[32];
                              // Fifteen significant digits hide binary rounding, so 0.1 stays
                              // "0.1", while 2.0 becomes "2". The longest result, with sign, point
                              // and exponent, is 22 characters and fits the buffer.
                              std::snprintf(buffer, sizeof buffer, "%.15g", d);
                              return std::string(buffer);
                          },
                          [](const std::string& s) -> std::optional<std::string> { return s; },
                          [](const ZKXDatabaseBlob& b) -> std::optional<std::string> {
                              return std::string(b.begin(), b.end());
                          },
                      },
                      *value);
}

// The stored type matters: the double 0.5 is true, but the text "0.5" is false, since a point
// follows its zero.
bool truth(const ZKXDatabaseRow& row, std::string_view column) {
    const ZKXDatabaseValue* value = find(row, column);
    if (!value) return false;
    return std::visit(Overloaded{
                          [](const ZKXDatabaseNull&) { return false; },
                          [](std::int64_t i) { return i != 0; },
                          [](double d) { return d != 0.0; },
                          [](const std::string& s) { return truthFromText(s); },
                          [](const ZKXDatabaseBlob&) { return false; },
                      },
                      *value);
}

}  // namespace ZKXRowValue
