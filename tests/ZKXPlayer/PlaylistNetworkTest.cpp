// Detection and playlist requests against the loopback test server and a real
// Icecast: content types, statuses, redirects, body caps, time-outs.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/PlaylistDetection.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "ZKXPlayer/ZKXNetworkRequest.h"
#include "platform/Log.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/ZKXPlayer/PlaylistFailure.h"
#include "tests/support/IcecastTest.h"
#include "tests/support/TestServer.h"

namespace ZKX::Player::Playlists {

// Runs type detection and playlist downloads over real connections, mostly to a local server whose
// answers each test registers by path, and once to an Icecast with a running source.
// GetPlaylistType probes an address for its type, GetLinksFromPlaylist fetches the body and parses
// it, and several tests send both through the same answers to show that they keep the same rules.
// Failures come back as values through playlistFailureOf. The time-out test puts a virtual clock
// in place before the request starts and moves it from another thread. This function stands
// outside the unnamed namespace, next to Link, because googletest finds it by argument-dependent
// lookup and then prints links readably when a comparison fails.
void PrintTo(const Link& link, std::ostream* out) {
    *out << "{" << link.url << ", " << link.replacedStreamID << ", \"" << link.title << "\"}";
}

}  // namespace ZKX::Player::Playlists

namespace ZKX::Player::Playlists {
namespace {

using namespace std::chrono_literals;
using zkxtest::Answer;
using zkxtest::TestServer;

using Failure = zkxtest::PlaylistFailure;
using zkxtest::playlistFailureOf;

class PlaylistNetwork : public testing::Test {
protected:
    void SetUp() override {
        InitializeParsers();
        platform::setLogSinkForTesting([](const std::string&) {});
    }
    // The sink is global, so it has to be taken out again here or it would go on swallowing the
    // log of later tests.
    void TearDown() override { platform::setLogSinkForTesting(nullptr); }

