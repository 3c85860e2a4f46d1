/*
 * Pulls typed values out of one JSON object and keeps in a single flag whether anything was amiss.
 * The keyed readers go through find(), which looks the key up and settles what absence means, and
 * then check the value's type themselves. An empty result alone does not tell a null from a
 * failure, so a caller reads its fields first and asks valid() afterwards; no read sets the flag
 * back to true. The value() overloads turn the results into values that can be bound to a
 * statement.
 */
#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

ZKXUpdateFieldReader::ZKXUpdateFieldReader(const nlohmann::json& entry)
    : entry_(entry), valid_(entry.is_object()) {}

const nlohmann::json* ZKXUpdateFieldReader::find(const char* key, Presence presence) {
    // The constructor has already marked a non-object entry invalid, so even a required key needs
    // no marking here.
    if (!entry_.is_object()) return nullptr;
    auto it = entry_.find(key);
    if (it == entry_.end()) {
        if (presence == Presence::Required) valid_ = false;
        return nullptr;
    }
    return &*it;
}

std::optional<std::int64_t> ZKXUpdateFieldReader::identifier(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            // 9223372036854775808 is a valid unsigned JSON integer but would turn negative in the
            // cast, so it is refused.
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return static_cast<std::int64_t>(u);
        }
        return value.get<std::int64_t>();
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    // from_chars would accept a leading minus, so the digits are checked first: "-5", "+5" and "
    // 5" are refused, while "007" gives 7.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // A text of digits only can still overflow: "9223372036854775808" sets an error code and
    // yields no identifier.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return parsed;
}

bool ZKXUpdateFieldReader::truthOf(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer())
        return value.is_number_unsigned() ? value.get<std::uint64_t>() != 0 : value.get<std::int64_t>() != 0;
    if (value.is_number_float()) return value.get<double>() != 0;
    return false;
}

std::optional<std::int64_t> ZKXUpdateFieldReader::id(const char* key) {
    const auto* value = find(key, Presence::Required);
    if (!value) return std::nullopt;
    // A null is passed on to identifier(), which finds neither integer nor string in it, and so
    // the entry becomes invalid.
    auto parsed = identifier(*value);
    if (!parsed) valid_ = false;
    return parsed;
}

std::optional<std::int64_t> ZKXUpdateFieldReader::nullableId(const char* key, Presence presence) {
    const auto* value = find(key, presence);
    if (!value || value->is_null()) return std::nullopt;
    auto parsed = identifier(*value);
    if (!parsed) valid_ = false;
    return parsed;
}

std::optional<std::string> ZKXUpdateFieldReader::text(const char* key, Presence presence) {
    const auto* value = find(key, presence);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) {
        valid_ = false;
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::int64_t> ZKXUpdateFieldReader::integer(const char* key, Presence presence) {
    const auto* value = find(key, presence);
    if (!value || value->is_null()) return std::nullopt;
    // Tested before identifier() is called, because that would also let a text such as "12"
    // through.
    if (!value->is_number_integer()) {
        valid_ = false;
        return std::nullopt;
    }
    auto parsed = identifier(*value);
    if (!parsed) valid_ = false;
    return parsed;
}

std::optional<double> ZKXUpdateFieldReader::number(const char* key, Presence presence) {
    const auto* value = find(key, presence);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_number()) {
        valid_ = false;
        return std::nullopt;
    }
    // Integers are converted too; beyond 2^53 a double can no longer hold each of them exactly.
    return value->get<double>();
}

bool ZKXUpdateFieldReader::truth(const char* key) {
    const auto* value = find(key, Presence::Optional);
    if (!value || value->is_null()) return false;
    // truthOf() would quietly read a text or a list as false; this check makes the entry invalid
    // instead.
    if (!value->is_boolean() && !value->is_number()) {
        valid_ = false;
        return false;
    }
    return truthOf(*value);
}

std::optional<std::int64_t> ZKXUpdateFieldReader::flagValue(const char* key, Presence presence) {
    const auto* value = find(key, presence);
    if (!value || value->is_null()) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_number_integer()) {
        auto parsed = identifier(*value);
        if (!parsed) valid_ = false;
        return parsed;
    }
    // Floats and texts end here: 1.0 is refused, although truth() accepts it.
    valid_ = false;
    return std::nullopt;
}

ZKXDatabaseValue ZKXUpdateFieldReader::value(const std::optional<std::int64_t>& v) {
    return v ? ZKXDatabaseValue(*v) : ZKXDatabaseValue(ZKXDatabaseNull{});
}

ZKXDatabaseValue ZKXUpdateFieldReader::value(const std::optional<std::string>& v) {
    return v ? ZKXDatabaseValue(*v) : ZKXDatabaseValue(ZKXDatabaseNull{});
}

ZKXDatabaseValue ZKXUpdateFieldReader::value(const std::optional<double>& v) {
    return v ? ZKXDatabaseValue(*v) : ZKXDatabaseValue(ZKXDatabaseNull{});
}

ZKXDatabaseValue ZKXUpdateFieldReader::value(bool v) {
    return ZKXDatabaseValue(std::int64_t{v ? 1 : 0});
}
