// The full player alone in a window on a virtual clock, with the real sound manager, favourites and
// catalogue, song artwork from a loopback server: the history and the previous button, the welcome
// look, next or scan by the item's class, the song panel and its artwork, the seek row, the share texts
// and the share sheet, and the store address of the buy buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/entities/ENTAppMusic.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AdServicesManager.h"
#include "app/player/ShareText.h"
#include "app/player/ZKIExpandedPlayer.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/controllers/ActivitySheet.h"
#include "platform/ui/views/Window.h"
#include "playback/ZKUSoundManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/app/PlayerTestSupport.h"
#include "tests/support/PngHeader.h"
#include "tests/support/TestServer.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ShellEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using app::test::event;
using app::test::TrackerHit;
using F = ZKIFeebackManager;
using Object = ZKIPlayerView::Object;

// Not in the catalogue: the stream manager finds no stream for them and stays quiet.
using apptest::station;

std::shared_ptr<ENTPodcast> podcast(std::int64_t id) {
    auto show = std::make_shared<ENTPodcast>();
    show->setObjectID(id);
    show->setTitle(std::string("The Show"));
    return show;
}

// Builds an episode 65 s into its 1800 s. The seek test relies on these figures: 65 s reads "1:05"
// and the 1735 s left read "-28:55". A null show is allowed and gives an episode without a
// podcast.
std::shared_ptr<ENTPodcastEpisode> episode(std::int64_t id, const std::shared_ptr<ENTPodcast>& show) {
    auto item = std::make_shared<ENTPodcastEpisode>();
    item->setObjectID(id);
    item->setTitle(std::string("Episode ") + std::to_string(id));
    item->setParentPodcast(show);
    // The .invalid domain is reserved and never resolves, so no audio can be fetched from this
    // address.
    item->setStreamURL(std::string("https://podcasts.invalid/") + std::to_string(id) + ".mp3");
    item->setTotalTime(1800);
    item->setElapsedTime(65);
    return item;
}

// Every song built here carries the id 4242, so two of them differ by title, artwork or store
// address but not by id. An omitted image or store address is passed on as an empty optional, not
// as an empty string.
std::shared_ptr<ENTMusic> song(const std::string& title, const std::optional<std::string>& imageURL = {},
                               const std::optional<std::string>& store = {}) {
    auto music = std::make_shared<ENTMusic>();
    music->setObjectID(4242);
    music->setTitle(title);
    music->setSubTitle(std::string("Artist One"));
    music->setImageURL(imageURL);
    music->setItunesUrl(store);
    return music;
}

// Records what the full player asks of its owner.
class Owner : public ZKIExpandedPlayerDelegate {
public:
    void closeExpandedPlayer() override { ++closes; }
    void presentShareViewController(const std::shared_ptr<ui::ViewController>& share) override {
        // The cast gives null when the controller is not an activity sheet. The entry is still
        // added, so the size of the list counts the requests, and a test has to check the pointer
        // before it reads the sheet.
        shared.push_back(std::dynamic_pointer_cast<ui::ActivitySheet>(share));
    }
    int closes = 0;
    std::vector<std::shared_ptr<ui::ActivitySheet>> shared;
};

// Puts one full player in the window of the shell environment. The environment is a base class, so
// it is ready before any member is built, and the constructor body then wires the player to the
// server, the owner and the call log. Tests drive the player through its own methods or by taps on
// identifiers, and read the results from its views, from the owner and from the reports in the
// call log.
class ZKIExpandedPlayerTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    explicit ZKIExpandedPlayerTest(ui::Device device = ui::Device::phone(320, 568))
        : ShellEnvironment(device) {
        // Two fixed answers for the artwork tests: an image that arrives, 40 by 40, and below it a
        // 404 that makes the loader fail without leaving the machine.
        server_.on("GET", "/art.png",
                   zkxtest::Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(40, 40)});
        server_.on("GET", "/broken.png", zkxtest::Answer{.status = 404, .body = "gone"});
        player_ = ZKIExpandedPlayer::make({0, 66, 320, 498});
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        harness().window()->addSubview(player_);
        harness().settle();
        player_->setDelegate(owner_);
        // Cleared last, so that what the set-up itself logged, such as the tracker made above,
        // does not show up in the exact lists that hits() is compared with.
        callLog().clear();
    }

    // Returns the reports sent since the log was last cleared, in order and without those about
    // interstitials. Tests compare the whole list, so an extra, missing or reordered report fails
    // them.
    std::vector<TrackerHit> hits() {
        auto sent = app::test::sentHits(callLog());
        std::erase_if(sent, app::test::isInterstitialReport);
        return sent;
    }
    // Keeps the order of the history, oldest first, so the last id is the item the previous button
    // would play.
    std::vector<std::optional<std::int64_t>> historyIds() {
        std::vector<std::optional<std::int64_t>> ids;
        for (const auto& item : player_->history()) ids.push_back(item->objectID());
        return ids;
    }
    // Runs the main queue until the image loader's answers have all come back.
    void loadImages() {
        // The loopback server answers in real time, which advancing the harness's clock does not
        // wait for, hence a run of the main queue with a time limit. A failed assertion here
        // leaves only this helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(
            platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(std::chrono::seconds(20))))
            << "waited for the artwork";
        harness().settle();
    }

    zkxtest::TestServer server_;
    std::shared_ptr<sdk::CallLog> steps_ = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    // Stands in for the shared ads manager for as long as the fixture lives. It is built from
    // steps_, so it has to be declared after it, and that log is separate from the callLog() that
    // hits() reads.
    AdServicesManager::ScopedSharedInstanceForTesting ads_{std::make_shared<AdServicesManager>(steps_)};
    std::shared_ptr<ZKIExpandedPlayer> player_;
    std::shared_ptr<Owner> owner_ = std::make_shared<Owner>();
};

