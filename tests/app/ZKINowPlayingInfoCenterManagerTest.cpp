// The lock screen's information on a virtual clock, with the real sound manager, favourites, image
// loader (against a loopback server) and remote command centre: what the information holds for each
// kind of update, the 0.3 s gathering of a burst, the pause, the artwork, and the commands.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "app/system/Update.h"
#include "app/system/ZKINowPlayingInfoCenterManager.h"
#include "platform/runloop/RunLoop.h"
#include "playback/ZKUSoundManager.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/support/PngHeader.h"
#include "tests/support/TestServer.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

using namespace std::chrono_literals;
using platform::NowPlayingInfo;
using platform::RemoteCommand;
using platform::RemoteCommandCenter;
using zkxtest::Answer;

// The subtitle "Jazz" is set on every station so that a test can tell it from the label: a station
// without a label must show no album title at all, not "Jazz". Passing no label or no image hands
// an empty optional to the setter.
std::shared_ptr<ENTRadio> labelledStation(std::int64_t id, const char* title,
                                          std::optional<std::string> label,
                                          std::optional<std::string> image = std::nullopt) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(id);
    radio->setTitle(std::string(title));
    radio->setSubTitle(std::string("Jazz"));
    radio->setCityAndFrequency_aux(std::move(label));
    radio->setImageURL(std::move(image));
    return radio;
}

// The artist travels in the subtitle, which is where the tests expect the lock screen to find it.
// The song gets no id, so an identifier that is shown can only be the station's.
std::shared_ptr<ENTMusic> songBy(const char* title, const char* artist,
                                 std::optional<std::string> image = std::nullopt) {
    auto music = std::make_shared<ENTMusic>();
    music->setTitle(std::string(title));
    music->setSubTitle(std::string(artist));
    music->setImageURL(std::move(image));
    return music;
}

// The order of the members matters. The manager is declared last, so it is built once the label
// lookup, the server and the observer exist, and it is destroyed before them. The constructor's
// body runs after all of them, but still before a test can ask for a picture.
class NowPlayingTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    NowPlayingTest() {
        // The tests give a station the path /radios/905.png, while the answer is registered under
        // /tvos_radios/905.png, so the picture arrives only if the path is changed on the way. The
        // two sizes, 30 by 30 here and 50 by 50 for the song, tell which picture landed.
        images_.on("GET", "/tvos_radios/905.png",
                   Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(30, 30)});
        images_.on("GET", "/song.png",
                   Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(50, 50)});
    }

    ZKINowPlayingInfoCenterManager& lockScreen() { return manager_.instance(); }
    RemoteCommandCenter& commands() { return *RemoteCommandCenter::sharedCommandCenter(); }
    // What the centre shows.
    std::optional<NowPlayingInfo> shown() {
        // The information comes back by value and is empty while the centre holds none, so tests
        // assert that it is there before they read its fields.
        return platform::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
    }
    // Lets the 0.3 s wait run out.
    void publish() { harness().advance(ZKINowPlayingInfoCenterManager::kPublicationDelaySeconds); }
    // Runs the queues until the image loader's answers are in.
    void awaitImages() {
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on and fails at its own checks of the artwork.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)));
    }
    std::string image(const char* path) { return images_.url(path); }

    // Stations have only the labels the test gives them.
    ENTRadio::ScopedCityAndFrequencyLookupForTesting noLabels_{
        [](std::optional<std::int64_t>) { return std::nullopt; }};
    zkxtest::TestServer images_;
    // Counts the centre's change notifications, so a test can tell one publication from several
    // with the same content. It stands before the observer because the observer's lambda writes to
    // it.
    int publications_ = 0;
    platform::NotificationCenter::Token published_ =
        platform::NotificationCenter::defaultCenter().addObserver(
            platform::NowPlayingInfoCenter::kDidChangeNotification,
            [this](const platform::Notification&) { ++publications_; });
    ZKINowPlayingInfoCenterManager::ScopedSharedInstanceForTesting manager_{
        ZKINowPlayingInfoCenterManager::create()};
};

