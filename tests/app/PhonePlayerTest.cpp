// The phone's player panel as the shell starts it on a 320 x 568 phone: the bar on a first run and
// with the last station played, the engine's reports on the bar, the open and close reports, and
// which drags and taps open the panel (none without an item, none during the bar's bounce but the
// bar's own touch-up).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AdServicesManager.h"
#include "app/navigation/phone/ZKIViewController.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "playback/ZKXStreamManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/app/PlayerTestSupport.h"
#include "tests/support/app/ShellEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using app::test::event;
using app::test::TrackerHit;

using apptest::kClosed;
using apptest::kOpen;

// Not in the catalogue: the stream manager finds no stream for it and stays quiet.
std::shared_ptr<ENTRadio> uncataloguedStation() {
    return apptest::station(905, "Jazz FM");
}

class PhonePlayerTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    PhonePlayerTest() : ShellEnvironment(ui::Device::phone(320, 568)) {}

    // The application started with the phone's storyboard and settled; the analytics sent so far
    // are forgotten.
    std::shared_ptr<ZKIGlobalPlayerViewController_iPhone> launch() {
        root_ = std::dynamic_pointer_cast<ZKIViewController>(launchApplication("Main_iPhone"));
        harness().advance(ZKIViewController::kTipDelay);
        // What the first launch presents (the onboarding) goes.
        if (root_->rightVC()->presentedViewController()) root_->rightVC()->dismiss(false);
        harness().settle();
        // The launch of the application's own delegate makes the default tracker.
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        callLog().clear();
        return root_->rightVC()->playerVCiPhone();
    }

    std::string barTitle() { return harness().viewAs<ui::Label>("miniPlayer.titleLabel")->text(); }
    std::string barSubtitle() { return harness().viewAs<ui::Label>("miniPlayer.subTitleLabel")->text(); }
    double topSpace() { return harness().constraint("main.playerTopSpace")->constant(); }
    // What the player reports; the interstitials' reports of its counted actions are the ads tests'.
    std::vector<TrackerHit> hits() {
        auto sent = app::test::sentHits(callLog());
        std::erase_if(sent, app::test::isInterstitialReport);
        return sent;
    }
    // The panel closed again, at rest.
    void close() {
        root_->rightVC()->closePlayer();
        harness().advance(0.3);
    }

    std::shared_ptr<sdk::CallLog> steps_ = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    AdServicesManager::ScopedSharedInstanceForTesting ads_{std::make_shared<AdServicesManager>(steps_)};
    std::shared_ptr<ZKIViewController> root_;
};

TEST_F(PhonePlayerTest, OnAFirstRunTheBarWelcomesAndNothingOpensThePanel) {
    const auto player = launch();
    EXPECT_EQ(barTitle(), "Welcome to Orbelin");
    EXPECT_FALSE(harness().viewAs<ui::Button>("miniPlayer.favButton")->isEnabled());
    EXPECT_EQ(harness().view("miniPlayer.favoriteImageView")->alpha(), 0.7);
    EXPECT_EQ(harness().view("miniPlayer.playButton")->alpha(), 0.7);
    EXPECT_EQ(harness().constraint("phonePlayer.minimizePlayerHeight")->constant(), 46);
    EXPECT_EQ(harness().view("miniPlayer")->frame().size.height, 46);
    // The player is the engine's device listener.
    EXPECT_EQ(ZKUSoundManagerDelegateManager::sharedInstance()->deviceDelegate(),
              std::static_pointer_cast<ZKUSoundManagerDelegate>(player));
    // A chosen suggestion comes back to the main content.
    EXPECT_EQ(player->expandedPlayer()->suggestionsCollectionView()->mainDelegate(),
              std::static_pointer_cast<ZKIMainViewControllerProtocol>(root_->rightVC()));

    harness().pan("miniPlayer", {{160, 20}, {160, -100}, {160, -200}});
    harness().tap("miniPlayer.infoControl");
    harness().tapAt(harness().view("miniPlayer")->convert(ui::Point{2, 23}, nullptr));
    harness().advance(0.3);
    EXPECT_EQ(topSpace(), kClosed);
    EXPECT_EQ(player->animationState(), 0);
    EXPECT_TRUE(hits().empty());
}

