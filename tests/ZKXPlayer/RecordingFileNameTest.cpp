/*
 * Checks how the name of a recording is built: the cleaning of a station name, the stem that joins
 * it to a local date, and the stem that is still free in a directory. The first two need no files,
 * while the last works in a temporary directory where each file made changes the next answer, so
 * its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "ZKXPlayer/RecordingFileName.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using ZKX::Player::RecordingFileName;

TEST(RecordingFileName, NamesLoseTheMarksThatLeaveTheDirectory) {
    struct Case {
        std::string name;
        std::optional<std::string> sanitized;
    };
    // The limit applies after the marks are taken out: 1024 letters and a dot pass, while 1025
    // letters are refused rather than cut. A name with nothing left, such as three dots, gives no
    // value instead of an empty string.
    const Case cases[] = {
        {"Radio One", "Radio One"},
        {"../etc/passwd", "etcpasswd"},
        {"A<b>:c\\d.e", "Abcde"},
        {"A/B:C.D E", "ABCD E"},
        {"Tab\there\n", "Tabhere"},
        {"Caf\u00e9 FM", "Caf\u00e9 FM"},
        {"...", std::nullopt},
        {std::string(1025, 'x'), std::nullopt},
        {std::string(1024, 'x') + ".", std::string(1024, 'x')},
        // Characters, not bytes: 1024 two-byte characters are kept.
        {[] {
             std::string text;
             for (int i = 0; i < 1024; ++i) text += "\u00e9";
             return text;
         }(),
         [] {
             std::string text;
             for (int i = 0; i < 1024; ++i) text += "\u00e9";
             return text;
         }()},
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
        // The C library caches the zone, so a changed TZ needs this call before local times follow
        // it.
        tzset();
        EXPECT_EQ(RecordingFileName::stem("FIP / Paris", "recording", time),
                  "FIP  Paris - 2025-12-13 18-05-09");
        EXPECT_EQ(RecordingFileName::stem("...", "recording", time), "recording - 2025-12-13 18-05-09");
        EXPECT_EQ(RecordingFileName::stem("", "recording", time), "recording - 2025-12-13 18-05-09");
    }
    // Must come after the closing brace, so that the zone is read again once utc is gone.
    tzset();
}

TEST(RecordingFileName, NewFilesGetANumberAndLongNamesFitTheFileSystem) {
    zkxtest::TempDir dir;
    const std::string date = "2025-12-13 18-05-09";
    EXPECT_EQ(RecordingFileName::uniqueStem(dir.path(), "Radio", date), "Radio - " + date);
    std::ofstream(dir / ("Radio - " + date + ".mp3")) << "x";
    EXPECT_EQ(RecordingFileName::uniqueStem(dir.path(), "Radio", date), "Radio - " + date + " (2)");
    // A link counts as taken, even one that leads nowhere.
    std::filesystem::create_symlink(dir / "nowhere", dir / ("Radio - " + date + " (2).mp3"));
    EXPECT_EQ(RecordingFileName::uniqueStem(dir.path(), "Radio", date), "Radio - " + date + " (3)");

    // 300 bytes of two-byte characters: cut between characters, the date kept.
    std::string longName;
    for (int i = 0; i < 150; ++i) longName += "\u00e9";
    const std::string stem = RecordingFileName::uniqueStem(dir.path(), longName, date);
    // The 4 is the length of ".mp3", which the stem leaves out. Two-byte characters can leave at
    // most one byte unused, hence the lower bound on the next line.
    EXPECT_LE(stem.size() + 4, RecordingFileName::kMaximumFileNameBytes);
    EXPECT_GE(stem.size() + 4, RecordingFileName::kMaximumFileNameBytes - 1);
    EXPECT_TRUE(stem.ends_with(" - " + date));
    const std::string kept = stem.substr(0, stem.size() - date.size() - 3);
    EXPECT_EQ(kept.size() % 2, 0u);
    EXPECT_EQ(kept, longName.substr(0, kept.size()));
    // The file can be made, and a second one of the same name gets its number within the limit.
    std::ofstream(dir / (stem + ".mp3")) << "x";
    ASSERT_TRUE(std::filesystem::exists(dir / (stem + ".mp3")));
    const std::string second = RecordingFileName::uniqueStem(dir.path(), longName, date);
    // The four bytes of the number come out of the name, not out of the date.
    EXPECT_TRUE(second.ends_with(" - " + date + " (2)"));
    EXPECT_LE(second.size() + 4, RecordingFileName::kMaximumFileNameBytes);
}

}  // namespace
