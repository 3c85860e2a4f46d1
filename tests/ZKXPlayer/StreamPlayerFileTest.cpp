// The stream player on fixture files (opened through the test-only file
// access) and on addresses it must refuse: stream choice, duration, the whole
// chain's output, seeking, the end of the stream.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/audio/WavFileSink.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/FFmpegFixtures.h"

namespace {

using namespace std::chrono_literals;
using Events = zkxtest::StreamEventLog::Events;
using zkxtest::runFFmpeg;
using zkxtest::sine;
using zkxtest::StreamEventLog;

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int16_t> readWavSamples(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44) return {};
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

class StreamPlayerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    }

    // A player with a fixture file opened and its stream chosen.
    static std::unique_ptr<ZKXStreamPlayer> openFile(const std::filesystem::path& path) {
        auto player = std::make_unique<ZKXStreamPlayer>();
        player->allowFileInputForTesting();
        player->open(path.string());
        player->selectAudioStream();
        return player;
    }

    // A player of an MP3 fixture of `seconds` that reports to `log`, playing; none without ffmpeg.
    std::unique_ptr<ZKXStreamPlayer> playMp3(const std::string& name, double seconds, StreamEventLog& log) {
        const auto file = mp3(name, seconds);
        if (file.empty()) return nullptr;
        auto player = openFile(file);
        player->setEventCallback(&StreamEventLog::callback, &log);
        player->play();
        return player;
    }

    // Whether a position of `seconds` or later was reported.
    static std::function<bool(const Events&)> positionReached(float seconds) {
        return [seconds](const Events& events) {
            for (const auto& e : StreamEventLog::only(events, ZKXStreamPlayer::kEventPosition))
                if (e.value >= seconds) return true;
            return false;
        };
    }

    // Plays a 1-second file to a sink that never pulls, until all of it is
    // queued and the loop waits for the queue to play out.
    std::unique_ptr<ZKXStreamPlayer> playUntilQueued(const std::string& name, StreamEventLog& log) {
        const auto file = mp3(name, 1);
        if (file.empty()) return nullptr;
        auto player = openFile(file);
        player->setEventCallback(&StreamEventLog::callback, &log);
        player->play();
        EXPECT_TRUE(log.waitFor([&](const Events& events) {
            const auto positions = StreamEventLog::only(events, ZKXStreamPlayer::kEventPosition);
            return !positions.empty() && positions.back().value > 0.9f;
        }));
        return player;
    }

    // Waits until the decode loop pauses: the end of its pause is then pending on the clock.
    static bool loopPauses(const platform::VirtualClock& clock) {
        return platform::RunLoop::runUntil(
            [&] {
                const auto next = clock.nextDeadline();
                return next && *next > clock.now();
            },
            30s);
    }

    // Plays `file` into a WAV file until the stream reports its end.
    static bool playToTheEnd(const std::filesystem::path& file, const std::filesystem::path& wav,
                             StreamEventLog& log) {
        platform::audio::ScopedAudioSinkForTesting sink(std::make_shared<platform::audio::WavFileSink>(wav));
        auto player = openFile(file);
        player->setEventCallback(&StreamEventLog::callback, &log);
        player->play();
        const bool finished = log.waitForCode(ZKXStreamPlayer::kEventFinished);
        player->clearEventCallback();
        player->stop();
        return finished;
    }

    std::filesystem::path mp3(const std::string& name, double seconds) {
        return runFFmpeg(dir_, joined(sine(440, seconds), {"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame"}),
                         name);
    }

    zkxtest::TempDir dir_;
};

TEST_F(StreamPlayerFileTest, RefusesEverythingButNetworkProtocols) {
    const auto fixture = mp3("local.mp3", 1);
    const std::string addresses[] = {
        "file:///etc/hostname",
        "/etc/hostname",
        "file://" + fixture.string(),
        fixture.string(),
        "pipe:0",
        "concat:/etc/hostname|/etc/hostname",
        "data:audio/mpeg;base64,//uQZAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
        "subfile,,start,0,end,100,,:/etc/hostname",
        // Not an address the URL parser takes: opened as given, and refused.
        "http://[::1",
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        ZKXStreamPlayer player;
        try {
            player.open(address);
            ADD_FAILURE() << "opened";
        } catch (const ZKX::Exception& e) {
            EXPECT_STREQ(e.domainName(), "ExceptionDomainAVFormat");
            EXPECT_EQ(e.code(), 1);
        }
        EXPECT_EQ(player.reader(), nullptr);
    }
}

