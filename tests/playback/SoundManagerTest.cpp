// The sound manager and its delegate fan-out: a station played through them
// against the Icecast fixture, the fan-out's slot order and its pause rule,
// the region rule with stored geolocation codes, the same-item decision, and
// the audio session's interruptions and route changes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "platform/audio/AudioSession.h"
#include "platform/network/NetworkState.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "services/ZKUDefaults.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StationCatalogue.h"

namespace {

using namespace std::chrono_literals;
using platform::audio::AudioSession;
using Object = ZKUSoundManagerDelegate::Object;

// A listener in one slot: every call as a line ("loading", "buffering 50",
// "playing", "stop reset", "stop keep", "error TEXT", "title T heard",
// "denied", "record 3", "pause", "complete", "time 1.0/2.0") appended to a
// log it shares with the other slots, prefixed with its name. It implements
// the optional operations it is given.
class SlotLog : public ZKUSoundManagerDelegate {
public:
    SlotLog(std::string name, std::shared_ptr<std::vector<std::string>> log,
            std::vector<std::string> optional)
        : name_(std::move(name)), log_(std::move(log)), optional_(std::move(optional)) {}

    bool respondsToSelector(std::string_view selector) const override {
        return std::find(optional_.begin(), optional_.end(), selector) != optional_.end();
    }
    void playerDidStartLoadingObject(const Object&) override { add("loading"); }
    void playerDidStopWithResetMessage(bool reset) override { add(reset ? "stop reset" : "stop keep"); }
    void playerDidStartPlayingObject(const Object&) override { add("playing"); }
    void playerDidReceiveError(const std::string& error) override { add("error " + error); }
    void playerIsBufferingWithPercentage(std::int32_t percentage) override {
        add("buffering " + std::to_string(percentage));
    }
    void playerDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) override {
        add("title " + title + (atAcquisitionTime ? " received" : " heard"));
    }
    void playerDidGeolocationDeniedToObject(const Object&) override { add("denied"); }
    void recordStateChanged(std::int32_t status) override { add("record " + std::to_string(status)); }
    void playerDidComplete() override { add("complete"); }
    void playerDidPause() override { add("pause"); }
    void updateScrubbableCurrentTime(double current, double total) override {
        add("time " + std::to_string(current) + "/" + std::to_string(total));
    }

    // The calls this slot received, without its name.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& line : *log_)
            if (line.starts_with(name_ + ": ")) out.push_back(line.substr(name_.size() + 2));
        return out;
    }

private:
    void add(const std::string& call) {
        EXPECT_TRUE(platform::Queue::main().isCurrent()) << call;
        log_->push_back(name_ + ": " + call);
    }
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
    std::vector<std::string> optional_;
};

const std::vector<std::string> kAllOptional = {"recordStateChanged:", "playerDidComplete", "playerDidPause",
                                               "updateScrubbableCurrentTime:andTotalTime:"};

// A sound manager and a fan-out of the test's own (over a fresh stream
// manager), with three of the four slots filled.
class SoundManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sound_->setDelegate(fanOut_);
        fanOut_->setDeviceDelegate(device_);
        fanOut_->setWcDelegate(watch_);
        fanOut_->setOnBoardingDelegate(onboarding_);
    }
    void TearDown() override {
        sound_->stopCurrentPlayingObject();
        std::weak_ptr<ZKXENTPlayer> player = streams_->player();
        streams_->stopStream();
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return player.expired(); }, 60s));
    }
    bool waitFor(const std::string& line, std::chrono::milliseconds timeout = 60s) {
        return platform::RunLoop::runUntil(
            [&] { return std::find(log_->begin(), log_->end(), line) != log_->end(); }, timeout);
    }
    static std::shared_ptr<ENTRadio> radio(std::int64_t id, std::optional<std::string> codes = std::nullopt,
                                           std::optional<std::int64_t> country = std::nullopt) {
        auto radio = std::make_shared<ENTRadio>();
        radio->setObjectID(id);
        radio->setTitle("Test FM");
        radio->setGeolocationCodes(std::move(codes));
        radio->setCountryID(country);
        return radio;
    }

    platform::ScopedSettingsForTesting settings_;
    AudioSession::ScopedSharedInstanceForTesting session_;
    std::shared_ptr<ZKXStreamManager> streams_ = std::make_shared<ZKXStreamManager>();
    ZKXStreamManager::ScopedSharedInstanceForTesting scopedStreams_{streams_};
    std::shared_ptr<ZKUSoundManager> sound_ = ZKUSoundManager::create();
    ZKUSoundManager::ScopedSharedInstanceForTesting scopedSound_{sound_};
    std::shared_ptr<ZKUSoundManagerDelegateManager> fanOut_ =
        std::make_shared<ZKUSoundManagerDelegateManager>();
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<SlotLog> device_ = std::make_shared<SlotLog>("device", log_, kAllOptional);
    std::shared_ptr<SlotLog> watch_ = std::make_shared<SlotLog>("watch", log_, kAllOptional);
    std::shared_ptr<SlotLog> onboarding_ = std::make_shared<SlotLog>("onboarding", log_, kAllOptional);
};

