// The phone's player alone in a window on a virtual clock, as the engine's device listener, with the
// real sound manager, catalogue and statistics table, and the music store on a loopback server: what
// each report of the engine shows and tells the lock screen, the stream-success report and the rating
// prompt's counters, the region alert, the start with the last station, the song lookup (only the
// answer for the title heard now shows) and the song-heard statistics with their zapping rule.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AppRaterManager.h"
#include "app/player/ZKIGlobalPlayerViewController_iPhone.h"
#include "app/system/ZKINowPlayingInfoCenterManager.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/views/Window.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "playback/ZKXStreamManager.h"
#include "services/ZKUDefaults.h"
#include "tests/app/PlayerTestSupport.h"
#include "tests/support/PngHeader.h"
#include "tests/support/StationCatalogue.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/ShellEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zkxtest::Answer;
using zkxtest::TestServer;

using apptest::station;

// The music store's song search on a loopback server: one song per title it knows (none for the
// others), each with its artwork; the answer to a title can be held back until the test lets it go.
class MusicStore {
public:
    // The title heard is not kept here: it is the key of songs_. The id serves twice, as the
    // trackId of the answer and as the folder of the song's artwork on the server.
    struct Song {
        std::int64_t id;
        std::string title;
        std::string artist;
    };

    MusicStore() {
        // The lookup is made when a request comes in, not here, so songs added after the
        // constructor are found as well.
        server_.on("GET", "/search",
                   [this](const zkxtest::RecordedRequest& request) { return answer(request.param("term")); });
    }
    // A test that ends with a title still held would leave a server thread waiting in answer().
    // Letting everything go here, before the members are destroyed, allows the server to end.
    ~MusicStore() { releaseAll(); }

    void add(const std::string& heard, Song song) {
        // The picture is served at 400x400.png, while answer() names 100x100.png, so a picture
        // reaches the player only if it asks for the larger size. The header declares 40 by 40, a
        // size the tests can recognise on the image view.
        server_.on("GET", "/artwork/" + std::to_string(song.id) + "/400x400.png",
                   Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(40, 40)});
        std::lock_guard lock(mutex_);
        songs_[heard] = std::move(song);
    }
    // Has to be called before the title is reported, since a search that has already been answered
    // cannot be held back any more.
    void hold(const std::string& heard) {
        std::lock_guard lock(mutex_);
        held_.insert(heard);
    }
    void release(const std::string& heard) {
        {
            std::lock_guard lock(mutex_);
            held_.erase(heard);
        }
        // The lock is given up before the waiting threads are woken, so they can take it straight
        // away. They check held_ again themselves, so waking those whose title is still held does
        // no harm.
        released_.notify_all();
    }
    void releaseAll() {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        released_.notify_all();
    }
    // The titles searched, in order.
    std::vector<std::string> searches() const {
        std::vector<std::string> terms;
        for (const auto& request : server_.requestsTo("/search")) terms.push_back(request.param("term"));
        return terms;
    }

private:
    // Runs on a thread of the server, which is why songs_ and held_ are touched under the mutex
    // here and in the methods the test calls.
    Answer answer(const std::string& heard) {
        std::unique_lock lock(mutex_);
        // The wait gives the mutex back while it sleeps, so a search for another title is answered
        // in the meantime. This is how the second title's answer can overtake the first one's. A
        // title that is not held passes without waiting.
        released_.wait(lock, [&] { return !held_.contains(heard); });
        const auto found = songs_.find(heard);
        // An unknown title gets a well-formed answer with no results, so the player sees a search
        // that found nothing and not a failed request.
        if (found == songs_.end()) return Answer::json(R"({"resultCount":0,"results":[]})");
        const auto& song = found->second;
        const std::string artwork = "/artwork/" + std::to_string(song.id) + "/100x100.png";
        // The outer braces of "results" make an array and the inner ones its single object, so the
        // count of 1 and the list agree.
        return Answer::json(json{{"resultCount", 1},
                                 {"results",
                                  {{{"trackId", song.id},
                                    {"trackName", song.title},
                                    {"artistName", song.artist},
                                    {"artworkUrl100", server_.url(artwork)}}}}}
                                .dump());
    }

    // Before the server, whose threads may wait on them until it ends.
    std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, Song> songs_;
    std::set<std::string> held_;
    TestServer server_;
    // Needs a server that is already built, and has to be undone before that server goes; being
    // declared after server_ gives both.
    zkxtest::ScopedWebService useStore_{server_};
};