TEST_F(StreamPlayerFileTest, ChoosesTheLastStereoStreamElseTheFirstAudioStream) {
    struct Case {
        const char* name;
        std::vector<int> channels;  // of the audio streams, in order; 0 is a video stream
        int chosen;                 // -1: none, code 2
    };
    const Case cases[] = {
        {"mono then stereo", {1, 2}, 1}, {"stereo then mono", {2, 1}, 0}, {"two stereo", {2, 2}, 1},
        {"two mono", {1, 1}, 0},         {"video then mono", {0, 1}, 1},  {"video only", {0}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments;
        std::vector<std::string> maps;
        for (size_t i = 0; i < c.channels.size(); ++i) {
            if (c.channels[i] == 0) {
                arguments = joined(arguments, {"-f", "lavfi", "-i", "testsrc=duration=1:size=32x32:rate=5"});
            } else {
                arguments = joined(
                    arguments,
                    {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(300 + 100 * i) + ":duration=1"});
            }
            maps = joined(maps, {"-map", std::to_string(i)});
            if (c.channels[i] > 0)
                maps = joined(maps, {"-ac:" + std::to_string(i), std::to_string(c.channels[i])});
        }
        arguments = joined(arguments, maps);
        arguments = joined(arguments, {"-c:a", "pcm_s16le", "-c:v", "ffv1"});
        const auto file =
            runFFmpeg(dir_, arguments, std::string("streams") + std::to_string(&c - cases) + ".mkv");
        ASSERT_FALSE(file.empty());
        ZKXStreamPlayer player;
        player.allowFileInputForTesting();
        player.open(file.string());
        if (c.chosen < 0) {
            try {
                player.selectAudioStream();
                ADD_FAILURE() << "no exception";
            } catch (const ZKX::Exception& e) {
                EXPECT_STREQ(e.domainName(), "ExceptionDomainAVFormat");
                EXPECT_EQ(e.code(), 2);
                EXPECT_STREQ(e.message(), "");
            }
            EXPECT_EQ(player.reader(), nullptr);
        } else {
            player.selectAudioStream();
            ASSERT_NE(player.reader(), nullptr);
            EXPECT_EQ(player.reader()->streamIndex(), c.chosen);
        }
    }
}

TEST_F(StreamPlayerFileTest, ReportsTheDurationInWholeSecondsFirst) {
    platform::audio::ScopedAudioSinkForTesting sink(std::make_shared<platform::audio::ManualSink>());
    struct Case {
        double seconds;
        float reported;
    };
    const Case cases[] = {{90.9, 90}, {2.5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const auto file =
            runFFmpeg(dir_, joined(sine(440, c.seconds), {"-ac", "1", "-ar", "8000", "-c:a", "pcm_s16le"}),
                      "duration" + std::to_string(c.reported) + ".wav");
        ASSERT_FALSE(file.empty());
        StreamEventLog log;
        auto player = openFile(file);
        player->setEventCallback(&StreamEventLog::callback, &log);
        player->play();
        // Delivered before play returns.
        const Events events = log.events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().code, ZKXStreamPlayer::kEventDuration);
        EXPECT_EQ(events.front().value, c.reported);
        player->clearEventCallback();
    }
}

TEST_F(StreamPlayerFileTest, PlaysTheFileThroughTheChainAsFFmpegDecodesIt) {
    // Volume 1 and the flat preset: the chain passes the samples on.
    ZKXAudioSettingsManager::ScopedInstanceForTesting settings;
    settings.instance().setVolume(1.0f);
    settings.instance().setPreset(0);
    const auto file = runFFmpeg(
        dir_, joined(sine(440, 3), {"-af", "volume=0.8", "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame"}),
        "chain.mp3");
    ASSERT_FALSE(file.empty());
    const auto reference = zkxtest::referencePcm(dir_, file);
    const auto wav = dir_ / "out.wav";

    StreamEventLog log;
    ASSERT_TRUE(playToTheEnd(file, wav, log));

    const Events events = log.events();
    EXPECT_EQ(events.front().code, ZKXStreamPlayer::kEventDuration);
    const size_t playing = StreamEventLog::indexOf(events, ZKXStreamPlayer::kEventPlaying);
    ASSERT_LT(playing, events.size());
    EXPECT_EQ(StreamEventLog::lastBufferingBefore(events, playing), 1.0f);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].code, ZKXStreamPlayer::kEventBuffersSize);
    EXPECT_EQ(events.back().code, ZKXStreamPlayer::kEventFinished);
    EXPECT_FALSE(StreamEventLog::contains(events, ZKXStreamPlayer::kEventError));
    const auto positions = StreamEventLog::only(events, ZKXStreamPlayer::kEventPosition);
    ASSERT_FALSE(positions.empty());
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_GT(positions[i].value, positions[i - 1].value);
    EXPECT_NEAR(positions.back().value, 3.0, 0.1);

    // The sink heard silence while buffering, then every sample of the file.
    const auto heard = readWavSamples(wav);
    const auto loud = [](int16_t s) { return std::abs(s) > 2000; };
    const size_t firstLoud = std::find_if(reference.begin(), reference.end(), loud) - reference.begin();
    ASSERT_LT(firstLoud, reference.size());
    // The chain counts a block as played once it takes it from the queue, so
    // the end of the last block (at most one MP3 frame) may still be unplayed
    // when the stream reports its end and stops: the search and the comparison
    // leave two frames' worth of the reference's end out.
    const size_t compared = reference.size() - 2 * 1152;
    size_t offset = heard.size();
    for (size_t j = firstLoud; j - firstLoud + compared <= heard.size(); ++j) {
        if (!loud(heard[j]) || std::abs(heard[j] - reference[firstLoud]) > 1) continue;
        bool same = true;
        for (size_t k = 0; k < 256 && same; ++k)
            same = std::abs(heard[j + k] - reference[firstLoud + k]) <= 1;
        if (same) {
            offset = j - firstLoud;
            break;
        }
    }
    ASSERT_LT(offset, heard.size()) << "the file's audio is not in what the sink heard";
    const std::vector<int16_t> played(heard.begin() + offset, heard.begin() + offset + compared);
    EXPECT_LE(zkxtest::largestDifference(played, {reference.begin(), reference.begin() + compared}), 1)
        << "largest difference in LSB";
    EXPECT_TRUE(std::all_of(heard.begin(), heard.begin() + offset, [](int16_t s) { return s == 0; }));
}