class SoundManagerIcecastTest : public SoundManagerFixture {
protected:
    void SetUp() override {
        if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
        ZKX::Player::Playlists::InitializeParsers();
        SoundManagerFixture::SetUp();
    }
    std::shared_ptr<zkxtest::FakeNetworkState> network_ = std::make_shared<zkxtest::FakeNetworkState>();
    platform::ScopedNetworkStateForTesting scopedNetwork_{network_};
    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
};

TEST_F(SoundManagerIcecastTest, AStationReachesPlayingAndEverySlotHearsEachReportInOrder) {
    zkxtest::IcecastServer icecast;
    icecast.startSource("/sound.mp3");
    // A 64-bit identifier, kept whole from the call to the stream manager and the stored last station.
    const std::int64_t id = (std::int64_t{1} << 40) + 113;
    zkxtest::StationCatalogue catalogue({{id, {icecast.mountUrl("/sound.mp3")}}});
    int changes = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ZKUSoundManager::kCurrentPlayingObjectDidChangeNotification, [&](const auto&) { ++changes; });

    auto station = ZKXDataProvider::radioWithID(id);
    ASSERT_TRUE(station);
    sound_->playObject(station);
    // The new current object is announced at once; the stream manager starts on a later turn.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sound_->currentPlayingObject(), station);
    EXPECT_TRUE(sound_->playing());
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), id);
    EXPECT_EQ(sound_->playingObjects().size(), 1u);
    ASSERT_TRUE(waitFor("device: playing"));
    EXPECT_EQ(sound_->currentPlayerStatus(), ZKXStreamManager::kStatusPlaying);
    EXPECT_TRUE(sound_->isCurrentPlayingObject(station));

    icecast.setTitle("/sound.mp3", "artist - song");
    ASSERT_TRUE(waitFor("device: title Artist - Song heard"));

    // Playing the same station again changes nothing but the queue.
    sound_->playObject(ZKXDataProvider::radioWithID(id));
    EXPECT_EQ(changes, 1);
    sound_->pauseCurrentPlayingObject();
    EXPECT_FALSE(sound_->playing());

    // The three filled slots got the same reports in the same order, each one
    // passed to device, watch and onboarding before the next report.
    const auto calls = device_->calls();
    EXPECT_EQ(watch_->calls(), calls);
    EXPECT_EQ(onboarding_->calls(), calls);
    ASSERT_EQ(log_->size(), calls.size() * 3);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ((*log_)[3 * i], "device: " + calls[i]);
        EXPECT_EQ((*log_)[3 * i + 1], "watch: " + calls[i]);
        EXPECT_EQ((*log_)[3 * i + 2], "onboarding: " + calls[i]);
    }
    // Buffering and record status come and go with the machine's speed; the
    // playing report (with the last title) repeats whenever the buffer fills again.
    std::vector<std::string> main;
    bool replayed = false;  // the last report was a repeated "playing"
    for (const auto& call : calls) {
        if (call.starts_with("buffering ") || call.starts_with("record ")) continue;
        const bool repeat = call == "playing" && std::find(main.begin(), main.end(), call) != main.end();
        const bool replayedTitle = replayed && call.ends_with(" heard");
        replayed = repeat;
        if (!repeat && !replayedTitle) main.push_back(call);
    }
    EXPECT_EQ(main,
              (std::vector<std::string>{"loading", "playing", "title  heard", "title Artist - Song received",
                                        "title Artist - Song heard", "stop reset"}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "record 3"), calls.end());
}