TEST_F(ZKIExpandedPlayerTest, PreviousStepsBackThroughTheItemsShownBefore) {
    const auto sound = ZKUSoundManager::sharedInstance();
    const auto a = station(901, "Station A");
    const auto b = station(902, "Station B");
    const auto c = station(903, "Station C");
    // At start: nothing shown yet, the previous cell dimmed but active.
    player_->configureInfoWithObject(nullptr);
    EXPECT_EQ(player_->prevView()->alpha(), 0.7);
    EXPECT_TRUE(player_->prevRadioButton()->isEnabled());

    // The empty history takes the first item shown again; each new loading of it after that (it is
    // shown once more) does not push it twice.
    for (int shown = 0; shown < 3; ++shown) player_->configureInfoWithObject(a);
    // The first showing only remembers A as the item to add. The second pushes it because the
    // history is empty, and the third finds A already last and adds nothing.
    EXPECT_EQ(historyIds(), std::vector<std::optional<std::int64_t>>{901});
    // An item enters the history when the one after it shows. Showing B would push A, which is
    // already last, so nothing is added; showing C then pushes B, giving 901, 902.
    player_->configureInfoWithObject(b);
    player_->configureInfoWithObject(c);
    EXPECT_EQ(historyIds(), (std::vector<std::optional<std::int64_t>>{901, 902}));
    EXPECT_EQ(player_->prevView()->alpha(), 1);

    // Previous plays B and forgets C, which is not pushed when B shows.
    harness().tap("expandedPlayer.prevRadioButton");
    EXPECT_EQ(sound->currentPlayingObject(), b);
    // C was waiting to be pushed by the next item. Were it not forgotten here, showing B would put
    // C in the history and the next tap would go forward to C instead of back to A.
    EXPECT_FALSE(player_->objToAddHistory());
    player_->configureInfoWithObject(b);
    // B left the history when it was played, so only A remains for the second tap, which empties
    // the list and dims the cell again.
    EXPECT_EQ(historyIds(), std::vector<std::optional<std::int64_t>>{901});
    harness().tap("expandedPlayer.prevRadioButton");
    EXPECT_EQ(sound->currentPlayingObject(), a);
    player_->configureInfoWithObject(a);
    EXPECT_TRUE(player_->history().empty());
    EXPECT_EQ(player_->prevView()->alpha(), 0.7);
    // With an empty history the button only reports itself.
    harness().tap("expandedPlayer.prevRadioButton");
    EXPECT_EQ(sound->currentPlayingObject(), a);
    // Three taps, three reports: the one with nothing to go back to counts like the others.
    EXPECT_EQ(hits(), std::vector<TrackerHit>(3, event("PLAYER", "DETAIL", F::kClickedPrevButton)));
    harness().settle();
    sound->stopCurrentPlayingObject();
}