TEST_F(PhonePlayerTest, TheBarShowsTheLastStationPlayedAtStart) {
    const auto radio = ZKXDataProvider::radioWithID(1);
    ASSERT_TRUE(radio);
    ZKUDefaults::setLastRadioPlayed(1);
    const auto player = launch();
    EXPECT_EQ(player->streamableObject()->objectID(), 1);
    EXPECT_EQ(barTitle(), radio->title().value_or(""));
    EXPECT_EQ(barSubtitle(), radio->cityAndFrequency().value_or(""));
    EXPECT_TRUE(harness().viewAs<ui::Button>("miniPlayer.favButton")->isEnabled());
    EXPECT_EQ(harness().view("miniPlayer.playButton")->alpha(), 1);
    // Behind the full player the artwork shows faint, and blurred at the size drawn.
    const auto artwork = harness().viewAs<ui::ImageView>("phonePlayer.backgroungImageView");
    EXPECT_EQ(artwork->alpha(), 0.25);
    EXPECT_EQ(artwork->blurRadius(), 20);
}

TEST_F(PhonePlayerTest, ATapOnTheBarsHeartTogglesTheFavouriteOnce) {
    ZKUDefaults::setLastRadioPlayed(1);
    launch();
    const auto radio = ZKXDataProvider::radioWithID(1);
    const auto favorites = ZKUFavoritesManager::sharedManager();
    harness().tap("miniPlayer.favButton");
    EXPECT_TRUE(favorites->isFavorite(radio));
    harness().tap("miniPlayer.favButton");
    EXPECT_FALSE(favorites->isFavorite(radio));
}

