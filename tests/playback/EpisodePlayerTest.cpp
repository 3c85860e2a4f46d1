// The episode player on MP3 episodes served over loopback HTTP, with the
// progress timer on a virtual clock: addresses with and without escapes,
// errors before loading, pause before the item is ready, progress reports
// and their pause while a seek is under way, the fades.

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "platform/audio/WavFileSink.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "playback/ZKUAVStreamPlayer.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/TestServer.h"
#include "tests/support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::RunLoop;

// Records what the player reports on the main queue, in order; progress apart.
class Delegate : public ZKUAVStreamPlayerProtocol {
public:
    void streamDidStartLoading() override { calls.push_back("loading"); }
    void streamIsBufferingWithPercentage(int32_t percentage) override {
        calls.push_back("buffering " + std::to_string(percentage));
    }
    void streamDidStartPlayingObject(const std::any& object) override {
        EXPECT_FALSE(object.has_value());
        calls.push_back("playing");
    }
    void streamDidStopWithResetMessage(bool) override { calls.push_back("stopped"); }
    void streamDidReceiveError(const std::optional<platform::Error>& error) override {
        EXPECT_FALSE(error.has_value());
        calls.push_back("error");
    }
    void streamDidComplete() override { calls.push_back("complete"); }
    void updateScrubbableCurrentTime(double current, double total) override {
        progress.push_back({current, total});
    }
    bool respondsToSelector(std::string_view selector) const override { return selector != unimplemented; }

    size_t count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

    std::vector<std::string> calls;
    std::vector<std::pair<double, double>> progress;
    std::string unimplemented;
};

double rms(const std::vector<int16_t>& samples, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// An episode file served with byte ranges, as a web server serves it; a
// request can be held back until the test lets it go.
class Episode {
public:
    Episode(zkxtest::TestServer& server, const std::string& path, std::string body) : body_(std::move(body)) {
        server.on("GET", path, [this](const zkxtest::RecordedRequest& request) {
            const std::string range = request.header("Range");
            {
                std::unique_lock lock(mutex_);
                if (holdRequests_) {
                    ++held_;
                    changed_.notify_all();
                    changed_.wait_for(lock, platform::RunLoop::scaledTimeout(60s),
                                      [&] { return !holdRequests_; });
                }
            }
            return zkxtest::Answer{.status = range.empty() ? 200 : 206,
                                   .contentType = "audio/mpeg",
                                   .body = body_,
                                   .headers = {{"Accept-Ranges", "bytes"}}};
        });
    }
    ~Episode() { release(); }

    void holdRequests() {
        std::lock_guard lock(mutex_);
        holdRequests_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        holdRequests_ = false;
        changed_.notify_all();
    }
    bool waitForHeldRequest() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, platform::RunLoop::scaledTimeout(60s), [&] { return held_ > 0; });
    }

private:
    const std::string body_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool holdRequests_ = false;
};

class EpisodePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    }

    bool runUntil(const std::function<bool()>& done) { return RunLoop::runUntil(done, 60s); }

    // Waits until the decoder holds `seconds` of audio, so that a render by hand
    // of that much is not outrunning it (it keeps ahead in real time).
    static bool waitForBuffered(const ZKUAVStreamPlayer& player, double seconds) {
        return zkxtest::waitFor(
            60s, [&] { return player.tracksPlayer()->bufferedSeconds() >= seconds; }, 0ms);
    }

    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock_{clock_};
    zkxtest::TempDir dir_;
    zkxtest::TestServer server_;
    std::shared_ptr<Delegate> delegate_ = std::make_shared<Delegate>();
};

TEST_F(EpisodePlayerTest, AddressesWithAndWithoutEscapesBothPlay) {
    const auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting useSink(sink);
    Episode episode(server_, "/ep 01.mp3", zkxtest::mp3Tone(dir_, 8));
    for (const char* name : {"ep%2001.mp3", "ep 01.mp3"}) {
        SCOPED_TRACE(name);
        server_.clearRequests();
        delegate_ = std::make_shared<Delegate>();
        auto player = ZKUAVStreamPlayer::initPlayerWithURL(server_.url("/") + name, delegate_);
        ASSERT_TRUE(runUntil([&] { return delegate_->count("playing") > 0; }));
        EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"loading", "playing"}));
        EXPECT_TRUE(player->isPlaying());
        EXPECT_FALSE(player->hasError());
        EXPECT_NEAR(player->totalTime(), 8, 1);
        ASSERT_FALSE(server_.requests().empty());
        EXPECT_EQ(server_.requests().front().target, "/ep%2001.mp3");
        // Sound comes out (faded in: a second in, it is at a fifth).
        ASSERT_TRUE(waitForBuffered(*player, 1.5));
        const auto samples = sink->render(44100);
        EXPECT_GT(rms(samples, 80000, 8820), 100);
        player->destroyAndUnsbscribe();
    }
}