TEST_F(SoundManagerIcecastTest, AnEpisodeWithTheStationsIdentifierIsAnotherItem) {
    zkxtest::IcecastServer icecast;
    icecast.startSource("/same.mp3");
    zkxtest::StationCatalogue catalogue({{9113, {icecast.mountUrl("/same.mp3")}}});
    sound_->playObject(ZKXDataProvider::radioWithID(9113));
    ASSERT_TRUE(waitFor("device: playing"));

    // Same kind and identifier: nothing happens while it plays.
    auto again = radio(9113);
    EXPECT_TRUE(ZKUSoundManager::isSameItem(*sound_->currentPlayingObject(), *again));
    const auto before = log_->size();
    sound_->playObject(again);
    EXPECT_EQ(log_->size(), before);
    EXPECT_EQ(sound_->currentPlayer(), ZKUSoundManager::kStationPlayer);

    // An episode with the same number is not the station: it plays, and the station stops.
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setObjectID(9113);
    episode->setStreamURL(icecast.mountUrl("/same.mp3"));
    EXPECT_FALSE(ZKUSoundManager::isSameItem(*sound_->currentPlayingObject(), *episode));
    sound_->playObject(episode);
    EXPECT_EQ(sound_->currentPlayingObject(), episode);
    EXPECT_EQ(sound_->currentPlayer(), ZKUSoundManager::kItemPlayer);
    EXPECT_TRUE(waitFor("device: stop reset"));
}

TEST_F(SoundManagerFixture, TheFanOutSkipsEmptySlotsAndTurnsAPauseIntoAStopForSlotsWithoutIt) {
    // The watch link knows no pause and no times; the car slot stays empty.
    auto watch = std::make_shared<SlotLog>("watch", log_, std::vector<std::string>{"recordStateChanged:"});
    fanOut_->setWcDelegate(watch);
    fanOut_->playerDidPause();
    fanOut_->updateScrubbableCurrentTime(1, 2);
    fanOut_->recordStateChanged(3);
    fanOut_->playerDidReset();
    EXPECT_EQ(*log_, (std::vector<std::string>{"device: pause", "watch: stop keep", "onboarding: pause",
                                               "device: time 1.000000/2.000000",
                                               "onboarding: time 1.000000/2.000000", "device: record 3",
                                               "watch: record 3", "onboarding: record 3"}));

    // A listener that goes away empties its slot.
    log_->clear();
    device_.reset();
    fanOut_->playerDidReceiveError("Error: Try other radio.");
    EXPECT_EQ(*log_, (std::vector<std::string>{"watch: error Error: Try other radio.",
                                               "onboarding: error Error: Try other radio."}));
}

TEST_F(SoundManagerFixture, TheRegionRuleMatchesStoredGeolocationCodesAndTheChinaRule) {
    zkxtest::CatalogueHome home;  // the packaged catalogue, which holds China (8)
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting database;
    struct Case {
        std::optional<std::string> stationCodes;
        nlohmann::json stored;  // null: none stored
        const char* locale;
        std::optional<std::int64_t> country;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {std::nullopt, nullptr, "en_GB.UTF-8", 1, true},             // no codes: allowed
        {"", {"fr"}, "en_GB.UTF-8", 1, true},                        // empty text: no codes
        {"es,pt", {"pt"}, "en_GB.UTF-8", 5, true},                   // a stored code matches
        {" es , pt ", {"pt"}, "en_GB.UTF-8", 5, true},               // blanks around the commas
        {"es,pt", {"fr", "de"}, "es_ES.UTF-8", 5, false},            // stored codes win over the locale
        {"es,pt", {"PT"}, "en_GB.UTF-8", 5, false},                  // case counts
        {"es,pt", nlohmann::json::array(), "pt_PT.UTF-8", 5, true},  // none stored: the locale's region
        {"es,pt", nullptr, "C.UTF-8", 5, false},                     // no region at all
        {" , ,", {"fr"}, "en_GB.UTF-8", 3, false},                   // codes of blanks match nothing
        {std::nullopt, nullptr, "zh_CN.UTF-8", 3, false},            // China: another country is refused
        {"cn,fr", {"cn"}, "zh_CN.UTF-8", 3, false},                  // ... even when its codes allow it
        {"cn", {"cn"}, "zh_CN.UTF-8", 8, true},                      // China's own stations play
        {"fr", {"cn"}, "zh_CN.UTF-8", 8, false},                     // ... by their codes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stationCodes.value_or("(none)") + " / " + c.stored.dump() + " / " + c.locale);
        zkxtest::ScopedEnv locale("LC_ALL", c.locale);
        if (c.stored.is_null())
            ZKUDefaults::setUserDefaultWithObject(nullptr, ZKUDefaults::kGeolocationCodesKey);
        else
            ZKXDataProvider::setGeolocationCodes(c.stored);
        EXPECT_EQ(sound_->isRadioAllowedInRegion(*radio(1, c.stationCodes, c.country)), c.allowed);
    }

    // Without the China restriction a station keeps what its codes decide.
    zkxtest::ScopedEnv locale("LC_ALL", "zh_CN.UTF-8");
    sound_->setUseChinaRestriction(false);
    EXPECT_TRUE(sound_->isRadioAllowedInRegion(*radio(1, std::nullopt, 3)));

    // A denied station becomes the current object and is reported only as denied.
    sound_->setUseChinaRestriction(true);
    auto denied = radio(5, std::nullopt, 3);
    sound_->playObject(denied);
    platform::RunLoop::runUntilIdle();
    EXPECT_EQ(sound_->currentPlayingObject(), denied);
    EXPECT_TRUE(sound_->playing());
    EXPECT_EQ(device_->calls(), std::vector<std::string>{"denied"});
}

