/*
 * Checks that parseBoundedJson accepts nesting up to its limit, refuses anything deeper, and tells
 * that refusal apart from malformed text through the reason it reports.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/text/BoundedJson.h"

namespace {

// Alternates arrays and objects so that both kinds count towards the depth: nested(3) gives
// [{"k":[1]}]. The closing loop walks the indices backwards so that each bracket meets its
// partner.
std::string nested(std::size_t depth, const std::string& inside = "1") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"k\":" : "[";
    text += inside;
    for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
    return text;
}

TEST(BoundedJson, AnswersNestedDeeperThanTheLimitAreRefusedBeforeParsing) {
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
        std::string why;
    };
    const Case cases[] = {
        {"a real answer", R"({"error_code":0,"radios":[{"cities":[{"city_id":1}]}]})", true, ""},
        {"at the limit", nested(platform::kMaximumJsonDepth), true, ""},
        {"one deeper", nested(platform::kMaximumJsonDepth + 1), false,
         "the JSON nests deeper than 32 levels"},
        {"100,000 deep", std::string(100000, '[') + std::string(100000, ']'), false,
         "the JSON nests deeper than 32 levels"},
        {"brackets inside texts do not count", nested(30, "\"[[[[\\\"{{{{\""), true, ""},
        {"not JSON", "{\"open\":", false, "the text is not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a successful parse must leave it empty.
        std::string why;
        const auto parsed = platform::parseBoundedJson(c.text, &why);
        EXPECT_EQ(parsed.has_value(), c.parsed);
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
