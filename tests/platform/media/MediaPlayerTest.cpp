// The media player stand-in on real media: an HLS presentation served over
// loopback HTTP, recordings in the user's directory, addresses it refuses.
// Audio is rendered by hand through a manual sink, so the tests run as fast
// as the decoder.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/media/MediaPlayer.h"
#include "platform/runloop/OutsideWork.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/DirectoryLocations.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/HlsFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestServer.h"
#include "tests/support/Wait.h"

namespace {

using namespace std::chrono_literals;
using platform::media::AudioMix;
using platform::media::MediaPlayer;
using platform::media::MediaPlayerItem;
using Key = MediaPlayerItem::Key;
using Status = MediaPlayerItem::Status;

// What the observers of an item saw, in order, with the value each key had.
class ItemLog {
public:
    struct Entry {
        Key key;
        bool value;  // ready (Status), empty, full; true for the end
        bool operator==(const Entry&) const = default;
    };

    void observe(MediaPlayerItem& item) {
        for (const Key key :
             {Key::Status, Key::PlaybackBufferEmpty, Key::PlaybackBufferFull, Key::DidPlayToEndTime})
            observations_.push_back(item.addObserver(key, [this](MediaPlayerItem& item, Key key) {
                bool value = true;
                if (key == Key::Status) value = item.status() == Status::ReadyToPlay;
                if (key == Key::PlaybackBufferEmpty) value = item.isPlaybackBufferEmpty();
                if (key == Key::PlaybackBufferFull) value = item.isPlaybackBufferFull();
                {
                    std::lock_guard lock(mutex_);
                    entries_.push_back({key, value});
                }
                changed_.notify_all();
            }));
    }
    void stop() { observations_.clear(); }

    std::vector<Entry> entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    bool waitFor(Entry entry, std::chrono::milliseconds timeout = 30s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, platform::RunLoop::scaledTimeout(timeout), [&] {
            return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
        });
    }
    size_t count(Key key) {
        std::lock_guard lock(mutex_);
        return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    std::vector<MediaPlayerItem::Observation> observations_;
};

double rms(const std::vector<int16_t>& samples, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    }

    // Renders until `done` holds; answers the samples. Bounded by a minute of
    // wall time rather than a number of renders: on a loaded machine the
    // decoder may not have refilled the buffer between two renders.
    std::vector<int16_t> renderUntil(const std::function<bool()>& done) {
        std::vector<int16_t> all;
        const auto giveUp = std::chrono::steady_clock::now() + platform::RunLoop::scaledTimeout(60s);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            auto samples = sink_->render(1323);  // 30 ms
            all.insert(all.end(), samples.begin(), samples.end());
            std::this_thread::yield();
        }
        return all;
    }

    // A player of `url` whose item `log` observes from the start: making the
    // player starts the item's load at once on another thread, so an observer
    // added afterwards may miss what the load reported.
    static std::shared_ptr<MediaPlayer> observedPlayer(const platform::URL& url, ItemLog& log) {
        auto item = MediaPlayerItem::playerItemWithURL(url);
        if (item) log.observe(*item);
        return MediaPlayer::playerWithPlayerItem(std::move(item));
    }

    // A stereo tone of `seconds` as a WAV file among the user's recordings.
    platform::URL recording(const std::string& name, double seconds) {
        auto arguments = zkxtest::sine(440, seconds);
        arguments.insert(arguments.end(), {"-ac", "2", "-ar", "44100"});
        std::filesystem::create_directories(DirectoryLocations::recordDirectory());
        const auto made = zkxtest::runFFmpeg(home_, arguments, name);
        const auto path = DirectoryLocations::recordDirectory() / name;
        std::filesystem::rename(made, path);
        return platform::URL::fileURLWithPath(path.string(), false);
    }

    zkxtest::TempDir home_;
    zkxtest::ScopedEnv useHome_{"ZKX_HOME", home_.path().c_str()};
    std::shared_ptr<platform::audio::ManualSink> sink_ = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting scopedSink_{sink_};
};

