// The mini player alone in a window on a virtual clock, with the real sound manager, favourites and
// catalogue: the welcome look, the subtitle's forms, the heart, the play button's state, the touch
// feedback and the touch-up, the favourite and equaliser buttons, and what a tap on the play button
// does to the engine.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AdServicesManager.h"
#include "app/player/ZKIMinimizedPlayer.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKXStreamManager.h"
#include "screens/settings/ZKIAudioEqualizerViewController.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/support/app/ShellEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using app::test::event;
using app::test::TrackerHit;
using F = ZKIFeebackManager;

// Stands in for the screen that owns the bar. The count is public so that a test can put it back
// to zero between touches.
class ExpandCounter : public ZKIMinimizedPlayerDelegate {
public:
    void expandPlayer() override { ++expansions; }
    int expansions = 0;
};

// The subtitle "Jazz" differs from the city and frequency on purpose: when the bar reads "Paris
// 101.1", it is clear which of the two fields it took.
std::shared_ptr<ENTRadio> stationAt(std::int64_t id, const char* title, const char* cityAndFrequency) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(id);
    radio->setTitle(std::string(title));
    radio->setSubTitle(std::string("Jazz"));
    radio->setCityAndFrequency_aux(std::string(cityAndFrequency));
    return radio;
}

// The times are in seconds: 65 of 1800 is what the bar writes as 1:05/30:00. The show's title is
// the line expected before the episode plays.
std::shared_ptr<ENTPodcastEpisode> episode() {
    auto show = std::make_shared<ENTPodcast>();
    show->setTitle(std::string("The Show"));
    auto item = std::make_shared<ENTPodcastEpisode>();
    item->setObjectID(7001);
    item->setTitle(std::string("Episode 12"));
    item->setParentPodcast(show);
    item->setTotalTime(1800);
    item->setElapsedTime(65);
    return item;
}

class ZKIMinimizedPlayerTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    ZKIMinimizedPlayerTest() {
        bar_ = ZKIMinimizedPlayer::make({0, 500, 320, 46});
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        harness().window()->addSubview(bar_);
        harness().settle();
        bar_->setDelegate(expansions_);
        // Clears what building the bar and setting up the tracker logged, so that the hits a test
        // reads are its own.
        callLog().clear();
    }

    std::string title() { return bar_->titleLabel()->text(); }
    std::string subtitle() { return bar_->subTitleLabel()->text(); }
    std::string heart() { return bar_->favoriteImageView()->image().name(); }
    // Reads the ad manager's own log, which is separate from callLog(). The constructor's clearing
    // does not touch it, and the kinds add up over the whole test.
    std::vector<int> interstitials() {
        std::vector<int> kinds;
        for (const auto& call : steps_->calls())
            if (call.name == "showInterstitial") kinds.push_back(call.arguments["kind"]);
        return kinds;
    }

    // Must be declared before ads_, whose ad manager is built on this log.
    std::shared_ptr<sdk::CallLog> steps_ = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    AdServicesManager::ScopedSharedInstanceForTesting ads_{std::make_shared<AdServicesManager>(steps_)};
    std::shared_ptr<ZKIMinimizedPlayer> bar_;
    std::shared_ptr<ExpandCounter> expansions_ = std::make_shared<ExpandCounter>();
};

