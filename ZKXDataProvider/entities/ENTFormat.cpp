/*
 * Prints optional values for descriptions and reads typed values out of JSON dictionaries. Each
 * typed reader goes through find, which returns a pointer into the caller's dictionary, then tests
 * the stored type before get, which can throw on a mismatch. The readers return copies, so their
 * results do not depend on the dictionary's lifetime.
 */
#include "ZKXDataProvider/entities/ENTFormat.h"

#include <cmath>

namespace ENTFormat {

std::string orNull(const std::optional<std::string>& text) {
    return text ? *text : "(null)";
}

std::string orNull(const std::optional<std::int64_t>& number) {
    return number ? std::to_string(*number) : "(null)";
}

}  // namespace ENTFormat

namespace ENTDictionary {
namespace {

// Null means no such key or a dictionary that is not an object. A key holding JSON null is found,
// so has is true for it while the typed readers give absent.
const nlohmann::json* find(const nlohmann::json& dictionary, std::string_view key) {
    if (!dictionary.is_object()) return nullptr;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &*it;
}

}  // namespace

bool has(const nlohmann::json& dictionary, std::string_view key) {
    return find(dictionary, key) != nullptr;
}

std::optional<std::string> text(const nlohmann::json& dictionary, std::string_view key) {
    const auto* value = find(dictionary, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::int64_t> integer(const nlohmann::json& dictionary, std::string_view key) {
    const auto* value = find(dictionary, key);
    if (!value) return std::nullopt;
    // Must precede the signed test: is_number_integer is also true for unsigned values, and get
    // would turn 9223372036854775808 into a negative number.
    if (value->is_number_unsigned()) {
        auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_float()) {
        double d = value->get<double>();
        // The upper bound is exclusive because 2^63 is the first double beyond the range, while
        // -2^63 still fits. So 3.0 gives 3, but 3.5, infinity and NaN give absent.
        if (!std::isfinite(d) || d != std::trunc(d) || d >= 9223372036854775808.0 ||
            d < -9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<bool> truth(const nlohmann::json& dictionary, std::string_view key) {
    const auto* value = find(dictionary, key);
    if (!value) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    // A huge unsigned value still reads as true: 18446744073709551615 becomes -1, which is not 0.
    if (value->is_number_integer() || value->is_number_unsigned()) return value->get<std::int64_t>() != 0;
    if (value->is_number_float()) return value->get<double>() != 0.0;
    return std::nullopt;
}

std::optional<nlohmann::json> object(const nlohmann::json& dictionary, std::string_view key) {
    const auto* value = find(dictionary, key);
    if (!value || !value->is_object()) return std::nullopt;
    return *value;
}

std::optional<nlohmann::json> array(const nlohmann::json& dictionary, std::string_view key) {
    const auto* value = find(dictionary, key);
    if (!value || !value->is_array()) return std::nullopt;
    return *value;
}

}  // namespace ENTDictionary