// The lock screen's calls, each as "name" and its arguments as JSON (absent ones null).
class RecordingLockScreen : public ZKINowPlayingInfoCenterManager {
public:
    // The JSON library writes an object's keys in alphabetical order, whatever the order here.
    // That is why the strings the tests expect run isPlaying, message, objectID, song, title.
    void updateWithObject(const Object& object, const std::shared_ptr<ENTMusic>& metadata,
                          const std::optional<std::string>& message, bool isPlaying) override {
        // Turns an empty optional into a JSON null, so an absent value is recorded and can be told
        // from an empty text. A null object gives null for both its id and its title.
        const auto orNull = [](const auto& value) { return value ? json(*value) : json(); };
        calls.push_back("updateWithObject " + json{{"objectID", object ? orNull(object->objectID()) : json()},
                                                   {"title", object ? orNull(object->title()) : json()},
                                                   {"song", metadata ? orNull(metadata->title()) : json()},
                                                   {"message", orNull(message)},
                                                   {"isPlaying", isPlaying}}
                                                  .dump());
    }
    void updatePlayerState(bool isPlaying) override {
        calls.push_back("updatePlayerState " + json{{"isPlaying", isPlaying}}.dump());
    }
    std::vector<std::string> calls;
};

// The tests play the part of the engine: they send reports through engine() and then read the bar,
// the recorded lock-screen calls, the store's searches and the stored events. The ShellEnvironment
// base is built before the members and outlives them.
class GlobalPlayerTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    GlobalPlayerTest() {
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        store_.add("Artist One - Song One", {4201, "Song One", "Artist One"});
        store_.add("Artist Two - Song Two", {4202, "Song Two", "Artist Two"});
    }
    // The player in the window, its start run; what the start told is forgotten.
    std::shared_ptr<ZKIGlobalPlayerViewController_iPhone> start() {
        // Settling lets the work begun by putting the player in the window finish before the test
        // sends its first report. The lock-screen calls made on the way stay in the record.
        player_ = std::make_shared<ZKIGlobalPlayerViewController_iPhone>();
        harness().window()->setRootViewController(player_);
        harness().settle();
        return player_;
    }

    // Reports go in at the delegate manager, where the player is registered as the device's
    // delegate, and not straight to the player. A player that failed to register would therefore
    // hear nothing.
    std::shared_ptr<ZKUSoundManagerDelegate> engine() {
        return ZKUSoundManagerDelegateManager::sharedInstance();
    }
    std::string subtitle() { return harness().viewAs<ui::Label>("miniPlayer.subTitleLabel")->text(); }
    int button() { return harness().viewAs<ZKIGlobalPlayButton>("miniPlayer.playButton")->state(); }
    // The lock screen's calls since the last look, as "name args".
    std::vector<std::string> lockScreen() { return std::exchange(lockScreen_->calls, {}); }
    // Runs the main queue until the bar's subtitle reads `text`.
    void awaitSubtitle(const std::string& text) {
        // Useful while another answer is held back, when waiting for the queue to become idle
        // could not succeed. A timeout fails the test but lets it go on, and the message shows the
        // text the bar had instead.
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return subtitle() == text; },
                                                platform::RunLoop::scaledTimeout(20s)))
            << "waited for the subtitle '" << text << "'; it reads '" << subtitle() << "'";
    }
    // Runs the main queue until the store's answers (and what they loaded) have all come back.
    void awaitAnswers() {
        // A failed ASSERT leaves this helper only; the test that called it carries on with its own
        // checks.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)))
            << "waited for the music store's answers";
        harness().settle();
    }
    // The station current and playing, its title heard and its song looked up.
    void hear(const std::shared_ptr<ENTRadio>& radio, const std::string& title) {
        // The station is made current before the title arrives, because what the player does with
        // a title depends on the item current at that moment: a podcast episode or a station that
        // ignores its metadata gets no search.
        ZKUSoundManager::sharedInstance()->setCurrentPlayingObject(radio);
        engine()->playerDidReceiveNewMetaInfo(title, true);
        awaitAnswers();
    }
    // The statistics stored so far: "radio song metadata seconds zapping".
    static std::vector<std::string> storedSongs() {
        std::vector<std::string> rows;
        for (const auto& event : ZKXDataProvider::allAppSongEvents()) {
            // Whole seconds, cut and not rounded: 10.9 s would read 10s. Both dates are read
            // without a check, so a stored event must have its start and its end. A finished row
            // looks like "905 4201 Artist One - Song One 10s zapping".
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(*event->endDate - *event->startDate).count();
            rows.push_back(std::to_string(event->radio) + " " + std::to_string(event->song) + " " +
                           event->metadata.value_or("-") + " " + std::to_string(seconds) + "s" +
                           (event->wasZapping ? " zapping" : ""));
        }
        return rows;
    }

    // The order of these members matters. The store stands before the player exists, and the
    // recording lock screen is in place before start() makes one. Destruction runs the other way,
    // so the fixture lets go of the player first.
    MusicStore store_;
    std::shared_ptr<RecordingLockScreen> lockScreen_ = std::make_shared<RecordingLockScreen>();
    ZKINowPlayingInfoCenterManager::ScopedSharedInstanceForTesting useLockScreen_{lockScreen_};
    std::shared_ptr<ZKIGlobalPlayerViewController_iPhone> player_;
};

