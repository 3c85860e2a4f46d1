// The stream manager against real servers (the Icecast fixture and the
// loopback test server) and stations of a catalogue of the test's own: the
// sequence of delegate calls, cleaned titles, the failed walk, a station
// switch while titles arrive, the statistics saved, and the stream cache.

#include <gtest/gtest.h>

#include <mutex>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "platform/network/NetworkState.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "playback/ZKXStreamManager.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"

namespace {

using namespace std::chrono_literals;
using Manager = ZKXStreamManager;

// Every delegate call as a line: "loading", "buffering 50", "playing 0",
// "title Artist - Song received", "title  heard", "error TEXT", "stop reset",
// "stop error", "record 3", "recorded PATH". Main queue only.
class DelegateLog : public ZKXStreamManagerDelegate {
public:
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "didCompleteRecordingWithFilePath:";
    }
    void streamDidStartLoading() override { add("loading"); }
    void streamDidStopWithResetMessage(bool reset) override { add(reset ? "stop reset" : "stop error"); }
    void streamDidStartPlayingObject(const std::any& object) override {
        const auto* position = std::any_cast<std::int64_t>(&object);
        add("playing " + (position ? std::to_string(*position) : std::string("none")));
    }
    void streamDidReceiveError(const std::string& error) override { add("error " + error); }
    void streamDidComplete() override { add("complete"); }
    void streamIsBufferingWithPercentage(std::int32_t percentage) override {
        add("buffering " + std::to_string(percentage));
    }
    void streamDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) override {
        add("title " + title + (atAcquisitionTime ? " received" : " heard"));
    }
    void recordStateChanged(std::int32_t status) override { add("record " + std::to_string(status)); }
    void didCompleteRecordingWithFilePath(const std::string& path) override { add("recorded " + path); }

    std::vector<std::string> lines() const { return lines_; }
    size_t count(const std::string& line) const { return std::count(lines_.begin(), lines_.end(), line); }
    // Runs the main queue until `line` was called `times` times.
    bool waitFor(const std::string& line, size_t times = 1, std::chrono::milliseconds timeout = 60s) {
        return platform::RunLoop::runUntil([&] { return count(line) >= times; }, timeout);
    }
    // The lines without buffering and record status, which come and go with the machine's speed.
    std::vector<std::string> mainLines() const {
        std::vector<std::string> out;
        for (const auto& line : lines_)
            if (!line.starts_with("buffering ") && !line.starts_with("record ")) out.push_back(line);
        return out;
    }
    void clear() { lines_.clear(); }

private:
    void add(std::string line) {
        EXPECT_TRUE(platform::Queue::main().isCurrent()) << line;
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines_;
};

class StreamManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
        ZKX::Player::Playlists::InitializeParsers();
        manager_->setDelegate(delegate_);
    }
    void TearDown() override {
        // The player's open may still hold it: run the main queue until it is gone.
        std::weak_ptr<ZKXENTPlayer> player = manager_->player();
        manager_->stopStream();
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return player.expired(); }, 60s));
    }

    static std::vector<std::string> eventURLs() {
        std::vector<std::string> urls;
        for (const auto& event : ZKXDataProvider::allAppPlaybackEvents())
            urls.push_back(event->streamURL.value_or(""));
        return urls;
    }
    static std::vector<std::string> triedURLs(const ZKXENTPlayer& player) {
        std::vector<std::string> urls;
        for (const auto& stream : player.testedStreams()) urls.push_back(stream->URL().absoluteString());
        return urls;
    }
    static std::optional<std::string> cachedAddress(std::int64_t radio) {
        auto row = ZKXDataProvider::lastOpenURL(radio);
        return row ? row->streamUrl : std::nullopt;
    }

    zkxtest::TempDir dir_;
    std::shared_ptr<zkxtest::FakeNetworkState> network_ = std::make_shared<zkxtest::FakeNetworkState>();
    platform::ScopedNetworkStateForTesting scopedNetwork_{network_};
    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
    std::shared_ptr<DelegateLog> delegate_ = std::make_shared<DelegateLog>();
    std::shared_ptr<Manager> manager_ = std::make_shared<Manager>();
};

TEST(StreamManagerTitlesTest, TakesTheTitleFieldOfOneLineAndDropsMarkup) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"StreamTitle='Artist - Song';", "Artist - Song"},
        {"StreamTitle='Rock 'n' Roll';StreamUrl='http://x';", "Rock 'n' Roll"},
        {"StreamTitle='A';StreamUrl='B';", "A"},
        {"StreamTitle='';", std::nullopt},
        {"StreamUrl='http://x';", std::nullopt},
        {"StreamTitle='no end", std::nullopt},
        {"StreamTitle='<b>Bold</b> Song';", std::nullopt},
        {"StreamTitle='a < b';", "a < b"},
        {"StreamTitle='broken\nline';StreamTitle='Next';", "Next"},
        {"", std::nullopt},
    };
    for (const auto& [text, title] : cases) EXPECT_EQ(Manager::songTitleFromMetadata(text), title) << text;
}

