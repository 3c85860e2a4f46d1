#pragma once
// The query string of the web-service clients' GET requests, built from a parameter map:
//
//   - one "key=value" pair per parameter, joined by "&", keys in ascending order;
//   - a list gives one pair per element under "key[]", a nested map one pair per entry under
//     "key[subkey]" (in ascending order of the sub-keys), to any depth; an empty list or map gives
//     no pair; a null gives the key alone, without "=";
//   - values are written as texts: strings as they are, true and false as 1 and 0, integers in
//     decimal, other numbers in their shortest exact form ("0.5", "3", "1e+20");
//   - in keys and values every byte other than ASCII letters, digits and "-._~/?" is
//     percent-encoded (upper-case hex of the UTF-8 bytes), so "a=x y" becomes "a=x%20y".
//
// Thread-safe (no state). Throws std::invalid_argument when the parameters are neither a map nor
// null; std::bad_alloc.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

class ZKXQueryString {
public:
    // The query for `parameters` (a map, or null for none), without the leading "?"; empty when
    // there is no pair.
    static std::string fromParameters(const nlohmann::json& parameters);
    // `path` followed by "?" and the query for `parameters`, or `path` alone when there is no pair.
    static std::string pathWithQuery(std::string path, const nlohmann::json& parameters);

    // `text` with every byte outside the allowed set percent-encoded.
    static std::string percentEscaped(std::string_view text);
};
