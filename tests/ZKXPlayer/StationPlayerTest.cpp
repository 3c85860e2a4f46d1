// The station player against real servers: the fallback from streams that
// cannot be opened to one that plays, the end of a stream and the next group,
// a lost source, a stop during an open, the network going and coming back,
// recordings, and HTTP Live Streaming through the media player.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/ZKXENTPlayer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/HlsFixture.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

using namespace std::chrono_literals;
using List = ZKXENTPlayerStreamMasterList;
using Master = ZKXENTPlayerStreamMaster;
using zkxtest::address;
using zkxtest::Answer;
using zkxtest::TestServer;

// What a station player reported, in order. Thread-safe.
class PlayerLog {
public:
    // The stream manager drops the rest of a finished stream's group; so does the log.
    enum class OnEnd { DropGroup, KeepGroup };

    explicit PlayerLog(OnEnd onEnd = OnEnd::DropGroup) : onEnd_(onEnd) {}

    // The callbacks keep a plain pointer to this log, so the log must outlive the player; the
    // tests declare it first and wait for the player to be gone before they return. A null player
    // is handed back as it is, for the caller to assert on.
    std::shared_ptr<ZKXENTPlayer> start(std::shared_ptr<List> list) {
        auto player = ZKXENTPlayer::playerWithStreamMasterList(
            std::move(list), {}, nullptr,
            [this](ZKXENTPlayer& player, int state, const ZKXENTPlayer::Info&) {
                stateChanged(player, state);
            },
            [this](ZKXENTPlayer&) { add("completed"); });
        if (player) {
            player->setPlayerIsBufferingBlock([this](ZKXENTPlayer&, float) { add("buffering"); });
            player->setPlayerGotNewICYMetadata([this](ZKXENTPlayer&, const std::string&, bool received) {
                add(received ? "icy" : "heard");
            });
        }
        return player;
    }

    // Returns a copy made under the lock, so the caller can walk it while callbacks go on adding
    // entries.
    std::vector<std::string> entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    size_t count(const std::string& entry) {
        std::lock_guard lock(mutex_);
        return std::count(entries_.begin(), entries_.end(), entry);
    }
    // Runs the main queue until `entry` was reported `times` times.
    bool waitFor(const std::string& entry, size_t times = 1, std::chrono::milliseconds timeout = 60s) {
        // The main queue has to run during the wait, because the removal queued by stateChanged is
        // carried out there. The count covers the whole life of the log, so waiting for a second
        // "state 1" means passing 2, not 1.
        return platform::RunLoop::runUntil([&] { return count(entry) >= times; }, timeout);
    }

private:
    // Records the state, then on a finished stream removes the others that replace the same
    // address. When /one.mp3 ends, its mmsh and mmst forms go, and the player moves on to /two.mp3
    // instead of trying them.
    void stateChanged(ZKXENTPlayer& player, int state) {
        add("state " + std::to_string(state));
        if (state != ZKXENTPlayer::kStateFinished || onEnd_ != OnEnd::DropGroup) return;
        const auto tested = player.testedStreams();
        const auto master = player.currentStreamMaster();
        if (tested.empty() || !master) return;
        // Read now rather than in the queued task, since the player may have begun another stream
        // by the time that runs. The task captures the master and the group but not the player, so
        // it does not prolong the player's life.
        const auto group = tested.back()->replacedStreamID();
        platform::Queue::main().async([master, group] {
            if (group) master->removeReplacedStreamsByID(*group);
        });
    }
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }

    OnEnd onEnd_;
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// A list of masters taken in the order given.
std::shared_ptr<List> listOf(const std::vector<std::string>& addresses) {
    // Streams are numbered 100, 101 and so on, all under station 1, and the position follows the
    // order of the addresses.
    auto list = List::create();
    std::int64_t position = 0;
    for (const auto& text : addresses) {
        list->addStreamMaster(Master::playerStreamWithID(100 + position, 1, address(text), position, true));
        ++position;
    }
    return list;
}

// One attempt reduced to what the tests compare, so that a whole history can be checked against a
// literal list in a single expectation.
struct Tried {
    std::string url;
    std::string errorDomain;  // "" for an attempt without an error
    bool operator==(const Tried&) const = default;
};

// Lets a failed comparison print the attempts in readable form.
std::ostream& operator<<(std::ostream& out, const Tried& tried) {
    return out << "{" << tried.url << ", " << tried.errorDomain << "}";
}

std::vector<Tried> tried(const ZKXENTPlayer& player) {
    std::vector<Tried> out;
    for (const auto& stream : player.testedStreams())
        out.push_back({stream->URL().absoluteString(), stream->error() ? stream->error()->domain : ""});
    return out;
}

class StationPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here returns from SetUp and keeps the test body from running, so the tests below
        // can take FFmpeg for granted.
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
        ZKX::Player::Playlists::InitializeParsers();
    }

    // Stops `player` and waits until it is gone (an open in progress holds it).
    static void release(std::shared_ptr<ZKXENTPlayer>& player) {
        if (!player) return;
        player->stop();
        // The weak pointer only observes. Once the caller's reference is dropped, the main queue
        // runs until the remaining holders let go, after which no callback of this player can
        // reach a log that is about to be destroyed.
        std::weak_ptr<ZKXENTPlayer> weak = player;
        player.reset();
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return weak.expired(); }, 60s));
    }

    zkxtest::TempDir dir_;
    // Has to stay above scopedNetwork_: members are initialised in the order of declaration, and
    // the next one is built from this pointer.
    std::shared_ptr<zkxtest::FakeNetworkState> network_ = std::make_shared<zkxtest::FakeNetworkState>();
    platform::ScopedNetworkStateForTesting scopedNetwork_{network_};
};

// Follows one station through three addresses, of which only the last has a source, and checks the
// order of the attempts, their dates and the playback events saved from them.
TEST_F(StationPlayerTest, FallsBackFromStreamsThatCannotBeOpenedToOneThatPlays) {
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    zkxtest::IcecastServer icecast;
    icecast.startSource("/live.mp3");
    const std::string refused = "http://127.0.0.1:1/live";
    const std::string missing = icecast.mountUrl("/missing.mp3");
    const std::string live = icecast.mountUrl("/live.mp3");
    zkxtest::StationCatalogue catalogue({{9101, {refused, missing, live}}});
    auto variant = [](const std::string& url, const char* scheme) { return scheme + url.substr(4); };

    PlayerLog log;
    auto player = log.start(List::createWithRadioID(9101, false));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(log.waitFor("state 1"));
    // Taken while the last stream is playing, before the stop, so the list describes the fallback
    // alone.
    const auto attempts = tried(*player);
    const auto streams = player->testedStreams();
    player->stop();

    const std::string failed = "ExceptionDomainAVFormat";
    // Each address that fails is tried again as mmsh and then mmst before the next one gets its
    // turn. Two failing addresses make six attempts, and the seventh plays.
    EXPECT_EQ(attempts, (std::vector<Tried>{{refused, failed},
                                            {variant(refused, "mmsh"), failed},
                                            {variant(refused, "mmst"), failed},
                                            {missing, failed},
                                            {variant(missing, "mmsh"), failed},
                                            {variant(missing, "mmst"), failed},
                                            {live, ""}}));
    EXPECT_EQ(log.count("state 1"), 1u);
    EXPECT_EQ(log.count("completed"), 0u);
    // Leaves out the last stream, the one that played. Writing i + 1 on the left also keeps an
    // empty list from wrapping around, as size() - 1 would.
    for (size_t i = 0; i + 1 < streams.size(); ++i) {
        SCOPED_TRACE(i);
        // A stream that never played still has the start of its test as its playing date; only
        // real playback moves that date forward, as the check after the loop shows.
        EXPECT_EQ(streams[i]->startPlayingDate(), streams[i]->startDateOfTest());
        EXPECT_TRUE(streams[i]->endDateOfTest().has_value());
    }
    EXPECT_GT(streams.back()->startPlayingDate(), streams.back()->startDateOfTest());

    // Every attempt becomes one playback event; only the last succeeded.
    player->saveStateOfTestedStreams();
    const auto events = ZKXDataProvider::allAppPlaybackEvents();
    ASSERT_EQ(events.size(), 7u);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]->radio, 9101);
        EXPECT_EQ(events[i]->streamURL, attempts[i].url);
        EXPECT_EQ(events[i]->success, i == 6);
    }
    release(player);
}

