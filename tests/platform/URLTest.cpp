#include <gtest/gtest.h>

#include <filesystem>

#include "platform/URL.h"
#include "platform/Utils.h"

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

TEST(URL, FilePathsRoundTrip) {
    for (const std::string path : {"/tmp", "/tmp/a b/Caf\u00e9 #1?.mp3", "/tmp/100%"}) {
        SCOPED_TRACE(path);
        for (const bool directory : {false, true}) {
            const URL url = URL::fileURLWithPath(path, directory);
            EXPECT_TRUE(url.isFileURL());
            EXPECT_EQ(url.hasDirectoryPath(), directory);
            EXPECT_EQ(url.path(), path);
            EXPECT_EQ(URL::URLWithString(url.absoluteString()), url);
        }
    }
    EXPECT_EQ(URL::fileURLWithPath("/tmp/a b", true).absoluteString(), "file:///tmp/a%20b/");
}

TEST(URL, ARelativePathIsTakenFromTheCurrentDirectory) {
    const std::string current = std::filesystem::current_path().string();
    EXPECT_EQ(URL::fileURLWithPath("rec", true).path(), current + "/rec");
    EXPECT_EQ(URL::fileURLWithPath("rec/a b.mp3", false).path(), current + "/rec/a b.mp3");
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
    const std::vector<URL> urls = Utils::URLStringsToNSURLsArray(array);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].absoluteString(), "http://a.example/1");
    EXPECT_EQ(urls[1].path(), "/y");
}

}  // namespace
