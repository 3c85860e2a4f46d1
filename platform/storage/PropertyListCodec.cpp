/*
 * Turns JSON values into libplist node trees and back. Writing walks the value twice: check
 * refuses whatever cannot be stored or read back, then toNode builds the nodes without repeating
 * those tests, so it must only see values that check has passed. Reading bounds the bytes with
 * BinaryPropertyListCheck before libplist parses them; then fromNode and decodeItem recurse
 * through the tree, and each item is kept, left out or fails the whole file. Dates and UIDs travel
 * as tagged eight-byte binary values, which the public helpers build and take apart.
 */
#include "platform/storage/PropertyListCodec.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/storage/BinaryPropertyListCheck.h"
#include "platform/text/Utf8.h"

namespace platform {
namespace {

using nlohmann::json;

// Depth counts from 0 at the root, so a value at depth 256 passes and one at 257 is refused, in
// check and in fromNode alike. This bounds the recursion of both, and of toNode after check.
constexpr int kMaxPropertyListDepth = 256;

// Seconds from 1970-01-01 to 2001-01-01, where property-list dates count from.
constexpr std::int64_t kReferenceDateOffset = 978307200;
constexpr std::int64_t kMicrosPerSecond = 1000000;

// Frees the whole tree under the node, so only a root or a node not yet handed to a parent may sit
// in a PlistPtr.
struct PlistDeleter {
    void operator()(plist_t node) const noexcept { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
    void operator()(void* memory) const noexcept { std::free(memory); }
};
using MallocPtr = std::unique_ptr<char, MallocDeleter>;

struct BinaryPlistDeleter {
    void operator()(char* bytes) const noexcept { plist_to_bin_free(bytes); }
};

bool holdsNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

// Serves UIDs and dates, whose payloads are tested to be eight bytes before the result is used; a
// longer one would shift its first bytes out. The bytes 01 02 give 0x0102.
std::uint64_t bigEndianBits(const json::binary_t& payload) {
    std::uint64_t bits = 0;
    for (std::uint8_t byte : payload) bits = (bits << 8) | byte;
    return bits;
}

PropertyListCodec::Data bigEndianPayload(std::uint64_t bits) {
    PropertyListCodec::Data payload(8);
    for (int i = 7; i >= 0; --i) {
        payload[i] = static_cast<std::uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
    return payload;
}

std::int64_t dateMicros(const json::binary_t& payload) {
    return static_cast<std::int64_t>(bigEndianBits(payload));
}

bool hasSubtype(const json& value, std::uint64_t subtype) {
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == subtype;
}

bool isDate(const json& value) {
    return hasSubtype(value, PropertyListCodec::kDateSubtype);
}

bool isUid(const json& value) {
    return hasSubtype(value, PropertyListCodec::kUidSubtype);
}

// Seconds and microseconds since 2001 as libplist takes them. Dates before 2001
// drop their fraction: libplist's reader would give it back with the wrong sign.
bool referenceDate(std::int64_t unixMicros, std::int32_t& seconds, std::int32_t& micros) {
    std::int64_t sinceReference = unixMicros - kReferenceDateOffset * kMicrosPerSecond;
    std::int64_t wholeSeconds = sinceReference / kMicrosPerSecond;
    std::int64_t fraction = sinceReference % kMicrosPerSecond;
    // Division truncates toward zero, so a time before 2001 leaves a negative remainder. Stepping
    // one second down and zeroing the fraction rounds to the earlier second: -99750000
    // microseconds split into -99 and -750000, and become -100 s and 0.
    if (fraction < 0) {
        wholeSeconds -= 1;
        fraction = 0;
    }
    // Tested after the step down, so a time just a fraction below the lowest second is refused
    // too, not narrowed to a wrong value.
    if (wholeSeconds < std::numeric_limits<std::int32_t>::min() ||
        wholeSeconds > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    seconds = static_cast<std::int32_t>(wholeSeconds);
    micros = static_cast<std::int32_t>(fraction);
    return true;
}

// What a value holds so far, against the limits a reader of the file sets.
struct Size {
    std::uint64_t objects = 0;
    std::uint64_t bytes = 0;

    // Called once per value and once more per dictionary key, with zero bytes for kinds that have
    // no text or payload. {"a": "bc"} counts three objects (dictionary, key, text) and three
    // bytes. A total exactly at a limit still passes.
    void add(std::uint64_t textBytes) {
        ++objects;
        bytes += textBytes;
        if (objects > PropertyListCodec::kMaximumObjects || bytes > PropertyListCodec::kMaximumBytes)
            throw std::invalid_argument("a property list this large could not be read back");
    }
};

// Walks the value depth first and throws at the first thing that cannot be stored. One Size is
// shared by the whole walk, so the limits apply to the total and not to each branch.
void check(const json& value, int depth, Size& size) {
    if (depth > kMaxPropertyListDepth) throw std::invalid_argument("settings value nested too deeply");
    const bool text = value.is_string() || value.is_binary();
    size.add(value.is_string() ? value.get_ref<const std::string&>().size()
             : text            ? value.get_binary().size()
                               : 0);
    switch (value.type()) {
        case json::value_t::null:
            throw std::invalid_argument("a property list cannot hold null");
        case json::value_t::discarded:
            throw std::invalid_argument("a property list cannot hold a discarded value");
        case json::value_t::number_unsigned:
            // fromNode reads integers as signed, so 2^63 would come back as -2^63.
            if (value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                throw std::invalid_argument("integer too large for a property list");
            }
            return;
        case json::value_t::string:
            // toNode passes texts as C strings, which would end at the first NUL and lose the
            // rest.
            if (holdsNul(value.get_ref<const std::string&>())) {
                throw std::invalid_argument("a property-list string cannot hold NUL");
            }
            return;
        case json::value_t::binary:
            if (isUid(value) && value.get_binary().size() != 8) throw std::invalid_argument("malformed UID");
            if (isDate(value)) {
                std::int32_t seconds = 0;
                std::int32_t micros = 0;
                if (value.get_binary().size() != 8 ||
                    !referenceDate(dateMicros(value.get_binary()), seconds, micros)) {
                    throw std::invalid_argument("date out of the property-list range");
                }
            }
            return;
        case json::value_t::array:
            for (const auto& item : value) check(item, depth + 1, size);
            return;
        case json::value_t::object:
            for (const auto& [key, item] : value.items()) {
                if (holdsNul(key)) throw std::invalid_argument("a property-list key cannot hold NUL");
                size.add(key.size());
                check(item, depth + 1, size);
            }
            return;
        case json::value_t::boolean:
        case json::value_t::number_integer:
        case json::value_t::number_float:
            return;
    }
}

// Builds the node of a value that check() accepted.
PlistPtr toNode(const json& value) {
    switch (value.type()) {
        case json::value_t::boolean:
            return PlistPtr(plist_new_bool(value.get<bool>() ? 1 : 0));
        case json::value_t::number_integer:
            // A negative number goes in as its two's complement: -1 becomes 2^64 - 1, and the
            // signed cast in fromNode makes it -1 again.
            return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value.get<std::int64_t>())));
        case json::value_t::number_unsigned:
            return PlistPtr(plist_new_uint(value.get<std::uint64_t>()));
        case json::value_t::number_float:
            return PlistPtr(plist_new_real(value.get<double>()));
        case json::value_t::string:
            return PlistPtr(plist_new_string(value.get_ref<const std::string&>().c_str()));
        case json::value_t::binary: {
            const auto& bytes = value.get_binary();
            // Tagged values are picked out first; a binary value with any other subtype, or none,
            // is written as plain data and its subtype is lost.
            if (isUid(value)) return PlistPtr(plist_new_uid(bigEndianBits(bytes)));
            if (isDate(value)) {
                std::int32_t seconds = 0;
                std::int32_t micros = 0;
                // The result can be ignored because check has already refused dates that do not
                // fit.
                referenceDate(dateMicros(bytes), seconds, micros);
                return PlistPtr(plist_new_date(seconds, micros));
            }
            return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        case json::value_t::array: {
            PlistPtr array(plist_new_array());
            // release passes ownership to the array, which frees its items with itself. If a later
            // item throws, the PlistPtr frees the array and what it holds so far.
            for (const auto& item : value) plist_array_append_item(array.get(), toNode(item).release());
            return array;
        }
        case json::value_t::object: {
            PlistPtr dict(plist_new_dict());
            for (const auto& [key, item] : value.items()) {
                // c_str relies on check having refused keys with a NUL. The dictionary takes over
                // the item as the array does.
                plist_dict_set_item(dict.get(), key.c_str(), toNode(item).release());
            }
            return dict;
        }
        case json::value_t::null:
        case json::value_t::discarded:
            break;
    }
    throw std::invalid_argument("a property list cannot hold this value");
}

// Skipped loses only the item concerned; Failed travels up through every level and refuses the
// whole file.
enum class Decoded { Value, Skipped, Failed };

using Uids = PropertyListCodec::Uids;

Decoded fromNode(plist_t node, int depth, Uids uids, json& out);

// Decodes an item of an array or dictionary and hands it to `keep`; false when
// the whole file must be refused.
template <class Keep>
bool decodeItem(plist_t node, int depth, Uids uids, Keep keep) {
    json value;
    switch (fromNode(node, depth, uids, value)) {
        case Decoded::Value:
            keep(std::move(value));
            return true;
        case Decoded::Skipped:
            return true;
        case Decoded::Failed:
            break;
    }
    return false;
}

// Decodes one node and, through decodeItem, what it contains. `out` may hold a partly built or
// unwanted value after Skipped or Failed, so callers read it only on Value.
Decoded fromNode(plist_t node, int depth, Uids uids, json& out) {
    if (depth > kMaxPropertyListDepth) return Decoded::Failed;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            out = flag != 0;
            return Decoded::Value;
        }
        case PLIST_UINT: {
            // libplist keeps negative integers as their two's complement.
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            out = static_cast<std::int64_t>(bits);
            return Decoded::Value;
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            out = number;
            return Decoded::Value;
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            // Built with the length and not as a C string, so that bytes after a NUL are kept and
            // holdsNul can find it.
            out = text ? std::string(text, length) : std::string();
            // Texts are UTF-8 everywhere after this; other bytes only come from a damaged file.
            if (!isValidUtf8(out.get_ref<const std::string&>())) return Decoded::Failed;
            // A text holding NUL cannot be written back: left out, as a date out of range is.
            return holdsNul(out.get_ref<const std::string&>()) ? Decoded::Skipped : Decoded::Value;
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            const auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
            out = json::binary(bytes ? PropertyListCodec::Data(first, first + length)
                                     : PropertyListCodec::Data());
            return Decoded::Value;
        }
        case PLIST_DATE: {
            std::int32_t seconds = 0;
            std::int32_t micros = 0;
            plist_get_date_val(node, &seconds, &micros);
            // The reader truncates the fraction of the stored double, so half of the
            // microsecond values written would come back one lower, and move again at
            // every rewrite of the file: take the next one up when it is the same double.
            if (seconds >= 0 && micros < kMicrosPerSecond - 1) {
                // The bound on micros keeps the candidate at 999999 or below, within the same
                // second. Dates before 2001 skip this, as writing drops their fraction anyway.
                PlistPtr next(plist_new_date(seconds, micros + 1));
                if (plist_compare_node_value(node, next.get())) ++micros;
            }
            // The reader returns the fraction of a date before 2001 as a positive
            // count: -99.75 s comes back as (-99, 750000).
            std::int64_t sinceReference = std::int64_t{seconds} * kMicrosPerSecond;
            // For (-99, 750000) this gives -99000000 - 750000 = -99750000 microseconds. The
            // fraction survives in the JSON value, but referenceDate drops it when the date is
            // written, giving -100 s.
            sinceReference += seconds < 0 ? -std::int64_t{micros} : std::int64_t{micros};
            auto unixMicros = sinceReference + kReferenceDateOffset * kMicrosPerSecond;
            // A date beyond what a property list can be written with (32-bit
            // seconds from 2001) is left out, like a type this codec does not
            // know: kept, it would make every later save of the file fail.
            std::int32_t writableSeconds = 0;
            std::int32_t writableMicros = 0;
            if (!referenceDate(unixMicros, writableSeconds, writableMicros)) return Decoded::Skipped;
            out =
                PropertyListCodec::dateValue(PropertyListCodec::Date(std::chrono::microseconds(unixMicros)));
            return Decoded::Value;
        }
        case PLIST_ARRAY: {
            out = json::array();
            std::uint32_t count = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < count; ++i) {
                // Left-out items close the gap: [1, UID, 2] reads as [1, 2] when UIDs are left
                // out, so positions can shift.
                auto append = [&](json&& item) { out.push_back(std::move(item)); };
                if (!decodeItem(plist_array_get_item(node, i), depth + 1, uids, append))
                    return Decoded::Failed;
            }
            return Decoded::Value;
        }
        case PLIST_DICT: {
            out = json::object();
            plist_dict_iter rawIter = nullptr;
            plist_dict_new_iter(node, &rawIter);
            std::unique_ptr<void, MallocDeleter> iter(rawIter);
            for (;;) {
                char* rawKey = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, rawIter, &rawKey, &item);
                // The key is a copy the caller must free; the item still belongs to the dictionary
                // and must not be freed.
                MallocPtr key(rawKey);
                if (!item) break;
                if (key && !isValidUtf8(key.get())) return Decoded::Failed;
                auto insert = [&](json&& value) { out[key ? key.get() : ""] = std::move(value); };
                if (!decodeItem(item, depth + 1, uids, insert)) return Decoded::Failed;
            }
            return Decoded::Value;
        }
        case PLIST_UID: {
            if (uids == Uids::LeaveOut) return Decoded::Skipped;
            std::uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            out = PropertyListCodec::uidValue(uid);
            return Decoded::Value;
        }
        case PLIST_KEY:
        case PLIST_NONE:
            break;
    }
    return Decoded::Skipped;
}

}  // namespace

