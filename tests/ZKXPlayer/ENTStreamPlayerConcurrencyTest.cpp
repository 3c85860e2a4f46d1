// The stream-player wrapper driven from several threads at once, as the
// station player drives it (main queue, decode queue, reachability queue):
// destroys during restarts, concurrent stops and plays, stops from inside a
// block. Meant to run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ZKXPlayer/ZKXENTStreamPlayer.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/Gate.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/TestServer.h"

namespace {

using namespace std::chrono_literals;
using zkxtest::address;
using zkxtest::Answer;
using zkxtest::TestServer;

// Starts its threads' work at the same moment.
class StartLine {
public:
    // Spins until go() has been called, yielding so that the other threads can arrive. The line
    // stays open afterwards, so each round needs a new one.
    void wait() {
        while (!go_.load()) std::this_thread::yield();
    }
    void go() { go_ = true; }

private:
    std::atomic<bool> go_{false};
};

class ENTStreamPlayerConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
        // The tone is encoded once per test and the answer kept, so the handlers can serve it for
        // each request.
        station_ = zkxtest::icyStation(zkxtest::mp3Tone(dir_, 20));
    }

    // Opening already sends a request to the server, which matters to tests that count requests.
    // The result may be null, so callers check it first.
    std::shared_ptr<ZKXENTStreamPlayer> open(const TestServer& server) {
        return ZKXENTStreamPlayer::streamPlayerWithURL(address(server.url("/live")));
    }

    // The fixture does not create this directory; the player has to make it when a recording
    // starts.
    platform::URL recordings() const {
        return ZKXENTStreamPlayer::urlFromSTDString((dir_ / "rec").string(), true);
    }

    zkxtest::TempDir dir_;
    Answer station_;
};

TEST_F(ENTStreamPlayerConcurrencyTest, ADestroyDuringTheOpenOfARestartWins) {
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    // The gate and the counter are declared before the server whose handler refers to them, so
    // they outlive it.
    zkxtest::Gate gate;
    std::atomic<int> requests{0};
    TestServer server;
    server.on("GET", "/live", [&](const zkxtest::RecordedRequest&) {
        // Request 1 is the open above and is answered at once. Request 2 comes from the restart
        // and is held, which keeps its open pending while the destroy runs.
        if (++requests == 2) gate.wait();
        return station_;
    });
    auto player = open(server);
    ASSERT_NE(player, nullptr);
    std::atomic<int> callsAfterDestroy{0};
    std::atomic<bool> destroyed{false};
    player->blockStateChanged = [&](ZKXENTStreamPlayer&, int, const std::optional<platform::Error>&) {
        if (destroyed) ++callsAfterDestroy;
    };
    player->play();

    std::thread restart([&] { player->destroyAndRestart(); });
    ASSERT_TRUE(server.waitForRequests(2, 10s));  // the restart waits for its answer
    // The gate is still shut here, so the destroy has to return without waiting for the restart's
    // answer; otherwise this line would block.
    player->destroy();
    // Set after the destroy has returned and before the gate opens. A state call that the resumed
    // restart makes is therefore counted.
    destroyed = true;
    gate.open();
    restart.join();

    // The restart's core was dropped: nothing plays, nothing can record.
    EXPECT_FALSE(player->startRecording(recordings(), "after"));
    EXPECT_FALSE(player->blockStateChanged);
    EXPECT_EQ(callsAfterDestroy, 0);
}

TEST_F(ENTStreamPlayerConcurrencyTest, PlaysAndStopsFromSeveralThreadsLeaveNothingRunning) {
    // Unlike the null sink, this one can be asked whether it is started, which is how each round
    // learns that the output was stopped.
    auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting scoped(sink);
    TestServer server;
    server.on("GET", "/live", station_);
    enum class Race { PlayAndTwoStops, TwoPlaysOneStoppingFromInside };
    for (const Race race : {Race::PlayAndTwoStops, Race::TwoPlaysOneStoppingFromInside}) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(race) << " round " << round);
            auto player = open(server);
            ASSERT_NE(player, nullptr);
            player->blockStateChanged = [](ZKXENTStreamPlayer&, int, const std::optional<platform::Error>&) {
            };
            if (race == Race::TwoPlaysOneStoppingFromInside) {
                // The duration is reported while play() is still running, so this stop reaches the
                // wrapper from within its own play call.
                player->reportDuration = [](ZKXENTStreamPlayer& self, float) { self.stop(); };
            }
            StartLine line;
            std::vector<std::thread> threads;
            threads.emplace_back([&] {
                line.wait();
                player->play();
            });
            for (int i = 0; i < 2; ++i) {
                // The index is captured by value because the loop variable changes before the
                // thread reads it.
                threads.emplace_back([&, i] {
                    line.wait();
                    // Each race uses three threads. In the first, both of these stop. In the
                    // second, number 0 plays and number 1 does nothing after the line, which
                    // leaves two plays.
                    if (race == Race::PlayAndTwoStops) {
                        player->stop();
                    } else if (i == 0) {
                        player->play();
                    }
                });
            }
            line.go();
            for (auto& thread : threads) thread.join();
            // The order of the raced calls is open, and a play may have come last. This stop after
            // all joins makes silence the one valid end state.
            player->stop();
            // A core stopped from inside its callback is destroyed elsewhere.
            std::weak_ptr<ZKXENTStreamPlayer> weak = player;
            player.reset();
            // Polled, since the last reference may be released on another thread after the reset
            // here. Both the wrapper and the sink's start must be gone before the next round
            // shares the sink.
            ASSERT_TRUE(platformtest::waitFor([&] { return weak.expired() && !sink->isStarted(); }));
        }
    }
}

TEST_F(ENTStreamPlayerConcurrencyTest, AStopFromInsideABlockFinishesTheRecordingBeforeItReturns) {
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    TestServer server;
    server.on("GET", "/live", station_);
    auto player = open(server);
    ASSERT_NE(player, nullptr);
    const auto file = dir_ / "rec" / "inside.mp3";
    platformtest::CapturedLog console;
    std::atomic<bool> stopNow{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> finished{false};
    player->reportCurrentPosition = [&](ZKXENTStreamPlayer& self, float) {
        // Positions pass untouched until the test asks for the stop, and after the first stop
        // nothing is done again.
        if (!stopNow || stopped) return;
        // The console is read directly after this returns, on the same thread. A recording that
        // was finished later would not have its closing line there yet.
        self.stop();
        // The recorder writes its closing frame last when it finishes the file.
        finished = console.text().find("Writing LAME Tag...") != std::string::npos;
        // Set last, so once the waiting thread sees it, the result in finished is already stored.
        stopped = true;
    };
    player->play();
    ASSERT_TRUE(player->startRecording(recordings(), "inside"));
    ASSERT_TRUE(platformtest::waitFor([&] {
        std::error_code ignored;
        return std::filesystem::file_size(file, ignored) > 8192;
    }));
    // From here on the next position call stops the player from inside its own block.
    stopNow = true;
    ASSERT_TRUE(platformtest::waitFor([&] { return stopped.load(); }));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(player->isRecording());
}

}  // namespace