TEST_F(NowPlayingTest, ThreeUpdatesWithinTheWaitPublishOnceWithTheLastAndSetTheCommandsFirst) {
    const auto radio = labelledStation(905, "Jazz FM", "Paris 101.1");
    lockScreen().updateWithObject(radio, nullptr, std::string("Connecting"), true);
    // The updates come at 0, 0.2 and 0.4 s. A wait counted from the first alone would end at 0.3
    // s, so silence until 0.69 s shows that each update starts the wait again.
    harness().advance(0.2);
    lockScreen().updateWithObject(radio, nullptr, std::string("Buffering"), true);
    harness().advance(0.2);
    lockScreen().updateWithObject(radio, songBy("Song One", "Artist One"), std::nullopt, true);
    harness().advance(0.29);
    EXPECT_EQ(publications_, 0) << "published before the burst ended";
    // Until the wait ends, the gathered information is held in nowInfo(); publishing it empties
    // that again, as the check after the next step shows.
    ASSERT_TRUE(lockScreen().nowInfo());
    harness().advance(0.01);
    EXPECT_EQ(publications_, 1);
    EXPECT_FALSE(lockScreen().nowInfo()) << "nothing waits once published";
    // Comparing the whole structure also catches leftovers: neither of the two earlier messages
    // may remain, and no artwork may appear, since neither the station nor the song has an image.
    EXPECT_EQ(shown(), (NowPlayingInfo{.playbackRate = 1.0,
                                       .persistentIdentifier = "905",
                                       .title = "Jazz FM",
                                       .albumTitle = "Song One",
                                       .artist = "Artist One"}));
    // Two more seconds without an update must bring nothing, so no timer from the first two
    // updates is left to fire late.
    harness().advance(2);
    EXPECT_EQ(publications_, 1);

    // Before it: play and pause enabled, next only with a next object queued, each with the
    // do-nothing target.
    for (auto* command :
         {&commands().playCommand(), &commands().pauseCommand(), &commands().nextTrackCommand()}) {
        EXPECT_TRUE(command->hasTarget(Update::kDoNothingTarget));
        EXPECT_EQ(command->targetCount(), 1u) << "the target is added once, whatever the publications";
    }
    EXPECT_TRUE(commands().playCommand().isEnabled());
    EXPECT_TRUE(commands().pauseCommand().isEnabled());
    // This test never gives the sound manager a queue, so there is no next object to skip to.
    EXPECT_FALSE(commands().nextTrackCommand().isEnabled());
}

TEST_F(NowPlayingTest, UpdatesThatKeepComingArePublishedOneSecondAfterTheFirst) {
    // The buffering percentage, ten times a second: what waits shows all the same.
    const auto radio = labelledStation(905, "Jazz FM", "Paris 101.1");
    // Updates come at 0, 0.1 and so on up to 0.9 s, each well inside the 0.3 s wait, which
    // therefore never runs out by itself. The count is still zero at 0.9 s, and the loop's last
    // advance reaches 1.0 s, where the limit forces the publication.
    for (int tenth = 0; tenth < 10; ++tenth) {
        EXPECT_EQ(publications_, 0) << tenth;
        lockScreen().updateWithObject(radio, nullptr, std::string("Buffering"), true);
        harness().advance(0.1);
    }
    EXPECT_EQ(publications_, 1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->albumTitle, "Buffering");

    // The next burst counts from its own first update.
    lockScreen().updateWithObject(radio, nullptr, std::string("Buffering"), true);
    // This burst's second update comes 0.2 s after its first and restarts the wait, so it
    // publishes at 0.5 s, well under the limit. If the limit still counted from the first burst,
    // it would already have passed and the "Buffering" message would have gone out early.
    harness().advance(0.2);
    lockScreen().updateWithObject(radio, songBy("Song One", "Artist One"), std::nullopt, true);
    harness().advance(0.29);
    EXPECT_EQ(publications_, 1);
    harness().advance(0.01);
    EXPECT_EQ(publications_, 2);
    EXPECT_EQ(shown()->albumTitle, "Song One");
    EXPECT_EQ(shown()->artist, "Artist One");
}