TEST_F(SoundManagerFixture, TellsTheCurrentObjectByKindIdentifierAndShow) {
    auto show = std::make_shared<ENTPodcast>();
    show->setObjectID(7);
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setObjectID(70);
    episode->setParentPodcast(show);
    auto otherShow = std::make_shared<ENTPodcast>();
    otherShow->setObjectID(8);
    auto top = std::make_shared<ENTTop>();
    top->setObjectID(70);

    sound_->setCurrentPlayingObject(episode);
    EXPECT_TRUE(sound_->isCurrentPlayingObject(show));
    EXPECT_FALSE(sound_->isCurrentPlayingObject(otherShow));
    EXPECT_TRUE(sound_->isCurrentPlayingObject(episode));
    EXPECT_FALSE(sound_->isCurrentPlayingObject(top));  // same identifier, another kind
    EXPECT_FALSE(sound_->isCurrentPlayingObject(radio(70)));
    // An episode is an item with a seek position: it counts as one of those.
    auto scrubbable = std::make_shared<ENTScrubbableObject>();
    scrubbable->setObjectID(70);
    EXPECT_TRUE(sound_->isCurrentPlayingObject(scrubbable));

    sound_->setCurrentPlayingObject(show);
    EXPECT_TRUE(sound_->isCurrentPlayingObject(episode));
    EXPECT_FALSE(sound_->isCurrentPlayingObject(nullptr));
    sound_->setCurrentPlayingObject(nullptr);
    EXPECT_FALSE(sound_->isCurrentPlayingObject(show));
}

TEST_F(SoundManagerFixture, MissingObjectsReportTheUnavailableMessage) {
    sound_->playObjects(std::nullopt);
    sound_->setCurrentPlayingObject(radio(1));
    sound_->playObjects(ZKUSoundManager::Objects{});
    EXPECT_EQ(device_->calls(), (std::vector<std::string>{"error This item is currently unavaiable",
                                                          "error This item is currently unavaiable"}));
    sound_->setCurrentPlayingObject(radio(1));
    EXPECT_EQ(sound_->unavailableStreamError(), "This Radio is currently unavaiable");
}

TEST_F(SoundManagerFixture, TheAudioPlayersReportsAreAnsweredAndChangeNothing) {
    // The platform audio player's delegate: the manager conforms and answers both operations.
    const platform::audio::AudioPlayerDelegate& audioDelegate = *sound_;
    for (const char* selector :
         {"audioPlayerDidFinishPlaying:successfully:", "audioPlayerDecodeErrorDidOccur:error:"})
        EXPECT_TRUE(audioDelegate.respondsToSelector(selector)) << selector;
    sound_->setCurrentPlayingObject(radio(1));
    sound_->setPlaying(true);
    // The system makes no such player; a report, were one sent, changes nothing.
    platform::audio::AudioPlayer player;
    sound_->audioPlayerDidFinishPlaying(player, true);
    sound_->audioPlayerDecodeErrorDidOccur(player, platform::Error{"AudioPlayer", 1});
    EXPECT_TRUE(device_->calls().empty());
    EXPECT_TRUE(sound_->playing());
    ASSERT_NE(sound_->currentPlayingObject(), nullptr);
    EXPECT_EQ(sound_->currentPlayingObject()->objectID(), 1);
    EXPECT_EQ(sound_->currentPlayer(), ZKUSoundManager::kStationPlayer);
}

