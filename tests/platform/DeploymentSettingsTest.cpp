/*
 * Checks reading deployment settings from a JSON file and replacing them for a test. Whatever
 * cannot be read as an object gives an empty object, so callers need no error path. Replacements
 * form a stack held by scopes, each hiding the settings below it until it is destroyed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/config/DeploymentSettings.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

TEST(DeploymentSettings, ReadsAnObjectAndNothingElse) {
    const std::pair<const char*, json> cases[] = {
        {R"({"a": 1, "b": {"c": "d"}})", {{"a", 1}, {"b", {{"c", "d"}}}}},
        {"[1, 2]", json::object()},
        {"{broken", json::object()},
        {"", json::object()},
    };
    zkxtest::TempDir dir;
    for (const auto& [text, expected] : cases) {
        // The unnamed stream closes at the end of the statement, so the text is on disk before it
        // is read; opening it again empties the file of the previous case.
        std::ofstream(dir / "deployment.json") << text;
        EXPECT_EQ(platform::DeploymentSettings::readFile((dir / "deployment.json").string()), expected)
            << text;
    }
    EXPECT_EQ(platform::DeploymentSettings::readFile("/nonexistent/deployment.json"), json::object());
}

TEST(DeploymentSettings, ScopedReplacementsNestAndRestore) {
    using platform::DeploymentSettings;
    // Taken before any replacement, as the value to compare with at the end. It must be an object,
    // or the null check below would prove nothing.
    const json shipped = DeploymentSettings::value("stream_obfuscation");
    EXPECT_TRUE(shipped.is_object()) << "the build's resource folder holds deployment.json";
    {
        DeploymentSettings::ScopedReplacementForTesting outer(json{{"host", "a.example"}});
        EXPECT_EQ(DeploymentSettings::value("host"), "a.example");
        // A replacement stands in for the whole settings and is not merged with them: a key it
        // lacks reads as null.
        EXPECT_TRUE(DeploymentSettings::value("stream_obfuscation").is_null());
        {
            DeploymentSettings::ScopedReplacementForTesting inner(json{{"host", "b.example"}});
            EXPECT_EQ(DeploymentSettings::value("host"), "b.example");
        }
        EXPECT_EQ(DeploymentSettings::value("host"), "a.example");
    }
    EXPECT_TRUE(DeploymentSettings::value("host").is_null());
    EXPECT_EQ(DeploymentSettings::value("stream_obfuscation"), shipped);
}

}  // namespace
