// The live-streaming player on an HLS presentation served over loopback HTTP,
// one of whose segments is held back: buffering when the buffer runs empty,
// playing again once it is full, one end of the item, fades on the item.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "ZKXPlayer/ZKXAVPlayer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/Gate.h"
#include "tests/support/HlsFixture.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/Wait.h"

namespace {

using namespace std::chrono_literals;

// Records what the live-streaming player reports, in order.
class RecordingAVPlayerDelegate : public ZKXAVPlayerProtocol {
public:
    void streamDidStartLoading() override { add("loading"); }
    void streamIsBufferingWithPercentage(int percentage) override {
        add("buffering " + std::to_string(percentage));
    }
    void streamDidStartPlayingObject(const std::any& object) override {
        EXPECT_FALSE(object.has_value());
        add("playing");
    }
    void streamDidStopWithResetMessage(bool) override { add("stopped"); }
    void streamDidReceiveError(const platform::Error& error) override { add("error " + error.domain); }
    void streamDidComplete() override { add("complete"); }

    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    size_t count(const std::string& call) {
        std::lock_guard lock(mutex_);
        return std::count(calls_.begin(), calls_.end(), call);
    }

private:
    void add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

TEST(AVPlayer, BuffersWhenTheBufferRunsEmptyAndPlaysOnWhenItIsFull) {
    if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting scoped(sink);
    zkxtest::TempDir dir;
    zkxtest::TestServer server;
    const std::string address = zkxtest::serveHls(dir, server, 4);
    ASSERT_FALSE(address.empty());
    // The third segment is held back until the buffer has run empty: how fast
    // the test renders on a loaded machine does not matter.
    auto gate = std::make_shared<zkxtest::Gate>();
    {
        std::ifstream in(dir / "hls" / "segment2.ts", std::ios::binary);
        server.on("GET", "/hls/segment2.ts",
                  [gate, body = std::string(std::istreambuf_iterator<char>(in), {})](
                      const zkxtest::RecordedRequest&) {
                      gate->wait();
                      return zkxtest::Answer{.contentType = "video/mp2t", .body = body};
                  });
    }
    auto delegate = std::make_shared<RecordingAVPlayerDelegate>();
    auto player = ZKXAVPlayer::initPlayerWithURL(zkxtest::address(address), delegate);
    // Opened before the player goes, so that nothing waits on a held request.
    const std::shared_ptr<void> openAtExit(nullptr, [gate](void*) { gate->open(); });
    ASSERT_NE(player->tracksPlayer(), nullptr);
    ASSERT_TRUE(platformtest::waitFor([&] { return delegate->count("playing") >= 1; }));
    auto item = player->tracksPlayer()->currentItem();
    // Fades: in over the first 5 s and, the item's length being known, out over the last 5.
    const auto mix = item->audioMix();
    ASSERT_EQ(mix.inputParameters.size(), 1u);
    ASSERT_EQ(mix.inputParameters[0].volumeRamps.size(), 2u);
    EXPECT_EQ(mix.volumeAt(mix.inputParameters[0].trackID, 0.0), 0.0f);
    EXPECT_EQ(mix.volumeAt(mix.inputParameters[0].trackID, *item->duration()), 0.0f);
    // A 4 s item is shorter than both fades together: the smaller gain holds.
    EXPECT_LT(mix.volumeAt(mix.inputParameters[0].trackID, 2.0), 0.45f);

    // Rendering faster than the slow segment arrives empties the buffer.
    ASSERT_TRUE(platformtest::waitFor([&] {
        sink->render(4410);
        return delegate->count("buffering 0") >= 1;
    })) << testing::PrintToString(delegate->calls());
    gate->open();
    ASSERT_TRUE(platformtest::waitFor([&] {
        sink->render(441);
        return delegate->count("playing") >= 2;
    }));
    ASSERT_TRUE(platformtest::waitFor([&] {
        sink->render(4410);
        return delegate->count("complete") >= 1;
    }));
    const auto calls = delegate->calls();
    const auto buffering = std::find(calls.begin(), calls.end(), "buffering 0");
    EXPECT_NE(std::find(buffering, calls.end(), "playing"), calls.end()) << testing::PrintToString(calls);
    EXPECT_EQ(delegate->count("complete"), 1u);
    EXPECT_EQ(delegate->count("loading"), 0u);
    EXPECT_EQ(delegate->count("stopped"), 0u);

    player->destroyPlayer();
    EXPECT_EQ(player->tracksPlayer(), nullptr);
    player->destroyPlayer();
}

// Lets each item the live-streaming player makes settle before the player observes it. An item
// sets a value before it tells its observers of it, and a player that starts observing in between
// still hears the change. With `told`, the item has settled only once that key's change reached an
// observer the hook set up first: the change must come while `settled` is asked (the test makes it
// there).
class ScopedSettleBeforeObserving {
public:
    using Item = platform::media::MediaPlayerItem;