TEST_F(PhonePlayerTest, TheEnginesReportsSetTheBarsStateAndMessage) {
    launch();
    const auto fanOut = ZKUSoundManagerDelegateManager::sharedInstance();
    const auto button = harness().viewAs<ZKIGlobalPlayButton>("miniPlayer.playButton");
    const auto radio = uncataloguedStation();
    struct Step {
        const char* name;
        std::function<void()> report;
        int button;
        const char* subtitle;
    };
    const Step steps[] = {
        {"loading", [&] { fanOut->playerDidStartLoadingObject(radio); }, ZKIGlobalPlayButton::kLoading,
         "Connecting"},
        {"buffering", [&] { fanOut->playerIsBufferingWithPercentage(40); }, ZKIGlobalPlayButton::kLoading,
         "Buffering"},
        {"playing", [&] { fanOut->playerDidStartPlayingObject(radio); }, ZKIGlobalPlayButton::kPause,
         "Paris 101.1"},
        {"stopped", [&] { fanOut->playerDidStopWithResetMessage(true); }, ZKIGlobalPlayButton::kPlay,
         "Paris 101.1"},
        {"loading again", [&] { fanOut->playerDidStartLoadingObject(radio); }, ZKIGlobalPlayButton::kLoading,
         "Connecting"},
        {"failed", [&] { fanOut->playerDidReceiveError("Error: Try other radio."); },
         ZKIGlobalPlayButton::kPlay, "Error: Try other radio."},
        {"playing once more", [&] { fanOut->playerDidStartPlayingObject(radio); },
         ZKIGlobalPlayButton::kPause, "Paris 101.1"},
        {"paused", [&] { fanOut->playerDidPause(); }, ZKIGlobalPlayButton::kPlay, "Paris 101.1"},
        {"playing after the pause", [&] { fanOut->playerDidStartPlayingObject(radio); },
         ZKIGlobalPlayButton::kPause, "Paris 101.1"},
        {"completed", [&] { fanOut->playerDidComplete(); }, ZKIGlobalPlayButton::kPlay, "Paris 101.1"},
        {"playing to a reset", [&] { fanOut->playerDidStartPlayingObject(radio); },
         ZKIGlobalPlayButton::kPause, "Paris 101.1"},
        {"reset", [&] { fanOut->playerDidReset(); }, ZKIGlobalPlayButton::kPlay, "Paris 101.1"},
        // A station refused in the region is shown; the button is left as it was.
        {"refused", [&] { fanOut->playerDidGeolocationDeniedToObject(radio); }, ZKIGlobalPlayButton::kPlay,
         "Paris 101.1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.report();
        EXPECT_EQ(barTitle(), "Jazz FM");
        EXPECT_EQ(button->state(), step.button);
        EXPECT_EQ(button->animated(), step.button == ZKIGlobalPlayButton::kLoading);
        EXPECT_EQ(barSubtitle(), step.subtitle);
    }

    // An episode's seek positions count up in the bar; a song heard on a station shows in it.
    const auto player = root_->rightVC()->playerVCiPhone();
    auto podcast = std::make_shared<ENTPodcastEpisode>();
    podcast->setTitle(std::string("Episode 12"));
    podcast->setTotalTime(600);
    fanOut->playerDidStartLoadingObject(podcast);
    podcast->setElapsedTime(9);
    fanOut->updateScrubbableCurrentTime(9, 600);
    EXPECT_EQ(barSubtitle(), "0:09/10:00");
    fanOut->playerDidStartLoadingObject(radio);
    auto song = std::make_shared<ENTMusic>();
    song->setTitle(std::string("Song One"));
    song->setSubTitle(std::string("Artist One"));
    player->updatePlayerWithMetadata(song);
    EXPECT_EQ(barSubtitle(), "Song One - Artist One");
    player->updatePlayerWithMetadata(nullptr);
    EXPECT_EQ(barSubtitle(), "Paris 101.1");
}

TEST_F(PhonePlayerTest, WhileTheStationLoadsATapStopsItAndAfterAnEngineErrorATapPlaysItAgain) {
    launch();
    const auto sound = ZKUSoundManager::sharedInstance();
    const auto streams = ZKXStreamManager::sharedInstance();
    const auto button = harness().viewAs<ZKIGlobalPlayButton>("miniPlayer.playButton");
    sound->playObject(uncataloguedStation());
    harness().settle();
    // The stream manager's own report.
    streams->setCurrentPlayerStatus(ZKXStreamManager::kStatusLoading);
    EXPECT_EQ(barTitle(), "Jazz FM");
    EXPECT_TRUE(button->animated());

    ZKUDefaults::setLastRadioPlayed(std::nullopt);
    harness().tap("miniPlayer.playButton.button");
    EXPECT_EQ(sound->currentPlayerStatus(), ZKXStreamManager::kStatusStopped);
    EXPECT_EQ(button->state(), ZKIGlobalPlayButton::kPlay);
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), std::nullopt);

    // Played again, the station fails: the error shows and the status reads stopped after it.
    harness().tap("miniPlayer.playButton.button");
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), 905);
    harness().settle();
    streams->setCurrentPlayerStatus(ZKXStreamManager::kStatusLoading);
    streams->setCurrentPlayerStatus(ZKXStreamManager::kStatusError, std::string("Error: Try other radio."));
    EXPECT_EQ(barSubtitle(), "Error: Try other radio.");
    EXPECT_EQ(button->state(), ZKIGlobalPlayButton::kPlay);
    EXPECT_EQ(sound->currentPlayerStatus(), ZKXStreamManager::kStatusStopped);
    ZKUDefaults::setLastRadioPlayed(std::nullopt);
    harness().tap("miniPlayer.playButton.button");
    EXPECT_EQ(ZKUDefaults::lastRadioPlayed(), 905);
    harness().settle();

    // The station's first loading reports its success; loading it again does not.
    auto expected = std::vector<TrackerHit>(3, event("PLAYER", "MINIMIZED", "CLICKED_PLAY_BUTTON"));
    expected.insert(expected.begin(), event("SUCCESS", "radio did play", "RadioObject - 905 (Jazz FM - )"));
    EXPECT_EQ(hits(), expected);
    std::vector<int> kinds;
    for (const auto& call : steps_->calls())
        if (call.name == "showInterstitial") kinds.push_back(call.arguments["kind"]);
    EXPECT_EQ(kinds, std::vector<int>(3, AdServicesManager::kPlayButton));
}