TEST_F(GlobalPlayerTest, EachReportSetsTheStateAndTheMessageAndTellsTheLockScreen) {
    const auto player = start();
    // Drops the calls made during start(), so that the first step is compared with its own calls
    // alone.
    lockScreen();
    const auto radio = station(905, "Jazz FM");
    // A template with two marks in capitals, IS and MESSAGE. The search for them is
    // case-sensitive, so the keys "isPlaying" and "message" are left alone.
    const std::string shown =
        R"({"isPlaying":IS,"message":MESSAGE,"objectID":905,"song":null,"title":"Jazz FM"})";
    // The message is a piece of JSON and not plain text: a caller passes null as it is, and a text
    // with its quotes.
    const auto update = [&](const char* message, bool playing) {
        std::string args = shown;
        args.replace(args.find("IS"), 2, playing ? "true" : "false");
        args.replace(args.find("MESSAGE"), 7, message);
        return "updateWithObject " + args;
    };
    // A stop, a pause, a completion and a reset send this short call, without the item or a
    // message. Loading, buffering, playing and a failure send the full update.
    const std::string stateIdle = R"(updatePlayerState {"isPlaying":false})";
    struct Step {
        const char* name;
        std::function<void()> report;
        int state;
        const char* subtitle;
        std::vector<std::string> lockScreen;
    };
    // The steps run on one player, each from the state the step before left, so their order is
    // part of the test. The states are 0 for idle, 1 for connecting or buffering and 2 for
    // playing. A failure writes its text on the bar, but the lock screen gets a null message.
    const Step steps[] = {
        {"loading",
         [&] { engine()->playerDidStartLoadingObject(radio); },
         1,
         "Connecting",
         {update(R"("Connecting")", true)}},
        // The English text shows no number.
        {"buffering",
         [&] { engine()->playerIsBufferingWithPercentage(40); },
         1,
         "Buffering",
         {update(R"("Buffering")", true)}},
        {"playing",
         [&] { engine()->playerDidStartPlayingObject(radio); },
         2,
         "Paris 101.1",
         {update("null", true)}},
        {"stopped", [&] { engine()->playerDidStopWithResetMessage(true); }, 0, "Paris 101.1", {stateIdle}},
        {"stopped keeping the song",
         [&] { engine()->playerDidStopWithResetMessage(false); },
         0,
         "Paris 101.1",
         {stateIdle}},
        {"failed",
         [&] { engine()->playerDidReceiveError("Error: Try other radio."); },
         0,
         "Error: Try other radio.",
         {update("null", false)}},
        // Each clears the song, which brings the station's own line back.
        {"paused", [&] { engine()->playerDidPause(); }, 0, "Paris 101.1", {stateIdle}},
        {"completed", [&] { engine()->playerDidComplete(); }, 0, "Paris 101.1", {stateIdle}},
        {"reset", [&] { engine()->playerDidReset(); }, 0, "Paris 101.1", {stateIdle}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.report();
        EXPECT_EQ(player->playerState(), step.state);
        EXPECT_EQ(button(), step.state == 0   ? ZKIGlobalPlayButton::kPlay
                            : step.state == 1 ? ZKIGlobalPlayButton::kLoading
                                              : ZKIGlobalPlayButton::kPause);
        EXPECT_EQ(subtitle(), step.subtitle);
        // Looking also empties the record, so the next step starts from nothing and a call too
        // many shows up in the step that made it.
        EXPECT_EQ(lockScreen(), step.lockScreen);
    }

    // A stop of an item that is not a station leaves the lock screen alone.
    auto podcast = std::make_shared<ENTPodcastEpisode>();
    podcast->setObjectID(7001);
    engine()->playerDidStartLoadingObject(podcast);
    // Forgets what the loading told, so that the check below sees the stop alone. For a station
    // the same stop sent updatePlayerState.
    lockScreen();
    engine()->playerDidStopWithResetMessage(true);
    EXPECT_TRUE(lockScreen().empty());
}

TEST_F(GlobalPlayerTest, TheLockScreenHearsTheBufferingTextOnlyWhenItChanges) {
    start();
    const auto radio = station(905, "Jazz FM");
    engine()->playerDidStartLoadingObject(radio);
    lockScreen();
    const std::string buffering = R"(updateWithObject {"isPlaying":true,"message":"Buffering",)"
                                  R"("objectID":905,"song":null,"title":"Jazz FM"})";
    // The percentage changes four times but the text stays "Buffering", so the first report is
    // told and the other three are not.
    for (const int percentage : {0, 20, 40, 60}) engine()->playerIsBufferingWithPercentage(percentage);
    EXPECT_EQ(lockScreen(), std::vector<std::string>{buffering});
    EXPECT_EQ(subtitle(), "Buffering");

    // Buffering again after playing is told again.
    engine()->playerDidStartPlayingObject(radio);
    // Playing took the text away, so 10 counts as a change and is told, while 30 repeats the text
    // and is not. With the call made by the playing itself, that gives two.
    engine()->playerIsBufferingWithPercentage(10);
    engine()->playerIsBufferingWithPercentage(30);
    const auto told = lockScreen();
    // Has to stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back(), buffering);
}

TEST_F(GlobalPlayerTest, AStreamSuccessIsReportedOncePerItemAndTheRatingPromptCountsStartsAndErrors) {
    start();
    const auto jazz = station(905, "Jazz FM");
    const auto news = station(906, "News FM");
    // Four loadings give three reports. The second Jazz FM directly follows the first and is
    // skipped, but the one after News FM counts again: an item is compared with the one just
    // before it, not with every item seen so far.
    for (const auto& radio : {jazz, jazz, news, jazz}) engine()->playerDidStartLoadingObject(radio);
    EXPECT_EQ(app::test::sentHits(callLog()),
              (std::vector<app::test::TrackerHit>{
                  app::test::event("SUCCESS", "radio did play", "RadioObject - 905 (Jazz FM - )"),
                  app::test::event("SUCCESS", "radio did play", "RadioObject - 906 (News FM - )"),
                  app::test::event("SUCCESS", "radio did play", "RadioObject - 905 (Jazz FM - )"),
              }));

    const auto rater = AppRaterManager::sharedInstance();
    // Checked before the error too, so that the change below can only come from the error and not
    // from the loadings above.
    EXPECT_FALSE(rater->someErrorHappened());
    engine()->playerDidReceiveError("Error: Try other radio.");
    EXPECT_TRUE(rater->someErrorHappened());
}

TEST_F(GlobalPlayerTest, ARegionRefusalShowsTheStationAndTheAlertAndLeavesTheState) {
    const auto player = start();
    const auto jazz = station(905, "Jazz FM");
    engine()->playerDidStartLoadingObject(jazz);
    engine()->playerDidStartPlayingObject(jazz);
    lockScreen();

    const auto refused = station(907, "Far FM");
    // The refused station is not the one playing: 905 plays on while 907 is shown. The state and
    // the pause button therefore stay those of 905.
    engine()->playerDidGeolocationDeniedToObject(refused);
    harness().settle();
    EXPECT_EQ(player->streamableObject(), refused);
    EXPECT_EQ(harness().viewAs<ui::Label>("miniPlayer.titleLabel")->text(), "Far FM");
    EXPECT_EQ(player->playerState(), 2);
    EXPECT_EQ(button(), ZKIGlobalPlayButton::kPause);
    auto alert = harness().alert();
    EXPECT_EQ(alert.view().message(), "This station is not available in your location");
    // The lock screen is given the refused station with isPlaying false and the alert's text as
    // its message, although the player's own state still reads playing.
    EXPECT_EQ(lockScreen(),
              std::vector<std::string>{
                  R"(updateWithObject {"isPlaying":false,"message":"This station is not available )"
                  R"(in your location","objectID":907,"song":null,"title":"Far FM"})"});
}

