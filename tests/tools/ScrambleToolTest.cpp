#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ZKXDataProvider/Obfuscation.h"
#include "tests/support/TempDir.h"

namespace {

// Runs `command` through the shell and gives its standard output.
std::string run(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    *status = pclose(pipe);
    return output;
}

TEST(ScrambleTool, ScramblesWithTheDeploymentKey) {
    zkxtest::TempDir dir;
    const auto input = dir / "addresses.tsv";
    std::ofstream(input) << "12\t-7\thttp://example.org/live.mp3\n\n5000000000\t3\thttps://x.example/a?b=c\n";
    const std::string tool = std::string(ZKX_TOOLS_DIR) + "/zkx-scramble";

    int status = -1;
    std::string output = run(tool + " < " + input.string(), &status);
    EXPECT_EQ(status, 0);
    auto key = ObfuscationKey::deploymentKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(output, "12\t-7\t" + Obfuscation::obfuscate("http://example.org/live.mp3", 12, -7, *key) +
                          "\n5000000000\t3\t" +
                          Obfuscation::obfuscate("https://x.example/a?b=c", 5000000000LL, 3, *key) + "\n");

    std::ofstream(input) << output;
    EXPECT_EQ(run(tool + " --unscramble < " + input.string(), &status),
              "12\t-7\thttp://example.org/live.mp3\n5000000000\t3\thttps://x.example/a?b=c\n");

    std::ofstream(input) << "12 -7 http://example.org\n";
    run(tool + " < " + input.string() + " 2>/dev/null", &status);
    EXPECT_NE(status, 0);
}

}  // namespace
