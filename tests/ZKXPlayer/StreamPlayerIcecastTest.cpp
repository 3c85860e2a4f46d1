// The stream player against a real Icecast server on 127.0.0.1: live mounts,
// titles set the way stations set them, sources that go away.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/audio/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/IcecastTest.h"

namespace {

using namespace std::chrono_literals;
using Codec = zkxtest::IcecastServer::Codec;
using Events = zkxtest::StreamEventLog::Events;
using zkxtest::StreamEventLog;

class StreamPlayerIcecastTest : public zkxtest::IcecastTest {
protected:
    // Opens `url` and plays it with the events going to log_.
    std::unique_ptr<ZKXStreamPlayer> play(const std::string& url) {
        auto player = std::make_unique<ZKXStreamPlayer>();
        player->open(url);
        player->selectAudioStream();
        player->setEventCallback(&StreamEventLog::callback, &log_);
        player->play();
        return player;
    }

    static void destroy(std::unique_ptr<ZKXStreamPlayer>& player) {
        player->clearEventCallback();
        player.reset();
    }

    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
    StreamEventLog log_;
};

TEST_F(StreamPlayerIcecastTest, BuffersThenPlaysEachCodec) {
    struct Case {
        const char* mount;
        Codec codec;
        int sampleRate;
    };
    const Case cases[] = {
        {"/live.mp3", Codec::Mp3, 44100},
        {"/live.aac", Codec::Aac, 44100},
        {"/live.ogg", Codec::OggVorbis, 48000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mount);
        icecast().startSource(c.mount, {.codec = c.codec, .sampleRate = c.sampleRate});
        StreamEventLog log;
        auto player = std::make_unique<ZKXStreamPlayer>();
        player->open(icecast().mountUrl(c.mount));
        player->selectAudioStream();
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
        ASSERT_GT(playing, 0u);
        EXPECT_EQ(events[playing - 1].code, ZKXStreamPlayer::kEventBuffering);
        EXPECT_EQ(events[playing - 1].value, 1.0f);
        EXPECT_FALSE(StreamEventLog::contains(events, ZKXStreamPlayer::kEventError));
        icecast().stopSource(c.mount);
    }
}

}  // namespace
