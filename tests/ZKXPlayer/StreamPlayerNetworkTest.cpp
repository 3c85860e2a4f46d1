// The stream player against a scripted server on 127.0.0.1: a stream with ICY
// metadata sent at full speed, servers that stall, HTTPS with a certificate
// the system does not trust.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/TestServer.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

using namespace std::chrono_literals;
using Events = zkxtest::StreamEventLog::Events;
using zkxtest::Answer;
using zkxtest::icyStation;
using zkxtest::StreamEventLog;
using zkxtest::TestServer;

class StreamPlayerNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    }

    std::string mp3(double seconds) { return zkxtest::mp3Tone(dir_, seconds); }

    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
    zkxtest::TempDir dir_;
};

TEST_F(StreamPlayerNetworkTest, TwoHundredPlayStopCyclesLeaveNothingBehind) {
    // Under AddressSanitizer this is the check for leaks and for teardown
    // races between the owner, the decode loop and the chain's threads.
    TestServer server;
    server.on("GET", "/live", icyStation(mp3(20), {"StreamTitle='Cycling - Round';"}));
    const std::string url = server.url("/live");
    for (int cycle = 0; cycle < 200; ++cycle) {
        SCOPED_TRACE(cycle);
        StreamEventLog log;
        auto player = std::make_unique<ZKXStreamPlayer>();
        ASSERT_NO_THROW(player->open(url));
        ASSERT_NO_THROW(player->selectAudioStream());
        ZKXStreamPlayer* raw = player.get();
        switch (cycle % 5) {
            case 0:  // stopped before it plays
                player->setEventCallback(&StreamEventLog::callback, &log);
                break;
            case 1:  // stopped as soon as it plays
                player->setEventCallback(&StreamEventLog::callback, &log);
                player->play();
                break;
            case 2:  // stopped from inside its own event on the decode queue
                log.setOnEvent([raw](int event) {
                    if (event == ZKXStreamPlayer::kEventIcyTextReceived) raw->stop();
                });
                player->setEventCallback(&StreamEventLog::callback, &log);
                player->play();
                EXPECT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventIcyTextReceived));
                break;
            case 3:  // stopped from inside the chain's event
                log.setOnEvent([raw](int event) {
                    if (event == ZKXStreamPlayer::kEventPlaying) raw->stop();
                });
                player->setEventCallback(&StreamEventLog::callback, &log);
                player->play();
                EXPECT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
                break;
            case 4:  // the callback cleared from inside it
                log.setOnEvent([raw](int event) {
                    if (event == ZKXStreamPlayer::kEventPosition) raw->clearEventCallback();
                });
                player->setEventCallback(&StreamEventLog::callback, &log);
                player->play();
                EXPECT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPosition));
                break;
        }
        player->stop();
        EXPECT_EQ(player->state(), ZKXStreamPlayer::kStateStopped);
        player->clearEventCallback();
        player.reset();
    }
}

TEST_F(StreamPlayerNetworkTest, IcyTextsAreReportedWhenTheyChangeAndWhenTheirAudioIsHeard) {
    const std::string a = "StreamTitle='Artist - First';StreamUrl='';";
    const std::string b = "StreamTitle='Caf\xe9 - Second';StreamUrl='';";
    TestServer server;
    // A again right after A is nothing new; A after B is.
    server.on("GET", "/live", icyStation(mp3(12), {a, a, b, b, a}));
    StreamEventLog log;
    ZKXStreamPlayer player;
    player.open(server.url("/live"));
    player.selectAudioStream();
    player.setEventCallback(&StreamEventLog::callback, &log);
    player.play();
    auto texts = [](const Events& events, int code) {
        std::vector<std::string> out;
        for (const auto& e : StreamEventLog::only(events, code)) out.push_back(e.text);
        return out;
    };
    const std::vector<std::string> expected = {a, b, a};
    EXPECT_TRUE(log.waitFor([&](const Events& events) {
        return texts(events, ZKXStreamPlayer::kEventIcyTextHeard).size() >= expected.size();
    }));
    player.clearEventCallback();
    player.stop();
    const Events events = log.events();
    EXPECT_EQ(texts(events, ZKXStreamPlayer::kEventIcyTextReceived), expected);
    EXPECT_EQ(texts(events, ZKXStreamPlayer::kEventIcyTextHeard), expected);
    // Each text is heard after it was received.
    for (const auto& text : {a, b}) {
        auto at = [&](int code) {
            return std::find_if(events.begin(), events.end(),
                                [&](const auto& e) { return e.code == code && e.text == text; });
        };
        EXPECT_LT(at(ZKXStreamPlayer::kEventIcyTextReceived), at(ZKXStreamPlayer::kEventIcyTextHeard));
    }
}

