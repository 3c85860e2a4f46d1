#pragma once
// Converts between property lists (binary or XML, through libplist) and JSON
// values, for the settings files.
//
// Property-list values map to JSON as follows: strings, booleans, integers,
// reals, arrays and dictionaries to their JSON kind; <data> to a JSON binary
// value without subtype; <date> to a JSON binary value tagged kDateSubtype
// (build and read those with dataValue/dateValue and asData/asDate rather than
// by hand); <uid>, the object references of keyed archives, to a JSON binary value
// tagged kUidSubtype (uidValue/asUid), kept only when decode is asked to.
// JSON null has no property-list form.
//
// Dates are written as property lists keep them: seconds since 2001-01-01 in a
// double. They come back to within a microsecond; dates before 2001 are kept to
// the whole second (libplist's reader loses the sign of their fraction), and
// only dates from 1932-12-13 to 2069-01-19 UTC can be written (libplist counts
// the seconds since 2001 in a signed 32-bit integer).
//
// Stateless: every function may be called from any thread at once. Throws
// std::invalid_argument where said, std::bad_alloc when memory runs out.

#include <chrono>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PropertyListCodec {
public:
    using Data = std::vector<std::uint8_t>;
    using Date = std::chrono::system_clock::time_point;

    // Subtype of the JSON binary values that stand for dates. Their payload is
    // the microseconds since 1970-01-01 UTC as a big-endian signed 64-bit integer.
    static constexpr std::uint64_t kDateSubtype = 0xDA7E;
    // Subtype of the JSON binary values that stand for UIDs; the payload is the
    // UID as a big-endian unsigned 64-bit integer.
    static constexpr std::uint64_t kUidSubtype = 0x01D;

    // Whether decode keeps keyed-archive UIDs or leaves them out (settings hold none).
    enum class Uids { LeaveOut, Keep };

    // The most a property list may read as, each object and its texts' and data's bytes counted
    // once per reference to it (a binary list may name one object from many places).
    static constexpr std::uint64_t kMaximumObjects = std::uint64_t{1} << 18;
    static constexpr std::uint64_t kMaximumBytes = std::uint64_t{32} << 20;

    // A binary property list with `dictionary` (a JSON object) at its root.
    // Throws std::invalid_argument when checkStorable would.
    static std::string encode(const nlohmann::json& dictionary);

    // The dictionary at the root of a binary or XML property list; none when
    // `bytes` is not a property list, its root is not a dictionary, or a binary
    // one would read as more than kMaximumObjects or kMaximumBytes or nest
    // deeper than 256 levels (found out before it is read: such a file is
    // damaged or hostile). UIDs are left out unless `uids` says to keep them.
    static std::optional<nlohmann::json> decode(std::string_view bytes, Uids uids = Uids::LeaveOut);

    // Throws std::invalid_argument when `value` cannot be written to a property
    // list: a null (at any depth), an unsigned integer above INT64_MAX, a string
    // or dictionary key holding a NUL character, a date out of range or with a
    // malformed payload (or a UID with one), nesting deeper than 256 levels, or
    // more than decode reads back (kMaximumObjects, kMaximumBytes).
    static void checkStorable(const nlohmann::json& value);

    static nlohmann::json dataValue(Data bytes);
    static nlohmann::json dateValue(Date when);
    static nlohmann::json uidValue(std::uint64_t uid);

    // The bytes of a data value; none for anything else (dates and UIDs included).
    static std::optional<Data> asData(const nlohmann::json& value);
    // The time of a date value; none for anything else.
    static std::optional<Date> asDate(const nlohmann::json& value);
    // The UID of a UID value; none for anything else.
    static std::optional<std::uint64_t> asUid(const nlohmann::json& value);
};

}  // namespace platform
