// Playback under faults, through the sound manager as the application plays,
// with real parts: the Icecast fixture, the loopback test server, a real
// catalogue file and a real (small) file system for recordings. The station's
// source killed mid-play, servers that stall after their headers or in the
// middle of the stream, the network dropping and coming back, a huge body
// where a playlist was expected, and the disk filling up while recording. In
// each the player reports a clear error or carries on, plays again when asked,
// and every stored user row is still there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/ZKXENTStreamPlayer.h"
#include "platform/audio/AudioSession.h"
#include "platform/network/NetworkState.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/storage/Paths.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKXStreamManager.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/StationCatalogue.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zkxtest::Answer;
using zkxtest::TestServer;

constexpr const char* kTryOther = "error Error: Try other radio.";

// The sound manager's reports as lines: "loading", "playing", "error TEXT",
// "stop", "record N".
class Reports : public ZKUSoundManagerDelegate {
public:
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "recordStateChanged:";
    }
    void playerDidStartLoadingObject(const Object&) override { add("loading"); }
    void playerDidStopWithResetMessage(bool) override { add("stop"); }
    void playerDidStartPlayingObject(const Object&) override { add("playing"); }
    void playerDidReceiveError(const std::string& error) override { add("error " + error); }
    void playerIsBufferingWithPercentage(std::int32_t) override {}
    void playerDidReceiveNewMetaInfo(const std::string&, bool) override {}
    void playerDidGeolocationDeniedToObject(const Object&) override { add("denied"); }
    void recordStateChanged(std::int32_t status) override { add("record " + std::to_string(status)); }

    std::size_t count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    std::vector<std::string> lines;

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// Stations in a catalogue of the test's own, with favourites, a recording and
// a pending operation stored beside them; Documents (recordings and the
// catalogue) optionally on a small file system of its own.
class StoredHome {
public:
    explicit StoredHome(const std::vector<zkxtest::TestStation>& stations, std::size_t documentsBytes = 0) {
        if (documentsBytes)
            disk_ = std::make_unique<zkxtest::ScopedTmpfs>(platform::Paths::documents(), documentsBytes);
        zkxtest::addStations(home_.packagedFile(), stations);
        database_ = std::make_unique<ZKXDatabaseWrapper::ScopedSharedInstanceForTesting>();
        auto& db = database_->instance();
        EXPECT_TRUE(db.executeUpdate(
            "INSERT INTO user_selected_entities(id, type, subtype, timestamp) VALUES (4, 0, 0, 1400000000)",
            {}));
        EXPECT_TRUE(
            db.executeUpdate("INSERT INTO records(name, file_name, image_url, record_date, top_id) VALUES "
                             "('FIP', 'FIP - 2024-01-01 10-00-00.mp3', '', '2024-01-01T10:00:00+0100', 0)",
                             {}));
        EXPECT_TRUE(
            db.executeUpdate("INSERT INTO operations(object_id, operation_type, object_type, element, "
                             "timestamp) VALUES (4, 2, 1, '{}', 1400000004)",
                             {}));
        stored_ = rows();
    }

    const zkxtest::ScopedTmpfs* disk() const { return disk_.get(); }

    // Every row stored at the start is still there (playing may add rows).
    void expectNothingLost() {
        const auto now = rows();
        for (const auto& [table, before] : stored_) {
            for (const auto& row : before) {
                EXPECT_NE(std::find(now.at(table).begin(), now.at(table).end(), row), now.at(table).end())
                    << "a row of " << table << " is gone";
            }
        }
    }

private:
    std::map<std::string, ZKXDatabaseRows> rows() {
        std::map<std::string, ZKXDatabaseRows> all;
        for (const auto& table : ZKXDatabaseWrapper::keptTables())
            all[table] = database_->instance().executeQuery("SELECT * FROM " + table);
        return all;
    }

    zkxtest::CatalogueHome home_;
    std::unique_ptr<zkxtest::ScopedTmpfs> disk_;
    platform::ScopedSettingsForTesting settings_;
    std::unique_ptr<ZKXDatabaseWrapper::ScopedSharedInstanceForTesting> database_;
    std::map<std::string, ZKXDatabaseRows> stored_;
};

class PlaybackFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
        ZKX::Player::Playlists::InitializeParsers();
        sound_->setDelegate(reports_);
    }
    void TearDown() override { stop(); }

    // Stops playing and waits until the player is gone.
    void stop() {
        sound_->stopCurrentPlayingObject();
        std::weak_ptr<ZKXENTPlayer> player = streams_->player();
        streams_->stopStream();
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return player.expired(); }, 60s));
    }
    // The end of a test: nothing plays any more, and no stored row is gone.
    void finish(StoredHome& home) {
        stop();
        home.expectNothingLost();
    }

    // Plays the station and waits until its walk ends in playing or an error.
    void play(std::int64_t id) {
        reports_->lines.clear();
        sound_->playObject(ZKXDataProvider::radioWithID(id));
        platform::RunLoop::runUntil([&] { return seen("playing") || seen(kTryOther); }, 90s);
    }
    bool seen(const std::string& line) const { return reports_->count(line) > 0; }
    bool waitFor(const std::string& line, std::chrono::seconds timeout = 60s) {
        return platform::RunLoop::runUntil([&] { return seen(line); }, timeout);
    }

    std::shared_ptr<zkxtest::FakeNetworkState> network_ = std::make_shared<zkxtest::FakeNetworkState>();
    platform::ScopedNetworkStateForTesting scopedNetwork_{network_};
    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
    platform::audio::AudioSession::ScopedSharedInstanceForTesting session_;
    std::shared_ptr<ZKXStreamManager> streams_ = std::make_shared<ZKXStreamManager>();
    ZKXStreamManager::ScopedSharedInstanceForTesting scopedStreams_{streams_};
    std::shared_ptr<ZKUSoundManager> sound_ = ZKUSoundManager::create();
    ZKUSoundManager::ScopedSharedInstanceForTesting scopedSound_{sound_};
    std::shared_ptr<Reports> reports_ = std::make_shared<Reports>();
};

TEST_F(PlaybackFaults, TheSourceKilledMidPlayIsAnErrorAndTheStationPlaysOnceItIsBack) {
    zkxtest::IcecastServer icecast;
    icecast.startSource("/live.mp3");
    StoredHome home({{71, {icecast.mountUrl("/live.mp3")}}});
    play(71);
    ASSERT_TRUE(seen("playing")) << ::testing::PrintToString(reports_->lines);

    icecast.stopSource("/live.mp3");  // the source process is killed
    EXPECT_TRUE(waitFor(kTryOther)) << ::testing::PrintToString(reports_->lines);

    icecast.restartSource("/live.mp3");
    play(71);
    EXPECT_TRUE(seen("playing")) << ::testing::PrintToString(reports_->lines);
    finish(home);
}

// The player's 30 s read time-out runs on the process clock: here on virtual time, moved on while
// the walk waits on a silent server.
TEST_F(PlaybackFaults, AServerThatStallsIsAnErrorWithinTheTimeOutAndTheNextStationPlays) {
    zkxtest::TempDir dir;
    TestServer server;
    Answer afterHeaders = zkxtest::icyStation(zkxtest::mp3Tone(dir, 20));
    afterHeaders.stallAfter = 0;
    Answer midStream = zkxtest::icyStation(zkxtest::mp3Tone(dir, 20));
    midStream.stallAfter = midStream.body.size() / 4;
    server.on("GET", "/headers.mp3", afterHeaders);
    server.on("GET", "/middle.mp3", midStream);
    server.on("GET", "/good.mp3", zkxtest::icyStation(zkxtest::mp3Tone(dir, 20)));
    StoredHome home({{81, {server.url("/headers.mp3")}},
                     {82, {server.url("/middle.mp3")}},
                     {83, {server.url("/good.mp3")}}});
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    // Runs the loop a moment of real time, then moves the clock a second, until `done`.
    auto advanceUntil = [&](const std::function<bool()>& done) {
        for (int second = 0; second < 600 && !done(); ++second) {
            platform::RunLoop::runUntil(done, 100ms);
            clock->advance(1s);
        }
        return done();
    };
    auto playOnVirtualTime = [&](std::int64_t id) {
        reports_->lines.clear();
        sound_->playObject(ZKXDataProvider::radioWithID(id));
        advanceUntil([&] { return seen("playing") || seen(kTryOther); });
    };

    playOnVirtualTime(81);
    EXPECT_TRUE(seen(kTryOther)) << ::testing::PrintToString(reports_->lines);
    EXPECT_FALSE(seen("playing"));

    playOnVirtualTime(82);  // plays what came, then the silence is an error
    EXPECT_TRUE(seen("playing")) << ::testing::PrintToString(reports_->lines);
    EXPECT_TRUE(advanceUntil([&] { return seen(kTryOther); })) << ::testing::PrintToString(reports_->lines);

    playOnVirtualTime(83);
    EXPECT_TRUE(seen("playing")) << ::testing::PrintToString(reports_->lines);
    finish(home);
}