TEST_F(EpisodePlayerTest, AnEmptyAddressReportsAnErrorWithoutLoading) {
    auto player = ZKUAVStreamPlayer::initPlayerWithURL("", delegate_);
    EXPECT_EQ(delegate_->calls, std::vector<std::string>{"error"});
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->tracksPlayer(), nullptr);
    EXPECT_TRUE(player->hasError());
    EXPECT_EQ(player->totalTime(), 0u);
    EXPECT_EQ(player->elapsedTime(), 0);

    // A text that escapes into an address loads, and fails as an item: the
    // player stops and drops the media player.
    auto other = std::make_shared<Delegate>();
    auto failing = ZKUAVStreamPlayer::initPlayerWithURL("http://127.0.0.1:1/100%/\x01", other);
    EXPECT_TRUE(failing->hasError());  // still loading
    ASSERT_TRUE(runUntil([&] { return other->count("error") > 0; }));
    EXPECT_EQ(other->calls, (std::vector<std::string>{"loading", "error"}));
    EXPECT_FALSE(failing->isPlaying());
    EXPECT_EQ(failing->tracksPlayer(), nullptr);

    // A delegate that takes no errors hears nothing, and the media player is kept.
    auto deaf = std::make_shared<Delegate>();
    deaf->unimplemented = "streamDidReceiveError:";
    auto kept = ZKUAVStreamPlayer::initPlayerWithURL("http://127.0.0.1:1/a.mp3", deaf);
    ASSERT_TRUE(runUntil([&] {
        return kept->tracksPlayer()->currentItem()->status() ==
               platform::media::MediaPlayerItem::Status::Failed;
    }));
    EXPECT_TRUE(RunLoop::runUntilIdle(60s));
    EXPECT_EQ(deaf->calls, std::vector<std::string>{"loading"});
    EXPECT_TRUE(kept->isPlaying());
    EXPECT_NE(kept->tracksPlayer(), nullptr);
}

TEST_F(EpisodePlayerTest, PlaysToTheEndThenStopGoesBackToTheStart) {
    const auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting useSink(sink);
    Episode episode(server_, "/short.mp3", zkxtest::mp3Tone(dir_, 2));
    auto player = ZKUAVStreamPlayer::initPlayerWithURL(server_.url("/short.mp3"), delegate_);
    // Rendered by hand, at whatever pace the decoder keeps.
    for (int i = 0; i < 4000 && delegate_->count("complete") == 0; ++i) {
        sink->render(1323);
        RunLoop::runUntil([&] { return delegate_->count("complete") > 0; }, 1ms);
    }
    ASSERT_TRUE(runUntil([&] { return delegate_->count("complete") > 0; }));
    EXPECT_EQ(delegate_->calls.front(), "loading");
    EXPECT_EQ(delegate_->calls.back(), "complete");
    EXPECT_EQ(delegate_->count("complete"), 1u);
    EXPECT_EQ(delegate_->count("error"), 0u);
    EXPECT_NEAR(player->elapsedTime(), 2, 0.2);

    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->autoPlay());
    EXPECT_EQ(player->tracksPlayer()->rate(), 0.0f);
    EXPECT_TRUE(platformtest::waitFor([&] { return player->elapsedTime() < 0.1; }));
    player->play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->tracksPlayer()->rate(), 1.0f);
}

TEST_F(EpisodePlayerTest, PausedBeforeItIsReadyItReportsPlayingButStaysSilent) {
    const auto wav = dir_ / "heard.wav";
    platform::audio::ScopedAudioSinkForTesting useSink(std::make_shared<platform::audio::WavFileSink>(wav));
    Episode episode(server_, "/ep.mp3", zkxtest::mp3Tone(dir_, 8));
    auto player = ZKUAVStreamPlayer::initPlayerWithURL(server_.url("/ep.mp3"), delegate_);
    player->pause();
    ASSERT_TRUE(runUntil([&] { return delegate_->count("playing") > 0; }));
    ASSERT_TRUE(runUntil([&] { return player->tracksPlayer()->currentItem()->isPlaybackBufferFull(); }));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->autoPlay());
    // The sound card stand-in has written a second of what was heard (at its own pace).
    ASSERT_TRUE(platformtest::waitFor([&] {
        std::error_code error;
        return std::filesystem::file_size(wav, error) > 44 + 44100 * 4 && !error;
    }));
    EXPECT_EQ(player->tracksPlayer()->rate(), 0.0f);
    EXPECT_EQ(delegate_->count("playing"), 1u);
    player.reset();  // stops the output, which completes the file

    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.find_first_not_of('\0', 44), std::string::npos) << "sound was written";
}