TEST_F(GlobalPlayerTest, AtStartTheLastStationIsShownWithoutPlayingItWhateverTheSizeOfItsId) {
    // An id past 32 bits.
    constexpr std::int64_t kLastRadio = (std::int64_t{1} << 32) + 7;
    // Must come before the start: the defaults keep nothing but the id, and the title shown, "Test
    // FM", has to come from the catalogue.
    zkxtest::addStations(zkxtest::workingCatalogue(), {{kLastRadio, {"http://127.0.0.1:9/none"}}});
    // The id is 4294967296 + 7 = 4294967303, the number the lock screen's JSON shows below. Cut to
    // 32 bits anywhere on the way it would become 7 and the station would not be found.
    ZKUDefaults::setLastRadioPlayed(kLastRadio);

    const auto player = start();
    ASSERT_TRUE(player->streamableObject());
    EXPECT_EQ(player->streamableObject()->objectID(), kLastRadio);
    EXPECT_EQ(harness().viewAs<ui::Label>("miniPlayer.titleLabel")->text(), "Test FM");
    EXPECT_EQ(button(), ZKIGlobalPlayButton::kPlay);
    // The station is shown by the player but is not the sound manager's current item, which is
    // what tells a restored station from one that was started.
    EXPECT_FALSE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    EXPECT_EQ(ZKUSoundManager::sharedInstance()->currentPlayerStatus(), ZKXStreamManager::kStatusStopped);
    // This is the call made by the start itself, so the record is deliberately not emptied after
    // start() in this test.
    EXPECT_EQ(lockScreen(), std::vector<std::string>{
                                R"(updateWithObject {"isPlaying":false,"message":null,"objectID":4294967303,)"
                                R"("song":null,"title":"Test FM"})"});
    // The start also registers the player as the device's listener; the other tests rely on it
    // when they report through engine(). The cast brings the player to the delegate's type so the
    // two pointers can be compared.
    EXPECT_EQ(ZKUSoundManagerDelegateManager::sharedInstance()->deviceDelegate(),
              std::static_pointer_cast<ZKUSoundManagerDelegate>(player));
}