TEST_F(ZKIMinimizedPlayerTest, WithoutAnItemTheBarWelcomesWithItsHeartArrowAndPlayButtonDimmed) {
    // Run twice, before and after a real station is shown. The second run proves that going back
    // to no item undoes everything the station switched on.
    const auto dimmed = [this] {
        EXPECT_EQ(title(), "Welcome to Orbelin");
        EXPECT_EQ(subtitle(), "");
        EXPECT_EQ(heart(), "global_player_fav_unselected");
        EXPECT_EQ(bar_->favoriteImageView()->alpha(), 0.7);
        EXPECT_EQ(bar_->moreOptionImageView()->alpha(), 0.7);
        EXPECT_FALSE(bar_->favButton()->isEnabled());
        EXPECT_EQ(bar_->playButton()->alpha(), 0.7);
        EXPECT_FALSE(bar_->playButton()->button()->isEnabled());
    };
    bar_->configureInfoWithObject(nullptr);
    dimmed();
    // The text is white, the play button that of the mini player.
    EXPECT_EQ(bar_->titleLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(bar_->subTitleLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(bar_->playButton()->type(), ZKIGlobalPlayButton::kMiniPlayer);
    EXPECT_EQ(bar_->equalizerButton()->image().name(), "eq");

    bar_->configureInfoWithObject(stationAt(1, "Jazz FM", "Paris 101.1"));
    EXPECT_EQ(title(), "Jazz FM");
    EXPECT_EQ(bar_->favoriteImageView()->alpha(), 1);
    EXPECT_EQ(bar_->moreOptionImageView()->alpha(), 1);
    EXPECT_TRUE(bar_->favButton()->isEnabled());
    EXPECT_EQ(bar_->playButton()->alpha(), 1);
    EXPECT_TRUE(bar_->playButton()->button()->isEnabled());

    bar_->configureInfoWithObject(nullptr);
    dimmed();
    // An item without a title, or with an empty one, is welcomed too.
    for (const auto& name : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(name ? "an empty title" : "no title");
        auto untitled = std::make_shared<ENTRadio>();
        untitled->setTitle(name);
        // Showing a station first makes the check mean something: the welcome text has to be
        // written again and cannot be left over from the case before.
        bar_->configureInfoWithObject(stationAt(1, "Jazz FM", "Paris 101.1"));
        bar_->configureInfoWithObject(untitled);
        EXPECT_EQ(title(), "Welcome to Orbelin");
    }
}

TEST_F(ZKIMinimizedPlayerTest, TheSubtitleIsTheCityAndFrequencyTheSubtitleTheSongOrTheTimes) {
    const auto radio = stationAt(1, "Jazz FM", "Paris 101.1");
    auto song = std::make_shared<ENTMusic>();
    song->setTitle(std::string("Song One"));
    song->setSubTitle(std::string("Artist One"));
    // Has a title but no artist. The separator is written all the same, which gives "Song Two - "
    // with its trailing space.
    auto untitled = std::make_shared<ENTMusic>();
    untitled->setTitle(std::string("Song Two"));
    const auto podcast = episode();
    // An item of the base type, neither a station nor an episode, so its plain subtitle is used,
    // while playing as well.
    auto plain = std::make_shared<ENTStreamableObject>();
    plain->setTitle(std::string("A song"));
    plain->setSubTitle(std::string("Its artist"));

    struct Step {
        const char* name;
        std::function<void()> change;
        const char* subtitle;
    };
    // One bar goes through the steps, so each starts from what the last one left. Playing removes
    // the "Connecting" message, and taking the song away brings the station's line back. An
    // episode shows its times only once it plays; until then it shows its show.
    const Step steps[] = {
        {"a station", [&] { bar_->configureInfoWithObject(radio); }, "Paris 101.1"},
        {"connecting", [&] { bar_->updateMessage("Connecting"); }, "Connecting"},
        {"playing", [&] { bar_->didStartPlaying(); }, "Paris 101.1"},
        {"a song heard", [&] { bar_->configureWithMetadata(song); }, "Song One - Artist One"},
        {"a song without artist", [&] { bar_->configureWithMetadata(untitled); }, "Song Two - "},
        {"the song gone", [&] { bar_->configureWithMetadata(nullptr); }, "Paris 101.1"},
        // A station has no seek position.
        {"a station's seek", [&] { bar_->updateScrubbablePlayerCurrentTime(); }, "Paris 101.1"},
        {"an episode", [&] { bar_->configureInfoWithObject(podcast); }, "The Show"},
        {"the episode plays", [&] { bar_->didStartPlaying(); }, "1:05/30:00"},
        {"it moves on",
         [&] {
             // The new position is set on the item and the bar is then asked to refresh: it reads
             // the time from the item and is not handed one. 66 s reads 1:06.
             podcast->setElapsedTime(66);
             bar_->updateScrubbablePlayerCurrentTime();
         },
         "1:06/30:00"},
        {"another item", [&] { bar_->configureInfoWithObject(plain); }, "Its artist"},
        {"it plays", [&] { bar_->didStartPlaying(); }, "Its artist"},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(subtitle(), step.subtitle) << step.name;
    }
}

TEST_F(ZKIMinimizedPlayerTest, ThePlayButtonFollowsTheBarsStateOnlyWhenItChanges) {
    const auto button = bar_->playButton();
    struct Step {
        int state;
        int button;
    };
    // Both idle states show the play button. The value 4 is accepted as the bar's state, yet the
    // button keeps the look of the step before, which is why that step's kPlay is expected again.
    for (const auto& step : {Step{ZKIPlayerView::kConnecting, ZKIGlobalPlayButton::kLoading},
                             Step{ZKIPlayerView::kPlaying, ZKIGlobalPlayButton::kPause},
                             Step{ZKIPlayerView::kShownAsIdle, ZKIGlobalPlayButton::kPlay},
                             Step{ZKIPlayerView::kConnecting, ZKIGlobalPlayButton::kLoading},
                             Step{ZKIPlayerView::kIdle, ZKIGlobalPlayButton::kPlay},
                             // Anything else leaves the button as it is.
                             Step{4, ZKIGlobalPlayButton::kPlay}}) {
        bar_->setState(step.state);
        EXPECT_EQ(bar_->state(), step.state);
        EXPECT_EQ(button->state(), step.button) << step.state;
    }
    // The same state again is no change: the button keeps what it was given meanwhile.
    bar_->setState(ZKIPlayerView::kPlaying);
    // Puts the button out of step with the bar by hand. If the repeated state were applied again,
    // the button would go back to kPause and the check below would see it.
    button->setState(ZKIGlobalPlayButton::kPlay);
    bar_->setState(ZKIPlayerView::kPlaying);
    EXPECT_EQ(button->state(), ZKIGlobalPlayButton::kPlay);
}

TEST_F(ZKIMinimizedPlayerTest, TheHeartShowsWhetherTheItemIsAFavouriteAndItsButtonTogglesIt) {
    // Taken from the catalogue, unlike the stations built by stationAt(), and the ASSERT stops the
    // test if the catalogue lacks it.
    const auto radio = ZKXDataProvider::radioWithID(1);
    ASSERT_TRUE(radio);
    bar_->configureInfoWithObject(radio);
    EXPECT_EQ(heart(), "global_player_fav_unselected");

    harness().tap("miniPlayer.favButton");
    EXPECT_TRUE(ZKUFavoritesManager::sharedManager()->isFavorite(radio));
    EXPECT_EQ(heart(), "global_player_fav_selected");
    harness().tap("miniPlayer.favButton");
    EXPECT_FALSE(ZKUFavoritesManager::sharedManager()->isFavorite(radio));
    EXPECT_EQ(heart(), "global_player_fav_unselected");
    // Adding and removing send the same event, so the two taps give two equal hits.
    EXPECT_EQ(app::test::sentHits(callLog()), (std::vector<TrackerHit>{
                                                  event("PLAYER", "MINIMIZED", F::kClickedFavoriteButton),
                                                  event("PLAYER", "MINIMIZED", F::kClickedFavoriteButton),
                                              }));

    // A change made elsewhere shows at once.
    ZKUFavoritesManager::sharedManager()->addToFavorite(radio, ZKUFavoritesManager::Synchronise::No);
    // Nothing was told to the bar in between, so the heart must follow the favourites manager by
    // itself and not merely its own button.
    EXPECT_EQ(heart(), "global_player_fav_selected");
    // Without an item the heart is dimmed and its button takes no taps.
    bar_->configureInfoWithObject(nullptr);
    // The hits of the two taps above are still in the log and would hide whether this tap sent
    // one.
    callLog().clear();
    harness().tap("miniPlayer.favButton");
    EXPECT_TRUE(app::test::sentHits(callLog()).empty());
}

TEST_F(ZKIMinimizedPlayerTest, ATouchOnTheTextDimsTheBackgroundAndItsTouchUpExpandsThePlayerWithAnItem) {
    auto& touches = harness().touches();
    const auto background = bar_->backgoundView();
    // The middle of the text area, converted out of that view's own coordinates, because the
    // touches are not given relative to it.
    const auto centre = bar_->infoControl()->convert(bar_->infoControl()->bounds().center(), nullptr);

    // The dimming is the same with and without an item; what differs is whether the touch-up
    // expands the player.
    for (const bool withItem : {false, true}) {
        SCOPED_TRACE(withItem);
        bar_->configureInfoWithObject(withItem ? stationAt(1, "Jazz FM", "Paris 101.1") : nullptr);
        expansions_->expansions = 0;
        touches.touchDown(centre);
        EXPECT_EQ(background->alpha(), 0.9);
        // The alpha already reads its final 0.9 while the animation still runs, so the length of
        // the fade has to be checked on the animation itself.
        EXPECT_EQ(background->runningAnimation()->transition.duration, 0.1);
        touches.touchUp(centre);
        EXPECT_EQ(expansions_->expansions, withItem ? 1 : 0);
        EXPECT_EQ(bar_->alpha(), 1);
        // The background comes back once the bar's 0.1 s is over.
        EXPECT_EQ(background->alpha(), 0.9);
        // Moves the virtual clock exactly to the end of the 0.1 s, when the background is given
        // back. The check just before shows that it does not happen at the touch-up.
        harness().advance(0.1);
        EXPECT_EQ(background->alpha(), 1);
    }

    // A touch cancelled gives the background back and opens nothing.
    expansions_->expansions = 0;
    touches.touchDown(centre);
    // Ends the touch without a touch-up, as when the system takes it over, so the dimming has to
    // be undone on this path as well.
    touches.touchCancel();
    harness().advance(0.1);
    EXPECT_EQ(background->alpha(), 1);
    EXPECT_EQ(expansions_->expansions, 0);
}

TEST_F(ZKIMinimizedPlayerTest, TheEqualiserButtonReportsItselfAndOpensTheEqualiser) {
    startApplication(std::make_shared<ui::ViewController>());
    // The constructor put the bar in the window before the application was started. Adding it
    // again makes sure it is there to take the tap.
    harness().window()->addSubview(bar_);
    harness().settle();

    harness().tap("miniPlayer.equalizerButton");
    EXPECT_EQ(app::test::sentHits(callLog()),
              std::vector<TrackerHit>{event("PLAYER", "MINIMIZED", F::kClickedEqualizerButton)});
    // Gives the sheet time to open on the virtual clock. The size is asserted first because
    // front() on an empty list is undefined.
    harness().advance(0.5);
    ASSERT_EQ(ui::FormSheet::presentedSheets().size(), 1U);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIAudioEqualizerViewController>(
        ui::FormSheet::presentedSheets().front()->content()));
}

TEST_F(ZKIMinimizedPlayerTest, APlayButtonTapStopsWhatRunsOrPlaysAndAlwaysAsksForAnInterstitial) {
    const auto sound = ZKUSoundManager::sharedInstance();
    const auto streams = ZKXStreamManager::sharedInstance();
    bar_->configureInfoWithObject(nullptr);
    // The first run: nothing current, nothing shown, and the button is dimmed, so the bar's own
    // operation is asked.
    bar_->playButtonDidPress();
    EXPECT_FALSE(sound->currentPlayingObject());
    EXPECT_EQ(interstitials(), std::vector<int>{AdServicesManager::kPlayButton});

    // An item shown and nothing current: the item plays. It is not in the catalogue, so the stream
    // manager finds no stream for it and stays quiet.
    const auto shown = stationAt(905, "Jazz FM", "Paris 101.1");
    bar_->configureInfoWithObject(shown);
    harness().tap("miniPlayer.playButton.button");
    EXPECT_EQ(sound->currentPlayingObject(), shown);
    // The last station played is written when a play is asked for, so this test uses it as the
    // sign that a tap played and did not stop.
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), 905);
    harness().settle();

    // While the engine loads (or plays, or buffers) a tap stops it.
    streams->setCurrentPlayerStatus(ZKXStreamManager::kStatusLoading);
    // Emptied so that the next tap can be told apart: it must stop the engine and leave the value
    // empty, whereas a play would write 905 again.
    ZKUDefaults::setLastRadioPlayed(std::nullopt);
    harness().tap("miniPlayer.playButton.button");
    EXPECT_EQ(streams->currentPlayerStatus(), ZKXStreamManager::kStatusStopped);
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), std::nullopt);
    // After an engine error the status reads stopped: a tap plays the current item again.
    streams->setCurrentPlayerStatus(ZKXStreamManager::kStatusError, std::string("Error: Try other radio."));
    EXPECT_EQ(streams->currentPlayerStatus(), ZKXStreamManager::kStatusStopped);
    harness().tap("miniPlayer.playButton.button");
    // The value was empty since the stop, so 905 can only come from this tap having played the
    // item again.
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), 905);
    EXPECT_EQ(sound->currentPlayingObject(), shown);
    // Four requests: one from the direct call and one from each of the three taps, whether the tap
    // played or stopped.
    EXPECT_EQ(interstitials(), std::vector<int>(4, AdServicesManager::kPlayButton));
    // Three hits against four interstitials: the event is sent for taps on the button, and the
    // direct call at the top was not one.
    EXPECT_EQ(app::test::sentHits(callLog()),
              std::vector<TrackerHit>(3, event("PLAYER", "MINIMIZED", F::kClickedPlayButton)));
    // The sound manager is a shared instance, so the item started here is stopped and the queue
    // settled before the fixture is taken down.
    sound->stopCurrentPlayingObject();
    harness().settle();
}

}  // namespace