TEST_F(StreamPlayerNetworkTest, AServerThatStallsGivesAnErrorWithinTheTimeOut) {
    // The time-out is 30 s in the application; 1 s here.
    constexpr auto kTimeout = 1s;
    TestServer server;
    server.on("GET", "/stalled", Answer::stalled());
    // A second of audio, then silence: little enough that the loop never pauses to let it play.
    Answer partial = icyStation(mp3(20));
    partial.stallAfter = partial.body.size() / 20;
    server.on("GET", "/partial", partial);

    {
        SCOPED_TRACE("stalls before answering: the open gives up");
        // On virtual time: the open gives up only once the clock has passed the time-out.
        auto clock = std::make_shared<platform::VirtualClock>();
        platform::ScopedClock useClock(clock);
        ZKXStreamPlayer player;
        player.setTimeoutForTesting(kTimeout);
        auto opened = std::async(std::launch::async, [&] { player.open(server.url("/stalled")); });
        // Not an ASSERT: the open must still be ended by the clock.
        EXPECT_TRUE(server.waitForRequests(1, 30s));
        clock->advance(kTimeout + 1ms);
        try {
            opened.get();
            ADD_FAILURE() << "no exception";
        } catch (const ZKX::Exception& e) {
            EXPECT_STREQ(e.domainName(), "ExceptionDomainAVFormat");
            EXPECT_EQ(e.code(), 1);
            EXPECT_STREQ(e.message(), "Timed out: the stream did not open within 1 s");
        }
    }
    {
        SCOPED_TRACE("stalls in the middle: the read gives up");
        // On virtual time, moved on once the server has gone silent. The read may still be taking
        // what was on its way and then start its time-out again, so the clock moves until the read
        // has given up.
        auto clock = std::make_shared<platform::VirtualClock>();
        platform::ScopedClock useClock(clock);
        StreamEventLog log;
        ZKXStreamPlayer player;
        player.setTimeoutForTesting(kTimeout);
        player.open(server.url("/partial"));
        player.selectAudioStream();
        player.setEventCallback(&StreamEventLog::callback, &log);
        player.play();
        ASSERT_TRUE(server.waitForSilentAnswers(2, 30s));  // /stalled above, then /partial
        for (int step = 0; step < 100 && !log.waitForCode(ZKXStreamPlayer::kEventError, 200ms); ++step)
            clock->advance(kTimeout + 1ms);
        ASSERT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventError, 0ms));
        const Events events = log.events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2].code, ZKXStreamPlayer::kEventBuffersSize);
        EXPECT_EQ(events.back().code, ZKXStreamPlayer::kEventError);
        // Said as a time-out, not as FFmpeg's "Immediate exit requested".
        EXPECT_EQ(events.back().error, AVERROR(ETIMEDOUT));
        EXPECT_FALSE(StreamEventLog::contains(events, ZKXStreamPlayer::kEventFinished));
        // The loop's own error exit has stopped the player.
        EXPECT_EQ(player.state(), ZKXStreamPlayer::kStateStopped);
        player.clearEventCallback();
    }
}

TEST_F(StreamPlayerNetworkTest, AnswersWithoutAudioAreRefused) {
    struct Case {
        const char* path;
        Answer answer;
        const char* domain;
        int code;
    };
    const Case cases[] = {
        {"/missing", Answer{.status = 404, .body = "no"}, "ExceptionDomainAVFormat", 1},
        {"/page", Answer{.contentType = "text/html", .body = "<html><body>Moved</body></html>"},
         "ExceptionDomainAVFormat", 1},
        {"/nothing", Answer{.contentType = "audio/mpeg", .streamed = true}, "ExceptionDomainAVFormat", 1},
        {"/junk.ogg",
         Answer{.contentType = "application/ogg", .body = std::string(5000, 'x'), .streamed = true},
         "ExceptionDomainAVFormat", 1},
        // The MP3 reader finds no frame, so the stream has no sample format.
        {"/zeros", Answer{.contentType = "audio/mpeg", .body = std::string(100000, '\0'), .streamed = true},
         "ExceptionDomainAudioStreamReader", 6},
    };
    TestServer server;
    for (const auto& c : cases) server.on("GET", c.path, c.answer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ZKXStreamPlayer player;
        try {
            player.open(server.url(c.path));
            player.selectAudioStream();
            ADD_FAILURE() << "no exception";
        } catch (const ZKX::Exception& e) {
            EXPECT_STREQ(e.domainName(), c.domain);
            EXPECT_EQ(e.code(), c.code);
        }
        EXPECT_EQ(player.reader(), nullptr);
    }
}