TEST(StreamManagerTitlesTest, CapitalisesEveryWordOfUnicodeText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"lower case title été", "Lower Case Title Été"},
        {"UPPER CASE", "Upper Case"},
        {"mIxEd\tcase\nlines", "Mixed\tCase\nLines"},
        {"élan ÜBER", "Élan Über"},
        {"artist - song (live)", "Artist - Song (live)"},
        {"", ""},
        {"bad \xff byte", "Bad \xff Byte"},
    };
    for (const auto& [text, capitalised] : cases)
        EXPECT_EQ(Manager::capitalizedString(text), capitalised) << text;
}

TEST_F(StreamManagerTest, PlaysAStationAndReportsItsCleanedTitles) {
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    zkxtest::IcecastServer icecast;
    icecast.startSource("/live.mp3");
    const std::string live = icecast.mountUrl("/live.mp3");
    zkxtest::StationCatalogue catalogue({{9301, {live}}});

    manager_->playStreamFromRadioID(9301);
    EXPECT_EQ(manager_->currentPlayerStatus(), Manager::kStatusLoading);
    ASSERT_TRUE(delegate_->waitFor("playing 0"));
    EXPECT_EQ(manager_->currentPlayerStatus(), Manager::kStatusPlaying);
    // The end of buffering may report playing before the stream does.
    ASSERT_TRUE(delegate_->waitFor("record 3"));
    EXPECT_EQ(manager_->currentRecordStatus(), Manager::kRecordRecordable);
    EXPECT_EQ(delegate_->count("record 3"), 1u);

    icecast.setTitle("/live.mp3", "lower case title été");
    ASSERT_TRUE(delegate_->waitFor("title Lower Case Title Été received"));
    EXPECT_EQ(manager_->lastMetaInfo(), "lower case title été");
    icecast.setTitle("/live.mp3", "<b>Bold</b> title");
    icecast.setTitle("/live.mp3", "next song");
    ASSERT_TRUE(delegate_->waitFor("title Next Song received"));
    // The title with markup never reached the delegate nor the last title.
    for (const auto& line : delegate_->lines()) EXPECT_EQ(line.find("Bold"), std::string::npos) << line;

    const auto lines = delegate_->mainLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"loading", "playing 0", "title  heard"}));
    // Any buffering came between loading and playing, with percentages below 100.
    for (const auto& line : delegate_->lines()) {
        if (!line.starts_with("buffering ")) continue;
        EXPECT_LT(std::stoi(line.substr(10)), 100);
    }

    // The same title is reported again when it is heard.
    ASSERT_TRUE(delegate_->waitFor("title Next Song heard"));
    manager_->stopStream();
    EXPECT_EQ(delegate_->lines().back(), "record 2");
    EXPECT_EQ(delegate_->count("stop reset"), 1u);
    EXPECT_EQ(manager_->currentPlayerStatus(), Manager::kStatusStopped);
    EXPECT_EQ(manager_->player(), nullptr);
}

TEST_F(StreamManagerTest, AStationWhoseCandidatesAllFailReportsTryOtherRadio) {
    const std::string refused = "http://127.0.0.1:1/one";
    const std::string alsoRefused = "http://127.0.0.1:1/two";
    zkxtest::StationCatalogue catalogue({{9302, {refused, alsoRefused}}});

    manager_->playStreamFromRadioID(9302);
    ASSERT_TRUE(delegate_->waitFor("stop error"));
    EXPECT_EQ(delegate_->lines(), (std::vector<std::string>{"loading", "error Error: Try other radio.",
                                                            "stop error", "record 2"}));
    EXPECT_EQ(manager_->currentPlayerStatus(), Manager::kStatusStopped);
    EXPECT_EQ(manager_->currentRecordStatus(), Manager::kRecordNotPossible);
    EXPECT_EQ(manager_->player(), nullptr);
    // Every attempt (each address and its protocol variants) became one event.
    auto variants = [](const std::string& url) {
        return std::vector<std::string>{url, "mmsh" + url.substr(4), "mmst" + url.substr(4)};
    };
    auto expected = variants(refused);
    for (const auto& url : variants(alsoRefused)) expected.push_back(url);
    EXPECT_EQ(eventURLs(), expected);
    EXPECT_FALSE(cachedAddress(9302).has_value());

    // A station without streams changes nothing.
    delegate_->clear();
    manager_->playStreamFromRadioID(424242);
    EXPECT_TRUE(delegate_->lines().empty());
    EXPECT_EQ(manager_->currentPlayerStatus(), Manager::kStatusStopped);
}

