// The stream player against a real Icecast server on 127.0.0.1: live mounts,
// titles set the way stations set them, sources that go away.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/IcecastTest.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

using namespace std::chrono_literals;
using Codec = zkxtest::IcecastServer::Codec;
using Events = zkxtest::StreamEventLog::Events;
using zkxtest::StreamEventLog;

// Plays live mounts of a local Icecast server and judges the player by the events it reports. A
// test starts a source, plays its mount with a StreamEventLog as the callback, waits for an event
// code or a condition, and then checks the order and values in a copy of the log. The log is
// declared before the player in each test, so it outlives the player even when a fatal assertion
// leaves the test early.
class StreamPlayerIcecastTest : public zkxtest::IcecastTest {
protected:
    // Takes the pointer by reference so that the caller's copy is null afterwards. The callback
    // goes first, so that tearing the player down does not report into the log.
    static void destroy(std::unique_ptr<ZKXStreamPlayer>& player) {
        player->clearEventCallback();
        player.reset();
    }

    // As a fixture member it is in place before the test body runs and goes only after the body's
    // players are gone.
    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
};

TEST_F(StreamPlayerIcecastTest, BuffersThenPlaysEachCodec) {
    struct Case {
        const char* mount;
        Codec codec;
        int sampleRate;
        // Rows that leave out the fourth value get 128; only /high.mp3 overrides it.
        int bitrateKbps = 128;
    };
    // The 320 kbps MP3 has the largest frames stations send: the small probe
    // of a named format still holds several of them.
    const Case cases[] = {
        {"/live.mp3", Codec::Mp3, 44100},
        {"/live.aac", Codec::Aac, 44100},
        {"/live.ogg", Codec::OggVorbis, 48000},
        {"/high.mp3", Codec::Mp3, 48000, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mount);
        icecast().startSource(c.mount,
                              {.codec = c.codec, .bitrateKbps = c.bitrateKbps, .sampleRate = c.sampleRate});
        StreamEventLog log;
        auto player = std::make_unique<ZKXStreamPlayer>();
        player->open(icecast().mountUrl(c.mount));
        player->selectAudioStream();
        // Fatal, because the next line dereferences the reader. The rows mix 44100 and 48000, so a
        // reader that reported one fixed rate would fail.
        ASSERT_NE(player->reader(), nullptr);
        EXPECT_EQ(player->reader()->sampleRate(), c.sampleRate);
        player->setEventCallback(&StreamEventLog::callback, &log);
        player->play();
        ASSERT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
        ASSERT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPosition));
        player->clearEventCallback();
        player->stop();

        const Events events = log.events();
        ASSERT_FALSE(events.empty());
        // The duration comes first, during play; a live stream has none.
        EXPECT_EQ(events.front().code, ZKXStreamPlayer::kEventDuration);
        EXPECT_EQ(events.front().value, 0.0f);
        // Buffering progress up to 1.0, then playing.
        const auto buffering = StreamEventLog::only(events, ZKXStreamPlayer::kEventBuffering);
        ASSERT_FALSE(buffering.empty());
        const size_t playing = StreamEventLog::indexOf(events, ZKXStreamPlayer::kEventPlaying);
        // Index 0 is the duration, so playing has to come later; the check after it needs events
        // in front of playing to look back through.
        ASSERT_GT(playing, 0u);
        EXPECT_EQ(StreamEventLog::lastBufferingBefore(events, playing), 1.0f);
        EXPECT_FALSE(StreamEventLog::contains(events, ZKXStreamPlayer::kEventError));
        icecast().stopSource(c.mount);
    }
}

}  // namespace

