#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ToolRun {
    std::string out;
    int status = -1;
};

// Runs the zkx tool with one argument (single-quoted for the shell).
ToolRun runZkx(const std::string& command, const std::string& argument) {
    std::string line = std::string(ZKX_TOOLS_DIR) + "/zkx " + command + " '" + argument + "' 2>/dev/null";
    ToolRun run;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(UrlCommand, PrintsTheRebuiltAddressOrTheParsersMessage) {
    struct Case {
        std::string address;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"HTTP://Radio.Example:80/a/./b/../live?x=1;y=a+b",
         "{\"url\":\"http://radio.example/a/live?x=1&y=a+b\"}\n", 0},
        {"http://[0:0:0:0:0:0:0:1]:8000/", "{\"url\":\"http://[::1]:8000/\"}\n", 0},
        {"http://h:65536/", "{\"error\":\"Port '65536' in 'http://h:65536/' is invalid\"}\n", 1},
        {"http://h/?=x", "{\"error\":\"First query entry has no key\"}\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ToolRun run = runZkx("url", c.address);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status);
    }
}

}  // namespace
