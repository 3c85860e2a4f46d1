// The console log's two levels: warnings always, the trace only when asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace {

// Both cases write the same two lines and differ only in the level. The lines are compared as a
// whole list, so a trace that slips through at Warning fails too.
TEST(Log, TheTraceIsWrittenOnlyAtTheDebugLevel) {
    struct Case {
        platform::LogLevel level;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {platform::LogLevel::Warning, {"a warning 1"}},
        {platform::LogLevel::Debug, {"a warning 1", "the trace 2"}},
    };
    for (const auto& c : cases) {
        zkxtest::ScopedConsoleCapture console;
        const auto before = platform::logLevel();
        platform::setLogLevel(c.level);
        platform::log("a warning %d", 1);
        platform::logDebug("the trace %d", 2);
        // The level outlives this test's objects, so each round puts the earlier one back.
        platform::setLogLevel(before);
        EXPECT_EQ(console.lines(), c.written);
    }
}

}  // namespace
