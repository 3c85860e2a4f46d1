#pragma once
// Small helpers shared by the entities' descriptions and dictionary readers.
// Pure functions; thread-safe; nothing throws apart from allocation failure.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ENTFormat {

// How an absent value prints in a description: "(null)".
std::string orNull(const std::optional<std::string>& text);
std::string orNull(const std::optional<std::int64_t>& number);

}  // namespace ENTFormat

// Type-checked reads of the dictionaries that come back into the process (the
// watch link, the alarm file, the widget list): a key that is missing or holds
// a value of the wrong type reads as absent; nothing throws.
namespace ENTDictionary {

bool has(const nlohmann::json& dictionary, std::string_view key);
std::optional<std::string> text(const nlohmann::json& dictionary, std::string_view key);
// Integers only (a whole-valued double counts; other doubles do not).
std::optional<std::int64_t> integer(const nlohmann::json& dictionary, std::string_view key);
// A JSON boolean, or a number (YES when not 0).
std::optional<bool> truth(const nlohmann::json& dictionary, std::string_view key);
// A nested object or array, as it is.
std::optional<nlohmann::json> object(const nlohmann::json& dictionary, std::string_view key);
std::optional<nlohmann::json> array(const nlohmann::json& dictionary, std::string_view key);

// Writes `value` under `key` when it has one.
template <class T>
void putIfSet(nlohmann::json& dictionary, const char* key, const std::optional<T>& value) {
    if (value) dictionary[key] = *value;
}

}  // namespace ENTDictionary