namespace {

TEST_F(StreamPlayerIcecastTest, ATitleArrivesAsReceivedThenAsHeard) {
    struct Case {
        const char* mount;
        Codec codec;
        const char* title;
        zkxtest::IcecastServer::TitleEncoding encoding;
        // What the packet's bytes read as once made UTF-8.
        const char* expected;
    };
    using Encoding = zkxtest::IcecastServer::TitleEncoding;
    // The apostrophes in the second title matter: ICY wraps the value in apostrophes, so a parser
    // ending at the first one inside would return just "Guns N". In the last row é is the single
    // byte E9 in Latin-1 but C3 A9 in UTF-8, so sender and expectation agree only after
    // conversion.
    const Case cases[] = {
        {"/titles.mp3", Codec::Mp3, "Artist - Song", Encoding::Utf8, "Artist - Song"},
        {"/titles.aac", Codec::Aac, "Guns N' Roses - Don't Cry", Encoding::Utf8, "Guns N' Roses - Don't Cry"},
        {"/latin1.mp3", Codec::Mp3, "Caf\u00e9 M\u00fcller - \u00c0 bient\u00f4t", Encoding::Latin1,
         "Caf\u00e9 M\u00fcller - \u00c0 bient\u00f4t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mount);
        icecast().startSource(c.mount, {.codec = c.codec});
        StreamEventLog log;
        auto player = std::make_unique<ZKXStreamPlayer>();
        player->open(icecast().mountUrl(c.mount));
        player->selectAudioStream();
        player->setEventCallback(&StreamEventLog::callback, &log);
        player->play();
        ASSERT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
        // Set only once playback has begun, so the title comes in behind audio that is already
        // queued; that gap is what separates receiving it from hearing it.
        icecast().setTitle(c.mount, c.title, c.encoding);

        // Events without text are ruled out before their bytes are parsed. The comparison is
        // between optionals, so a packet without a title gives an empty one and never matches.
        auto titled = [&](const zkxtest::StreamEvent& e) {
            return e.hasText &&
                   ZKX::Player::IcyMetadata::streamTitle(ZKX::Player::IcyMetadata::textFromBytes(e.text)) ==
                       std::optional<std::string>(c.expected);
        };
        // The result is kept rather than asserted here, so that the player is detached and stopped
        // before the test can end on a failure.
        const bool heard = log.waitFor([&](const Events& events) {
            for (const auto& e : events)
                if (e.code == ZKXStreamPlayer::kEventIcyTextHeard && titled(e)) return true;
            return false;
        });
        player->clearEventCallback();
        player->stop();
        ASSERT_TRUE(heard);

        const Events events = log.events();
        // events.size() stands for "not found", and the guards in the loop keep the first match of
        // each kind. With 9 events, a title received at 4 and heard at 7 passes both checks; one
        // never received stays at 9 and fails the first.
        size_t received = events.size();
        size_t heardAt = events.size();
        for (size_t i = 0; i < events.size(); ++i) {
            if (!titled(events[i])) continue;
            if (events[i].code == ZKXStreamPlayer::kEventIcyTextReceived && received == events.size())
                received = i;
            if (events[i].code == ZKXStreamPlayer::kEventIcyTextHeard && heardAt == events.size())
                heardAt = i;
        }
        ASSERT_LT(received, events.size()) << "the title was never received";
        EXPECT_LT(received, heardAt) << "heard before it was received";
        // The same packet is received once, however long it stays.
        size_t receivedCount = 0;
        for (const auto& e : events)
            if (e.code == ZKXStreamPlayer::kEventIcyTextReceived && titled(e)) ++receivedCount;
        EXPECT_EQ(receivedCount, 1u);
        icecast().stopSource(c.mount);
    }
}

TEST_F(StreamPlayerIcecastTest, ASourceThatGoesAwayIsAReadError) {
    icecast().startSource("/gone.mp3");
    StreamEventLog log;
    auto player = zkxtest::startPlaying(icecast().mountUrl("/gone.mp3"), log);
    ASSERT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
    // Here the source ends under a running player; nothing has called stop or cleared the
    // callback.
    icecast().stopSource("/gone.mp3");
    // Only the end of a file finishes a stream; a connection closed under a
    // live stream is an error of the read.
    ASSERT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventError));
    const Events events = log.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].code, ZKXStreamPlayer::kEventBuffersSize);
    EXPECT_EQ(events.back().code, ZKXStreamPlayer::kEventError);
    // FFmpeg's negated errno, so -5 where EIO is 5.
    EXPECT_EQ(events.back().error, AVERROR(EIO));
    EXPECT_FALSE(StreamEventLog::contains(events, ZKXStreamPlayer::kEventFinished));
    // The test has not called stop: the player reaches this state by itself after the error.
    EXPECT_EQ(player->state(), ZKXStreamPlayer::kStateStopped);
    destroy(player);
}

TEST_F(StreamPlayerIcecastTest, StopReturnsPromptlyWhateverThePlayerIsDoing) {
    icecast().startSource("/stop.mp3");
    // A hang check: stop must not wait for a read, a throttle or a drain.
    constexpr auto kBound = 2s;
    struct Case {
        const char* name;
        // A sink that never pulls lets the queue grow until the loop throttles.
        bool sinkPulls;
        // Brings the player into the state the row names. The waits inside use EXPECT, so a
        // timeout is recorded and the stop is still measured.
        std::function<void(ZKXStreamPlayer&, StreamEventLog&)> before;
    };
    const Case cases[] = {
        {"right after play", true, [](ZKXStreamPlayer&, StreamEventLog&) {}},
        {"while playing", true,
         [](ZKXStreamPlayer&, StreamEventLog& log) {
             EXPECT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
         }},
        {"while a read waits for the server", false,
         [](ZKXStreamPlayer&, StreamEventLog& log) {
             EXPECT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPosition));
         }},
        {"while the decode loop is throttled", false,
         [](ZKXStreamPlayer& player, StreamEventLog& log) {
             // The queue's size is not an event, so the predicate ignores the list and asks the
             // reader directly.
             EXPECT_TRUE(log.waitFor([&](const Events&) {
                 return player.reader()->queuedBytes() > ZKXStreamPlayer::kThrottleBytes;
             }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Engaged only for rows whose sink must not pull; the others keep the fixture's sink. It
        // has to exist before playback starts, and being declared ahead of the player it also
        // outlasts it.
        std::optional<platform::audio::ScopedAudioSinkForTesting> manual;
        if (!c.sinkPulls) manual.emplace(std::make_shared<platform::audio::ManualSink>());
        StreamEventLog log;
        auto player = zkxtest::startPlaying(icecast().mountUrl("/stop.mp3"), log);
        c.before(*player, log);
        // Real time from a monotonic clock, taken around stop alone; the setup before it and the
        // destruction after it do not count towards the bound.
        const auto start = std::chrono::steady_clock::now();
        player->stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
        EXPECT_EQ(player->state(), ZKXStreamPlayer::kStateStopped);
        destroy(player);
    }
}

}  // namespace
