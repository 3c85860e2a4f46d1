// Outside texts on the terminal: what a station, a catalogue or a server sends is printed with its
// control characters escaped, as JSON escapes them, and bytes that are not UTF-8 replaced.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/text/Utf8.h"

namespace {

TEST(Utf8, PrintableTextEscapesWhatATerminalWouldObey) {
    struct Case {
        const char* name;
        std::string text;
        std::string printed;
    };
    // The NUL case passes a length of 5 because a plain literal would end at the NUL, and the C1
    // case is split because \x9B would otherwise take the 2 as another hex digit. Among the
    // invalid bytes, \xC3 is replaced alone and the ( after it survives, while the surrogate
    // \xED\xA0\x80 gives three replacements, one per byte.
    const Case cases[] = {
        {"plain", "Artist - Song", "Artist - Song"},
        {"letters beyond ASCII", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5",
         "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5"},
        {"clear screen and colour", "\x1B[2J\x1B[31mred", "\\u001B[2J\\u001B[31mred"},
        {"window title and bell", "\x1B]0;owned\x07", "\\u001B]0;owned\\u0007"},
        {"a forged line", "Song\r\nError: Try other radio.", "Song\\u000D\\u000AError: Try other radio."},
        {"tab and NUL", std::string("a\tb\0c", 5), "a\\u0009b\\u0000c"},
        {"DEL", "a\x7F", "a\\u007F"},
        {"C1 control sequence introducer",
         "\xC2\x9B"
         "2J",
         "\\u009B2J"},
        {"first letter past C1", "\xC2\xA0", "\xC2\xA0"},
        {"bytes that are not UTF-8", "a\xFF\xC3(b\xED\xA0\x80",
         "a\xEF\xBF\xBD\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a backslash stays", "a\\u001B", "a\\u001B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::printableText(c.text), c.printed);
    }
}

TEST(Utf8, AJsonLineStaysTheSameJson) {
    const nlohmann::json line = {{"title", "Song \x7F\xC2\x9B\x1B[2J"}, {"n", 1}};
    const std::string printed = platform::printableText(line.dump());
    // Without the cast, bytes from 0x80 up would be negative where char is signed and fail the
    // comparison.
    for (const char c : printed) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    EXPECT_EQ(printed.find("\xC2\x9B"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(printed), line);
}

}  // namespace
