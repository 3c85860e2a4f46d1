// cachectl: a value set by one process is read by the next, the file is a
// property list that other tools read, and a corrupt file reads as empty and
// is replaced by the next store.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

// The steps build on each other in one root: nothing stored, one good value, a damaged file, a
// store over the damage, then refused calls. Reordering them changes what the later expectations
// mean.
TEST(CachectlTool, SetsGetsAndRecoversFromACorruptFile) {
    zkxtest::TempDir root;
    // The arguments are taken by value, so putting the --root pair in front changes only this
    // call's copy. The root is what ties separate calls together.
    auto cachectl = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--root", root.path().string()});
        return zkxtest::runTool("cachectl", arguments);
    };
    const std::string file = (root / "Caches" / "cache_file.plist").string();
    auto plist = [&] { return zkxtest::runProgram({"plistutil", "-i", file}); };
    const std::string tabs = R"([{"key":"COUNTRY_TOP","name":"Top","list":"l"}])";

    // This has to come before the first set: it covers a key that was never stored.
    EXPECT_EQ(cachectl({"get", "kTabModelsInfokey"}).output, "");
    EXPECT_EQ(cachectl({"set", "kTabModelsInfokey", tabs}).exitCode, 0);
    const zkxtest::ProgramRun xml = plist();
    EXPECT_EQ(xml.status, 0);
    // The match includes the whitespace, and shows that the JSON array was stored as nested
    // property list containers rather than as one string of JSON text.
    EXPECT_NE(xml.out.find("<dict>\n\t<key>kTabModelsInfokey</key>\n\t<array>\n\t\t<dict>"),
              std::string::npos)
        << xml.out;
    const zkxtest::ToolRun got = cachectl({"get", "kTabModelsInfokey"});
    EXPECT_EQ(got.exitCode, 0);
    // Both sides are parsed, so spacing and the order of the keys do not matter.
    EXPECT_EQ(nlohmann::json::parse(got.output), nlohmann::json::parse(tabs));

    // The unnamed stream is destroyed at the end of the statement, which flushes the text to disk
    // before the next run reads it.
    std::ofstream(file, std::ios::trunc) << "junk";
    const zkxtest::ToolRun afterJunk = cachectl({"get", "kTabModelsInfokey"});
    EXPECT_EQ(afterJunk.exitCode, 0);
    EXPECT_EQ(afterJunk.output, "");
    EXPECT_EQ(cachectl({"set", "other", R"({"n":1})"}).exitCode, 0);
    const zkxtest::ProgramRun repaired = plist();
    EXPECT_NE(repaired.out.find("<key>other</key>"), std::string::npos) << repaired.out;
    EXPECT_EQ(repaired.out.find("kTabModelsInfokey"), std::string::npos);

    // A value that cannot be stored exits with 1, JSON null included although it parses; a missing
    // KEY is a usage error and exits with 2.
    EXPECT_EQ(cachectl({"set", "other", "not json"}).exitCode, 1);
    EXPECT_EQ(cachectl({"set", "other", "null"}).exitCode, 1);
    EXPECT_EQ(cachectl({"get"}).exitCode, 2);
    // The two refused sets must have left the earlier value in place.
    EXPECT_EQ(cachectl({"get", "other"}).output, "{\"n\":1}\n");
}

}  // namespace