    // A new server for each test, so neither registered answers nor recorded requests carry over
    // from one test to the next.
    TestServer server;
};

TEST_F(PlaylistNetwork, ContentTypeAndAddressGiveTheType) {
    struct Case {
        std::string contentType;
        std::string pathAndQuery;
        int expected;
    };
    // The content type is compared without regard to case or parameters. When it does not settle
    // the type, the ending of the address does: text/plain with /list.pls?sid=1 gives PLS, so the
    // query is left out of the comparison. That ending is case-sensitive, which is why /LIST.M3U
    // stays unsupported.
    const std::vector<Case> cases = {
        {"audio/mpeg", "/live.mp3", PlaylistType_Unsupported},
        {"Audio/X-MpegURL; charset=UTF-8", "/a", PlaylistType_M3U},
        {"audio/x-scpls", "/b", PlaylistType_PLS},
        {"video/x-ms-asf", "/c", PlaylistType_ASX},
        {"application/smil+xml", "/d", PlaylistType_SMIL},
        {"application/xspf+xml", "/e", PlaylistType_XSPF},
        {"application/rss+xml; charset=utf-8", "/f", PlaylistType_RSS},
        {"audio/x-pn-realaudio", "/g", PlaylistType_RAM},
        {"text/x-google-video-pointer", "/h", PlaylistType_GVP},
        {"text/uri-list; charset=utf-8", "/list.pls", PlaylistType_PLS},
        {"application/vnd.apple.mpegurl", "/live.m3u8", PlaylistType_M3U},
        {"text/plain", "/list.pls?sid=1", PlaylistType_PLS},
        {"text/plain", "/LIST.M3U", PlaylistType_Unsupported},
    };
    for (const Case& c : cases) {
        // Answers are registered by path alone, so /list.pls?sid=1 is cut to /list.pls. Without a
        // question mark find returns npos and substr keeps the whole string.
        std::string path = c.pathAndQuery.substr(0, c.pathAndQuery.find('?'));
        server.on("GET", path, Answer{.contentType = c.contentType, .body = "x"});
        // The marker shows whether the call wrote to the string at all. What it writes is the
        // header as received, with its own case and parameters, not the form used for comparing.
        std::string contentType = "untouched";
        EXPECT_EQ(GetPlaylistType(server.url(c.pathAndQuery), &contentType), c.expected) << c.contentType;
        EXPECT_EQ(contentType, c.contentType);
    }
    // Every probe introduces itself as the player.
    for (const auto& request : server.requests())
        EXPECT_EQ(request.header("User-Agent"), "Orbelin Ravir Oru");
}

TEST_F(PlaylistNetwork, ProbingALiveStreamReadsNoAudio) {
    // Headers and a little audio, then silence, as a stream that stalls: a
    // probe that waited for the body would end in a time-out instead.
    server.on("GET", "/live",
              Answer{.contentType = "audio/mpeg", .body = std::string(64 * 1024, 'A'), .stallAfter = 4096});
    std::string contentType;
    EXPECT_EQ(GetPlaylistType(server.url("/live"), &contentType), PlaylistType_Unsupported);
    EXPECT_EQ(contentType, "audio/mpeg");
}

TEST_F(PlaylistNetwork, BadStatusesAreCode14) {
    // 204 and 206 are here because they count as success in HTTP and are still refused: an empty
    // or partial answer is no playlist.
    for (int status : {404, 206, 500, 204}) {
        // The same path is registered again for each status, so the test needs the latest answer
        // to replace the one before.
        server.on("GET", "/p.m3u",
                  Answer{.status = status, .contentType = "audio/x-mpegurl", .body = "http://a/x\n"});
        std::string contentType = "untouched";
        Failure failure = playlistFailureOf([&] { GetPlaylistType(server.url("/p.m3u"), &contentType); });
        EXPECT_EQ(failure.code, 14) << status;
        EXPECT_EQ(failure.message, "Invalid network response code: " + std::to_string(status));
        // On failure the output string keeps its old value, so a caller must not read it as the
        // type of the refused answer.
        EXPECT_EQ(contentType, "untouched");

        failure = playlistFailureOf([&] { GetLinksFromPlaylist(PlaylistType_M3U, server.url("/p.m3u")); });
        EXPECT_EQ(failure.code, 14) << status;
        EXPECT_EQ(failure.message, "Invalid network response code: " + std::to_string(status));
    }
}

TEST_F(PlaylistNetwork, TheFinalAnswerOfARedirectChainDecides) {
    server.on("GET", "/a", Answer::redirect(server.url("/b"), 301));
    // This step carries a playlist type of its own. If the headers of a redirect were mixed with
    // those of the final answer, the result would be M3U instead of PLS. Its Location is relative
    // and has to be resolved against the server.
    server.on("GET", "/b",
              Answer{.status = 302, .contentType = "audio/x-mpegurl", .headers = {{"Location", "/c"}}});
    server.on("GET", "/c", Answer{.contentType = "audio/x-scpls", .body = "[playlist]\nFile1=rtsp://s/1\n"});
    server.on("GET", "/d.m3u", Answer::redirect(server.url("/e")));
    server.on("GET", "/e", Answer{.contentType = "audio/mpeg", .body = "x"});
    // No answer is registered for /missing, so the chain ends in the server's 404, and that status
    // is the one reported, not the 307.
    server.on("GET", "/gone", Answer::redirect(server.url("/missing"), 307));

    std::string contentType;
    EXPECT_EQ(GetPlaylistType(server.url("/a"), &contentType), PlaylistType_PLS);
    EXPECT_EQ(contentType, "audio/x-scpls");
    EXPECT_EQ(GetLinksFromPlaylist(PlaylistType_PLS, server.url("/a")),
              (std::vector<Link>{{"rtsp://s/1", 1, ""}}));
    // The address fallback reads the address asked for, not the final one.
    EXPECT_EQ(GetPlaylistType(server.url("/d.m3u"), &contentType), PlaylistType_M3U);
    EXPECT_EQ(contentType, "audio/mpeg");
    EXPECT_EQ(playlistFailureOf([&] { GetPlaylistType(server.url("/gone")); }).message,
              "Invalid network response code: 404");
}

TEST_F(PlaylistNetwork, RedirectsStopAfterTenAndStayOnHttp) {
    // /r0 to /r10 each point to the next, and /r11 holds the playlist. Starting at /r1 takes the
    // ten redirects /r1 to /r10; starting at /r0 takes eleven, one more than allowed.
    for (int i = 0; i < 11; ++i) {
        server.on("GET", "/r" + std::to_string(i),
                  Answer::redirect(server.url("/r" + std::to_string(i + 1))));
    }
    server.on("GET", "/r11", Answer{.contentType = "audio/x-mpegurl", .body = "http://a/x\n"});
    // A server must not be able to lead the player to a local file. The redirect ends in code 14,
    // as a file address given directly does.
    server.on("GET", "/to-file", Answer::redirect("file:///etc/hostname"));

    EXPECT_EQ(GetPlaylistType(server.url("/r1")), PlaylistType_M3U);  // ten redirects
    EXPECT_EQ(playlistFailureOf([&] { GetPlaylistType(server.url("/r0")); }).code, 14);
    EXPECT_EQ(playlistFailureOf([&] { GetLinksFromPlaylist(PlaylistType_M3U, server.url("/to-file")); }).code,
              14);
}

TEST_F(PlaylistNetwork, PlaylistBodiesAreReadUpTo64KiB) {
    // 23-byte lines, far past the cap, sent in small pieces.
    constexpr std::size_t kLine = 23;
    std::string body;
    // The numbers 10000 to 29999 all have five digits, so each line has 17 + 5 + 1 = 23 bytes and
    // the body has 20000 * 23 = 460000. The arithmetic below needs lines of equal length.
    for (int i = 10000; i < 30000; ++i) body += "http://h.example/" + std::to_string(i) + "\n";
    server.on("GET", "/big.m3u",
              Answer{.contentType = "audio/x-mpegurl",
                     .body = body,
                     .trickleBytes = 4000,
                     .trickleInterval = std::chrono::milliseconds(1)});
    std::vector<Link> links = GetLinksFromPlaylist(PlaylistType_M3U, server.url("/big.m3u"));
    ASSERT_FALSE(links.empty());
    // Groups are numbered from 1 without gaps, so the number of the last link is also the count of
    // addresses read.
    std::size_t groups = static_cast<std::size_t>(links.back().replacedStreamID);
    // Whole received pieces (libcurl hands over at most CURL_MAX_WRITE_SIZE at
    // once) up to the cap, from the start of the body; the last line as far as
    // it arrived.
    EXPECT_LE((groups - 1) * kLine, kMaximumPlaylistSize);
    // The whole groups must fit under the cap, and no more than one received piece may be missing
    // from it. With a cap of 65536 and pieces of 16384 bytes, the allowed range runs from 2138
    // groups (49174 bytes) to 2850, the last of which is incomplete.
    EXPECT_GE(groups * kLine, kMaximumPlaylistSize - CURL_MAX_WRITE_SIZE);
    ASSERT_EQ(links.size(), groups * 3);
    // Each http address gives three links, so i steps over groups and i / 3 is the line: i = 6 is
    // the third line, number 10002. The condition leaves the last group out, because its address
    // may be cut.
    for (std::size_t i = 0; i + 3 < links.size(); i += 3) {
        EXPECT_EQ(links[i].url, "http://h.example/" + std::to_string(10000 + i / 3));
    }
    const std::string last = "http://h.example/" + std::to_string(10000 + groups - 1);
    // The test is turned round on purpose: the full address must begin with what arrived. The link
    // at size - 3 is the http one of the last group.
    EXPECT_TRUE(last.starts_with(links[links.size() - 3].url)) << links[links.size() - 3].url;
}

TEST_F(PlaylistNetwork, AnAddressCutAtTheCapIsStillRead) {
    // One line longer than the cap: its start is all there is to try.
    server.on("GET", "/long.m3u",
              Answer{.contentType = "audio/x-mpegurl",
                     .body = "http://h.example/" + std::string(2 * kMaximumPlaylistSize, 'a') + "\n"});
    std::vector<Link> links = GetLinksFromPlaylist(PlaylistType_M3U, server.url("/long.m3u"));
    ASSERT_FALSE(links.empty());
    EXPECT_TRUE(links[0].url.starts_with("http://h.example/aaaa"));
    // The address cannot be longer than the bytes that were kept, although the line on the server
    // is more than twice the cap.
    EXPECT_LE(links[0].url.size(), kMaximumPlaylistSize);
}

TEST_F(PlaylistNetwork, MebibyteSingleLineBodiesStopAtTheCap) {
    std::string items;
    for (int i = 0; items.size() < (1 << 20); ++i) {
        items += "<item><title>T" + std::to_string(i) + "</title><enclosure url=\"http://h/" +
                 std::to_string(i) + "\"/></item>";
    }
    // The closing tags are left off, as the cap would remove them anyway. The content type plays
    // no part, because the type is passed in by the caller below.
    server.on("GET", "/line", Answer{.contentType = "text/plain", .body = "<rss><channel>" + items});
    for (int type : {PlaylistType_M3U, PlaylistType_PLS, PlaylistType_SMIL, PlaylistType_ASX,
                     PlaylistType_XSPF, PlaylistType_RSS, PlaylistType_RAM}) {
        try {
            std::vector<Link> links = GetLinksFromPlaylist(type, server.url("/line"));
            // The cut feed still gives its first item. Whether it keeps its
            // title depends on where the cap falls: a cut inside an item's
            // enclosure leaves titles and items unpaired, so titles are dropped.
            if (type == PlaylistType_RSS) {
                ASSERT_FALSE(links.empty());
                EXPECT_EQ(links.at(0).url, "http://h/0");
                EXPECT_EQ(links.at(0).replacedStreamID, 1);
                EXPECT_TRUE(links.at(0).title == "" || links.at(0).title == "T0") << links.at(0).title;
            }
        } catch (const ZKX::Exception& e) {
            EXPECT_EQ(e.code(), 16) << type;
            // The other formats may find no address in a feed and throw code 16. RSS has to give
            // links, so an exception there is a failure.
            EXPECT_NE(type, PlaylistType_RSS);
        }
    }
}

TEST_F(PlaylistNetwork, RequestReportsTheCapAsSuccess) {
    server.on("GET", "/feed",
              Answer{.contentType = "application/rss+xml", .body = std::string(1 << 20, 'x')});
    struct Case {
        std::size_t cap;
        bool tooLarge;
    };
    // A cap of 0 means no limit. The body has exactly 1 << 20 bytes, so the last case shows that a
    // body as long as the cap is not too large; only one beyond it is cut.
    for (const Case& c : {Case{0, false}, Case{kMaximumFeedSize, true}, Case{1 << 20, false}}) {
        ZKXNetworkRequest request(server.url("/feed"), ZKXNetworkRequest::Mode::Body);
        request.setMaximumBodySize(c.cap);
        // Reaching the cap is no failure: perform still returns true and the start of the body is
        // kept. Callers have to ask bodyTooLarge to learn that something is left out.
        EXPECT_TRUE(request.perform()) << request.errorText();
        EXPECT_EQ(request.bodyTooLarge(), c.tooLarge) << c.cap;
        if (c.tooLarge) {
            EXPECT_LE(request.body().size(), c.cap);
            EXPECT_GT(request.body().size(), 0u);
        } else {
            EXPECT_EQ(request.body().size(), std::size_t{1} << 20);
        }
        EXPECT_EQ(request.responseCode(), 200);
        EXPECT_EQ(request.contentType(), "application/rss+xml");
        EXPECT_NE(request.headers().find("HTTP/1.1 200"), std::string::npos);
    }
}

TEST_F(PlaylistNetwork, CompressedPlaylistsAreDecoded) {
    server.on(
        "GET", "/z.pls",
        Answer{.contentType = "audio/x-scpls", .body = "[playlist]\nFile1=https://z/1\n", .gzip = true});
    EXPECT_EQ(GetLinksFromPlaylist(PlaylistType_PLS, server.url("/z.pls")),
              (std::vector<Link>{{"https://z/1", 1, ""}}));
    // The header shows that the request offered compression itself; the links above show that the
    // body was unpacked before the parser saw it.
    EXPECT_EQ(server.requestsTo("/z.pls").at(0).header("Accept-Encoding"), "gzip,deflate");
}

TEST_F(PlaylistNetwork, TypesWithoutParserShowWhatCameBack) {
    server.on("GET", "/v", Answer{.contentType = "text/x-google-video-pointer", .body = "http://v/1"});
    Failure failure = playlistFailureOf([&] { GetLinksFromPlaylist(PlaylistType_GVP, server.url("/v")); });
    EXPECT_EQ(failure.code, 15);
    EXPECT_EQ(
        failure.message.rfind("Missing parser for playlist type: PlaylistType_GVP\n >>> Response Headers: \n"
                              "HTTP/1.1 200 OK\r\n",
                              0),
        0u)
        << failure.message;
    // The server may send further headers, so the message is checked in three places, its start,
    // this header and its end, and not as a whole.
    EXPECT_NE(failure.message.find("Content-Type: text/x-google-video-pointer\r\n"), std::string::npos);
    const std::string ending = "\r\n\n >>> Response Body: \nhttp://v/1";
    // An ASSERT, because the subtraction below is unsigned: with a shorter message it would wrap
    // round and substr would throw.
    ASSERT_GE(failure.message.size(), ending.size());
    EXPECT_EQ(failure.message.substr(failure.message.size() - ending.size()), ending);
}

TEST_F(PlaylistNetwork, CertificatesAreVerified) {
    TestServer https(TestServer::Scheme::Https);
    https.on("GET", "/p.m3u", Answer{.contentType = "audio/x-mpegurl", .body = "http://a/x\n"});
    // The test certificate is trusted by no system store.
    Failure failure = playlistFailureOf([&] { GetPlaylistType(https.url("/p.m3u")); });
    EXPECT_EQ(failure.code, 14);
    EXPECT_FALSE(failure.message.empty());
    // The handshake fails before any HTTP is sent, so the server has recorded no request. The
    // wording of the error is the TLS library's, hence only the check that there is one.
    EXPECT_TRUE(https.requestsTo("/p.m3u").empty());
}

// A server that takes the request and never answers fails after 30 seconds
// of silence instead of holding the playlist queue for ever, and no request
// outlasts the deadline of the request settings, whatever its server does.
// Both are measured on the process clock: the test moves virtual time once
// the server holds the request.
TEST_F(PlaylistNetwork, SilenceAndTheRequestDeadlineEndARequest) {
    struct Case {
        const char* name;
        nlohmann::json settings;
        std::chrono::seconds advance;
        std::string message;
    };
    // Each advance goes one second past the limit it is meant for. In the deadline case 21 seconds
    // are over the 20 set but under the 30 of silence, so the message shows which of the two rules
    // ended the request.
    const std::vector<Case> cases = {
        {"silence", nlohmann::json::object(), 31s, "Operation too slow: nothing received for 30 seconds"},
        {"deadline",
         {{"playlist_request_timeout_seconds", 20}},
         21s,
         "Operation timed out after 20 seconds with 0 bytes received"},
    };
    server.on("GET", "/silent.m3u", Answer::stalled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<platform::VirtualClock>();
        platform::ScopedClock useClock(clock);
        platform::DeploymentSettings::ScopedReplacementForTesting settings(c.settings);
        // The server lives through both cases and goes on counting, so the wait below has to be
        // for one more request than there were before, not for the first.
        const std::size_t before = server.requests().size();
        // The call blocks until the request ends, and only this thread moves the clock, so the
        // request has to run on another one. The clock and the settings are in place before it
        // starts.
        auto failure = std::async(std::launch::async, [&] {
            return playlistFailureOf(
                [&] { GetLinksFromPlaylist(PlaylistType_M3U, server.url("/silent.m3u")); });
        });
        // Not an ASSERT: the request must still be ended by the clock.
        EXPECT_TRUE(server.waitForRequests(before + 1, 30s));
        // Time may move only once the request has reached the server. If it moved earlier, the
        // request would start at the later time and its limits would still lie ahead.
        clock->advance(c.advance);
        const Failure f = failure.get();
        EXPECT_EQ(f.code, 14);
        EXPECT_EQ(f.message, c.message);
    }
}

using IcecastPlaylists = zkxtest::IcecastTest;

TEST_F(IcecastPlaylists, IcecastsOwnPlaylistsResolveToTheMount) {
    // This test uses the Icecast fixture and not the one above, so it sets the parsers up itself;
    // XSPF needs them.
    InitializeParsers();
    icecast().startSource("/live.mp3");
    const std::string mount = icecast().mountUrl("/live.mp3");
    // Dropping the four characters of "http" leaves "://" and the rest, to which the other schemes
    // are joined. The three links share group 1, because they are variants of one address.
    const std::vector<Link> expected = {
        {mount, 1, ""}, {"mmsh" + mount.substr(4), 1, ""}, {"mmst" + mount.substr(4), 1, ""}};

    std::string contentType;
    EXPECT_EQ(GetPlaylistType(mount, &contentType), PlaylistType_Unsupported);
    EXPECT_EQ(contentType, "audio/mpeg");

    for (const char* suffix : {".m3u", ".xspf"}) {
        SCOPED_TRACE(suffix);
        int type = GetPlaylistType(mount + suffix);
        EXPECT_EQ(type, std::string(suffix) == ".m3u" ? PlaylistType_M3U : PlaylistType_XSPF);
        EXPECT_EQ(GetLinksFromPlaylist(type, mount + suffix), expected);
    }
}

}  // namespace
}  // namespace ZKX::Player::Playlists
