#include <gtest/gtest.h>

#include <ctime>

#include "ZKXPlayer/RecordingFileName.h"
#include "tests/support/ScopedEnv.h"

namespace {

using ZKX::Player::RecordingFileName;

TEST(RecordingFileName, NamesLoseTheMarksThatLeaveTheDirectory) {
    struct Case {
        std::string name;
        std::string sanitized;
    };
    const Case cases[] = {
        {"Radio One", "Radio One"},
        {"../etc/passwd", "etcpasswd"},
        {"A<b>:c\\d.e", "Abcde"},
        {"Tab\there\n", "Tabhere"},
        {"Caf\u00e9 FM", "Caf\u00e9 FM"},
        {std::string(1025, 'x'), ""},
        {std::string(1024, 'x') + ".", std::string(1024, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        EXPECT_EQ(RecordingFileName::sanitized(c.name), c.sanitized);
    }
}

TEST(RecordingFileName, StemsCarryTheLocalDateAndTime) {
    const auto time = std::chrono::system_clock::from_time_t(1765649109);  // 2025-12-13 18:05:09 UTC
    {
        zkxtest::ScopedEnv utc("TZ", "UTC");
        tzset();
        EXPECT_EQ(RecordingFileName::stem("FIP / Paris", "recording", time),
                  "FIP  Paris - 2025-12-13 18-05-09");
        EXPECT_EQ(RecordingFileName::stem("...", "recording", time), "recording - 2025-12-13 18-05-09");
        EXPECT_EQ(RecordingFileName::stem("", "recording", time), "recording - 2025-12-13 18-05-09");
    }
    tzset();
}

}  // namespace