    explicit ScopedSettleBeforeObserving(std::function<bool(const Item& item)> settled,
                                         std::optional<Item::Key> told = std::nullopt) {
        ZKXAVPlayer::setBeforeObservingForTesting([settled = std::move(settled), told](Item& item) {
            std::atomic<bool> heard = !told;
            Item::Observation observation;
            if (told) observation = item.addObserver(*told, [&heard](Item&, Item::Key) { heard = true; });
            if (!zkxtest::waitFor(
                    10s, [&] { return settled(item) && heard; }, 0ms))
                ADD_FAILURE() << "the item did not settle before it was observed";
        });
    }
    ~ScopedSettleBeforeObserving() { ZKXAVPlayer::setBeforeObservingForTesting(nullptr); }
    ScopedSettleBeforeObserving(const ScopedSettleBeforeObserving&) = delete;
    ScopedSettleBeforeObserving& operator=(const ScopedSettleBeforeObserving&) = delete;
};

TEST(AVPlayer, AStatusThatSettledBeforeItWasObservedIsHandledOnce) {
    if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    using Item = platform::media::MediaPlayerItem;
    auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting scoped(sink);
    {
        // A refused address fails before it is observed: the failure is still reported, once.
        ScopedSettleBeforeObserving settle(
            [](const Item& item) { return item.status() == Item::Status::Failed; });
        auto delegate = std::make_shared<RecordingAVPlayerDelegate>();
        auto player =
            ZKXAVPlayer::initPlayerWithURL(zkxtest::address("http://127.0.0.1:1/live.m3u8"), delegate);
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !delegate->calls().empty(); }, 10s));
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        EXPECT_EQ(delegate->calls(), std::vector<std::string>{"error MediaPlayer"});
        // The failed media player was released.
        EXPECT_EQ(player->tracksPlayer(), nullptr);
    }
    {
        // An item ready, its buffer full, before it is observed: it plays, reported once.
        zkxtest::TempDir dir;
        zkxtest::TestServer server;
        const std::string address = zkxtest::serveHls(dir, server, 4);
        ASSERT_FALSE(address.empty());
        // The buffer is found full when the output pulls, also while paused.
        ScopedSettleBeforeObserving settle(
            [sink](const Item& item) {
                sink->render(441);
                return item.status() == Item::Status::ReadyToPlay && item.isPlaybackBufferFull();
            },
            Item::Key::PlaybackBufferFull);
        auto delegate = std::make_shared<RecordingAVPlayerDelegate>();
        auto player = ZKXAVPlayer::initPlayerWithURL(zkxtest::address(address), delegate);
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !delegate->calls().empty(); }, 10s));
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        EXPECT_EQ(delegate->calls(), std::vector<std::string>{"playing"});
        ASSERT_NE(player->tracksPlayer(), nullptr);
        EXPECT_EQ(player->tracksPlayer()->rate(), 1.0f);
        player->destroyPlayer();
    }
}

}  // namespace