TEST_F(StationPlayerTest, TheStreamsOwnConnectionTellsAudioFromAPlaylistAndAudioPlaysFromIt) {
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    TestServer server;
    server.on("GET", "/live", zkxtest::icyStation(zkxtest::mp3Tone(dir_, 30)));
    // A playlist known by its content type alone.
    server.on("GET", "/listen",
              Answer{.contentType = "audio/x-scpls",
                     .body = "[playlist]\nNumberOfEntries=1\nFile1=" + server.url("/live") + "\n"});
    for (const char* path : {"/live", "/listen"}) {
        SCOPED_TRACE(path);
        // Both rounds share one server, which goes on collecting requests, so each round counts
        // only what it added itself.
        const size_t before = server.requestsTo("/live").size();
        PlayerLog log;
        auto player = log.start(listOf({server.url(path)}));
        ASSERT_TRUE(log.waitFor("state 1"));
        // The second round starts from /listen, yet the history names only /live: the playlist's
        // own address does not count as an attempt.
        EXPECT_EQ(tried(*player), (std::vector<Tried>{{server.url("/live"), ""}}));
        // The server was asked for the audio once: the answer that told it is audio plays.
        EXPECT_EQ(server.requestsTo("/live").size() - before, 1u);
        release(player);
    }
}

TEST_F(StationPlayerTest, ASourceThatGoesAwayIsAnErrorWithoutFallback) {
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    zkxtest::IcecastServer icecast;
    icecast.startSource("/gone.mp3");
    PlayerLog log;
    // The second address is there to be left alone. Had the player fallen back to it, the number
    // of tested streams would have grown after the loss.
    auto player = log.start(listOf({icecast.mountUrl("/gone.mp3"), "http://127.0.0.1:1/next"}));
    ASSERT_TRUE(log.waitFor("state 1"));
    // Counted once the first stream plays and before its source is stopped, so that a later
    // attempt would show as a difference.
    const size_t triedBefore = player->testedStreams().size();
    icecast.stopSource("/gone.mp3");
    ASSERT_TRUE(log.waitFor("state -1"));
    // What follows an error while playing is the owner's decision.
    EXPECT_EQ(player->testedStreams().size(), triedBefore);
    ASSERT_FALSE(player->testedStreams().empty());
    const auto error = player->testedStreams().back()->error();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, "Playback");
    // FFmpeg reports system errors as negated errno values, which AVERROR produces. The domain
    // also tells this loss from a failed open, which the fallback test sees as
    // "ExceptionDomainAVFormat".
    EXPECT_EQ(error->code, AVERROR(EIO));
    EXPECT_EQ(log.count("completed"), 0u);
    release(player);
}

TEST_F(StationPlayerTest, AStreamThatEndsGivesWayToTheNextGroupAndRecordingGoesOn) {
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    // Long enough to play before its end is read (the end stops the chain's reports).
    const auto tone = zkxtest::mp3Tone(dir_, 4);
    TestServer server;
    for (const char* path : {"/one.mp3", "/two.mp3"})
        server.on("GET", path, Answer{.contentType = "audio/mpeg", .body = tone});
    server.on("GET", "/list.m3u",
              Answer{.contentType = "audio/x-mpegurl",
                     .body = "#EXTM3U\n" + server.url("/one.mp3") + "\n" + server.url("/two.mp3") + "\n"});
    PlayerLog log;
    auto player = log.start(listOf({server.url("/list.m3u")}));
    ASSERT_TRUE(log.waitFor("state 1"));
    // Started once, during the first stream, and not repeated for the second: the second file has
    // to come from the recording carrying on by itself.
    player->recordInPath((dir_ / "rec").string(), "Test FM");
    EXPECT_TRUE(player->isRecording());
    ASSERT_TRUE(log.waitFor("completed"));

    // The mmsh and mmst forms of the first link were dropped with it.
    EXPECT_EQ(tried(*player),
              (std::vector<Tried>{{server.url("/one.mp3"), ""}, {server.url("/two.mp3"), ""}}));
    // Each of the two streams reports its own end, whereas the log waited above for a single
    // "completed".
    EXPECT_EQ(log.count("state 2"), 2u);
    // One file per stream played while recording.
    const auto files = player->recordedFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        // Only the beginning is compared, since the rest of the name holds the time of the run.
        EXPECT_TRUE(file.path().starts_with((dir_ / "rec" / "Test FM - ").string())) << file.path();
        EXPECT_GT(std::filesystem::file_size(file.path()), 0u);
    }
    EXPECT_NE(files[0], files[1]);
    release(player);
}