TEST_F(StreamPlayerFileTest, PlaysAFileShorterThanTheBufferingThreshold) {
    // Half a second of audio decodes to about 88 KB, a third of the threshold:
    // the end of the stream starts playback instead.
    ZKXAudioSettingsManager::ScopedInstanceForTesting settings;
    settings.instance().setVolume(1.0f);
    const auto file = mp3("short.mp3", 0.5);
    ASSERT_FALSE(file.empty());
    const auto wav = dir_ / "short.wav";
    StreamEventLog log;
    ASSERT_TRUE(playToTheEnd(file, wav, log));
    const auto heard = readWavSamples(wav);
    const auto loud = std::count_if(heard.begin(), heard.end(), [](int16_t s) { return std::abs(s) > 2000; });
    // Two thirds of a tone's samples are above a quarter of its peak: about
    // 29,000 of the half second's 44,100 stereo pairs; none when it stays buffered.
    EXPECT_GT(loud, 2 * 44100 / 5);
    EXPECT_FALSE(StreamEventLog::contains(log.events(), ZKXStreamPlayer::kEventError));
}

TEST_F(StreamPlayerFileTest, FacadeOperationsProbeStopWithACodeAndReset) {
    const auto file = mp3("probe.mp3", 1);
    ASSERT_FALSE(file.empty());
    auto player = openFile(file);
    EXPECT_TRUE(player->probe(4000));
    EXPECT_FALSE(player->hasIcyMetadata());  // a file carries no ICY metadata
    // What is left of the input is read too; past its end nothing more is.
    EXPECT_TRUE(player->probe(1 << 30));
    EXPECT_FALSE(player->probe(1));

    StreamEventLog log;
    player->setEventCallback(&StreamEventLog::callback, &log);
    player->stopWithCode(42);
    const auto stopped = StreamEventLog::only(log.events(), ZKXStreamPlayer::kEventStopped);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].error, 42);
    player->reset();
    EXPECT_EQ(player->state(), ZKXStreamPlayer::kStateStopped);
    player->clearEventCallback();
}

TEST_F(StreamPlayerFileTest, SeeksToThePositionAskedFor) {
    platform::audio::ScopedAudioSinkForTesting sink(std::make_shared<platform::audio::ManualSink>());
    StreamEventLog log;
    auto player = playMp3("seek.mp3", 12, log);
    ASSERT_TRUE(player);
    // The sink never pulls: the loop decodes about three seconds and waits.
    ASSERT_TRUE(log.waitFor(
        [&](const Events&) { return player->reader()->queuedBytes() > ZKXStreamPlayer::kThrottleBytes; }));
    player->seekTo(9.0f);
    ASSERT_TRUE(log.waitFor(positionReached(9.0f)));
    player->clearEventCallback();
    player->stop();
    // The jump goes straight to 9 s: nothing between the old position and it.
    const auto positions = StreamEventLog::only(log.events(), ZKXStreamPlayer::kEventPosition);
    for (const auto& p : positions) EXPECT_FALSE(p.value > 5.0f && p.value < 8.9f) << p.value;
}

