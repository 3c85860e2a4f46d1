// The stream manager against real servers (the Icecast fixture and the
// loopback test server) and stations of a catalogue of the test's own: the
// sequence of delegate calls, cleaned titles, the failed walk, a station
// switch while titles arrive, the statistics saved, the stream cache,
// recording (split at song changes, automatic, file names) and the
// live-streaming path, whole 64-bit identifiers included.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "platform/network/NetworkState.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/DirectoryLocations.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "playback/ZKXStreamManager.h"
#include "services/ZKUDefaults.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/HlsFixture.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/PlayFailure.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"
#include "tests/support/Wait.h"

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

TEST(StreamManagerLastPlayedURLTest, IsAnAddressTheManagerKeepsAndNothingSets) {
    Manager manager;
    EXPECT_EQ(manager.lastPlayedURL(), std::nullopt);
    const auto url = platform::URL::URLWithString("http://127.0.0.1:8000/live.mp3");
    ASSERT_TRUE(url);
    manager.setLastPlayedURL(url);
    EXPECT_EQ(manager.lastPlayedURL(), url);
    // A stop leaves it as it is.
    manager.stopStream();
    EXPECT_EQ(manager.lastPlayedURL(), url);
    manager.setLastPlayedURL(std::nullopt);
    EXPECT_EQ(manager.lastPlayedURL(), std::nullopt);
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
    // A title set right after another may stay unsent (see IcecastServer::setTitle): it goes again until
    // it arrives, which does no harm, as the player reports a title only when it changes.
    bool arrived = false;
    for (int attempt = 0; attempt < 6 && !arrived; ++attempt) {
        icecast.setTitle("/live.mp3", "next song");
        arrived = delegate_->waitFor("title Next Song received", 1, 10s);
    }
    ASSERT_TRUE(arrived) << testing::PrintToString(delegate_->lines());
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

// A run that plays stations many times says why one did not: the error shown, then every stream tried
// with how its attempt ended, taken when the error is reported.
TEST_F(StreamManagerTest, AFailedPlaySaysTheErrorShownAndEachStreamTriedWithItsError) {
    zkxtest::TestServer server;
    const std::string refused = "http://127.0.0.1:1/one";
    const std::string missing = server.url("/missing.mp3");
    zkxtest::StationCatalogue catalogue({{9303, {refused, missing}}});
    class FailureLog : public DelegateLog {
    public:
        explicit FailureLog(std::shared_ptr<Manager> manager) : manager_(std::move(manager)) {}
        void streamDidReceiveError(const std::string& error) override {
            DelegateLog::streamDidReceiveError(error);
            failure = zkxtest::playFailure(error, manager_->player().get());
        }
        std::string failure;

    private:
        std::shared_ptr<Manager> manager_;
    };
    const auto log = std::make_shared<FailureLog>(manager_);
    manager_->setDelegate(log);

    manager_->playStreamFromRadioID(9303);
    ASSERT_TRUE(log->waitFor("stop error"));
    // Each address and its protocol variants, in the order tried.
    const std::pair<std::string, std::string> tried[] = {
        {refused, "Connection refused"},
        {"mmsh" + refused.substr(4), "Connection refused"},
        {"mmst" + refused.substr(4), "Connection refused"},
        {missing, "Server returned 404 Not Found"},
        {"mmsh" + missing.substr(4), "Server returned 404 Not Found"},
        {"mmst" + missing.substr(4), ""},
    };
    const std::string shown = "Error: Try other radio.; streams tried: ";
    EXPECT_TRUE(log->failure.starts_with(shown)) << log->failure;
    std::size_t at = shown.size();
    for (const auto& [address, error] : tried) {
        at = log->failure.find(address + " (" + error, at);
        ASSERT_NE(at, std::string::npos) << address << " (" << error << " in " << log->failure;
    }
    EXPECT_EQ(zkxtest::playFailure("", nullptr), "no error shown; streams tried: none");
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

TEST_F(StreamManagerTest, ALiveStreamingStationKeepsItsWholeIdentifiersInTheCacheAndTheStatistics) {
    // Identifiers beyond 32 bits: cut short, they would name station 26 and stream 7.
    constexpr std::int64_t kStation = (std::int64_t{1} << 40) + 26;
    constexpr std::int64_t kStream = (std::int64_t{1} << 40) + 7;
    zkxtest::TestServer server;
    const std::string hls = zkxtest::serveHls(dir_, server, 20);
    ASSERT_FALSE(hls.empty());
    zkxtest::StationCatalogue catalogue({{kStation, {hls}, {kStream}}});

    manager_->playStreamFromRadioID(static_cast<std::uint64_t>(kStation));
    // A live-streaming stream has no position in the station's list.
    ASSERT_TRUE(delegate_->waitFor("playing none"));
    ASSERT_TRUE(
        platform::RunLoop::runUntil([] { return ZKXDataProvider::lastOpenURL(kStation) != nullptr; }, 10s));
    const auto row = ZKXDataProvider::lastOpenURL(kStation);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->radioID, kStation);
    EXPECT_EQ(row->streamID, kStream);
    EXPECT_EQ(row->streamUrl, hls);
    // Station 26 never gets the address.
    EXPECT_EQ(ZKXDataProvider::lastOpenURL(26), nullptr);
    // A live-streaming address is not recorded.
    EXPECT_EQ(manager_->currentRecordStatus(), Manager::kRecordNotPossible);

    manager_->stopStream();
    const auto events = ZKXDataProvider::allAppPlaybackEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->radio, kStation);
    EXPECT_EQ(events[0]->stream, kStream);
    EXPECT_EQ(events[0]->streamURL, hls);
    EXPECT_TRUE(events[0]->success);
}