TEST_F(EpisodePlayerTest, ProgressTenTimesASecondAndHeldWhileSeeking) {
    const auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting useSink(sink);
    Episode episode(server_, "/long.mp3", zkxtest::mp3Tone(dir_, 60));
    auto player = ZKUAVStreamPlayer::initPlayerWithURL(server_.url("/long.mp3"), delegate_);
    // One report at once, before anything is known.
    ASSERT_EQ(delegate_->progress.size(), 1u);
    EXPECT_EQ(delegate_->progress[0], (std::pair<double, double>{0, 0}));
    ASSERT_TRUE(runUntil([&] { return delegate_->count("playing") > 0; }));

    // Then one every 0.1 s of the clock, and none in between.
    for (int step = 0; step < 5; ++step) {
        const size_t before = delegate_->progress.size();
        clock_->advance(50ms);
        EXPECT_TRUE(RunLoop::runUntilIdle(60s));
        EXPECT_EQ(delegate_->progress.size(), before);
        clock_->advance(50ms);
        ASSERT_TRUE(runUntil([&] { return delegate_->progress.size() == before + 1; }));
    }
    EXPECT_NEAR(delegate_->progress.back().second, 60, 0.5);

    // A seek reports again as soon as it completes, from the new position.
    size_t before = delegate_->progress.size();
    player->seekToTime(50);
    ASSERT_TRUE(runUntil([&] { return delegate_->progress.size() > before; }));
    EXPECT_NEAR(delegate_->progress[before].first, 50, 0.5);

    // A seek back needs a new request, held back here: no progress until the seek completes.
    episode.holdRequests();
    player->seekToTime(10);
    ASSERT_TRUE(episode.waitForHeldRequest());
    const size_t held = delegate_->progress.size();
    for (int step = 0; step < 5; ++step) {
        clock_->advance(100ms);
        EXPECT_TRUE(RunLoop::runUntilIdle(60s));
    }
    EXPECT_EQ(delegate_->progress.size(), held);
    episode.release();
    ASSERT_TRUE(runUntil([&] { return delegate_->progress.size() > held; }));
    EXPECT_NEAR(delegate_->progress[held].first, 10, 0.5);
    EXPECT_NEAR(player->elapsedTime(), 10, 0.5);
    clock_->advance(100ms);
    ASSERT_TRUE(runUntil([&] { return delegate_->progress.size() > held + 1; }));
    player->destroyAndUnsbscribe();
    clock_->advance(1s);
    EXPECT_TRUE(RunLoop::runUntilIdle(60s));
    EXPECT_EQ(delegate_->progress.size(), held + 2);
}

TEST_F(EpisodePlayerTest, FadesInOverTheFirstAndOutOverTheLastFiveSeconds) {
    const auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting useSink(sink);
    Episode episode(server_, "/ep.mp3", zkxtest::mp3Tone(dir_, 20));
    Episode shortOne(server_, "/short.mp3", zkxtest::mp3Tone(dir_, 3));
    const struct {
        const char* path;
        double length;
    } cases[] = {{"/ep.mp3", 20}, {"/short.mp3", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        delegate_ = std::make_shared<Delegate>();
        auto player = ZKUAVStreamPlayer::initPlayerWithURL(server_.url(c.path), delegate_);
        ASSERT_TRUE(runUntil([&] { return delegate_->count("playing") > 0; }));
        const auto mix = player->tracksPlayer()->currentItem()->audioMix();
        ASSERT_EQ(mix.inputParameters.size(), 1u);
        const auto& ramps = mix.inputParameters[0].volumeRamps;
        ASSERT_EQ(ramps.size(), 2u);
        // Out: from full to nothing over the last 5 s (starting before 0 s on a short item).
        EXPECT_EQ(ramps[0].startVolume, 1.0f);
        EXPECT_EQ(ramps[0].endVolume, 0.0f);
        EXPECT_NEAR(ramps[0].start, c.length - 5, 0.1);
        EXPECT_DOUBLE_EQ(ramps[0].duration, 5);
        // In: from nothing to full over the first 5 s.
        EXPECT_EQ(ramps[1].startVolume, 0.0f);
        EXPECT_EQ(ramps[1].endVolume, 1.0f);
        EXPECT_DOUBLE_EQ(ramps[1].start, 0);
        EXPECT_DOUBLE_EQ(ramps[1].duration, 5);
        // Times are whole steps of 1/600 s.
        EXPECT_DOUBLE_EQ(std::round(ramps[0].start * 600), ramps[0].start * 600);
        if (c.length > 10) {
            // What is heard rises through the first seconds.
            ASSERT_TRUE(waitForBuffered(*player, 2.5));
            const auto samples = sink->render(2 * 44100);
            const double early = rms(samples, 0, 8820), at1s = rms(samples, 2 * 44100 - 4410, 8820),
                         at2s = rms(samples, 4 * 44100 - 8820, 8820);
            EXPECT_LT(early, at1s / 4);
            EXPECT_NEAR(at2s / at1s, 2.0, 0.3);
        }
        player->destroyAndUnsbscribe();
    }
}

}  // namespace
