/*
 * Pins down how platform::URL parses, escapes and converts addresses, and how the Utils helpers
 * treat arrays that mix texts with URL objects. Parsing gives no value for a bad text, while
 * percentEscapedForAddress turns raw text into one that parses. File URLs go both ways between a
 * plain path and an escaped address.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/Utils.h"
#include "platform/text/URL.h"

namespace {

using platform::URL;

TEST(URL, TextsThatFormAnAddressAreKeptAsWritten) {
    struct Case {
        std::string text;
        bool valid;
        bool isFile;
        std::string path;
    };
    const Case cases[] = {
        {"http://radio.example/live.mp3?x=1", true, false, ""},
        {"relative/path", true, false, ""},
        {"file:///music/a%20b.mp3", true, true, "/music/a b.mp3"},
        {"FILE://localhost/music/", true, true, "/music"},
        {"", false, false, ""},
        {"http://radio.example/a b", false, false, ""},
        {"http://radio.example/\u00e4", false, false, ""},
        {"http://radio.example/%zz", false, false, ""},
        {"http://radio.example/<x>", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = URL::URLWithString(c.text);
        ASSERT_EQ(url.has_value(), c.valid);
        if (!url) continue;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->isFileURL(), c.isFile);
        EXPECT_EQ(url->path(), c.path);
    }
}

TEST(URL, EscapingForAnAddressTouchesOnlyWhatAnAddressCannotHold) {
    // A percent sign is kept only before two hex digits: %20 stays, whereas %zz and the cut-off %4
    // become %25zz and %254. Text that is already escaped is therefore not escaped twice.
    const std::pair<std::string, std::string> cases[] = {
        {"http://h/ep%2001.mp3?a=1&b=%C3%A4", "http://h/ep%2001.mp3?a=1&b=%C3%A4"},
        {"http://h/ep 01.mp3", "http://h/ep%2001.mp3"},
        {"http://h/Caf\u00e9 \"1\"<x>{y}|\\^`", "http://h/Caf%C3%A9%20%221%22%3Cx%3E%7By%7D%7C%5C%5E%60"},
        {"http://h/100%/%zz/%4", "http://h/100%25/%25zz/%254"},
        {std::string("a\x01\x7f", 3), "a%01%7F"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::percentEscapedForAddress(text), escaped);
        // The empty text stays empty, and an empty text is no valid address.
        if (!escaped.empty()) {
            EXPECT_TRUE(URL::URLWithString(escaped).has_value());
        }
    }
}

TEST(URL, FilePathsRoundTrip) {
    for (const std::string path : {"/tmp", "/tmp/a b/Caf\u00e9 #1?.mp3", "/tmp/100%"}) {
        SCOPED_TRACE(path);
        for (const bool directory : {false, true}) {
            // In an address # and ? would start a fragment or a query, and % an escape, so they
            // must be escaped for the path to come back unchanged.
            const URL url = URL::fileURLWithPath(path, directory);
            EXPECT_TRUE(url.isFileURL());
            EXPECT_EQ(url.hasDirectoryPath(), directory);
            EXPECT_EQ(url.path(), path);
            EXPECT_EQ(URL::URLWithString(url.absoluteString()), url);
        }
    }
    // The directory flag becomes the closing slash of the address; path() leaves it out.
    EXPECT_EQ(URL::fileURLWithPath("/tmp/a b", true).absoluteString(), "file:///tmp/a%20b/");
}

TEST(URL, ARelativePathIsTakenFromTheCurrentDirectory) {
    const std::string current = std::filesystem::current_path().string();
    EXPECT_EQ(URL::fileURLWithPath("rec", true).path(), current + "/rec");
    EXPECT_EQ(URL::fileURLWithPath("rec/a b.mp3", false).path(), current + "/rec/a b.mp3");
}

TEST(URL, UrlencodeIsTheFormEncodingOfTheUtf8Bytes) {
    // Unlike the escaping for an address, a space becomes + and &, =, / and ? are escaped too. The
    // explicit length 3 keeps the byte after the NUL, which a plain literal would lose.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"rock & roll", "rock+%26+roll"},
        {"A-Z_a.z~09", "A-Z_a.z~09"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},  // two groups per two-byte character
        {"a+b=c/d?", "a%2Bb%3Dc%2Fd%3F"},
        {"100%", "100%25"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(platform::URL::urlencode(text), encoded) << text;
}

TEST(Utils, ContainsStringMatchesOnlyEqualTexts) {
    const platform::Array array = {std::string("http://a.example/1"),
                                   URL::URLWithString("http://b.example/2").value(), std::string("")};
    EXPECT_TRUE(Utils::containsString(array, "http://a.example/1"));
    EXPECT_TRUE(Utils::containsString(array, ""));
    EXPECT_FALSE(Utils::containsString(array, "http://b.example/2"));  // an address, not a text
    EXPECT_FALSE(Utils::containsString(array, "http://a.example/1/"));
    EXPECT_FALSE(Utils::containsString({}, ""));
}

TEST(Utils, URLStringsToNSURLsArrayTakesTheTextsThatFormAddresses) {
    const platform::Array array = {std::string("http://a.example/1"), URL::fileURLWithPath("/x", false),
                                   std::string("not an address"), std::string("file:///y")};
    // Two of the four entries remain, in their order: the URL object is skipped because it is not
    // a text, and the words with spaces because they do not parse.
    const std::vector<URL> urls = Utils::URLStringsToNSURLsArray(array);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].absoluteString(), "http://a.example/1");
    EXPECT_EQ(urls[1].path(), "/y");
}

}  // namespace