// What a case of the tables below does to the manager while its station plays.
struct Step {
    enum class Kind { Title, Record, RecordAuto, StopRecord };
    Kind kind;
    // A title's text as the station sends it; it is reported capitalised.
    std::string text = {};
};

Step title(std::string text) {
    return {Step::Kind::Title, std::move(text)};
}
const Step kRecord{Step::Kind::Record};
const Step kRecordAuto{Step::Kind::RecordAuto};
const Step kStopRecord{Step::Kind::StopRecord};

// The names of the recorded files, without " - <date and time>.mp3", in the order the delegate
// heard of them.
std::vector<std::string> recordedStems(const std::vector<std::string>& lines) {
    std::vector<std::string> stems;
    for (const auto& line : lines) {
        if (!line.starts_with("recorded ")) continue;
        const std::string name = std::filesystem::path(line.substr(9)).filename().string();
        const auto dash = name.rfind(" - ");
        stems.push_back(dash == std::string::npos ? name : name.substr(0, dash));
    }
    return stems;
}

std::vector<std::string> recordLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.starts_with("record ")) out.push_back(line);
    return out;
}

TEST_F(StreamManagerTest, ALiveStreamingAddressIsNotRecordableThoughItsPlayerIsGoneWhenThePlayingIsHandled) {
    zkxtest::TestServer server;
    const std::string hls = zkxtest::serveHls(dir_, server, 2);
    ASSERT_FALSE(hls.empty());
    zkxtest::StationCatalogue catalogue({{9450, {hls}}});

    manager_->playStreamFromRadioID(9450);
    const std::shared_ptr<ZKXENTPlayer> player = manager_->player();
    ASSERT_NE(player, nullptr);
    // The main queue runs only until the live-streaming player reported playing: the manager's
    // handling of it is queued after and still waits.
    ASSERT_TRUE(platform::RunLoop::runUntil(
        [&] { return player->testedStreams().back()->startPlayingDate().has_value(); }, 30s));
    // The short item plays to its end meanwhile, which releases the live-streaming player.
    ASSERT_TRUE(zkxtest::waitFor(30s, [&] { return player->avPlayer() == nullptr; }));
    ASSERT_TRUE(delegate_->waitFor("stop reset")) << testing::PrintToString(delegate_->lines());
    EXPECT_EQ(recordLines(delegate_->lines()), std::vector<std::string>{"record 2"});
}

