#include "platform/text/BoundedJson.h"

#include <nlohmann/json.hpp>

namespace platform {
namespace {

// Whether no array or object of `text` lies deeper than `limit`. Brackets
// inside strings do not count; the text need not be valid JSON.
bool nestsWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<nlohmann::json> parseBoundedJson(std::string_view text, std::string* why) {
    if (!nestsWithin(text, kMaximumJsonDepth)) {
        if (why) *why = "the JSON nests deeper than " + std::to_string(kMaximumJsonDepth) + " levels";
        return std::nullopt;
    }
    auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        if (why) *why = "the text is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

}  // namespace platform
