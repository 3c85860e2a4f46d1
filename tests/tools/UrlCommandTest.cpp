/*
 * Runs the url command on tables of arguments and compares its whole output and exit code with the
 * expected ones. Both tests hand their cases to one helper, which starts a separate run for each
 * case, so the cases don't depend on their order. Exit code 0 goes with a rebuilt address, 1 with
 * an error object and 2 with no output at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/ToolTestSupport.h"

namespace {

using zkxtest::runZkx;

struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int status;
};

void expectRuns(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& argument : c.arguments) trace += argument + " ";
        // Names the arguments in a failure message, since the checks sit in a loop shared by all
        // cases.
        SCOPED_TRACE(trace);
        auto run = runZkx(c.arguments);
        EXPECT_EQ(run.output, c.out);
        EXPECT_EQ(run.exitCode, c.status);
    }
}

TEST(UrlCommand, PrintsTheRebuiltAddressOrTheParsersMessage) {
    // The first case joins several rules: scheme and host in lower case, default port 80 dropped,
    // /a/./b/../live reduced to /a/live, and ";" turned into "&" while "+" stays. 65536 is one
    // above the highest port.
    expectRuns({
        {{"url", "HTTP://Radio.Example:80/a/./b/../live?x=1;y=a+b"},
         "{\"url\":\"http://radio.example/a/live?x=1&y=a+b\"}\n",
         0},
        {{"url", "http://[0:0:0:0:0:0:0:1]:8000/"}, "{\"url\":\"http://[::1]:8000/\"}\n", 0},
        {{"url", "http://h:65536/"}, "{\"error\":\"Port '65536' in 'http://h:65536/' is invalid\"}\n", 1},
        {{"url", "http://h/?=x"}, "{\"error\":\"First query entry has no key\"}\n", 1},
    });
}

TEST(UrlCommand, ReplacesTheHostAsTheNat64PathDoes) {
    const std::string address = "http://radio.example:8000/live?x=1";
    expectRuns({
        {{"url", address, "--host", "64:FF9B:0:0:0:0:C000:221", "--hint", "6"},
         "{\"url\":\"http://[64:ff9b::c000:221]:8000/live?x=1\"}\n",
         0},
        {{"url", address, "--host", "192.0.2.33", "--hint", "0"},
         "{\"url\":\"http://192.0.2.33:8000/live?x=1\"}\n",
         0},
        {{"url", address, "--host", "Other.Example"},
         "{\"url\":\"http://other.example:8000/live?x=1\"}\n",
         0},
        {{"url", address, "--host", "a.b", "--hint", "7"},
         "{\"url\":\"http://[v7.a.b]:8000/live?x=1\"}\n",
         0},
        {{"url", address, "--host", "300.0.0.1", "--hint", "4"},
         "{\"error\":\"Invalid IPv4 address '300.0.0.1'\"}\n",
         1},
        {{"url", address, "--host", "a b", "--hint", "0"}, "{\"error\":\"Invalid host 'a b'\"}\n", 1},
        // Usage errors: a hint that is not 0 to 255, a hint without a host, a host without a value.
        {{"url", address, "--host", "h", "--hint", "256"}, "", 2},
        {{"url", address, "--host", "h", "--hint", "six"}, "", 2},
        {{"url", address, "--hint", "6"}, "", 2},
        {{"url", address, "--host"}, "", 2},
    });
}

}  // namespace