TEST_F(MediaPlayerTest, OpensNetworkAddressesAndTheUsersRecordingsOnly) {
    const auto inside = recording("mine.wav", 0.2);
    std::filesystem::create_symlink("/etc/hostname", DirectoryLocations::recordDirectory() / "link.wav");
    const platform::URL refused[] = {
        platform::URL::fileURLWithPath("/etc/hostname", false),
        platform::URL::fileURLWithPath((DirectoryLocations::recordDirectory() / "link.wav").string(), false),
        platform::URL::fileURLWithPath((DirectoryLocations::recordDirectory() / "missing.wav").string(),
                                       false),
        *platform::URL::URLWithString("file:///etc/hostname"),
        *platform::URL::URLWithString("ftp://127.0.0.1/a.mp3"),
        *platform::URL::URLWithString("pipe:0"),
        *platform::URL::URLWithString("data:audio/mpeg;base64,AAAA"),
    };
    for (const auto& url : refused) {
        SCOPED_TRACE(url.absoluteString());
        EXPECT_EQ(MediaPlayerItem::playerItemWithURL(url), nullptr);
        EXPECT_EQ(MediaPlayer::playerWithURL(url)->currentItem(), nullptr);
    }
    for (const char* text :
         {"http://127.0.0.1:1/a.m3u8", "https://example.invalid/a.mp3", "mms://a.invalid/b"})
        EXPECT_NE(MediaPlayerItem::playerItemWithURL(*platform::URL::URLWithString(text)), nullptr) << text;
    EXPECT_NE(MediaPlayerItem::playerItemWithURL(inside), nullptr);
}

TEST_F(MediaPlayerTest, PlaysAFinishedHlsPlaylistToItsEnd) {
    zkxtest::TestServer server;
    const std::string address = zkxtest::serveHls(home_, server, 3);
    ASSERT_FALSE(address.empty());
    ItemLog log;
    auto player = observedPlayer(*platform::URL::URLWithString(address), log);
    auto item = player->currentItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(log.waitFor({Key::Status, true}));
    EXPECT_EQ(item->status(), Status::ReadyToPlay);
    ASSERT_TRUE(item->duration().has_value());
    EXPECT_NEAR(*item->duration(), 3.0, 0.2);
    EXPECT_EQ(item->audioTrackIDs().size(), 1u);

    player->play();
    auto samples = renderUntil([&] { return log.count(Key::DidPlayToEndTime) > 0; });
    ASSERT_TRUE(log.waitFor({Key::DidPlayToEndTime, true}));
    EXPECT_EQ(log.count(Key::DidPlayToEndTime), 1u);
    // The whole presentation was heard (give or take the decoder's priming),
    // with silence wherever rendering by hand outran the segments' download.
    std::vector<int16_t> heard;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        if (samples[i] == 0 && samples[i + 1] == 0) continue;
        heard.push_back(samples[i]);
        heard.push_back(samples[i + 1]);
    }
    EXPECT_NEAR(static_cast<double>(heard.size()) / 2 / 44100, 3.0, 0.1);
    EXPECT_GT(rms(heard, heard.size() / 2, 44100), 1000);
    EXPECT_NEAR(item->currentTime(), 3.0, 0.1);
    const auto entries = log.entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), ItemLog::Entry{Key::PlaybackBufferFull, true}),
              entries.end());
    log.stop();
}

TEST_F(MediaPlayerTest, AnItemThatCannotBeOpenedFailsWithTheReason) {
    zkxtest::TestServer server;
    ItemLog log;
    auto player = observedPlayer(*platform::URL::URLWithString(server.url("/missing.m3u8")), log);
    ASSERT_TRUE(log.waitFor({Key::Status, false}));
    const auto item = player->currentItem();
    EXPECT_EQ(item->status(), Status::Failed);
    ASSERT_TRUE(item->error().has_value());
    EXPECT_EQ(item->error()->domain, "MediaPlayer");
    EXPECT_NE(item->error()->localizedDescription().find("404"), std::string::npos)
        << item->error()->localizedDescription();
    EXPECT_EQ(log.count(Key::Status), 1u);
    log.stop();
}

