/*
 * Flattens a JSON map depth first into escaped pairs and joins them into a query. appendPairs
 * passes the growing key down through nested maps and lists, and escapes it only on reaching a
 * plain value or null. pathWithQuery adds the "?" only when fromParameters returned some text.
 */
#include "ZKXDataProvider/api/ZKXQueryString.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "platform/text/URL.h"

namespace {

bool isAllowed(unsigned char c) {
    return platform::isUnreservedCharacter(c) || c == '/' || c == '?';
}

std::string valueText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    // Tested before the signed case because is_number_integer() is also true for unsigned numbers,
    // and those above the int64_t range would not survive that conversion.
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        char buffer[64];
        // Without a format argument std::to_chars writes the shortest text that reads back as the
        // same double, so 3.0 becomes "3".
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
        if (error == std::errc()) return std::string(buffer, end);
    }
    // Binary values cannot come from JSON text; write them as JSON does.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The map {"a": {"b": [1, 2]}} reaches its values with the key "a[b][]" and gives
// "a%5Bb%5D%5B%5D=1" and "a%5Bb%5D%5B%5D=2". Escaping the key at each level instead would encode
// the "%" signs again.
void appendPairs(const std::string& key, const nlohmann::json& value, std::vector<std::string>& pairs) {
    if (value.is_object()) {
        // nlohmann's maps keep their keys in ascending order.
        for (const auto& [subkey, subvalue] : value.items())
            appendPairs(key + "[" + subkey + "]", subvalue, pairs);
    } else if (value.is_array()) {
        for (const auto& element : value) appendPairs(key + "[]", element, pairs);
    } else if (value.is_null()) {
        pairs.push_back(ZKXQueryString::percentEscaped(key));
    } else {
        pairs.push_back(ZKXQueryString::percentEscaped(key) + "=" +
                        ZKXQueryString::percentEscaped(valueText(value)));
    }
}

}  // namespace

std::string ZKXQueryString::percentEscaped(std::string_view text) {
    return platform::percentEncoded(text, isAllowed);
}

std::string ZKXQueryString::fromParameters(const nlohmann::json& parameters) {
    if (parameters.is_null()) return {};
    if (!parameters.is_object()) throw std::invalid_argument("request parameters must be a map");
    std::vector<std::string> pairs;
    for (const auto& [key, value] : parameters.items()) appendPairs(key, value, pairs);
    std::string query;
    for (const auto& pair : pairs) {
        if (!query.empty()) query += '&';
        query += pair;
    }
    return query;
}

std::string ZKXQueryString::pathWithQuery(std::string path, const nlohmann::json& parameters) {
    if (std::string query = fromParameters(parameters); !query.empty()) path += "?" + query;
    return path;
}