TEST_F(PhonePlayerTest, EachChangeBetweenOpenAndClosedIsReportedOnce) {
    const auto player = launch();
    const auto main = root_->rightVC();
    struct Step {
        std::function<void()> change;
        std::vector<TrackerHit> hits;
    };
    const auto open = event("PLAYER", "DETAIL", "OPEN");
    const auto closed = event("PLAYER", "DETAIL", "CLOSE");
    const Step steps[] = {
        {[&] { main->openPlayer(); }, {open}},
        {[&] { main->openPlayer(); }, {}},
        {[&] { main->closePlayer(); }, {closed}},
        {[&] { main->closePlayer(); }, {}},
        {[&] { player->setAnimationState(0); }, {}},
        // Another value is stored without a report; from it, either state is a change.
        {[&] { player->setAnimationState(5); }, {}},
        {[&] { player->setAnimationState(0); }, {closed}},
        {[&] { player->setAnimationState(1); }, {open}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        callLog().clear();
        steps[i].change();
        harness().advance(0.3);
        EXPECT_EQ(hits(), steps[i].hits);
    }
    EXPECT_EQ(player->animationState(), 1);
}

TEST_F(PhonePlayerTest, WithAnItemDragsAndTapsOpenThePanelButDuringTheBounceOnlyTheTextsTouchUpDoes) {
    const auto player = launch();
    const auto main = root_->rightVC();
    player->updatePlayerWithObject(uncataloguedStation());
    const auto background = [this] {
        return harness().view("miniPlayer")->convert(ui::Point{2, 23}, nullptr);
    };
    struct Case {
        const char* name;
        std::function<void()> gesture;
        bool duringBounce;
        bool opens;
    };
    const Case cases[] = {
        {"drag",
         [&] {
             harness().pan("miniPlayer", {{160, 20}, {160, -100}, {160, -200}});
         },
         false, true},
        {"tap beside the controls", [&] { harness().tapAt(background()); }, false, true},
        {"touch-up on the text", [&] { harness().tap("miniPlayer.infoControl"); }, false, true},
        {"drag during the bounce",
         [&] {
             harness().pan("miniPlayer", {{160, 20}, {160, -100}, {160, -200}});
         },
         true, false},
        {"tap during the bounce", [&] { harness().tapAt(background()); }, true, false},
        {"touch-up on the text during the bounce", [&] { harness().tap("miniPlayer.infoControl"); }, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close();
        if (c.duringBounce) main->zappingAnimation();
        c.gesture();
        harness().advance(0.7);
        EXPECT_EQ(topSpace(), c.opens ? kOpen : kClosed);
        EXPECT_EQ(player->animationState(), c.opens ? 1 : 0);
        EXPECT_TRUE(player->allowUserAnimation());
    }

    // The full player's close button closes the panel.
    harness().tap("expandedPlayer.closeButton");
    harness().advance(0.3);
    EXPECT_EQ(topSpace(), kClosed);
}

TEST_F(PhonePlayerTest, ADragBegunDuringTheBounceStaysIgnoredAfterIt) {
    const auto player = launch();
    player->updatePlayerWithObject(uncataloguedStation());
    auto& touches = harness().touches();
    const auto start = harness().view("miniPlayer")->convert(ui::Point{160, 20}, nullptr);
    // An earlier drag opens the panel, which closes again.
    harness().pan("miniPlayer", {{160, 20}, {160, -80}, {160, -180}});
    harness().advance(0.3);
    EXPECT_EQ(topSpace(), kOpen);
    close();

    root_->rightVC()->zappingAnimation();
    touches.touchDown(start);
    touches.touchMove({start.x, start.y - 100});
    harness().settle();
    // The bounce ends while the finger is still on the glass; the drag goes on upwards.
    harness().advance(0.7);
    EXPECT_TRUE(player->allowUserAnimation());
    touches.touchMove({start.x, start.y - 200});
    touches.touchUp({start.x, start.y - 200});
    harness().advance(0.3);
    EXPECT_EQ(topSpace(), kClosed);
    EXPECT_EQ(player->animationState(), 0);
}

TEST_F(PhonePlayerTest, TheFavouritesTipPointsAtTheBarsHeartWhileClosedAndTheFullPlayersWhileOpen) {
    const auto player = launch();
    const auto main = root_->rightVC();
    EXPECT_EQ(main->viewForAnchor(ZKITutorialDelegate::kTipFavoriteButton),
              harness().view("miniPlayer.favButton"));
    main->openPlayer();
    EXPECT_EQ(main->viewForAnchor(ZKITutorialDelegate::kTipFavoriteButton),
              harness().view("expandedPlayer.radioFavButton"));
    // The title's origin for the main screen's title animation; none without a view.
    EXPECT_EQ(player->getTitleLabel(), harness().view("miniPlayer.titleLabel"));
    EXPECT_EQ(player->playerTitleLabelOriginFromView(nullptr), (ui::Point{0, 0}));
}

}  // namespace
