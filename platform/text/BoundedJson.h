#pragma once
// JSON from outside (the answers of services) is parsed only once its nesting
// is known to stay within a small depth, deeper than any real answer: a
// document nested thousands of levels deep would otherwise exhaust the stack
// of whatever walks it recursively (the parser, a copy, a destructor).
//
//   std::string why;
//   auto answer = platform::parseBoundedJson(body, &why);
//   if (!answer) ... why ...
//
// Pure functions; any thread; nothing throws but std::bad_alloc.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Arrays and objects inside one another, counted from the outermost.
inline constexpr std::size_t kMaximumJsonDepth = 32;

// `text` as one JSON document; none when it is not JSON or nests arrays and
// objects deeper than kMaximumJsonDepth, which is found out before any value
// is built. `why`, when given, then says which.
std::optional<nlohmann::json> parseBoundedJson(std::string_view text, std::string* why = nullptr);

}  // namespace platform
