// What GetLinksFromPlaylist does around the parsers: its errors, the parser
// set-up rule, and bodies that could make a parser slow or crash.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "platform/Log.h"
#include "tests/ZKXPlayer/PlaylistFailure.h"

namespace ZKX::Player::Playlists {
namespace {

// Feeds short or hostile bodies to ParsePlaylist and unreachable addresses to
// GetLinksFromPlaylist, and checks the error code and message, or the links, that come out.
// Failures are caught by playlistFailureOf, which turns an exception into a value that a table can
// compare, with code -1 when nothing was thrown. The fixture sets the parsers up before each of
// its tests, because the XML formats are refused without that. The life-cycle test stays outside
// the fixture and runs in its own process, as it has to see the state before any set-up. The
// object here swaps in a log sink that drops its text, and takes it out again when it is
// destroyed.
class ScopedQuietConsole {
public:
    ScopedQuietConsole() {
        platform::setLogSinkForTesting([](const std::string&) {});
    }
    ~ScopedQuietConsole() { platform::setLogSinkForTesting(nullptr); }
};

using Failure = zkxtest::PlaylistFailure;
using zkxtest::playlistFailureOf;

// googletest builds a new fixture for each test, so the log is already silent when SetUp runs and
// stays so until the fixture is destroyed. InitializeParsers therefore runs once per test, which
// relies on repeated calls being harmless.
class PlaylistLinks : public testing::Test {
protected:
    void SetUp() override { InitializeParsers(); }
    ScopedQuietConsole quiet;
};

TEST_F(PlaylistLinks, FailuresAreTheirPlaylistErrors) {
    struct Case {
        const char* name;
        int type;
        std::string body;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no valid address", PlaylistType_M3U, "#EXTM3U\nstream.mp3\nfile:///etc/passwd?x=http://a\n", 16,
         "Unable to parse playlist with type: PlaylistType_M3U\n"},
        {"empty PLS", PlaylistType_PLS, "", 16, "Unable to parse playlist with type: PlaylistType_PLS\n"},
        {"empty XML", PlaylistType_XSPF, "", 16, "Unable to parse playlist with type: PlaylistType_XSPF\n"},
        {"RealAudio list without address", PlaylistType_RAM, "--stop--", 16,
         "Unable to parse playlist with type: PlaylistType_Unknown\n"},
        {"address after a zero byte", PlaylistType_M3U, std::string("#EXTM3U\n\0http://a/x\n", 19), 16,
         "Unable to parse playlist with type: PlaylistType_M3U\n"},
        {"Google video pointer", PlaylistType_GVP, "http://a/x", 15,
         "Missing parser for playlist type: PlaylistType_GVP\n >>> Response Headers: \n"
         "HTTP/1.1 200 OK\r\nContent-Type: text/x-google-video-pointer\r\n\r\n\n >>> Response Body: "
         "\nhttp://a/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same headers go into each case, though only the code 15 message quotes them. The
        // code 16 messages must come out without them.
        Failure failure = playlistFailureOf([&] {
            ParsePlaylist(c.type, c.body,
                          "HTTP/1.1 200 OK\r\nContent-Type: text/x-google-video-pointer\r\n\r\n");
        });
        // The helper checks the domain only when something was thrown. If a case throws nothing,
        // the domain is empty and this line fails too.
        EXPECT_EQ(failure.domain, "ExceptionDomainPlaylists");
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.message, c.message);
    }
}

TEST_F(PlaylistLinks, TypesWithoutParserAreRefusedAfterTheDownload) {
    for (int type : {PlaylistType_M4U, PlaylistType_RA, PlaylistType_GVP, PlaylistType_PLA, PlaylistType_ATOM,
                     PlaylistType_OPML, PlaylistType_AMZ}) {
        Failure failure = playlistFailureOf([&] { ParsePlaylist(type, "http://a/x\n", ""); });
        EXPECT_EQ(failure.code, 15) << "type " << type;
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. The headers and body that follow in the message are left to the other
        // tests.
        EXPECT_EQ(
            failure.message.rfind("Missing parser for playlist type: " + PlaylistTypeName(type) + "\n", 0),
            0u)
            << failure.message;
    }
}

TEST_F(PlaylistLinks, ALongAnswerWithoutParserIsShownCutToAReadableLength) {
    // The cut falls inside "é": the whole character goes.
    const std::string body = std::string(511, 'a') + "\xC3\xA9" + std::string(70000, 'x');
    Failure failure =
        playlistFailureOf([&] { ParsePlaylist(PlaylistType_GVP, body, std::string(3000, 'H')); });
    EXPECT_EQ(failure.code, 15);
    // Headers and body are cut separately, each at 512 bytes. The headers lose 3000 - 512 = 2488
    // bytes. The body has 511 + 2 + 70000 = 70513 bytes, and byte 512 is the first half of the
    // two-byte character, so the cut moves back to 511 and 70513 - 511 = 70002 bytes are reported.
    EXPECT_EQ(failure.message,
              "Missing parser for playlist type: PlaylistType_GVP\n >>> Response Headers: \n" +
                  std::string(512, 'H') + "\n[2488 more bytes]\n >>> Response Body: \n" +
                  std::string(511, 'a') + "\n[70002 more bytes]");
}

TEST_F(PlaylistLinks, UnsupportedTypeIsRefusedBeforeAnyRequest) {
    struct Case {
        int type;
        // No content type and an empty one are different inputs: the first is shown as <null>, the
        // second as nothing after the colon.
        std::optional<std::string_view> contentType;
        std::string message;
    };
    const std::vector<Case> cases = {
        {PlaylistType_Unsupported, std::nullopt, "Unsupported playlist with content type: <null>"},
        {PlaylistType_Unsupported, "audio/mpeg", "Unsupported playlist with content type: audio/mpeg"},
        {99, std::nullopt, "Unsupported playlist with content type: <null>"},
        {-1, "", "Unsupported playlist with content type: "},
    };
    for (const Case& c : cases) {
        // The address could not even be fetched: nothing is.
        Failure failure = playlistFailureOf([&] { GetLinksFromPlaylist(c.type, "http://[", c.contentType); });
        // The code proves the order of the checks. The same address with a supported type gives
        // 14, as RequestFailuresAreCode14 shows, so 17 means that the type was refused before the
        // address was used.
        EXPECT_EQ(failure.code, 17) << "type " << c.type;
        EXPECT_EQ(failure.message, c.message);
    }
}

TEST_F(PlaylistLinks, RequestFailuresAreCode14) {
    struct Case {
        std::string address;
        std::string message;
    };
    // Neither reaches the network: the first is no address, the second a
    // scheme that requests may not use. The messages are libcurl's.
    const std::vector<Case> cases = {
        {"http://[", "URL"},
        {"file:///etc/hostname", "\"file\" not supported"},
    };
    for (const Case& c : cases) {
        Failure failure = playlistFailureOf([&] { GetLinksFromPlaylist(PlaylistType_M3U, c.address); });
        EXPECT_EQ(failure.code, 14) << c.address;
        // Only a fragment is looked for, because the rest of the sentence is libcurl's and may be
        // worded differently from one release to another.
        EXPECT_NE(failure.message.find(c.message), std::string::npos) << c.address << ": " << failure.message;
    }
}

TEST_F(PlaylistLinks, AnUnfinishedLastLineIsParsedToo) {
    // A body cut at the size cap ends wherever the cut fell; it is parsed as far as it goes.
    struct Case {
        int type;
        std::string body;
        std::vector<std::string> urls;  // the first of each group
    };
    const std::vector<Case> cases = {
        {PlaylistType_M3U, "rtsp://a/1\nrtsp://a/2", {"rtsp://a/1", "rtsp://a/2"}},
        {PlaylistType_M3U, "rtsp://a/1\r\nrtsp://a/2\r\n", {"rtsp://a/1", "rtsp://a/2"}},
        {PlaylistType_RAM, "rtsp://a/1\r\nrtsp://a/", {"rtsp://a/1", "rtsp://a/"}},
        {PlaylistType_PLS, "File1=rtsp://a/1\nFile2=rtsp://a/2", {"rtsp://a/1", "rtsp://a/2"}},
        {PlaylistType_M3U, "rtsp://a/1", {"rtsp://a/1"}},
        {PlaylistType_XSPF,
         "<playlist><tracklist><track><location>rtsp://a/1</location><location>rt",
         {"rtsp://a/1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> urls;
        for (const Link& link : ParsePlaylist(c.type, c.body, "")) {
            // Groups are numbered from 1, so a link is taken only if its group has no entry yet.
            // The first link of group 1 finds 0 < 1 and is added; a variant in the same group
            // would find 1 < 1 and be passed over.
            if (urls.size() < static_cast<std::size_t>(link.replacedStreamID)) urls.push_back(link.url);
        }
        EXPECT_EQ(urls, c.urls) << "body \"" << c.body << '"';
    }
}

// A fresh process, so that nothing has initialised the parsers yet.
TEST(PlaylistParserLifecycle, XmlParsersNeedTheSetUpWhichCleanupDoesNotUndo) {
    // The threadsafe style starts the test program again for the child. The fast style would only
    // fork this process, in which earlier tests may already have set the parsers up, and the first
    // check would then fail.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            auto check = [](bool ok, const char* what) {
                // The parent sees the child's exit status, not its googletest expectations. A
                // failed check therefore ends the child with 1, which does not match the expected
                // 0, and names itself on stderr.
                if (!ok) {
                    std::fprintf(stderr, "failed: %s\n", what);
                    std::exit(1);
                }
            };
            check(!AreParsersInitialized(), "not initialised at first");
            Failure failure = playlistFailureOf([] { ParsePlaylist(PlaylistType_ASX, "<asx/>", ""); });
            check(failure.code == 16, "code 16 without set-up");
            check(failure.message.find("InitializeParsers") != std::string::npos, "message names the set-up");
            // The line parsers need no libxml2.
            check(ParsePlaylist(PlaylistType_M3U, "http://a/x", "").size() == 3, "M3U without set-up");
            InitializeParsers();
            InitializeParsers();
            check(AreParsersInitialized(), "initialised");
            check(ParsePlaylist(PlaylistType_ASX, "<asx><entry><ref href=\"rtsp://a\"/></entry></asx>", "")
                          .size() == 1,
                  "ASX after set-up");
            CleanupParsers();
            check(AreParsersInitialized(), "still initialised after clean-up");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Guards against hangs and crashes only; bench/PlaylistParsersBench.cpp measures.
TEST_F(PlaylistLinks, MebibyteSingleLineBodiesReturnPromptly) {
    constexpr std::size_t kSize = 1 << 20;
    auto repeat = [](const std::string& piece) {
        std::string body;
        while (body.size() < kSize) body += piece;
        // The body is at least kSize long and overshoots by less than one piece. For the 9 bytes
        // of "<location" that takes 116509 pieces, or 1048581 bytes.
        return body;
    };
    std::string uniqueRefs;
    // The running number makes each address different, so the parser has to deal with a very long
    // list of distinct links.
    for (int i = 0; uniqueRefs.size() < kSize; ++i)
        uniqueRefs += "<ref href=\"http://h/" + std::to_string(i) + "\"/>";
    std::string uniqueItems;
    for (int i = 0; uniqueItems.size() < kSize; ++i) {
        uniqueItems += "<item><title>T" + std::to_string(i) + "</title><enclosure url=\"http://h/" +
                       std::to_string(i) + "\"/></item>";
    }
    // Only types that have a parser belong here. One without would throw code 15, and the loop
    // below accepts no code but 16.
    const std::vector<int> all = {PlaylistType_M3U,  PlaylistType_PLS, PlaylistType_SMIL, PlaylistType_ASX,
                                  PlaylistType_XSPF, PlaylistType_RSS, PlaylistType_RAM};
    const std::vector<int> xml = {PlaylistType_SMIL, PlaylistType_ASX, PlaylistType_XSPF, PlaylistType_RSS};
    // Each body with the parsers whose patterns it provokes.
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {std::string(kSize, 'a'), all},
        {std::string(kSize, '<'), all},
        {std::string(kSize, '"'), xml},
        {repeat("<r"), {PlaylistType_ASX}},
        {repeat("<ref"), {PlaylistType_ASX}},
        {repeat("<ref \""), {PlaylistType_ASX}},
        {repeat("<location"), {PlaylistType_XSPF}},
        {repeat("<location>"), {PlaylistType_XSPF}},
        {repeat("<audio \""), {PlaylistType_SMIL}},
        {repeat("<enclosure \""), {PlaylistType_RSS}},
        {repeat("ref="), {PlaylistType_ASX}},
        {repeat("File"), {PlaylistType_PLS}},
        {repeat("http://"), all},
        {repeat("\t "), {PlaylistType_M3U, PlaylistType_PLS}},
        {repeat("<![CDATA["), {PlaylistType_RSS}},
        {"<asx><entry>" + uniqueRefs + "</entry></asx>", {PlaylistType_ASX}},
        {"<rss><channel>" + uniqueItems + "</channel></rss>", {PlaylistType_RSS}},
    };
    const auto limit = std::chrono::seconds(20);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (int type : cases[i].second) {
            auto start = std::chrono::steady_clock::now();
            // Both outcomes are fine, links or code 16, so the result is not looked at. The time
            // is compared after the call has returned; the limit does not interrupt a parser.
            try {
                ParsePlaylist(type, cases[i].first, "");
            } catch (const ZKX::Exception& e) {
                EXPECT_EQ(e.code(), 16);
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, limit) << "body " << i << ", type " << type;
        }
    }
}

}  // namespace
}  // namespace ZKX::Player::Playlists
