// cwcsdemo against a service whose answers are hostile: nested far deeper than any real answer, or
// carrying terminal control characters. The tool reads an answer as the library does and prints
// nothing a terminal would obey.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

using nlohmann::json;
using zkxtest::Answer;

TEST(CwcsDemoAnswers, HostileAnswersAreShownSafelyOrNotAtAll) {
    struct Case {
        const char* name;
        std::string answer;
        json shown;  // null: no answer shown
    };
    const Case cases[] = {
        {"nested 100,000 levels deep", std::string(100000, '[') + std::string(100000, ']'), nullptr},
        {"terminal controls in a text", R"({"success":true,"m":"\u001b]0;owned\u0007\u009b2J\u007f"})",
         json{{"success", true},
              {"m",
               "\x1B]0;owned\x07\xC2\x9B"
               "2J\x7F"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkxtest::TempDir cache;
        zkxtest::TestServer server;
        server.on("GET", "/API/Ping", Answer::json(c.answer));
        const auto run = zkxtest::runTool(
            "cwcsdemo", {"--base", server.baseUrl(), "--cache", cache.path().string(), "--app-key", "42"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const char byte : run.output) {
            const auto code = static_cast<unsigned char>(byte);
            EXPECT_TRUE(code == '\n' || (code >= 0x20 && code != 0x7F)) << "a control byte " << int{code};
        }
        EXPECT_EQ(run.output.find("\xC2\x9B"), std::string::npos);
        // The ping's line, then "done".
        if (run.lines.size() != 2) {
            ADD_FAILURE() << "not a ping line and done: " << run.output;
            continue;
        }
        EXPECT_EQ(run.lines[0]["p"], "pi");
        EXPECT_EQ(run.lines[0]["status"], 200);
        EXPECT_EQ(run.lines[0].value("answer", json()), c.shown);
    }
}

}  // namespace