TEST_F(GlobalPlayerTest, ATitleShowsTheSongTheStoreFoundWithItsArtworkAndTellsTheLockScreen) {
    const auto player = start();
    const auto radio = station(905, "Jazz FM");
    engine()->playerDidStartLoadingObject(radio);
    engine()->playerDidStartPlayingObject(radio);
    lockScreen();

    hear(radio, "Artist One - Song One");
    // The two halves come from the store's answer, title first and then artist. The title sent by
    // the station has them the other way round, so this cannot be the raw title passed through.
    EXPECT_EQ(subtitle(), "Song One - Artist One");
    EXPECT_EQ(store_.searches(), std::vector<std::string>{"Artist One - Song One"});
    EXPECT_EQ(lockScreen(),
              std::vector<std::string>{R"(updateWithObject {"isPlaying":true,"message":null,)"
                                       R"("objectID":905,"song":"Song One","title":"Jazz FM"})"});
    // 40 by 40 is the size declared by the picture MusicStore serves, so the artwork was really
    // fetched and the placeholder replaced.
    EXPECT_EQ(player->backgroungImageView()->image().size(), (ui::Size{40, 40}));
    ASSERT_TRUE(player->appSongEvent());
    EXPECT_EQ(player->appSongEvent()->song, 4201);
    EXPECT_EQ(player->appSongEvent()->radio, 905);

    // A stall and the station playing again: the song still heard comes back to the bar's line and
    // to the lock screen.
    engine()->playerIsBufferingWithPercentage(10);
    EXPECT_EQ(subtitle(), "Buffering");
    engine()->playerDidStartPlayingObject(radio);
    EXPECT_EQ(subtitle(), "Song One - Artist One");
    const std::string withSong = R"(updateWithObject {"isPlaying":true,"message":null,)"
                                 R"("objectID":905,"song":"Song One","title":"Jazz FM"})";
    // During the stall the song is absent from the lock screen, since the message takes its place;
    // the playing report brings it back without a new search.
    EXPECT_EQ(lockScreen(),
              (std::vector<std::string>{R"(updateWithObject {"isPlaying":true,"message":"Buffering",)"
                                        R"("objectID":905,"song":null,"title":"Jazz FM"})",
                                        withSong}));

    // A title heard while the stream still buffers: the song found stays once it plays.
    engine()->playerDidStartLoadingObject(radio);
    engine()->playerIsBufferingWithPercentage(0);
    // This is the second search for the same title: the loading just above cleared the title, so
    // it counts as new.
    hear(radio, "Artist One - Song One");
    engine()->playerIsBufferingWithPercentage(50);
    lockScreen();
    engine()->playerDidStartPlayingObject(radio);
    EXPECT_EQ(lockScreen(), std::vector<std::string>{withSong});

    // The same title again looks nothing up; after a loading, which clears the title, it does.
    hear(radio, "Artist One - Song One");
    // Still two searches: one for the first hearing and one after the loading. The repeat directly
    // above added none, because the title had not changed.
    EXPECT_EQ(store_.searches().size(), 2u);
    engine()->playerDidStartLoadingObject(radio);
    EXPECT_EQ(subtitle(), "Connecting");
    // Loading takes away the old song's artwork along with its title, so a new stream never starts
    // under the previous picture.
    EXPECT_EQ(player->backgroungImageView()->image().name(), "artwork_placeholder");
    hear(radio, "Artist One - Song One");
    EXPECT_EQ(store_.searches().size(), 3u);

    // A title the store does not know shows no song.
    hear(radio, "Unknown Title");
    EXPECT_EQ(subtitle(), "Paris 101.1");
    // A title without a song also ends the event of the song before it, so no listening time is
    // counted for something unknown.
    EXPECT_FALSE(player->appSongEvent());
}