TEST_F(PlaybackFaults, ANetworkDropAndReturnRestartsTheStream) {
    zkxtest::IcecastServer icecast;
    icecast.startSource("/live.mp3");
    StoredHome home({{91, {icecast.mountUrl("/live.mp3")}}});
    play(91);
    ASSERT_TRUE(seen("playing")) << ::testing::PrintToString(reports_->lines);
    const auto listenersBefore = icecast.mountStatus("/live.mp3").value("listeners", 0);
    EXPECT_EQ(listenersBefore, 1);

    network_->set(platform::NetworkStatus::NotReachable);
    reports_->lines.clear();
    network_->set(platform::NetworkStatus::ReachableViaWiFi);
    // The stream is opened again: the player plays on, never reports an error.
    EXPECT_TRUE(waitFor("playing")) << ::testing::PrintToString(reports_->lines);
    EXPECT_FALSE(seen(kTryOther));
    EXPECT_EQ(sound_->currentPlayerStatus(), ZKXStreamManager::kStatusPlaying);
    finish(home);
}

TEST_F(PlaybackFaults, FiftyMegabytesWhereAPlaylistWasExpectedIsAnErrorWithoutReadingThemAll) {
    zkxtest::TempDir dir;
    TestServer server;
    std::string huge = "[playlist]\nNumberOfEntries=1\n";
    huge.resize(50 * 1024 * 1024, 'x');
    server.on("GET", "/big.pls", Answer{.contentType = "audio/x-scpls", .body = huge});
    server.on("GET", "/good.mp3", zkxtest::icyStation(zkxtest::mp3Tone(dir, 20)));
    StoredHome home({{101, {server.url("/big.pls")}}, {102, {server.url("/good.mp3")}}});

    play(101);
    EXPECT_TRUE(seen(kTryOther)) << ::testing::PrintToString(reports_->lines);
    play(102);
    EXPECT_TRUE(seen("playing")) << ::testing::PrintToString(reports_->lines);
    finish(home);
}

TEST_F(PlaybackFaults, AFullDiskEndsTheRecordingWhilePlayingGoesOn) {
    zkxtest::IcecastServer icecast;
    icecast.startSource("/live.mp3");
    StoredHome home({{111, {icecast.mountUrl("/live.mp3")}}}, 8 * 1024 * 1024);
    if (!home.disk()->mounted()) GTEST_SKIP() << home.disk()->unavailableReason();
    play(111);
    ASSERT_TRUE(seen("playing")) << ::testing::PrintToString(reports_->lines);
    ASSERT_TRUE(waitFor("record 3"));

    // A few seconds of room left.
    home.disk()->fillLeaving(64 * 1024);
    streams_->startRecordStream();
    EXPECT_TRUE(seen("record 1"));
    // The recording ends by itself (the status no longer claims one), what
    // was written stays, and the stream plays on.
    EXPECT_TRUE(waitFor("record 0", 60s)) << ::testing::PrintToString(reports_->lines);
    std::vector<fs::path> recordings;
    for (const auto& entry : fs::directory_iterator(platform::Paths::documents()))
        if (entry.path().extension() == ".mp3") recordings.push_back(entry.path());
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_GT(fs::file_size(recordings[0]), 0u);
    EXPECT_EQ(sound_->currentPlayerStatus(), ZKXStreamManager::kStatusPlaying);
    EXPECT_FALSE(seen(kTryOther));
    finish(home);
}

}  // namespace