// An item is pushed unless it equals the last one in the history, and an episode there counts as
// its podcast for that comparison. The cases vary the item that follows episode 701 of podcast 50.
TEST_F(ZKIExpandedPlayerTest, AnEpisodeInTheHistoryIsComparedAsItsPodcast) {
    const auto show = podcast(50);
    struct Case {
        const char* name;
        Object next;
        bool pushed;
    };
    // Only the podcast itself counts as a repeat. Episode 702 shares the podcast but is not the
    // podcast, the station has the id 50 but another class, and episode 703 has no podcast to
    // match.
    const std::vector<Case> cases = {
        {"its podcast", show, false},
        {"another episode of it", episode(702, show), true},
        {"a station of the podcast's id", station(50, "Station 50"), true},
        {"an episode without podcast", episode(703, nullptr), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // History: [station, episode 701]; the item shown then is `c.next`, pushed or not when the
        // following item shows.
        auto fresh = ZKIExpandedPlayer::make({0, 0, 320, 498});
        // Each showing pushes the item before it: 701 pushes the first station, c.next pushes 701,
        // and the last station decides on c.next. That makes three entries if it is pushed and two
        // if not.
        fresh->configureInfoWithObject(station(1, "First"));
        fresh->configureInfoWithObject(episode(701, show));
        fresh->configureInfoWithObject(c.next);
        fresh->configureInfoWithObject(station(2, "Last"));
        // Fatal on a mismatch, because the next line reads back() and the entry at index 1, which
        // a shorter history would not have.
        ASSERT_EQ(fresh->history().size(), c.pushed ? 3u : 2u);
        EXPECT_EQ(fresh->history().back(), c.pushed ? c.next : fresh->history()[1]);
    }
    // An episode without podcast in the history takes anything after it.
    auto fresh = ZKIExpandedPlayer::make({0, 0, 320, 498});
    fresh->configureInfoWithObject(episode(703, nullptr));
    // The same id again, yet it is added when the null item shows: the episode in the history has
    // no podcast, so nothing can equal it. A station shown this way would leave one entry, as in
    // the test above.
    fresh->configureInfoWithObject(episode(703, nullptr));
    fresh->configureInfoWithObject(nullptr);
    EXPECT_EQ(fresh->history().size(), 2u);
}

TEST_F(ZKIExpandedPlayerTest, WithoutAnItemThePlayerWelcomesAndOnlyScanIsActive) {
    // The welcome look is the same for no item and for an untitled one, except that favourite,
    // share and play are active only when there is an item to act on. Scan is active in both.
    const auto checkWelcome = [this](bool buttonsActive) {
        EXPECT_EQ(player_->radioTitleLabel()->text(), "Welcome to Orbelin");
        EXPECT_EQ(player_->radioSubtitleLabel()->text(), "");
        EXPECT_EQ(player_->radioFavButton()->isEnabled(), buttonsActive);
        EXPECT_EQ(player_->radioShareButton()->isEnabled(), buttonsActive);
        EXPECT_EQ(player_->playButton()->button()->isEnabled(), buttonsActive);
        EXPECT_EQ(player_->playButton()->alpha(), buttonsActive ? 1 : 0.7);
        EXPECT_EQ(player_->scanLabel()->text(), "Scan");
        EXPECT_TRUE(player_->scanRadioButton()->isEnabled());
        EXPECT_EQ(player_->scanView()->alpha(), 1);
    };
    // Gives the subtitle a text first, so that the empty subtitle checked afterwards proves that
    // showing the item cleared it.
    player_->updateMessage("Connecting");
    player_->configureInfoWithObject(nullptr);
    checkWelcome(false);
    EXPECT_EQ(player_->radioImageView()->image().name(), "listPlaceholder");
    EXPECT_EQ(player_->previousLabel()->text(), "Previous");
    // The song panel starts hidden, the play button is the full player's, outlined.
    EXPECT_EQ(player_->metadataView()->alpha(), 0);
    EXPECT_EQ(player_->playButton()->type(), ZKIGlobalPlayButton::kDetailPlayer);
    EXPECT_EQ(player_->playButton()->layer().borderWidth(), 1);
    EXPECT_EQ(player_->equalizerButton()->image().name(), "eq");

    // An item without a title, or with an empty one, is welcomed too, with its buttons active.
    for (const auto& title : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(title ? "an empty title" : "no title");
        auto untitled = std::make_shared<ENTRadio>();
        untitled->setTitle(title);
        player_->updateMessage("Connecting");
        player_->configureInfoWithObject(untitled);
        checkWelcome(true);
    }

    // A station: its title, then its city and frequency once it plays.
    player_->configureInfoWithObject(station(905, "Jazz FM"));
    EXPECT_EQ(player_->radioTitleLabel()->text(), "Jazz FM");
    // The subtitle is checked only after this call, since city and frequency appear when the
    // station plays and not when it is merely shown.
    player_->didStartPlaying();
    EXPECT_EQ(player_->radioSubtitleLabel()->text(), "Paris 101.1");
}

// Checks how class and play list together choose the second button. Type 2 is an active "Next",
// type 1 an active "Scan" and type 0 a dimmed "Next". Songs fall back to scanning when the list
// has no next item, an episode has nothing to scan to and is disabled, and a station scans even
// when a next item exists.
TEST_F(ZKIExpandedPlayerTest, NextOrScanAndTheShareImageFollowTheItemsClass) {
    const auto sound = ZKUSoundManager::sharedInstance();
    const auto show = podcast(50);
    auto top = std::make_shared<ENTTop>();
    top->setObjectID(77);
    top->setTitle(std::string("Chart Song"));
    struct Case {
        const char* name;
        Object item;
        bool nextInList;
        int type;
        const char* word;
        bool enabled;
        const char* shareImage;
    };
    const std::vector<Case> cases = {
        {"chart song with a next", top, true, 2, "Next", true, "global_player_buy"},
        {"chart song without", top, false, 1, "Scan", true, "global_player_buy"},
        {"kept chart song", song("Kept"), false, 1, "Scan", true, "global_player_buy"},
        {"episode with a next", episode(701, show), true, 2, "Next", true, "global_player_share"},
        {"episode without", episode(701, show), false, 0, "Next", false, "global_player_share"},
        {"station", station(905, "Jazz FM"), true, 1, "Scan", true, "global_player_share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The item goes first and the chart song after it, so there is something to go on to. The
        // list has to be set before the item is shown, because the button is chosen while the item
        // is being configured.
        sound->setPlayingObjects(c.nextInList ? ZKUSoundManager::Objects{c.item, top}
                                              : ZKUSoundManager::Objects{});
        player_->configureInfoWithObject(c.item);
        EXPECT_EQ(player_->scanButtonType(), c.type);
        EXPECT_EQ(player_->scanLabel()->text(), c.word);
        EXPECT_EQ(player_->scanRadioButton()->isEnabled(), c.enabled);
        EXPECT_EQ(player_->scanView()->alpha(), c.enabled ? 1 : 0.7);
        // The picture follows the class alone: neither the chart song nor the kept song has a
        // store address here, and both still get the buy image.
        EXPECT_EQ(player_->radioShareButton()->image().name(), c.shareImage);
    }
    // Any other type is only stored.
    player_->setScanButtonType(7);
    EXPECT_EQ(player_->scanButtonType(), 7);
    // The label still reads "Scan" from the station, the last case above. Reordering the cases so
    // that an episode comes last would change the word expected here.
    EXPECT_EQ(player_->scanLabel()->text(), "Scan");
    sound->setPlayingObjects({});
}

TEST_F(ZKIExpandedPlayerTest, TheSuggestionsFollowTheItemAndScanPlaysTheFirst) {
    // A station of a country of the test's own: with the service out of reach, the suggestions of a
    // station of that country.
    ASSERT_TRUE(ZKXDatabaseWrapper::sharedInstance().executeUpdate(
        "INSERT INTO radio(id, ord, country, name, hidden) VALUES (?, 1, ?, 'Next FM', 0)", {8001, 9001}));
    const auto main = std::make_shared<app::test::FakeMainViewController>();
    const auto strip = player_->suggestionsCollectionView();
    strip->setMainDelegate(main);
    // The label over covers as wide as five fit in the width: (320 - 5) / 5.
    EXPECT_FALSE(player_->suggestionsView()->isHidden());
    // The parts add up to 97, of which 63 is the side of a cover: 320 less 5, divided by 5.
    EXPECT_EQ(harness().constraint("expandedPlayer.heightSuggestionViewConstraint")->constant(),
              4 + 18 + 12 + 63);
    EXPECT_EQ(strip->frame().size.height, 63);

    // Nothing to scan to: nothing happens.
    player_->configureInfoWithObject(nullptr);
    // The null item leaves the strip without suggestions, so the scan has no first item to hand to
    // the main controller.
    player_->scanRadioButtonAction();
    EXPECT_TRUE(main->calls().empty());

    auto radio = station(905, "Jazz FM");
    // The country must be set before the station is shown, since showing it is what makes the
    // strip look for suggestions, here those of country 9001.
    radio->setCountryID(9001);
    player_->configureInfoWithObject(radio);
    EXPECT_EQ(strip->object(), radio);
    // The suggestions arrive later through the main queue. Scanning before they are there would do
    // nothing, as in the null case above.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !strip->data().empty(); },
                                            platform::RunLoop::scaledTimeout(std::chrono::seconds(20))));
    player_->scanRadioButtonAction();
    // Scanning does not start the sound itself: it passes the first suggestion to the main
    // controller as a selection. The check is fatal because the next line reads the first call.
    ASSERT_EQ(main->operations(), std::vector<std::string>{"streamableObjectSelected"});
    EXPECT_EQ(main->calls()[0].objects.at(0)->objectID(), 8001);
}