std::string PropertyListCodec::encode(const json& dictionary) {
    if (!dictionary.is_object()) throw std::invalid_argument("a settings file holds a dictionary");
    // Must come before toNode, which counts on values and depth having been checked.
    checkStorable(dictionary);
    PlistPtr root = toNode(dictionary);
    char* rawBytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &rawBytes, &length);
    std::unique_ptr<char, BinaryPlistDeleter> bytes(rawBytes);
    if (!bytes) throw std::bad_alloc();
    return std::string(bytes.get(), length);
}

std::optional<json> PropertyListCodec::decode(std::string_view bytes, Uids uids) {
    // plist_from_memory takes a 32-bit length, so the cast below must not cut it short.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    // Comes before parsing, since a small binary list that names one object many times can unfold
    // into a huge tree.
    if (!BinaryPropertyListCheck::staysWithin(bytes, {kMaximumObjects, kMaximumBytes, kMaxPropertyListDepth}))
        return std::nullopt;
    plist_t rawRoot = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &rawRoot);
    PlistPtr root(rawRoot);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
    json out;
    if (fromNode(root.get(), 0, uids, out) != Decoded::Value) return std::nullopt;
    return out;
}

void PropertyListCodec::checkStorable(const json& value) {
    Size size;
    check(value, 0, size);
}