TEST_F(StreamManagerTest, RecordingSplitsAtSongChangesStopsAutomaticallyAndNamesItsFiles) {
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* name;
        bool split;
        std::vector<Step> steps;
        // The files the delegate was told of, by name.
        std::vector<std::string> recorded;
        // The record statuses once the stream plays (status 3).
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"a song change splits a recording; each file is named after its song",
         true,
         {title("first song"), kRecord, title("second song"), kStopRecord},
         {"First Song", "Second Song"},
         {"record 1", "record 0"}},
        {"without splitting a song change goes on in the file, named after the station",
         false,
         {title("first song"), kRecord, title("second song"), kStopRecord},
         {"Test FM"},
         {"record 1", "record 0"}},
        {"before any title the station names the file",
         true,
         {kRecord, kStopRecord},
         {"Test FM"},
         {"record 1", "record 0"}},
        {"an automatic recording takes the current song and stops at the next",
         true,
         {title("first song"), kRecordAuto, title("second song")},
         {"First Song"},
         {"record 4", "record 0"}},
        {"an automatic recording is not started over a recording by hand",
         true,
         {title("first song"), kRecord, kRecordAuto, kStopRecord},
         {"First Song"},
         {"record 1", "record 0"}},
        {"a stop without a recording changes nothing", true, {kStopRecord}, {}, {}},
    };
    zkxtest::IcecastServer icecast;
    std::vector<zkxtest::TestStation> stations;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        stations.push_back(
            {9401 + static_cast<std::int64_t>(i), {icecast.mountUrl("/rec" + std::to_string(i) + ".mp3")}});
    zkxtest::StationCatalogue catalogue(stations);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // A mount of its own: a new listener gets the mount's last title at once.
        const std::string mount = "/rec" + std::to_string(i) + ".mp3";
        icecast.startSource(mount);
        ZKUDefaults::setDefaultShouldSplitRecords(c.split);
        delegate_->clear();
        manager_->playStreamFromRadioID(static_cast<std::uint64_t>(stations[i].id));
        ASSERT_TRUE(delegate_->waitFor("record 3"));
        const size_t playingAt = delegate_->lines().size();
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Kind::Title:
                    icecast.setTitle(mount, step.text);
                    ASSERT_TRUE(
                        delegate_->waitFor("title " + Manager::capitalizedString(step.text) + " received"));
                    break;
                case Step::Kind::Record:
                    manager_->startRecordStream();
                    break;
                case Step::Kind::RecordAuto:
                    manager_->startRecordStreamAuto();
                    break;
                case Step::Kind::StopRecord:
                    manager_->stopRecordStream();
                    break;
            }
        }
        const auto all = delegate_->lines();
        const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(playingAt), all.end());
        EXPECT_EQ(recordedStems(lines), c.recorded);
        EXPECT_EQ(recordLines(lines), c.records);
        EXPECT_FALSE(manager_->player()->isRecording());
        // Every file told of was written.
        for (const auto& line : lines) {
            if (!line.starts_with("recorded ")) continue;
            const std::filesystem::path file = line.substr(9);
            EXPECT_EQ(file.parent_path(), DirectoryLocations::recordDirectory()) << file;
            std::error_code error;
            EXPECT_GT(std::filesystem::file_size(file, error), 0u) << file;
        }
        std::weak_ptr<ZKXENTPlayer> player = manager_->player();
        manager_->stopStream();
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return player.expired(); }, 60s));
        icecast.stopSource(mount);
    }
}