TEST_F(StationPlayerTest, AStopDuringASlowOpenLeavesTheSinkSilent) {
    // Nothing here creates this file, so its absence at the end is the evidence that no sound was
    // written.
    const auto wav = dir_ / "out.wav";
    platform::audio::ScopedAudioSinkForTesting sink{"wav:" + wav.string()};
    const Answer station = zkxtest::icyStation(zkxtest::mp3Tone(dir_, 10));
    // The mutex, the condition and the flag stand before the server because its handler refers to
    // them; locals are destroyed in reverse order, so the server goes first.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    TestServer server;
    server.on("GET", "/slow", [&](const zkxtest::RecordedRequest& request) {
        // The player core's open waits; the playlist probe does not.
        if (request.header("User-Agent").starts_with("Lavf")) {
            std::unique_lock lock(mutex);
            // The predicate covers both a release that comes before the wait and a wake-up without
            // cause.
            changed.wait(lock, [&] { return released; });
        }
        return station;
    });
    // Hides the fixture's release inside this test. That one waits for the player to be gone,
    // which must not happen while the server still holds back the answer the open is waiting for.
    auto release = [&] {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    };
    PlayerLog log;
    auto player = log.start(listOf({server.url("/slow")}));
    // Waits until the request of the open has reached the server. Without this the stop could come
    // before the open, and the test would pass without touching the case it is about.
    ASSERT_TRUE(platform::RunLoop::runUntil(
        [&] {
            for (const auto& request : server.requests())
                if (request.header("User-Agent").starts_with("Lavf")) return true;
            return false;
        },
        30s))
        << "the open never started";
    player->stop();
    std::weak_ptr<ZKXENTPlayer> weak = player;
    player.reset();
    // Comes after the stop and the loss of the test's own reference, so the open returns to a
    // player that is already stopped and that only unfinished work can still hold.
    release();
    // The open returns, finds the player stopped and drops what it opened.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return weak.expired(); }, 30s));
    EXPECT_FALSE(std::filesystem::exists(wav));
    EXPECT_EQ(log.count("state 1"), 0u);
}

TEST_F(StationPlayerTest, TheNetworkComingBackRestartsTheStreamOnce) {
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    const Answer station = zkxtest::icyStation(zkxtest::mp3Tone(dir_, 30));
    TestServer server;
    server.on("GET", "/live", station);
    // Counts the requests whose User-Agent starts with "Lavf", the default of FFmpeg's
    // libavformat, and leaves out others for the same address.
    auto opens = [&] {
        size_t count = 0;
        for (const auto& request : server.requestsTo("/live"))
            if (request.header("User-Agent").starts_with("Lavf")) ++count;
        return count;
    };
    PlayerLog log;
    auto player = log.start(listOf({server.url("/live")}));
    ASSERT_TRUE(log.waitFor("state 1"));
    EXPECT_EQ(opens(), 1u);

    // A change between two networks restarts nothing.
    network_->set(platform::NetworkStatus::ReachableViaWWAN);
    network_->set(platform::NetworkStatus::NotReachable);
    // The loss has to be noticed before the network returns; set back to back, the two changes
    // could pass as none. The wait after the return serves the same purpose for the restart.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !player->isReachable(); }, 10s));
    network_->set(platform::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return player->isReachable(); }, 30s));
    ASSERT_TRUE(log.waitFor("state 1", 2));
    // One open for the start and one for the return. A restart on the change to the mobile network
    // would have made it three.
    EXPECT_EQ(opens(), 2u);
    // The restart is the same attempt.
    EXPECT_EQ(player->testedStreams().size(), 1u);
    release(player);
    // Asked again after the player is gone, to catch a restart that was still on its way when the
    // first count was taken.
    EXPECT_EQ(opens(), 2u);
}