json PropertyListCodec::dataValue(Data bytes) {
    return json::binary(std::move(bytes));
}

json PropertyListCodec::dateValue(Date when) {
    // floor and not a plain cast, which would round times before 1970 the other way: -1500 ns
    // gives -2 microseconds, not -1.
    auto micros = std::chrono::floor<std::chrono::microseconds>(when.time_since_epoch()).count();
    return json::binary(bigEndianPayload(static_cast<std::uint64_t>(micros)), kDateSubtype);
}

json PropertyListCodec::uidValue(std::uint64_t uid) {
    return json::binary(bigEndianPayload(uid), kUidSubtype);
}

std::optional<std::uint64_t> PropertyListCodec::asUid(const json& value) {
    if (!isUid(value) || value.get_binary().size() != 8) return std::nullopt;
    return bigEndianBits(value.get_binary());
}

std::optional<PropertyListCodec::Data> PropertyListCodec::asData(const json& value) {
    // Other subtypes count as data too, in line with toNode.
    if (!value.is_binary() || isDate(value) || isUid(value)) return std::nullopt;
    return Data(value.get_binary().begin(), value.get_binary().end());
}

std::optional<PropertyListCodec::Date> PropertyListCodec::asDate(const json& value) {
    if (!isDate(value) || value.get_binary().size() != 8) return std::nullopt;
    // Beyond this a time point in nanoseconds would overflow.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    auto micros = dateMicros(value.get_binary());
    // kLimit is 9223372036854775 microseconds, about 292 years either side of 1970; times 1000 it
    // still fits a signed 64-bit count.
    if (micros > kLimit || micros < -kLimit) return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::microseconds(micros)));
}

}  // namespace platform