TEST_F(StreamManagerTest, ALiveStreamingAddressPlaysThroughTheMediaPlayerWithoutRecordingOrTitles) {
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // An address that contains ".m3u8" goes to the live-streaming player (the media player),
    // whatever the stream is: here Icecast's MP3 streams.
    struct Case {
        const char* name;
        // The station's streams; "MOUNT" stands for the case's mount.
        std::vector<std::string> streams;
        // What the case does once the station plays (none when it never plays).
        std::function<void(zkxtest::IcecastServer& icecast, const std::string& mount)> whilePlaying;
        std::vector<std::string> lines;  // without buffering and record statuses
        std::vector<std::string> records;
        // One per attempt handed to the statistics: whether it succeeded.
        std::vector<bool> events;
        bool cached;
        // Icecast drops a mount a moment after its source goes: the replay may still reach it and
        // play once more before it fails; these are then the lines. The records stay the same: the
        // replay plays the same live-streaming address.
        std::vector<std::string> linesIfTheReplayPlayed = {};
    };
    const std::string refused = "http://127.0.0.1:1/live.m3u8";
    const Case cases[] = {
        {"a live stream plays, and neither records nor carries titles",
         {"MOUNT"},
         [this](zkxtest::IcecastServer& icecast, const std::string& mount) {
             // Not recordable: a recording by hand is refused; an automatic one only sets
             // its status, and no file is started.
             manager_->startRecordStream();
             manager_->startRecordStreamAuto();
             EXPECT_FALSE(manager_->player()->isRecording());
             EXPECT_TRUE(manager_->player()->recordedFiles().empty());
             icecast.setTitle(mount, "not shown");
             manager_->stopStream();
         },
         {"loading", "playing none", "title  heard", "stop reset"},
         {"record 2", "record 4", "record 2"},
         {true},
         true},
        // The error hook replays the station once: its first address fails again, so the
        // address that would play is never reached.
        {"a refused live address is an error: the station is replayed once, then given up",
         {refused, "MOUNT"},
         nullptr,
         {"loading", "loading", "error Error: Try other radio.", "stop error"},
         {},
         {false, false},
         false},
        {"a live stream whose source goes away is an error: replayed once, then given up",
         {"MOUNT"},
         [](zkxtest::IcecastServer& icecast, const std::string& mount) { icecast.stopSource(mount); },
         {"loading", "playing none", "title  heard", "loading", "error Error: Try other radio.",
          "stop error"},
         {},
         {false, false},
         false,
         {"loading", "playing none", "title  heard", "playing none", "title  heard", "loading",
          "error Error: Try other radio.", "stop error"}},
    };
    zkxtest::IcecastServer icecast;
    std::vector<zkxtest::TestStation> stations;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        zkxtest::TestStation station{9501 + static_cast<std::int64_t>(i), {}};
        for (const auto& stream : cases[i].streams)
            station.addresses.push_back(
                stream == "MOUNT" ? icecast.mountUrl("/live" + std::to_string(i) + ".m3u8.mp3") : stream);
        stations.push_back(std::move(station));
    }
    zkxtest::StationCatalogue catalogue(stations);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string mount = "/live" + std::to_string(i) + ".m3u8.mp3";
        icecast.startSource(mount);
        const auto eventsBefore = ZKXDataProvider::allAppPlaybackEvents().size();
        delegate_->clear();
        manager_->playStreamFromRadioID(static_cast<std::uint64_t>(stations[i].id));
        if (c.whilePlaying) {
            ASSERT_TRUE(delegate_->waitFor("playing none"));
            // A live-streaming address is never recordable.
            EXPECT_EQ(manager_->currentRecordStatus(), Manager::kRecordNotPossible);
            c.whilePlaying(icecast, mount);
        }
        ASSERT_TRUE(platform::RunLoop::runUntil(
            [&] { return delegate_->count("stop reset") + delegate_->count("stop error") > 0; }, 60s))
            << testing::PrintToString(delegate_->lines());
        const bool replayPlayed =
            !c.linesIfTheReplayPlayed.empty() && delegate_->mainLines() == c.linesIfTheReplayPlayed;
        EXPECT_EQ(delegate_->mainLines(), replayPlayed ? c.linesIfTheReplayPlayed : c.lines);
        EXPECT_EQ(recordLines(delegate_->lines()), c.records);
        EXPECT_EQ(manager_->currentPlayerStatus(), Manager::kStatusStopped);
        EXPECT_EQ(manager_->player(), nullptr);
        const auto events = ZKXDataProvider::allAppPlaybackEvents();
        std::vector<bool> successes;
        for (std::size_t e = eventsBefore; e < events.size(); ++e) {
            EXPECT_EQ(events[e]->radio, stations[i].id);
            successes.push_back(events[e]->success);
        }
        EXPECT_EQ(successes, c.events);
        EXPECT_EQ(ZKXDataProvider::lastOpenURL(stations[i].id) != nullptr, c.cached);
        if (icecast.mountStatus(mount).is_object()) icecast.stopSource(mount);
    }
}

}  // namespace