// Each row is one combination of item, song and message. A message that isn't empty beats the song
// and drops the artist, the song beats the item's own text, and an empty message counts as none.
TEST_F(NowPlayingTest, TheAlbumTitleAndTheArtistFollowTheMessageTheSongAndTheItem) {
    auto episodeShow = std::make_shared<ENTPodcast>();
    episodeShow->setObjectID(31);
    episodeShow->setTitle(std::string("The Show"));
    episodeShow->setSubTitle(std::string("Weekly talk"));
    // Has no id, title or subtitle, to show what an item without any text leaves on the lock
    // screen.
    const auto nameless = std::make_shared<ENTPodcast>();
    // For the expected album title, an empty optional and an empty string differ: the first means
    // the key is left out, as for a station without a label, the second that it is present with no
    // text, as for no item.
    struct Case {
        const char* name;
        std::shared_ptr<ENTStreamableObject> object;
        std::shared_ptr<ENTMusic> song;
        std::optional<std::string> message;
        std::optional<std::string> album;
        std::optional<std::string> artist;
    };
    const auto radio = labelledStation(905, "Jazz FM", "Paris 101.1");
    // The case without an item has to stay last, because the checks after the loop read what it
    // published.
    const Case cases[] = {
        {"a station with a song", radio, songBy("Song One", "Artist One"), std::nullopt, "Song One",
         "Artist One"},
        {"a station alone", radio, nullptr, std::nullopt, "Paris 101.1", std::nullopt},
        {"a station without a label", labelledStation(906, "News FM", std::nullopt), nullptr, std::nullopt,
         std::nullopt, std::nullopt},
        {"a message over the song", radio, songBy("Song One", "Artist One"), "Connecting", "Connecting",
         std::nullopt},
        {"an empty message", radio, songBy("Song One", "Artist One"), "", "Song One", "Artist One"},
        {"another item", episodeShow, nullptr, std::nullopt, "Weekly talk", std::nullopt},
        {"an item without subtitle", nameless, nullptr, std::nullopt, "", std::nullopt},
        {"no item", nullptr, nullptr, std::nullopt, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lockScreen().updateWithObject(c.object, c.song, c.message, false);
        // Letting the wait run out in each round keeps the cases apart; otherwise they would
        // gather into one burst and only the last would be shown.
        publish();
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->albumTitle, c.album);
        EXPECT_EQ(shown()->artist, c.artist);
        // Each case passes false for playing, so the rate is 0.0 whatever the text says.
        EXPECT_EQ(shown()->playbackRate, 0.0);
    }
    // Without id and title those keys are left out.
    EXPECT_FALSE(shown()->persistentIdentifier);
    EXPECT_FALSE(shown()->title);
    // The counterpart to the missing keys: an item with both values brings them back, with the
    // number 31 written as the text "31".
    lockScreen().updateWithObject(episodeShow, nullptr, std::nullopt, true);
    publish();
    EXPECT_EQ(shown()->persistentIdentifier, "31");
    EXPECT_EQ(shown()->title, "The Show");
}

TEST_F(NowPlayingTest, APauseKeepsTheTitleAndTheArtworkAtRateZeroWithAnEmptyAlbumTitle) {
    const auto radio = labelledStation(905, "Jazz FM", "Paris 101.1", image("/radios/905.png"));
    lockScreen().updateWithObject(radio, nullptr, std::nullopt, true);
    // The pictures are awaited before the clock moves on, so that the information can already
    // carry the artwork when it is published.
    awaitImages();
    publish();
    ASSERT_TRUE(shown());
    // A station's television picture.
    EXPECT_EQ(images_.requestsTo("/tvos_radios/905.png").size(), 1u);
    EXPECT_EQ(shown()->artwork.size(), (ui::Size{30, 30}));
    EXPECT_EQ(shown()->albumTitle, "Paris 101.1");

    // Only the playing state is passed here. The title, identifier and artwork must be carried
    // over from the earlier information, while the album title is emptied instead of falling back
    // to the label "Paris 101.1".
    lockScreen().updatePlayerState(false);
    publish();
    EXPECT_EQ(shown()->playbackRate, 0.0);
    EXPECT_EQ(shown()->albumTitle, "");
    EXPECT_EQ(shown()->title, "Jazz FM");
    EXPECT_EQ(shown()->persistentIdentifier, "905");
    EXPECT_EQ(shown()->artwork.size(), (ui::Size{30, 30}));

    // Inside the wait the state builds on what waits, not on what is shown.
    const int before = publications_;
    lockScreen().updateWithObject(labelledStation(906, "News FM", "Lyon 99.0"), nullptr, std::nullopt, true);
    // The station 906 has not been published yet when the pause arrives. Building on what is shown
    // would bring back "Jazz FM", so the title "News FM" proves that the waiting information was
    // used, and the two calls make one publication.
    lockScreen().updatePlayerState(false);
    publish();
    EXPECT_EQ(publications_, before + 1);
    EXPECT_EQ(shown()->title, "News FM");
    EXPECT_EQ(shown()->playbackRate, 0.0);
}

