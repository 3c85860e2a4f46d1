// cachectl: a value set by one process is read by the next, the file is a
// property list that other tools read, and a corrupt file reads as empty and
// is replaced by the next store.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/TempDir.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs `command` through the shell (arguments are quoted by the caller).
ToolRun shell(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

TEST(CachectlTool, SetsGetsAndRecoversFromACorruptFile) {
    zkxtest::TempDir root;
    const std::string cachectl =
        std::string(ZKX_TOOLS_DIR) + "/cachectl --root '" + root.path().string() + "' ";
    const std::string file = (root / "Caches" / "cache_file.plist").string();
    const std::string tabs = R"([{"key":"COUNTRY_TOP","name":"Top","list":"l"}])";

    EXPECT_EQ(shell(cachectl + "get kTabModelsInfokey").output, "");
    EXPECT_EQ(shell(cachectl + "set kTabModelsInfokey '" + tabs + "'").exitCode, 0);
    const ToolRun xml = shell("plistutil -i '" + file + "'");
    EXPECT_EQ(xml.exitCode, 0);
    EXPECT_NE(xml.output.find("<dict>\n\t<key>kTabModelsInfokey</key>\n\t<array>\n\t\t<dict>"),
              std::string::npos)
        << xml.output;
    const ToolRun got = shell(cachectl + "get kTabModelsInfokey");
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(got.output), nlohmann::json::parse(tabs));

    std::ofstream(file, std::ios::trunc) << "junk";
    const ToolRun afterJunk = shell(cachectl + "get kTabModelsInfokey");
    EXPECT_EQ(afterJunk.exitCode, 0);
    EXPECT_EQ(afterJunk.output, "");
    EXPECT_EQ(shell(cachectl + "set other '{\"n\":1}'").exitCode, 0);
    const ToolRun repaired = shell("plistutil -i '" + file + "'");
    EXPECT_NE(repaired.output.find("<key>other</key>"), std::string::npos) << repaired.output;
    EXPECT_EQ(repaired.output.find("kTabModelsInfokey"), std::string::npos);

    EXPECT_EQ(shell(cachectl + "set other 'not json'").exitCode, 1);
    EXPECT_EQ(shell(cachectl + "set other null").exitCode, 1);
    EXPECT_EQ(shell(cachectl + "get").exitCode, 2);
    EXPECT_EQ(shell(cachectl + "get other").output, "{\"n\":1}\n");
}

}  // namespace
