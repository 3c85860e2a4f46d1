// Song titles out of ICY metadata packets, in whatever encoding stations use.

#include <gtest/gtest.h>

#include "ZKXPlayer/IcyMetadata.h"
#include "platform/text/Utf8.h"

namespace {

using ZKX::Player::IcyMetadata;

// The expected texts show each byte of an invalid sequence turning into a character of its own.
// The encoded surrogate ed a0 80 becomes U+00ED, U+00A0 and, through Windows-1252, U+20AC.
TEST(IcyMetadata, TakesUtf8AsItIsAndReadsAnythingElseAsWindows1252) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"Plain ASCII", "Plain ASCII"},
        {"Caf\xc3\xa9 \xe2\x80\x93 \xf0\x9f\x8e\xb5", "Caf\xc3\xa9 \xe2\x80\x93 \xf0\x9f\x8e\xb5"},  // UTF-8
        {"Caf\xe9 M\xfcller",
         "Caf\xc3\xa9 M\xc3\xbc"
         "ller"},                                                                                  // Latin-1
        {"\x80 \x93quoted\x94 \x85", "\xe2\x82\xac \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\xa6"},  // 1252
        {"\x81\x8d", "\xc2\x81\xc2\x8d"},  // undefined in 1252: the Latin-1 code points
        {"\xff", "\xc3\xbf"},
        // Not UTF-8: overlong, a surrogate, past U+10FFFF, cut short.
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"},
        {"ab\xc3", "ab\xc3\x83"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IcyMetadata::textFromBytes(c.bytes), c.text);
        // Whatever the input bytes, the result has to be valid UTF-8.
        EXPECT_TRUE(platform::isValidUtf8(IcyMetadata::textFromBytes(c.bytes)));
    }
}

// A quote ends the title only together with a semicolon, so the apostrophes in "Guns N' Roses -
// Don't Cry" stay in it. Without that pair the title runs to the end of the packet, less a final
// quote if there is one.
TEST(IcyMetadata, TheTitleRunsToTheClosingQuoteAndSemicolon) {
    struct Case {
        std::string packet;
        // An empty string is a title sent empty; nullopt means that the packet has no StreamTitle
        // at all.
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"StreamTitle='Artist - Song';StreamUrl='';", "Artist - Song"},
        {"StreamTitle='Guns N' Roses - Don't Cry';StreamUrl='http://x';", "Guns N' Roses - Don't Cry"},
        {"StreamTitle='';", ""},
        {"StreamUrl='u';StreamTitle='Second';", "Second"},
        {"StreamTitle='No semicolon'", "No semicolon"},
        {"StreamTitle='Cut short", "Cut short"},
        {"StreamUrl='only';", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packet);
        EXPECT_EQ(IcyMetadata::streamTitle(c.packet), c.title);
    }
}

}  // namespace
