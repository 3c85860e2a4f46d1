// The play button in a window on a virtual clock: its states and images, the one turning ring while
// loading and its restart after an interstitial, the dimming, and the tap's report and hand-over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIGlobalPlayButton.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/support/app/AppEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using app::test::event;
using app::test::TrackerHit;

// Drives a play button from outside and reads back what it shows and what it reports. The fixture
// puts one button in the harness window and empties the call log, so each test sees the hits of
// its own taps. State tests call setState and then compare the image, the hidden flag and the
// layer's animation keys. Tap tests go through the test id "play.button" and check two outputs
// apart: the hits in the shared log and the count in PressCounter, whose answer to
// respondsToSelector decides whether it may be called.
class PressCounter : public ZKIGlobalPlayButtonDelegate {
public:
    explicit PressCounter(bool implements) : implements_(implements) {}
    // False for any other selector, and for this one too when implements_ is false. The count in
    // playButtonDidPress ignores the flag, so a button that called without asking would still show
    // up as a press.
    bool respondsToSelector(std::string_view selector) const override {
        return implements_ && selector == kPlayButtonDidPressSelector;
    }
    void playButtonDidPress() override { ++presses; }
    int presses = 0;

private:
    bool implements_;
};

class ZKIGlobalPlayButtonTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    ZKIGlobalPlayButtonTest() {
        button_ = ZKIGlobalPlayButton::make({20, 100, 36, 36}, "play");
        // The launch makes the default tracker.
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        harness().window()->addSubview(button_);
        // Comes last, so that nothing logged while the tracker and the button were set up is
        // counted as a tap's hit.
        callLog().clear();
    }

    std::shared_ptr<ui::ImageView> stateImage() { return button_->stateImageView(); }
    // Reads the keys from the layer itself rather than from animated(), so the tests can hold the
    // two against each other.
    std::vector<std::string> ringAnimations() {
        return button_->animationImageView()->layer().animationKeys();
    }
    // The tests look at the ring straight after this without advancing the clock, so the button
    // has to react within the post.
    void interstitialDisappears() {
        platform::NotificationCenter::defaultCenter().post(kit::kInterstitialDidDisappearNotification);
    }

    std::shared_ptr<ZKIGlobalPlayButton> button_;
};

TEST_F(ZKIGlobalPlayButtonTest, EachStateShowsItsImageAndLoadingTurnsOneRingHoweverOftenItRepeats) {
    // Made in the play state, its content sized to it.
    EXPECT_EQ(button_->state(), ZKIGlobalPlayButton::kPlay);
    EXPECT_EQ(button_->customView()->frame(), (ui::Rect{0, 0, 36, 36}));
    EXPECT_EQ(stateImage()->image().name(), "global_player_play");
    EXPECT_EQ(button_->animationImageView()->image().name(), "global_player_loading");

    struct Step {
        int state;
        const char* image;
        bool imageHidden;
        std::size_t rings;
    };
    // The rows run in order on one button, so each also depends on what the row before left. The
    // row for 7 expects the hidden image and the ring of the loading state before it, and the
    // repeated loading row must still find one animation, not two.
    const Step steps[] = {
        {ZKIGlobalPlayButton::kLoading, "global_player_pause", true, 1},
        {ZKIGlobalPlayButton::kLoading, "global_player_pause", true, 1},
        {ZKIGlobalPlayButton::kPause, "global_player_pause", false, 0},
        {ZKIGlobalPlayButton::kLoading, "global_player_pause", true, 1},
        // Another value is stored and changes nothing more.
        {7, "global_player_pause", true, 1},
        {ZKIGlobalPlayButton::kPlay, "global_player_play", false, 0},
        {ZKIGlobalPlayButton::kPlay, "global_player_play", false, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.state);
        button_->setState(step.state);
        EXPECT_EQ(button_->state(), step.state);
        EXPECT_EQ(stateImage()->image().name(), step.image);
        EXPECT_EQ(stateImage()->isHidden(), step.imageHidden);
        EXPECT_EQ(ringAnimations().size(), step.rings);
        // The flag has to agree with the layer after each step, also after a state the button does
        // not know.
        EXPECT_EQ(button_->animated(), step.rings == 1);
    }

    button_->setState(ZKIGlobalPlayButton::kLoading);
    const auto* turn =
        button_->animationImageView()->layer().animation(ZKIGlobalPlayButton::kRotationAnimationKey);
    // Stops the test here if the key is unknown, before the pointer is read below.
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->keyPath, "transform.rotation.z");
    // A tenth of a full turn in radians: ten repeats of 0.1 s add up to 6.283185, one turn a
    // second. That needs the cumulative flag, since without it each repeat would start again from
    // the same angle and the ring would twitch instead of turning.
    EXPECT_EQ(turn->to, 0.6283185);
    EXPECT_EQ(turn->duration, 0.1);
    EXPECT_TRUE(turn->cumulative);
    EXPECT_TRUE(turn->repeatForever);
    // Still turning long after.
    harness().advance(60);
    EXPECT_EQ(ringAnimations().size(), 1u);

    // The same state shows its image again, whatever was shown meanwhile.
    button_->setState(ZKIGlobalPlayButton::kPause);
    // Puts a foreign image in place by hand. If setState returned early for an unchanged state,
    // "eq" would still be there afterwards.
    stateImage()->setImage(ui::Image::named("eq"));
    button_->setState(ZKIGlobalPlayButton::kPause);
    EXPECT_EQ(stateImage()->image().name(), "global_player_pause");
}