TEST_F(StreamPlayerFileTest, AFullQueuePausesTheLoopUntilASecondLessWaitsAndASeekEndsThePause) {
    // Virtual time: the pause ends only when the clock passes its end, or when something ends it.
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    platform::audio::ScopedAudioSinkForTesting sink(std::make_shared<platform::audio::ManualSink>());
    StreamEventLog log;
    auto player = playMp3("pause.mp3", 12, log);
    ASSERT_TRUE(player);
    // The sink never pulls: the loop decodes past the throttle and pauses once.
    ASSERT_TRUE(loopPauses(*clock));
    const int64_t queued = player->reader()->queuedBytes();
    EXPECT_GT(queued, ZKXStreamPlayer::kThrottleBytes);
    const double pause = std::chrono::duration<double>(*clock->nextDeadline() - clock->now()).count();
    EXPECT_NEAR(pause, static_cast<double>(queued - ZKXStreamPlayer::kThrottleResumeBytes) / (44100 * 4),
                0.001);

    // A seek does not wait for the end of the pause.
    player->seekTo(9.0f);
    EXPECT_TRUE(log.waitFor(positionReached(9.0f)));
    player->clearEventCallback();
    player->stop();
}

TEST_F(StreamPlayerFileTest, PlayingComesOnceTheCushionIsQueuedWithoutWaitingForTheOutput) {
    // The sink never asks for audio: only the decode queue can end buffering.
    platform::audio::ScopedAudioSinkForTesting sink(std::make_shared<platform::audio::ManualSink>());
    StreamEventLog log;
    auto player = playMp3("cushion.mp3", 5, log);
    ASSERT_TRUE(player);
    ASSERT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventPlaying));
    player->clearEventCallback();
    player->stop();
    // The chain's reports, without the decode queue's positions: buffering reached its end, then playing.
    std::vector<std::pair<int, float>> chain;
    for (const auto& e : log.events())
        if (e.code == ZKXStreamPlayer::kEventBuffering || e.code == ZKXStreamPlayer::kEventPlaying)
            chain.emplace_back(e.code, e.value);
    EXPECT_EQ(chain, (std::vector<std::pair<int, float>>{{ZKXStreamPlayer::kEventBuffering, 1.0f},
                                                         {ZKXStreamPlayer::kEventPlaying, 0.0f}}));
}

TEST_F(StreamPlayerFileTest, TheEndOfStreamWaitGivesUpWhenTheChainStopsPulling) {
    // Virtual time: the player measures the drain's five seconds and its pauses on the process clock.
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    platform::audio::ScopedAudioSinkForTesting sink(std::make_shared<platform::audio::ManualSink>());
    StreamEventLog log;
    auto player = playUntilQueued("drain.mp3", log);
    ASSERT_TRUE(player);
    ASSERT_TRUE(loopPauses(*clock));
    clock->advance(4s);
    ASSERT_TRUE(loopPauses(*clock));
    EXPECT_FALSE(StreamEventLog::contains(log.events(), ZKXStreamPlayer::kEventFinished));
    clock->advance(2s);
    EXPECT_TRUE(log.waitForCode(ZKXStreamPlayer::kEventFinished));
    EXPECT_GT(player->reader()->queuedBytes(), 0);
    player->clearEventCallback();
}

TEST_F(StreamPlayerFileTest, StopDuringTheEndOfStreamWaitReturnsAtOnce) {
    // On virtual time the wait never ends by itself: only the stop can end it.
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    platform::audio::ScopedAudioSinkForTesting sink(std::make_shared<platform::audio::ManualSink>());
    StreamEventLog log;
    auto player = playUntilQueued("stop.mp3", log);
    ASSERT_TRUE(player);
    ASSERT_TRUE(loopPauses(*clock));
    player->stop();
    EXPECT_FALSE(StreamEventLog::contains(log.events(), ZKXStreamPlayer::kEventFinished));
    player->clearEventCallback();
}

TEST_F(StreamPlayerFileTest, AStopOnAnotherThreadDuringPlayLeavesNothingRunning) {
    auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting scoped(sink);
    const auto file = mp3("race.mp3", 1);
    ASSERT_FALSE(file.empty());
    // The stop is let go while play reports the duration, just before it
    // starts the chain; whichever comes first, nothing may run once both
    // have returned.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto player = openFile(file);
        std::atomic<bool> go{false};
        StreamEventLog log;
        log.setOnEvent([&](int event) {
            if (event == ZKXStreamPlayer::kEventDuration) go = true;
        });
        player->setEventCallback(&StreamEventLog::callback, &log);
        std::thread stopper([&] {
            while (!go.load()) std::this_thread::yield();
            player->stop();
        });
        player->play();
        stopper.join();
        EXPECT_FALSE(sink->isStarted());
        EXPECT_EQ(player->state(), ZKXStreamPlayer::kStateStopped);
        // A stopped player does not play again.
        player->play();
        EXPECT_FALSE(sink->isStarted());
        player->clearEventCallback();
    }
}

}  // namespace
