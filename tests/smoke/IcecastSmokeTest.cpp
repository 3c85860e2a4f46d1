// The Icecast fixture works on a clean machine: mounts go live in every codec,
// serve ICY metadata, take titles through the admin request, and can be stopped
// and restarted. On a starved one it waits through requests Icecast leaves
// unanswered for longer than their time-out.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/runloop/RunLoop.h"
#include "tests/support/Fetch.h"
#include "tests/support/IcecastTest.h"

namespace {

using namespace std::chrono_literals;
using zkxtest::fetch;
using zkxtest::FetchResult;
using Codec = zkxtest::IcecastServer::Codec;

using IcecastSmoke = zkxtest::IcecastTest;

TEST_F(IcecastSmoke, Mp3MountAnswersWithIcyMetaint) {
    icecast().startSource("/live.mp3", {.streamName = "Kestar Test FM", .genre = "Test"});

    const FetchResult result =
        fetch(icecast().mountUrl("/live.mp3"), {.headers = {"Icy-MetaData: 1"}, .maxBytes = 4096});

    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.header("Content-Type"), "audio/mpeg");
    EXPECT_EQ(result.header("icy-name"), "Kestar Test FM");
    EXPECT_EQ(result.header("icy-genre"), "Test");
    EXPECT_GT(std::stoi(result.header("icy-metaint")), 0);
    ASSERT_EQ(result.body.size(), 4096u);
    // MPEG-1 layer III frames; a listener may join in the middle of one.
    EXPECT_NE(result.body.find("\xff\xfb"), std::string::npos);
    EXPECT_EQ(icecast().mountStatus("/live.mp3")["server_name"], "Kestar Test FM");
}

TEST_F(IcecastSmoke, TitlesFromTheAdminRequestReachStatusAndIcyMetadata) {
    icecast().startSource("/live.mp3");

    icecast().setTitle("/live.mp3", "Café Müller - Ünïcode", zkxtest::IcecastServer::TitleEncoding::Latin1);

    EXPECT_EQ(icecast().mountStatus("/live.mp3")["title"], "Café Müller - Ünïcode");
    // Reads as an ICY-aware player does, up to the end of the first metadata
    // block; Icecast puts one every 16000 bytes unless a mount says otherwise.
    const std::size_t metaint = 16000;
    const FetchResult result = fetch(icecast().mountUrl("/live.mp3"),
                                     {.headers = {"Icy-MetaData: 1"}, .maxBytes = metaint + 1 + 255 * 16});
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.header("icy-metaint"), std::to_string(metaint));
    ASSERT_GT(result.body.size(), metaint);
    const std::string block =
        result.body.substr(metaint + 1, static_cast<unsigned char>(result.body[metaint]) * std::size_t{16});
    // Icecast hands ICY metadata of MP3 streams out in ISO-8859-1.
    EXPECT_EQ(block.substr(0, block.find('\0')),
              "StreamTitle='Caf\xe9 M\xfcller - \xdcn\xef"
              "code';");

    icecast().setTitle("/live.mp3", "Artist - Song");
    EXPECT_EQ(icecast().mountStatus("/live.mp3")["title"], "Artist - Song");
}

TEST_F(IcecastSmoke, AacAndOggMountsGoLive) {
    struct Case {
        Codec codec;
        const char* mount;
        const char* contentType;
        std::string sync;  // a frame or page marker
    };
    const Case cases[] = {
        {Codec::Aac, "/live.aac", "audio/aac", "\xff\xf1"},
        {Codec::OggVorbis, "/live.ogg", "application/ogg", "OggS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        icecast().startSource(c.mount, {.codec = c.codec, .sound = zkxtest::IcecastServer::Sound::Speech});

        const FetchResult result = fetch(icecast().mountUrl(c.mount), {.maxBytes = 2048});

        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.header("Content-Type"), c.contentType);
        EXPECT_NE(result.body.find(c.sync), std::string::npos);
    }
}

TEST_F(IcecastSmoke, SourceCanBeStoppedAndRestarted) {
    icecast().startSource("/live.mp3", {.streamName = "Before"});

    icecast().stopSource("/live.mp3");
    EXPECT_TRUE(icecast().mountStatus("/live.mp3").is_null());
    EXPECT_EQ(fetch(icecast().mountUrl("/live.mp3"), {.maxBytes = 1024}).status, 404);

    icecast().restartSource("/live.mp3");
    EXPECT_EQ(icecast().mountStatus("/live.mp3")["server_name"], "Before");
    const FetchResult result = fetch(icecast().mountUrl("/live.mp3"), {.maxBytes = 1024});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.status, 200);
}

// Icecast paused with SIGSTOP, as a machine with no time to spare pauses it, and resumed after twice
// a request's time-out: the requests of the wait for the mount (or for the title) go unanswered, and
// the wait asks again until Icecast answers, rather than ending at the first unanswered one.
TEST(IcecastStall, TheFixtureWaitsThroughStatusAndAdminRequestsThatStallLongerThanTheirTimeOut) {
    if (const std::string why = zkxtest::IcecastServer::unavailableReason(); !why.empty())
        GTEST_SKIP() << why;
    constexpr auto kRequestTimeout = 300ms;
    // Short of Icecast's own five seconds for a silent source, so that a live mount outlasts it.
    const auto stall = 2 * platform::RunLoop::scaledTimeout(kRequestTimeout) + 100ms;
    struct Case {
        const char* name;
        std::function<void(zkxtest::IcecastServer&)> wait;
        std::function<void(const nlohmann::json& status)> check;
    };
    const Case cases[] = {
        {"a source going live",
         [](zkxtest::IcecastServer& icecast) { icecast.startSource("/live.mp3", {.streamName = "Paused"}); },
         [](const nlohmann::json& status) { EXPECT_EQ(status["server_name"], "Paused"); }},
        {"a title set",
         [](zkxtest::IcecastServer& icecast) { icecast.setTitle("/live.mp3", "Artist - Paused"); },
         [](const nlohmann::json& status) { EXPECT_EQ(status["title"], "Artist - Paused"); }},
    };
    zkxtest::IcecastServer icecast({.requestTimeout = kRequestTimeout});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(kill(icecast.pid(), SIGSTOP), 0);
        auto resume = std::async(std::launch::async, [&] {
            std::this_thread::sleep_for(stall);
            kill(icecast.pid(), SIGCONT);
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW(c.wait(icecast));
        EXPECT_GE(std::chrono::steady_clock::now() - start, stall)
            << "the wait ended before Icecast answered";
        resume.get();
        c.check(icecast.mountStatus("/live.mp3"));
    }
}

}  // namespace