TEST_F(NowPlayingTest, TheSongsArtworkWinsAndAnEarlierItemsArtworkNeverLandsOnALaterOne) {
    const auto radio = labelledStation(905, "Jazz FM", "Paris 101.1", image("/radios/905.png"));
    // Both the station and the song have a picture, so the 50 by 50 size below identifies the
    // song's.
    lockScreen().updateWithObject(radio, songBy("Song One", "Artist One", image("/song.png")), std::nullopt,
                                  true);
    awaitImages();
    publish();
    EXPECT_EQ(shown()->artwork.size(), (ui::Size{50, 50}));
    // The station's picture is not even requested when the song has its own, rather than being
    // loaded and then replaced.
    EXPECT_TRUE(images_.requestsTo("/tvos_radios/905.png").empty());

    // The station's picture is still on its way when another station without one is shown.
    lockScreen().updateWithObject(radio, nullptr, std::nullopt, true);
    // The queues do not run between these two updates, so the first station's answer cannot be
    // handled before the second has taken its place. Waiting for the images afterwards gives the
    // late picture its chance to land wrongly.
    lockScreen().updateWithObject(labelledStation(906, "News FM", "Lyon 99.0"), nullptr, std::nullopt, true);
    awaitImages();
    publish();
    EXPECT_EQ(shown()->title, "News FM");
    EXPECT_FALSE(shown()->artwork) << "the earlier station's picture landed on the later one";

    // A picture that cannot be loaded leaves the information as it was.
    lockScreen().updateWithObject(labelledStation(907, "Far FM", std::nullopt, image("/radios/missing.png")),
                                  nullptr, std::nullopt, true);
    // The fixture registers no answer for this picture. The title must still be published, with
    // the artwork left empty.
    awaitImages();
    publish();
    EXPECT_EQ(shown()->title, "Far FM");
    EXPECT_FALSE(shown()->artwork);
}

TEST_F(NowPlayingTest, LikeAndDislikeFollowTheFavouriteOfTheItemPlaying) {
    for (auto* command : {&commands().likeCommand(), &commands().dislikeCommand()})
        EXPECT_EQ(command->localizedTitle(), command->localizedShortTitle());
    // The titles are in place as soon as the manager exists, before any update.
    EXPECT_EQ(commands().likeCommand().localizedTitle(), "Add to Favorites");
    EXPECT_EQ(commands().dislikeCommand().localizedTitle(), "Remove from Favorites");

    // Nothing playing: nothing to add.
    EXPECT_EQ(commands().likeCommand().choose(), RemoteCommand::Status::NoActionableNowPlayingItem);

    const auto favorites = ZKUFavoritesManager::sharedManager();
    // A station of the catalogue, which the favourites list by.
    const auto radio = ZKXDataProvider::radioWithID(1);
    ASSERT_TRUE(radio);
    // The sound manager is given the station as well as the lock screen: the choice above, made
    // with no current object, found nothing to act on.
    ZKUSoundManager::sharedInstance()->setCurrentPlayingObject(radio);
    favorites->addToFavorite(radio, ZKUFavoritesManager::Synchronise::No);
    lockScreen().updateWithObject(radio, nullptr, std::nullopt, true);
    // The test does not let the wait run out here, so these two commands must be right without a
    // publication, unlike the next track command.
    EXPECT_TRUE(commands().dislikeCommand().isEnabled());
    EXPECT_FALSE(commands().likeCommand().isEnabled());

    EXPECT_EQ(commands().dislikeCommand().choose(), RemoteCommand::Status::Success);
    // Choosing a command changes the favourites, and the pair swaps at once, without another
    // update from the test. Choosing like then takes the same path back, so exactly one of the two
    // is enabled after each step.
    EXPECT_FALSE(favorites->isFavorite(radio));
    EXPECT_TRUE(commands().likeCommand().isEnabled());
    EXPECT_FALSE(commands().dislikeCommand().isEnabled());

    EXPECT_EQ(commands().likeCommand().choose(), RemoteCommand::Status::Success);
    EXPECT_TRUE(favorites->isFavorite(radio));
    EXPECT_TRUE(commands().dislikeCommand().isEnabled());
    EXPECT_FALSE(commands().likeCommand().isEnabled());
}

TEST_F(NowPlayingTest, TheNextTrackCommandFollowsTheQueueAtEachPublication) {
    ZKUSoundManager::Objects songs;
    for (std::int64_t id : {1, 2}) {
        auto top = std::make_shared<ENTTop>();
        top->setObjectID(id);
        songs.push_back(top);
    }
    const auto sound = ZKUSoundManager::sharedInstance();
    // With two objects queued the first is current and the second is left as the next one, which
    // the assertion confirms before the command is checked.
    sound->playObjects(songs);
    ASSERT_TRUE(sound->hasNextObjectToPlay());
    lockScreen().updateWithObject(songs[0], nullptr, std::nullopt, true);
    publish();
    EXPECT_TRUE(commands().nextTrackCommand().isEnabled());

    // A queue of one leaves nothing to follow. The change reaches the command through a mere state
    // update, so the queue must be read again at publication and not only when a new item is
    // given.
    sound->playObjects(ZKUSoundManager::Objects{songs[1]});
    lockScreen().updatePlayerState(true);
    publish();
    EXPECT_FALSE(commands().nextTrackCommand().isEnabled());
}

}  // namespace