class ZKIExpandedPlayerSmallPhoneTest : public ZKIExpandedPlayerTest {
protected:
    // Only the device changes, from 568 to 480 points high. The player gets the same 498 point
    // frame as in the other tests, so the missing suggestions come from the device and not from
    // the player's own size.
    ZKIExpandedPlayerSmallPhoneTest() : ZKIExpandedPlayerTest(ui::Device::phone(320, 480)) {}
};

TEST_F(ZKIExpandedPlayerSmallPhoneTest, ASmallPhoneHasNoRoomForTheSuggestions) {
    EXPECT_TRUE(player_->suggestionsView()->isHidden());
    EXPECT_EQ(harness().constraint("expandedPlayer.heightSuggestionViewConstraint")->constant(), 0);
}

TEST_F(ZKIExpandedPlayerTest, TheSongPanelShowsOnlyOnceItsArtworkHasLoaded) {
    player_->configureInfoWithObject(station(905, "Jazz FM"));
    // Artwork that fails to load: title and buttons set, the panel stays hidden.
    player_->configureWithMetadata(song("Song Two", server_.url("/broken.png")));
    loadImages();
    // Lets a full slide's time pass, so that a panel which had wrongly begun to appear would be
    // visible by the check below.
    harness().advance(0.5);
    EXPECT_EQ(player_->metadataTitleLabel()->text(), "Song Two");
    EXPECT_EQ(player_->metadataSubtitleLabel()->text(), "Artist One");
    EXPECT_TRUE(player_->metadataFavButton()->isEnabled());
    EXPECT_EQ(player_->metadataView()->alpha(), 0);
    // Above the suggestions.
    const double side = player_->metadataImageView()->frame().size.height;
    // Makes sure that the layout has given the artwork a real size. With a side of 0 the
    // comparisons with it further down would prove nothing.
    EXPECT_GT(side, 100);
    EXPECT_EQ(player_->radioImageEqualHeightConstraint()->constant(), side);

    // Artwork that loads: the panel slides in within 0.5 s over a smaller station artwork.
    player_->configureWithMetadata(song("Song One", server_.url("/art.png")));
    loadImages();
    // The alpha has its final value as soon as the slide begins, while the animation is still
    // running. That is why the duration can be read before the clock is advanced.
    EXPECT_EQ(player_->metadataView()->alpha(), 1);
    EXPECT_EQ(player_->metadataView()->runningAnimation()->transition.duration, 0.5);
    EXPECT_EQ(player_->infoTopSpaceConstraint()->constant(), 0);
    // With the panel out, the station artwork shrinks to two fifths of the side it has alone; a
    // side of 150 would become 60.
    EXPECT_DOUBLE_EQ(player_->radioImageEqualHeightConstraint()->constant(), 0.4 * side);
    EXPECT_TRUE(player_->metadataImageView()->image());
    // Everything fits above the controls.
    harness().advance(0.5);
    // Gives the lower edge of a view in the coordinates of the info view, whatever view it is
    // nested in. It is used after the slide has ended, when the positions are final.
    const auto bottom = [this](const std::shared_ptr<ui::View>& view) {
        return view->convert(view->bounds(), player_->infoView().get()).maxY();
    };
    EXPECT_LE(bottom(player_->radioView()), player_->controlView()->frame().origin.y);

    // The song goes: the panel slides away and its artwork is cleared once it is out of sight.
    player_->configureWithMetadata(nullptr);
    EXPECT_EQ(player_->metadataView()->alpha(), 0);
    EXPECT_EQ(player_->radioImageEqualHeightConstraint()->constant(), side);
    EXPECT_FALSE(player_->metadataFavButton()->isEnabled());
    // Alpha and constraint change at once, but the image stays until the 0.5 s have run. Clearing
    // it straight away would leave an empty panel sliding out.
    EXPECT_TRUE(player_->metadataImageView()->image());
    harness().advance(0.5);
    EXPECT_FALSE(player_->metadataImageView()->image());
}