TEST_F(StationPlayerTest, RecordingsAreNamedAfterTheCleanedPrefixAndNeverShareAFile) {
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    const Answer station = zkxtest::icyStation(zkxtest::mp3Tone(dir_, 30));
    TestServer server;
    server.on("GET", "/live", station);
    PlayerLog log;
    auto player = log.start(listOf({server.url("/live")}));
    // Without a stream nothing is recorded, and a seek does nothing.
    player->recordInPath(dir_.path().string(), "Early");
    player->seekTo(3);
    EXPECT_FALSE(player->isRecording());
    ASSERT_TRUE(log.waitFor("state 1"));

    // The clock stands still: every recording starts in the same second.
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    // Read after the clock was replaced, so it is the same second that the recordings below put
    // into their names.
    const std::string date = ZKXENTPlayer::currentFormatedDate();
    struct Case {
        std::optional<std::string> prefix;
        std::string name;
    };
    // The order matters, because every file stays in the directory and pushes later ones of the
    // same name to the next number. No prefix, a prefix of dots and one over the limit of 1024
    // characters all end as "Orbelin", hence plain, (2) and (3). The 300 letters are within that
    // limit but too long for a file name: 229 letters, 3 for the separator, 19 for the date and 4
    // for ".mp3" make 255 bytes.
    const Case cases[] = {
        {"A/B:C.D E", "ABCD E - " + date + ".mp3"},
        {"A/B:C.D E", "ABCD E - " + date + " (2).mp3"},
        {std::nullopt, "Orbelin - " + date + ".mp3"},
        {"...", "Orbelin - " + date + " (2).mp3"},
        {std::string(1025, 'x'), "Orbelin - " + date + " (3).mp3"},
        {std::string(300, 'y'), std::string(229, 'y') + " - " + date + ".mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        player->recordInPath(dir_.path().string(), c.prefix);
        EXPECT_TRUE(player->isRecording());
        // Each recording is closed before its file is looked at and before the next one begins.
        player->stopRecord();
        EXPECT_FALSE(player->isRecording());
        ASSERT_FALSE(player->recordedFiles().empty());
        EXPECT_EQ(player->recordedFiles().back().path(), (dir_ / c.name).string());
        EXPECT_TRUE(std::filesystem::exists(dir_ / c.name));
    }
    // One entry for each case, which also shows that the early call before the stream left nothing
    // behind.
    EXPECT_EQ(player->recordedFiles().size(), std::size(cases));
    release(player);
}

TEST_F(StationPlayerTest, ALiveStreamingAttemptKeepsTheWholeStationAndStreamIdentifiers) {
    // Identifiers beyond 32 bits: cut short, they would name station 26 and stream 7.
    constexpr std::int64_t kStation = (std::int64_t{1} << 40) + 26;
    constexpr std::int64_t kStream = (std::int64_t{1} << 40) + 7;
    // An address the media player refuses: the attempt is made and fails at once.
    const std::string refused = "ftp://127.0.0.1/live.m3u8";
    PlayerLog log;
    // The stream identifier comes first and the station second; the checks below read them back as
    // streamID and entityID, so a swap of the two would show.
    auto player = log.start(List::createWithStreamMaster(
        Master::playerStreamWithID(kStream, kStation, address(refused), 0, true)));
    ASSERT_NE(player, nullptr);
    // With a single address there is nothing to fall back to, so the failed attempt leads straight
    // to the end of the list.
    ASSERT_TRUE(log.waitFor("completed"));
    const auto streams = player->testedStreams();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_TRUE(streams[0]->isMaster());
    EXPECT_EQ(streams[0]->entityID(), kStation);
    EXPECT_EQ(streams[0]->streamID(), kStream);
    release(player);
}

TEST_F(StationPlayerTest, LiveStreamingAddressesPlayThroughTheMediaPlayer) {
    // Kept in a variable of its own because the test pulls the sound out of it by hand further
    // down.
    auto sink = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting scoped(sink);
    TestServer server;
    // An empty address means that the stream could not be set up, and the test stops there rather
    // than blame the player.
    const std::string hls = zkxtest::serveHls(dir_, server, 2);
    ASSERT_FALSE(hls.empty());
    // An address the media player refuses, one it cannot open, then one it plays.
    const std::string refused = "ftp://127.0.0.1/live.m3u8";
    const std::string missing = server.url("/missing.m3u8");
    PlayerLog log;
    auto player = log.start(listOf({refused, missing, hls}));
    // One error for each of the first two addresses; only then is the third one's media player
    // waited for.
    ASSERT_TRUE(log.waitFor("state -1", 2));
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return player->avPlayer() != nullptr; }, 30s));
    // Rendering by hand, until the presentation has played to its end.
    ASSERT_TRUE(platform::RunLoop::runUntil(
        [&] {
            // The condition does work as well as asking: each time it is evaluated it draws more
            // sound, which is what moves playback towards its end.
            sink->render(4410);
            return log.count("completed") > 0;
        },
        60s));

    const auto streams = player->testedStreams();
    // Three addresses give three attempts, so unlike plain streams these get no mmsh or mmst
    // forms. The size is asserted first because back() is used below.
    ASSERT_EQ(streams.size(), 3u);
    for (const auto& stream : streams) EXPECT_TRUE(stream->isMaster());
    EXPECT_EQ(tried(*player),
              (std::vector<Tried>{{refused, "ZKXAVPlayer"}, {missing, "MediaPlayer"}, {hls, ""}}));
    // Playing may be reported more than once, but the end of the list must be reported exactly
    // once.
    EXPECT_GE(log.count("state 1"), 1u);
    EXPECT_EQ(log.count("completed"), 1u);
    // No player core was used, so nothing could be restarted; the media player is dropped on its
    // own thread just after it reported the end.
    EXPECT_EQ(player->streamPlayer(), nullptr);
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return player->avPlayer() == nullptr; }, 10s));
    EXPECT_TRUE(streams.back()->endDateOfTest().has_value());
    release(player);
}

}  // namespace