TEST_F(StreamManagerTest, AStationSwitchWhileTitlesArriveNeverShowsAnOldTitle) {
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    zkxtest::IcecastServer icecast;
    icecast.startSource("/a.mp3");
    icecast.startSource("/b.mp3");
    zkxtest::StationCatalogue catalogue(
        {{9311, {icecast.mountUrl("/a.mp3")}}, {9312, {icecast.mountUrl("/b.mp3")}}});

    manager_->playStreamFromRadioID(9311);
    ASSERT_TRUE(delegate_->waitFor("playing 0"));
    icecast.setTitle("/a.mp3", "old one");
    ASSERT_TRUE(delegate_->waitFor("title Old One received"));
    // A burst of titles, while the main queue does not run: their reports
    // (received and heard) pile up behind the switch.
    for (const char* title : {"old two", "old three", "old four"}) icecast.setTitle("/a.mp3", title);
    manager_->playStreamFromRadioID(9312);
    const size_t switchedAt = delegate_->lines().size();
    icecast.setTitle("/b.mp3", "new one");
    ASSERT_TRUE(delegate_->waitFor("title New One heard"));

    const auto lines = delegate_->lines();
    for (size_t i = switchedAt; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find("Old"), std::string::npos) << lines[i];
    EXPECT_EQ(manager_->lastMetaInfo(), "new one");
    // The playing player's attempts were saved when the switch replaced it.
    EXPECT_EQ(eventURLs(), std::vector<std::string>{icecast.mountUrl("/a.mp3")});
}

TEST_F(StreamManagerTest, AnErrorWhilePlayingReplaysTheStationOnceThenReportsTryOtherRadio) {
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    zkxtest::IcecastServer icecast;
    icecast.startSource("/gone.mp3");
    const std::string gone = icecast.mountUrl("/gone.mp3");
    zkxtest::StationCatalogue catalogue({{9341, {gone}}});

    manager_->playStreamFromRadioID(9341);
    ASSERT_TRUE(delegate_->waitFor("record 3"));
    ASSERT_EQ(cachedAddress(9341), gone);
    delegate_->clear();
    icecast.stopSource("/gone.mp3");
    ASSERT_TRUE(delegate_->waitFor("stop error"));

    // The replay loads every stream of the station again; none opens, so the user sees the error once.
    EXPECT_EQ(delegate_->lines(), (std::vector<std::string>{"loading", "error Error: Try other radio.",
                                                            "stop error", "record 2"}));
    EXPECT_EQ(manager_->currentPlayerStatus(), Manager::kStatusStopped);
    EXPECT_EQ(manager_->player(), nullptr);
    // The failed address is forgotten.
    EXPECT_FALSE(cachedAddress(9341).has_value());
    // The failing player's attempt was saved before the replay's three.
    const auto events = ZKXDataProvider::allAppPlaybackEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]->streamURL, gone);
    for (const auto& event : events) EXPECT_FALSE(event->success);
}

TEST_F(StreamManagerTest, AStopSavesTheAttemptsOfAPlayingStationOnly) {
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    zkxtest::IcecastServer icecast;
    icecast.startSource("/live.mp3");
    const std::string refused = "http://127.0.0.1:1/live";
    zkxtest::StationCatalogue catalogue({{9321, {refused, icecast.mountUrl("/live.mp3")}}});

    // Stopped while loading: nothing is saved.
    manager_->playStreamFromRadioID(9321);
    manager_->stopStream();
    EXPECT_EQ(delegate_->lines(), (std::vector<std::string>{"loading", "stop reset", "record 2"}));
    EXPECT_TRUE(ZKXDataProvider::allAppPlaybackEvents().empty());

    // Stopped while playing: one event per stream tried, only the last a success.
    manager_->playStreamFromRadioID(9321, false);
    ASSERT_TRUE(delegate_->waitFor("playing 1"));
    const auto tried = triedURLs(*manager_->player());
    manager_->stopStream();
    EXPECT_EQ(eventURLs(), tried);
    EXPECT_EQ(tried.size(), 4u);
    const auto events = ZKXDataProvider::allAppPlaybackEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]->radio, 9321);
        EXPECT_EQ(events[i]->success, i + 1 == events.size());
    }
}

TEST_F(StreamManagerTest, TheCacheRowIsWrittenWhenAStreamPlaysAndRemovedAtItsEnd) {
    // Long enough to play before its end is read.
    const auto tone = zkxtest::mp3Tone(dir_, 4);
    zkxtest::TestServer server;
    server.on("GET", "/end.mp3", zkxtest::Answer{.contentType = "audio/mpeg", .body = tone});
    const std::string url = server.url("/end.mp3");
    zkxtest::StationCatalogue catalogue({{9331, {url}}});

    manager_->playStreamFromRadioID(9331);
    // Record status 3 comes with the stream's own playing report, and the cache row with it.
    ASSERT_TRUE(delegate_->waitFor("record 3"));
    EXPECT_EQ(cachedAddress(9331), url);
    // The stream ends: the row goes, and the walk ends without an error.
    ASSERT_TRUE(delegate_->waitFor("stop reset"));
    EXPECT_FALSE(cachedAddress(9331).has_value());
    EXPECT_EQ(delegate_->count("error Error: Try other radio."), 0u);

    // A cached address is tried alone, and kept while it plays.
    ASSERT_TRUE(ZKXDataProvider::addLastOpenURLWithRadio(9331, 933100, url));
    delegate_->clear();
    manager_->playStreamFromRadioID(9331);
    ASSERT_TRUE(delegate_->waitFor("record 3"));
    EXPECT_EQ(triedURLs(*manager_->player()), std::vector<std::string>{url});
    EXPECT_EQ(cachedAddress(9331), url);
}

}  // namespace