TEST_F(ZKIExpandedPlayerTest, TheSeekSliderFollowsTheEpisodeUntilHeldAndSeeksOnRelease) {
    const auto item = episode(701, podcast(50));
    // As the owner shows a new item: no song with it.
    player_->configureInfoWithObject(item);
    player_->configureWithMetadata(nullptr);
    // Loading: dimmed, no times.
    player_->setState(ZKIPlayerView::kConnecting);
    // The episode already has its length and position, yet the row shows neither until playing
    // begins.
    EXPECT_FALSE(player_->slideTimer()->isEnabled());
    EXPECT_EQ(player_->elapsedTimeLabel()->text(), "0:00");
    EXPECT_EQ(player_->slideTimer()->alpha(), 0.7);
    // Playing: the episode's range and position.
    player_->setState(ZKIPlayerView::kPlaying);
    const auto slider = player_->slideTimer();
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->maximumValue(), 1800);
    EXPECT_EQ(slider->value(), 65);
    EXPECT_EQ(player_->elapsedTimeLabel()->text(), "1:05");
    EXPECT_EQ(player_->remainingTimeLabel()->text(), "-28:55");
    EXPECT_EQ(player_->scrubbableView()->alpha(), 1);
    EXPECT_GT(player_->heightScrubbableViewConstraint()->constant(), 0);

    // Held: the position moves on, the slider does not jump; no seek until it is let go.
    slider->slideFromUser(ui::Slider::Slide::Begin, 900);
    EXPECT_TRUE(player_->scrubbableSliderIsEditing());
    slider->slideFromUser(ui::Slider::Slide::Change, 1000);
    // The player holds this same object, so changing it here is how playback moves on from 65 to
    // 70 s. While the slider is held, the update must leave both the slider at 1000 and the label
    // at "1:05".
    item->setElapsedTime(70);
    player_->updateScrubbablePlayerCurrentTime();
    EXPECT_EQ(slider->value(), 1000);
    EXPECT_EQ(player_->elapsedTimeLabel()->text(), "1:05");
    slider->slideFromUser(ui::Slider::Slide::End, 1000);
    EXPECT_FALSE(player_->scrubbableSliderIsEditing());
    // The episode still says 70, as nothing in the test moves it to 1000. The first update after
    // the release therefore follows the episode again, and 70 s reads "1:10".
    player_->updateScrubbablePlayerCurrentTime();
    EXPECT_EQ(slider->value(), 70);
    EXPECT_EQ(player_->elapsedTimeLabel()->text(), "1:10");

    // A station has no position to show.
    player_->configureInfoWithObject(station(905, "Jazz FM"));
    // Goes through idle so that playing is entered afresh for the station and not carried over
    // from the episode.
    player_->setState(ZKIPlayerView::kIdle);
    player_->setState(ZKIPlayerView::kPlaying);
    EXPECT_EQ(player_->elapsedTimeLabel()->text(), "0:00");
    EXPECT_EQ(player_->remainingTimeLabel()->text(), "0:00");
}