TEST_F(MediaPlayerTest, VolumeRampsPauseAndSeek) {
    ItemLog log;
    auto player = observedPlayer(recording("tone.wav", 4), log);
    auto item = player->currentItem();
    ASSERT_NE(item, nullptr);
    AudioMix mix;
    mix.inputParameters.push_back({0, {}});
    mix.inputParameters[0].setVolumeRamp(0.0f, 1.0f, 0.0, 1.0);
    item->setAudioMix(mix);
    // The buffer fills while the player is paused.
    renderUntil([&] { return item->isPlaybackBufferFull(); });
    ASSERT_TRUE(log.waitFor({Key::PlaybackBufferFull, true}));
    // The renders below take 1.1 s of audio at once: let the decoder get ahead
    // of them, as it does in real time.
    zkxtest::waitFor(
        60s, [&] { return player->bufferedSeconds() >= 1.5; }, 0ms);

    // Paused, nothing plays and time stands.
    auto silence = sink_->render(4410);
    EXPECT_EQ(rms(silence, 0, silence.size()), 0);
    EXPECT_EQ(item->currentTime(), 0);

    player->play();
    const auto rising = sink_->render(44100);
    EXPECT_LT(rms(rising, 0, 4410), rms(rising, 40000 * 2, 4410) / 4);  // the fade-in
    player->setVolume(0.5f);
    const auto half = sink_->render(4410);
    EXPECT_NEAR(rms(half, 0, half.size()), rms(rising, 80000, 8820) / 2, 200);
    EXPECT_NEAR(item->currentTime(), 1.1, 0.01);

    std::mutex mutex;
    std::condition_variable done;
    std::optional<bool> finished;
    player->seekToTime(3.0, [&](bool result) {
        std::lock_guard lock(mutex);
        finished = result;
        done.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            done.wait_for(lock, platform::RunLoop::scaledTimeout(10s), [&] { return finished.has_value(); }));
    }
    EXPECT_TRUE(*finished);
    renderUntil([&] { return item->currentTime() > 3.0; });
    EXPECT_NEAR(item->currentTime(), 3.0, 0.1);
    renderUntil([&] { return log.count(Key::DidPlayToEndTime) > 0; });
    EXPECT_TRUE(log.waitFor({Key::DidPlayToEndTime, true}));
    log.stop();
}

// A scripted run waits in real time while the outside world's work is in progress: the player's is
// the load of its item, the first fill of its buffer and its play up to the end; not a pause with
// the buffer full, a failed item or one played out.
TEST_F(MediaPlayerTest, LoadingAndPlayingAreAStreamInProgress) {
    using platform::OutsideWork;
    auto expectStreams = [](int count, std::string_view when) {
        zkxtest::waitUntil(when, 30s, [&](std::string& seen) {
            const auto lines = OutsideWork::inProgress();
            for (const auto& line : lines) seen += line + "; ";
            return OutsideWork::count(OutsideWork::Kind::Stream) == count &&
                   static_cast<int>(lines.size()) == count;
        });
    };
    zkxtest::TestServer server;
    server.on("GET", "/silent.mp3", zkxtest::Answer::stalled());
    {
        auto player =
            MediaPlayer::playerWithURL(*platform::URL::URLWithString(server.url("/silent.mp3?k=1")));
        ASSERT_TRUE(server.waitForSilentAnswers(1, 30s));
        expectStreams(1, "the load");
        EXPECT_EQ(
            OutsideWork::inProgress().front().rfind("the stream " + server.url("/silent.mp3") + " for ", 0),
            0u)
            << OutsideWork::inProgress().front();
    }
    EXPECT_EQ(OutsideWork::count(OutsideWork::Kind::Stream), 0) << "once the player is gone";
    {
        auto failed = MediaPlayer::playerWithURL(*platform::URL::URLWithString(server.url("/missing.mp3")));
        failed->play();
        expectStreams(0, "the failed item to count no more");
    }

    ItemLog log;
    auto player = observedPlayer(recording("short.wav", 0.5), log);
    auto item = player->currentItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(log.waitFor({Key::Status, true}));
    renderUntil([&] { return item->isPlaybackBufferFull(); });
    expectStreams(0, "the loaded item, paused");
    player->play();
    EXPECT_EQ(OutsideWork::count(OutsideWork::Kind::Stream), 1) << "as play() returns";
    player->pause();
    expectStreams(0, "the pause");
    player->play();
    renderUntil([&] { return log.count(Key::DidPlayToEndTime) > 0; });
    expectStreams(0, "the end");
    player->seekToTime(0);
    expectStreams(1, "the play again from the start");
    log.stop();
    player.reset();
    EXPECT_EQ(OutsideWork::count(OutsideWork::Kind::Stream), 0);
}

}  // namespace