TEST_F(GlobalPlayerTest, TitlesAreLookedUpOnlyForStationsThatKeepTheirMetadataAndWhenNotEmpty) {
    const auto player = start();
    auto ignoring = station(905, "Jazz FM");
    ignoring->setIgnoreMetadata(true);
    auto podcast = std::make_shared<ENTPodcastEpisode>();
    podcast->setObjectID(7001);
    const auto radio = station(906, "News FM");
    struct Case {
        const char* name;
        std::shared_ptr<ENTStreamableObject> current;
        const char* title;
        // No value means the title was cleared, while an empty text means that an empty title was
        // stored. The comparison keeps the two apart.
        std::optional<std::string> stored;
    };
    // None of the cases searches, but they leave different titles behind. The station that ignores
    // its titles loses the earlier one, the podcast episode keeps it untouched, and the empty
    // title replaces it with an empty text.
    const Case cases[] = {
        // Each new title clears the stored one.
        {"a station that ignores its titles", ignoring, "Artist One - Song One", std::nullopt},
        {"a podcast episode", podcast, "Artist One - Song One", "Earlier Title"},
        {"an empty title", radio, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->setMetadataStr(std::string("Earlier Title"));
        awaitAnswers();
        // Counted once the queue is idle, so that work begun by setting the earlier title is not
        // blamed on the case. The check below compares with this number and not with zero.
        const auto searched = store_.searches().size();
        ZKUSoundManager::sharedInstance()->setCurrentPlayingObject(c.current);
        engine()->playerDidReceiveNewMetaInfo(c.title, true);
        awaitAnswers();
        EXPECT_EQ(player->metadataStr(), c.stored);
        EXPECT_EQ(store_.searches().size(), searched);
        EXPECT_FALSE(player->appSongEvent());
    }
}

TEST_F(GlobalPlayerTest, OnlyTheAnswerForTheTitleHeardNowIsShown) {
    const auto player = start();
    const auto radio = station(905, "Jazz FM");
    engine()->playerDidStartLoadingObject(radio);
    engine()->playerDidStartPlayingObject(radio);

    // Two quick titles whose answers come back the other way round: the last title's song stays.
    store_.hold("Artist One - Song One");
    ZKUSoundManager::sharedInstance()->setCurrentPlayingObject(radio);
    // Reported directly and not through hear(), which waits for the answers to come back and could
    // not finish while this one is held.
    engine()->playerDidReceiveNewMetaInfo("Artist One - Song One", true);
    engine()->playerDidReceiveNewMetaInfo("Artist Two - Song Two", true);
    awaitSubtitle("Song Two - Artist Two");
    store_.release("Artist One - Song One");
    // Lets the late answer for the first title arrive and be handled; without this wait the checks
    // below would pass before it had a chance to overwrite the song.
    awaitAnswers();
    EXPECT_EQ(store_.searches().size(), 2u);
    EXPECT_EQ(subtitle(), "Song Two - Artist Two");
    EXPECT_EQ(player->appSongEvent()->song, 4202);

    // An answer that comes after the next loading is for a title no longer heard.
    store_.hold("Artist One - Song One");
    // The title heard now is the second one, so the first counts as new again and starts the third
    // search.
    engine()->playerDidReceiveNewMetaInfo("Artist One - Song One", true);
    engine()->playerDidStartLoadingObject(radio);
    store_.release("Artist One - Song One");
    awaitAnswers();
    // Shows that the third search did reach the store. The bar keeps "Connecting" because its
    // answer was turned away, not because nothing was asked.
    EXPECT_EQ(store_.searches().size(), 3u);
    EXPECT_EQ(subtitle(), "Connecting");
    EXPECT_FALSE(player->appSongEvent());
}

TEST_F(GlobalPlayerTest, ASongHeardIsStoredWhenItEndsAndMarkedAsZappingWhenNothingFollowedWithin15Seconds) {
    const auto player = start();
    const auto radio = station(905, "Jazz FM");
    engine()->playerDidStartLoadingObject(radio);
    const auto stop = [&] { engine()->playerDidStopWithResetMessage(true); };
    // Nothing ends the first song here but the arrival of the next one.
    const auto second = [&] { hear(radio, "Artist Two - Song Two"); };
    struct Case {
        const char* name;
        double seconds;
        std::function<void()> end;
        std::vector<std::string> stored;
    };
    // A song is zapped when it ends after 15 s or less and no other song follows: 10 and 15 are
    // marked, 20 is not, and neither is 10 when the second song takes over. A failure counts as a
    // stop.
    const Case cases[] = {
        {"stopped after 10 s", 10, stop, {"905 4201 Artist One - Song One 10s zapping"}},
        {"stopped after 15 s", 15, stop, {"905 4201 Artist One - Song One 15s zapping"}},
        {"stopped after 20 s", 20, stop, {"905 4201 Artist One - Song One 20s"}},
        {"another song after 10 s", 10, second, {"905 4201 Artist One - Song One 10s"}},
        {"a failure after 10 s",
         10,
         [&] { engine()->playerDidReceiveError("Error: Try other radio."); },
         {"905 4201 Artist One - Song One 10s zapping"}},
        // A stop that keeps the song keeps its event open; the next loading ends it.
        {"stopped keeping the song",
         10,
         [&] {
             engine()->playerDidStopWithResetMessage(false);
             EXPECT_EQ(subtitle(), "Song One - Artist One");
             // The event is still open, so the table has no row yet. The 10 s that follow are
             // added to the first 10, and the loading then stores one row of 20s.
             EXPECT_TRUE(storedSongs().empty());
             harness().advance(10);
             engine()->playerDidStartLoadingObject(radio);
         },
         {"905 4201 Artist One - Song One 20s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of these two lines matters. The loading ends an event the previous case left
        // open, such as the second song's, and may store it; the removal then clears that row. The
        // loading also clears the title, so that hear() searches again.
        engine()->playerDidStartLoadingObject(radio);
        ASSERT_TRUE(ZKXDataProvider::removeAllAppSongEvents());
        hear(radio, "Artist One - Song One");
        harness().advance(c.seconds);
        c.end();
        EXPECT_EQ(storedSongs(), c.stored);
    }

    // An event without a title is dropped; one whose title is heard again is replaced unstored.
    ASSERT_TRUE(ZKXDataProvider::removeAllAppSongEvents());
    // Built by hand with a title and a start date alone, so the rules on titles are tested without
    // the store or the engine.
    const auto event = [](std::optional<std::string> metadata) {
        auto made = std::make_shared<ENTAppSongEvent>();
        made->metadata = std::move(metadata);
        made->startDate = platform::Clock::current()->wallNow();
        return made;
    };
    player->setAppSongEvent(event(""));
    // Taking the event away ends it. One with a real title would be stored at this point.
    player->setAppSongEvent(nullptr);
    player->setAppSongEvent(event("Same Title"));
    // The second event carries the same title, so it counts as the same song going on: the first
    // is replaced without a row. The second stays open, so it adds none either.
    player->setAppSongEvent(event("Same Title"));
    EXPECT_TRUE(storedSongs().empty());
}

}  // namespace