TEST_F(ZKIExpandedPlayerTest, TheShareTextFollowsTheItemsClassAndNamesTheLastStation) {
    const auto sound = ZKUSoundManager::sharedInstance();
    const auto last = ZKXDataProvider::radioWithID(1);
    ASSERT_TRUE(last && last->title());
    const std::string lastTitle = *last->title();
    constexpr std::int64_t kNotInTheCatalogue = 987654321;
    // The cases about a station that left the catalogue are only meaningful if this id really
    // finds nothing.
    ASSERT_EQ(ZKXDataProvider::radioWithID(kNotInTheCatalogue), nullptr);
    auto top = std::make_shared<ENTTop>();
    top->setTitle(std::string("Chart Song"));
    auto appMusic = std::make_shared<ENTAppMusic>();
    appMusic->setTitle(std::string("App Song"));
    // The message depends on three inputs: the item shown, the object playing and the last station
    // played. The last defaults to station 1, so only the cases without a usable one set it.
    struct Case {
        const char* name;
        Object item;
        Object current;
        std::string text;
        std::optional<std::int64_t> lastPlayed = 1;
    };
    // A song names a station only when one with a name is playing; if the song itself is playing,
    // it stands alone. With no last station, Jazz FM comes from the item shown or from the one
    // playing. The sentences about "this amazing music" use a curly apostrophe and the others a
    // straight one, and the comparison is exact.
    const std::vector<Case> cases = {
        {"nothing", nullptr, nullptr, "I'm listening to " + lastTitle + " with Orbelin!"},
        // Another station shown: the text still names the last station played.
        {"a station", station(905, "Jazz FM"), nullptr, "I'm listening to " + lastTitle + " with Orbelin!"},
        {"a chart song on a station", top, last,
         "I\u2019m listening to this amazing music Chart Song on " + lastTitle + " with Orbelin!"},
        {"a kept song on a station", song("Kept Song"), last,
         "I\u2019m listening to this amazing music Kept Song on " + lastTitle + " with Orbelin!"},
        {"a chart song alone", top, top, "I'm listening to Chart Song with Orbelin!"},
        {"an application track", appMusic, nullptr,
         "I\u2019m listening to this amazing music App Song with Orbelin!"},
        {"an episode", episode(701, podcast(50)), nullptr, ""},
        // No last station (the onboarding's try-out sets none, or it left the catalogue): the station
        // shown, and never an empty name.
        {"a station, none played", station(905, "Jazz FM"), nullptr, "I'm listening to Jazz FM with Orbelin!",
         std::nullopt},
        {"a station, the last one gone", station(905, "Jazz FM"), nullptr,
         "I'm listening to Jazz FM with Orbelin!", kNotInTheCatalogue},
        {"nothing, none played", nullptr, nullptr, "", std::nullopt},
        {"a station without a name, none played", station(906, ""), nullptr, "", std::nullopt},
        {"a chart song on a station, none played", top, station(905, "Jazz FM"),
         "I\u2019m listening to this amazing music Chart Song on Jazz FM with Orbelin!", std::nullopt},
        {"a chart song on a station without a name", top, station(906, ""),
         "I'm listening to Chart Song with Orbelin!", std::nullopt},
        {"an application track without a name", std::make_shared<ENTAppMusic>(), nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are shared state, so each case sets both, with an empty value where it has
        // none. Otherwise a case would inherit the station of the one before it.
        ZKUDefaults::setLastRadioPlayed(c.lastPlayed);
        sound->setCurrentPlayingObject(c.current);
        EXPECT_EQ(ShareText::shareMessage(c.item), c.text);
    }
    sound->setCurrentPlayingObject(nullptr);
}

TEST_F(ZKIExpandedPlayerTest, TheShareButtonSharesTextAndArtworkOnlyWhenBothExist) {
    ZKUDefaults::setLastRadioPlayed(1);
    const auto radio = ZKXDataProvider::radioWithID(1);
    player_->configureInfoWithObject(radio);
    harness().tap("expandedPlayer.radioShareButton");
    ASSERT_EQ(owner_->shared.size(), 1u);
    // A reference into the owner's list, which holds only while nothing more is added. The count
    // of 1 checked at the end of the test confirms that.
    const auto& sheet = owner_->shared[0];
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->items().size(), 3u);
    EXPECT_EQ(std::get<std::string>(sheet->items()[0]), ShareText::shareMessage(radio));
    EXPECT_EQ(std::get<ui::Image>(sheet->items()[1]).name(), player_->radioImageView()->image().name());
    // The product's link, which the English text leaves out, goes beside it.
    EXPECT_EQ(std::get<ui::ActivitySheet::Link>(sheet->items()[2]).url, ShareText::shareLink());
    EXPECT_FALSE(ShareText::shareLink().empty());
    EXPECT_EQ(sheet->subject(), "Listen with Orbelin");
    EXPECT_EQ(sheet->excludedActivityTypes().size(), 8u);
    // The tap is reported first, then the share and then the achievement. The last two are sent
    // only when there is something to share, as the second half of the test shows.
    EXPECT_EQ(hits(), (std::vector<TrackerHit>{event("PLAYER", "DETAIL", F::kClickedShareButton),
                                               event("SOCIAL", "SHARE", ""),
                                               event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_share")}));

    // No artwork image, or no text (an episode): only the tap's own report.
    callLog().clear();
    player_->radioImageView()->setImage(ui::Image());
    harness().tap("expandedPlayer.radioShareButton");
    // shareMessage() is empty for an episode, so here it is the missing text that stops the share,
    // where the tap before lacked the image.
    player_->configureInfoWithObject(episode(701, podcast(50)));
    harness().tap("expandedPlayer.radioShareButton");
    EXPECT_EQ(owner_->shared.size(), 1u);
    EXPECT_EQ(hits(), std::vector<TrackerHit>(2, event("PLAYER", "DETAIL", F::kClickedShareButton)));
}

TEST_F(ZKIExpandedPlayerTest, TheStoreAddressIsOpenedOnlyForTheStoresPageHosts) {
    // Replaces the deployment settings until the test ends, so that the expected addresses depend
    // on this token and this one host and not on the real configuration.
    platform::DeploymentSettings::ScopedReplacementForTesting settings(nlohmann::json{
        {"music_store", {{"affiliate_token", "1a2b3c"}, {"page_hosts", {"itunes.apple.com"}}}}});
    struct Case {
        const char* name;
        std::optional<std::string> store;
        std::optional<std::string> opened;
    };
    // An address is opened only if it is https and its whole host is in the list. In
    // "itunes.apple.com.example" the listed name is just the beginning of the host, and in the
    // form with "@" it is the user part, the host being store.example. The accepted address
    // already has a query, so the token is added with "&at=".
    const std::vector<Case> cases = {
        {"a store page", "https://itunes.apple.com/us/album/x?i=1&uo=4",
         "https://itunes.apple.com/us/album/x?i=1&uo=4&at=1a2b3c"},
        {"no address", std::nullopt, std::nullopt},
        {"an empty address", "", std::nullopt},
        {"plain http", "http://itunes.apple.com/us/album/x?i=1", std::nullopt},
        {"another host", "https://store.example/us/album/x?i=1", std::nullopt},
        {"a host that only starts like the store's", "https://itunes.apple.com.example/x?i=1", std::nullopt},
        {"the store's name as a user", "https://itunes.apple.com@store.example/x?i=1", std::nullopt},
        {"another scheme", "javascript:alert(1)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        callLog().clear();
        // The opener's list keeps growing over the cases, unlike the call log, which is cleared
        // for each. Hence the count before the press.
        const auto before = urlOpener().opened().size();
        // The song panel stays hidden without artwork: its button is pressed in code.
        player_->configureWithMetadata(song("Song One", std::nullopt, c.store));
        player_->metadataBuyButtonAction();
        // The press is reported in every case; the goal follows only when the store page was
        // opened.
        std::vector<TrackerHit> expected{event("PLAYER", "DETAIL", F::kClickedBuySongButton)};
        if (c.opened) {
            ASSERT_EQ(urlOpener().opened().size(), before + 1);
            EXPECT_EQ(urlOpener().opened().back().back(), *c.opened);
            expected.push_back(event("GOAL_REACHED", "FOLLOWED_ITUNES_LINK", ""));
        } else {
            EXPECT_EQ(urlOpener().opened().size(), before);
        }
        EXPECT_EQ(hits(), expected);
    }

    // A chart song's share button buys it.
    auto top = std::make_shared<ENTTop>();
    top->setItunesUrl(std::string("https://itunes.apple.com/us/album/y?i=2"));
    player_->configureInfoWithObject(top);
    harness().tap("expandedPlayer.radioShareButton");
    EXPECT_EQ(urlOpener().opened().back().back(), "https://itunes.apple.com/us/album/y?i=2&at=1a2b3c");
    // For a chart song the button leads to the store instead of the share sheet, so the owner is
    // asked for nothing.
    EXPECT_TRUE(owner_->shared.empty());
}

TEST_F(ZKIExpandedPlayerTest, TheFavouriteButtonsToggleTheStationAndTheSong) {
    const auto radio = ZKXDataProvider::radioWithID(1);
    ASSERT_TRUE(radio);
    const auto favorites = ZKUFavoritesManager::sharedManager();
    player_->configureInfoWithObject(radio);
    player_->configureWithMetadata(song("Song One"));
    harness().tap("expandedPlayer.radioFavButton");
    EXPECT_TRUE(favorites->isFavorite(radio));
    EXPECT_EQ(player_->radioFavButton()->image().name(), "global_player_fav_selected");
    // The song has no artwork, so its panel is hidden and the button cannot be tapped.
    // metadataObj() then gives the song held by the player, which must now be a favourite.
    player_->metadataFavButtonAction();
    EXPECT_TRUE(favorites->isFavorite(player_->metadataObj()));
    EXPECT_EQ(player_->metadataFavButton()->image().name(), "global_player_fav_selected");
    harness().tap("expandedPlayer.radioFavButton");
    EXPECT_FALSE(favorites->isFavorite(radio));
    EXPECT_EQ(player_->radioFavButton()->image().name(), "global_player_fav_unselected");
    // Adding and removing a station send the same report, so the first and third entries are
    // equal. The song's button has a label of its own.
    EXPECT_EQ(hits(), (std::vector<TrackerHit>{event("PLAYER", "DETAIL", F::kClickedFavoriteButton),
                                               event("PLAYER", "DETAIL", F::kClickedFavoriteMetadataButton),
                                               event("PLAYER", "DETAIL", F::kClickedFavoriteButton)}));

    // The close bar asks the owner; the tablet has none.
    harness().tap("expandedPlayer.closeButton");
    EXPECT_EQ(owner_->closes, 1);
    // The bar is hidden and its height also goes to 0, so that it takes up no room in the layout.
    player_->hideCloseButton();
    EXPECT_TRUE(player_->closeView()->isHidden());
    EXPECT_EQ(player_->closeViewHeightConstraint()->constant(), 0);
}

}  // namespace