TEST_F(ZKIGlobalPlayButtonTest, AfterAnInterstitialTheRingTurnsAgainWhileLoadingOnly) {
    // Neither state has a ring to restore, so a restart that did not look at the state would leave
    // one turning here.
    for (const int state : {ZKIGlobalPlayButton::kPlay, ZKIGlobalPlayButton::kPause}) {
        button_->setState(state);
        interstitialDisappears();
        EXPECT_TRUE(ringAnimations().empty()) << state;
        EXPECT_FALSE(button_->animated());
    }

    button_->setState(ZKIGlobalPlayButton::kLoading);
    // The interstitial took the ring's animation away while it was up.
    button_->animationImageView()->layer().removeAllAnimations();
    // The layer has no animation left but the state is still loading, so the restart has to go by
    // the state and not by what the layer holds.
    interstitialDisappears();
    EXPECT_EQ(ringAnimations(), std::vector<std::string>{"rotationAnimation"});
    EXPECT_TRUE(button_->animated());

    // A button that has gone hears nothing.
    std::weak_ptr<ZKIGlobalPlayButton> gone = button_;
    // The window holds the button as well as the fixture, so both references must go before it can
    // expire. That it then does shows that listening for the notification does not keep it alive.
    button_->removeFromSuperview();
    button_.reset();
    EXPECT_TRUE(gone.expired());
    // Nothing is left to compare; the post just has to return without reaching the destroyed
    // button.
    interstitialDisappears();
}

TEST_F(ZKIGlobalPlayButtonTest, ATapIsReportedByWhereTheButtonSitsThenHandedToADelegateThatImplementsIt) {
    using F = ZKIFeebackManager;
    struct Case {
        int type;
        std::vector<TrackerHit> hits;
    };
    const Case cases[] = {
        {ZKIGlobalPlayButton::kMiniPlayer, {event("PLAYER", "MINIMIZED", F::kClickedPlayButton)}},
        {ZKIGlobalPlayButton::kDetailPlayer, {event("PLAYER", "DETAIL", F::kClickedPlayButton)}},
        // The onboarding's preview, and a button nobody typed.
        {0, {}},
        {3, {}},
    };
    auto listener = std::make_shared<PressCounter>(true);
    button_->setDelegate(listener);
    // One button serves each row, so the type has to be read at the time of the tap. The log and
    // the count are reset first to keep the rows apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        callLog().clear();
        listener->presses = 0;
        button_->setType(c.type);
        harness().tap("play.button");
        EXPECT_EQ(app::test::sentHits(callLog()), c.hits);
        // The press is handed over for types 0 and 3 too, although they report nothing.
        EXPECT_EQ(listener->presses, 1);
    }

    // A delegate without the operation is not called; the report goes all the same.
    auto silent = std::make_shared<PressCounter>(false);
    button_->setDelegate(silent);
    button_->setType(ZKIGlobalPlayButton::kMiniPlayer);
    callLog().clear();
    harness().tap("play.button");
    EXPECT_EQ(silent->presses, 0);
    EXPECT_EQ(app::test::sentHits(callLog()).size(), 1u);
    // Without a delegate the tap is only reported.
    button_->setDelegate({});
    harness().tap("play.button");
    // The log was not cleared since the previous tap, so its one hit plus this one makes two.
    EXPECT_EQ(app::test::sentHits(callLog()).size(), 2u);
}

TEST_F(ZKIGlobalPlayButtonTest, ADimmedButtonTakesNoTaps) {
    auto listener = std::make_shared<PressCounter>(true);
    button_->setDelegate(listener);
    button_->setType(ZKIGlobalPlayButton::kMiniPlayer);

    button_->disableButton();
    EXPECT_EQ(button_->alpha(), 0.7);
    EXPECT_FALSE(button_->button()->isEnabled());
    harness().tap("play.button");
    EXPECT_EQ(listener->presses, 0);
    // Neither the report nor the hand-over happens, so the tap is stopped ahead of both.
    EXPECT_TRUE(app::test::sentHits(callLog()).empty());

    // Undoes both halves of the dimming, the alpha and the disabled control; the delegate set
    // earlier is still in place and hears the next tap.
    button_->enableButton();
    EXPECT_EQ(button_->alpha(), 1);
    harness().tap("play.button");
    EXPECT_EQ(listener->presses, 1);
}

}  // namespace
