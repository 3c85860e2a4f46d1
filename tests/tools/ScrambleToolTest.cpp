/*
 * Runs zkx-scramble on a small table, compares the result with what the library computes under the
 * same key, and then feeds that result back to restore the addresses.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ZKXDataProvider/Obfuscation.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

TEST(ScrambleTool, ScramblesWithTheDeploymentKey) {
    zkxtest::TempDir dir;
    const auto input = dir / "addresses.tsv";
    std::ofstream(input) << "12\t-7\thttp://example.org/live.mp3\n\n5000000000\t3\thttps://x.example/a?b=c\n";
    // Reads whatever the file holds at the time, so each step rewrites it first; the temporary
    // stream closes at the end of its statement.
    auto scramble = [&](std::vector<std::string> arguments) {
        return zkxtest::runTool("zkx-scramble", arguments, {}, {.input = input});
    };

    const zkxtest::ToolRun scrambled = scramble({});
    EXPECT_EQ(scrambled.exitCode, 0);
    const std::string& output = scrambled.output;
    auto key = ObfuscationKey::deploymentKey();
    ASSERT_TRUE(key);
    // Both numbers stay readable and also enter the scrambling. The blank input line is dropped.
    EXPECT_EQ(output, "12\t-7\t" + Obfuscation::obfuscate("http://example.org/live.mp3", 12, -7, *key) +
                          "\n5000000000\t3\t" +
                          Obfuscation::obfuscate("https://x.example/a?b=c", 5000000000LL, 3, *key) + "\n");

    std::ofstream(input) << output;
    EXPECT_EQ(scramble({"--unscramble"}).output,
              "12\t-7\thttp://example.org/live.mp3\n5000000000\t3\thttps://x.example/a?b=c\n");

    // Blanks instead of tabs make no valid row.
    std::ofstream(input) << "12 -7 http://example.org\n";
    EXPECT_NE(scramble({}).exitCode, 0);
}

}  // namespace