// A listener joins a live ADTS stream wherever the server's burst begins, often
// in mid-frame, where a false sync word can announce a "frame" longer than a
// small probe. The stream still opens with its own rate and plays.
TEST_F(StreamPlayerNetworkTest, AnAacStreamJoinedInMidFrameOpensWithItsOwnParameters) {
    auto arguments = zkxtest::sine(440, 12);
    arguments.insert(arguments.end(), {"-ac", "2", "-ar", "32000", "-c:a", "aac", "-b:a", "96k"});
    const auto path = zkxtest::runFFmpeg(dir_, arguments, "stream.aac");
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    const std::string aac((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A header that passes for ADTS (48 kHz, mono, 6,000 bytes), then bytes
    // without a sync word, then the real stream cut in mid-frame.
    constexpr unsigned kFalseLength = 6000;
    std::string body = {'\xff',
                        '\xf1',
                        static_cast<char>(0x40 | (3 << 2)),
                        static_cast<char>((1 << 6) | ((kFalseLength >> 11) & 3)),
                        static_cast<char>((kFalseLength >> 3) & 0xff),
                        static_cast<char>(((kFalseLength & 7) << 5) | 0x1f),
                        '\xfc'};
    for (unsigned i = body.size(); i < kFalseLength; ++i) body += static_cast<char>((i * 37) % 0xf0);
    body += aac.substr(200);
    TestServer server;
    server.on("GET", "/live", Answer{.contentType = "audio/aac", .body = body, .streamed = true});
    StreamEventLog log;
    auto player = zkxtest::startPlaying(server.url("/live"), log);
    ASSERT_NE(player->reader(), nullptr);
    EXPECT_EQ(player->reader()->sampleRate(), 32000);
    EXPECT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
    player->stop();
    EXPECT_FALSE(StreamEventLog::contains(log.events(), ZKXStreamPlayer::kEventError));
}

TEST_F(StreamPlayerNetworkTest, AnUnresolvableHostSaysSo) {
    ZKXStreamPlayer player;
    try {
        player.open("http://nowhere.invalid/live");
        ADD_FAILURE() << "no exception";
    } catch (const ZKX::Exception& e) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_NE(std::string(e.message()).find("Failed to resolve hostname nowhere.invalid"),
                  std::string::npos)
            << e.message();
    }
}

TEST_F(StreamPlayerNetworkTest, StopEndsAnOpenThatWaitsOnAnotherThread) {
    TestServer server;
    server.on("GET", "/stalled", Answer::stalled());
    ZKXStreamPlayer player;  // the full 30 s time-out
    auto opened = std::async(std::launch::async, [&] {
        try {
            player.open(server.url("/stalled"));
            return std::string("opened");
        } catch (const ZKX::Exception& e) {
            return std::to_string(e.code()) + " " + e.message();
        }
    });
    ASSERT_TRUE(server.waitForRequests(1, 10s));
    player.stop();
    ASSERT_EQ(opened.wait_for(platform::RunLoop::scaledTimeout(5s)), std::future_status::ready);
    EXPECT_EQ(opened.get(), "1 Stopped before the stream was open");
}

TEST_F(StreamPlayerNetworkTest, HttpsServersAreVerifiedUnlessASettingRelaxesIt) {
    // The test server's certificate is not in the system's CA bundle.
    TestServer server(TestServer::Scheme::Https);
    server.on("GET", "/secure", icyStation(mp3(5)));
    {
        SCOPED_TRACE("verified");
        ZKXStreamPlayer player;
        try {
            player.open(server.url("/secure"));
            ADD_FAILURE() << "an untrusted certificate was accepted";
        } catch (const ZKX::Exception& e) {
            EXPECT_STREQ(e.domainName(), "ExceptionDomainAVFormat");
            EXPECT_EQ(e.code(), 1);
            // Says why, not only FFmpeg's "Input/output error".
            EXPECT_NE(std::string(e.message()).find("certificate"), std::string::npos) << e.message();
        }
    }
    {
        SCOPED_TRACE("relaxed");
        platform::DeploymentSettings::ScopedReplacementForTesting settings(
            nlohmann::json{{"stream_tls_verify", false}});
        StreamEventLog log;
        ZKXStreamPlayer player;
        ASSERT_NO_THROW(player.open(server.url("/secure")));
        player.selectAudioStream();
        player.setEventCallback(&StreamEventLog::callback, &log);
        player.play();
        EXPECT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
        player.clearEventCallback();
    }
}

}  // namespace