TEST_F(SoundManagerFixture, AQueueOfItemsPlaysOnAsEachOneEnds) {
    ZKUSoundManager::Objects songs;
    for (std::int64_t id : {1, 2, 3}) {
        auto song = std::make_shared<ENTTop>();
        song->setObjectID(id);
        songs.push_back(song);
    }
    sound_->playObjects(songs);
    EXPECT_EQ(sound_->currentPlayingObject(), songs[0]);
    EXPECT_EQ(sound_->currentPlayer(), ZKUSoundManager::kItemPlayer);
    EXPECT_TRUE(sound_->hasNextObjectToPlay());

    sound_->streamDidComplete();
    EXPECT_EQ(sound_->currentPlayingObject(), songs[1]);
    EXPECT_EQ(sound_->playingObjects(), ZKUSoundManager::Objects(songs.begin() + 1, songs.end()));
    sound_->streamDidComplete();
    EXPECT_EQ(sound_->currentPlayingObject(), songs[2]);
    EXPECT_FALSE(sound_->hasNextObjectToPlay());
    log_->clear();
    sound_->streamDidComplete();
    EXPECT_EQ(device_->calls(), std::vector<std::string>{"complete"});
    EXPECT_EQ(sound_->currentPlayer(), ZKUSoundManager::kStationPlayer);
}

TEST_F(SoundManagerFixture, InterruptionsAndRouteChangesPauseAndResume) {
    auto& session = AudioSession::sharedInstance();
    sound_->configureAudioSession();
    EXPECT_EQ(session.category(), AudioSession::kCategoryPlayAndRecord);
    EXPECT_EQ(session.categoryOptions(), 5u);
    EXPECT_EQ(session.legacyProperty("acat"), "medi");
    EXPECT_TRUE(session.isActive());

    // Nothing plays: the pause is still asked for (the stream manager reports
    // a stop), nothing is resumed and no route guard is set.
    session.beginInterruption();
    platform::RunLoop::runUntilIdle();
    EXPECT_EQ(device_->calls(), (std::vector<std::string>{"stop reset", "record 2"}));
    EXPECT_FALSE(sound_->isPlayingWhenReceiveCall());
    session.endInterruption();
    platform::RunLoop::runUntilIdle();
    EXPECT_FALSE(sound_->ignoreChangeRouteNotification());

    // Headphones in or out pause what the user is playing; Bluetooth does not.
    log_->clear();
    sound_->setPlaying(true);
    session.setRoute({AudioSession::kPortBluetoothA2DP});
    platform::RunLoop::runUntilIdle();
    EXPECT_TRUE(log_->empty());
    session.setRoute({AudioSession::kPortHeadphones});
    platform::RunLoop::runUntilIdle();
    EXPECT_EQ(device_->calls(), std::vector<std::string>{"stop reset"});
    EXPECT_FALSE(sound_->playing());

    // While the route guard holds, a route change is ignored.
    log_->clear();
    sound_->setPlaying(true);
    sound_->setIgnoreChangeRouteNotification(true);
    session.setRoute({AudioSession::kPortBuiltInSpeaker});
    platform::RunLoop::runUntilIdle();
    EXPECT_TRUE(log_->empty());
    EXPECT_TRUE(sound_->playing());

    // The silencing hint pauses and, when lifted, plays the current object again.
    sound_->setIgnoreChangeRouteNotification(false);
    sound_->setCurrentPlayingObject(radio(9, "zz"));  // refused by region: nothing is loaded
    session.setSecondaryAudioShouldBeSilenced(true);
    platform::RunLoop::runUntilIdle();
    EXPECT_TRUE(sound_->isPlayingWhenReceiveCall());
    EXPECT_FALSE(sound_->playing());
    session.setSecondaryAudioShouldBeSilenced(false);
    platform::RunLoop::runUntilIdle();
    EXPECT_FALSE(sound_->isPlayingWhenReceiveCall());
    EXPECT_TRUE(sound_->playing());
    EXPECT_EQ(device_->calls(), (std::vector<std::string>{"stop reset", "denied"}));
}

}  // namespace
