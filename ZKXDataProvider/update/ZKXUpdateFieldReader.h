#pragma once
// Reads the fields of one entry of the service's catalogue answer, checking
// each value's JSON type. A read that fails (a required key absent, a value
// of the wrong type) marks the entry invalid: its record is left out.
//
//   identifiers   a JSON integer or an all-digit text that fits 64 bits;
//                 id() refuses null, nullableId() takes it as SQL NULL
//   text          a JSON string, or null
//   integer       a JSON integer, or null
//   number        a JSON integer or floating-point number, or null
//   truth         absent or null reads NO; a boolean, or a number (not 0 is
//                 YES); never anything but 0 or 1 when written
//   flag value    a boolean (0 or 1) or an integer stored as it came, or null
// A JSON null counts as present.
//
// Thread-safe as a plain value; reads the entry it was given, which must
// outlive it. Nothing throws apart from allocation failure.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"

class ZKXUpdateFieldReader {
public:
    enum class Presence { Required, Optional };

    explicit ZKXUpdateFieldReader(const nlohmann::json& entry);

    // False once any read failed, or when the entry is not an object.
    bool valid() const { return valid_; }

    std::optional<std::int64_t> id(const char* key);
    std::optional<std::int64_t> nullableId(const char* key, Presence presence = Presence::Required);
    std::optional<std::string> text(const char* key, Presence presence = Presence::Required);
    std::optional<std::int64_t> integer(const char* key, Presence presence = Presence::Required);
    std::optional<double> number(const char* key, Presence presence = Presence::Required);
    bool truth(const char* key);
    std::optional<std::int64_t> flagValue(const char* key, Presence presence = Presence::Required);

    // An identifier value on its own (a list element); none when it is not one.
    static std::optional<std::int64_t> identifier(const nlohmann::json& value);
    // The truth of a value: booleans and numbers; anything else reads NO.
    static bool truthOf(const nlohmann::json& value);

    // Bound values: none becomes SQL NULL, a truth 0 or 1.
    static ZKXDatabaseValue value(const std::optional<std::int64_t>& v);
    static ZKXDatabaseValue value(const std::optional<std::string>& v);
    static ZKXDatabaseValue value(const std::optional<double>& v);
    static ZKXDatabaseValue value(bool v);

private:
    // The value under `key`; nullptr (and, when required, invalid) when absent.
    const nlohmann::json* find(const char* key, Presence presence);

    const nlohmann::json& entry_;
    bool valid_;
};
