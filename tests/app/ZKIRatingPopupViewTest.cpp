// The rating prompt's two pop-ups over a screen, with the real prompt and its stored state: each
// answer's effect on the screen, the stored state, the analytics report, the interstitials and the
// store's rating.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AppRater.h"
#include "ads/AppRaterManager.h"
#include "app/popups/ZKIEnjoyPopupView.h"
#include "app/popups/ZKIRatePopupView.h"
#include "kit/InterstitialPause.h"
#include "platform/config/AppConfiguration.h"
#include "platform/ui/app/Application.h"
#include "tests/support/app/AppEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using app::test::event;
using app::test::TrackerHit;

// The main content's side of the prompt: it opens the store's rating itself when told to.
class RecordingRaterHost final : public AppRaterDelegate {
public:
    // The flag decides whether the host claims it can open the store's rating, so one class serves
    // both paths: the host opening it, and the address being opened instead.
    explicit RecordingRaterHost(bool presentsRating) : presentsRating_(presentsRating) {}
    void showAppRaterView() override { calls.push_back("showAppRaterView"); }
    void showEnjoyView() override { calls.push_back("showEnjoyView"); }
    void presentRateViewController() override { calls.push_back("presentRateViewController"); }
    // Answers yes for this one selector only, and only if the flag is set; the other two callbacks
    // are never announced.
    bool respondsToSelector(std::string_view selector) const override {
        return presentsRating_ && selector == kPresentRateViewControllerSelector;
    }
    std::vector<std::string> calls;

private:
    bool presentsRating_;
};

class RatingPopups : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    RatingPopups() {
        startApplication(nullptr, application_);
        // Addresses are recorded instead of opened, and the opener reports success so that the
        // caller carries on as if the store had appeared.
        application_->setURLOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
        rater_.instance().setDelegate(host_);
        screen_->setTestId("screen");
        harness().window()->addSubview(screen_);
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        // Clearing the log last drops whatever the setup itself recorded, so hits() holds only
        // what a test causes.
        callLog().clear();
    }

    // Adds the pop-up before showing it, then moves the clock 0.3 s so that it has finished
    // arriving before a test taps. The pop-up is returned so that a test can still read its frame
    // while it leaves.
    template <class Popup>
    std::shared_ptr<Popup> showOverScreen() {
        auto popup = Popup::make(screen_->bounds());
        screen_->addSubview(popup);
        popup->show();
        harness().advance(0.3);
        return popup;
    }
    // The test ids of the pop-ups on the screen, back to front.
    std::vector<std::string> popupsOnScreen() const {
        std::vector<std::string> names;
        for (const auto& view : screen_->subviews()) names.push_back(view->testId());
        return names;
    }
    // Returns everything reported since the log was last cleared, which is why a test with several
    // rounds has to clear it between them.
    std::vector<TrackerHit> hits() { return app::test::sentHits(callLog()); }

    // The item id from which the last test expects the review address to be built.
    platform::AppConfiguration::ScopedReplacementForTesting configuration_{
        {{"store", {{"item_id", "987654321"}}}}};
    AppRaterManager::ScopedSharedInstanceForTesting rater_;
    std::shared_ptr<RecordingRaterHost> host_ = std::make_shared<RecordingRaterHost>(true);
    std::shared_ptr<ui::Application> application_ = std::make_shared<ui::Application>();
    // The height is 20 points short of the 667 that a later test sets once the status bar is
    // hidden.
    std::shared_ptr<ui::View> screen_ = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 647});
    // Declared before the pause hooks, which write into it, so it outlives them.
    std::vector<std::string> interstitials_;
    kit::InterstitialPause::ScopedForTesting notePauses_{
        {[this] { interstitials_.push_back("pause"); }, [this] { interstitials_.push_back("resume"); }}};
    std::vector<std::string> opened_;
};

TEST_F(RatingPopups, EachAnswerStoresItsStateReportsItselfAndClosesOrLeadsOn) {
    // Each row names the starting state, the button and all its effects. Only a yes to enjoy
    // leaves a pop-up behind, so it is the only row with a pause and no resume; a no to rate keeps
    // the state at AskRate.
    const struct {
        const char* name;
        bool enjoyPopup;
        const char* button;
        std::int64_t stateBefore, stateAfter;
        TrackerHit hit;
        std::vector<std::string> onScreen;
        std::vector<std::string> interstitials;
        std::vector<std::string> hostCalls;
    } cases[] = {
        {"enjoy, yes",
         true,
         "enjoy.yes",
         AppRater::AskEnjoy,
         AppRater::AskRate,
         event("APP RATER", "ENJOY POPUP", "YES", "1"),
         {"rate"},
         {"pause"},
         {}},
        {"enjoy, no",
         true,
         "enjoy.no",
         AppRater::AskEnjoy,
         AppRater::Done,
         event("APP RATER", "ENJOY POPUP", "NO", "1"),
         {},
         {"pause", "resume"},
         {}},
        {"rate, yes",
         false,
         "rate.yes",
         AppRater::AskRate,
         AppRater::Done,
         event("APP RATER", "RATER POPUP", "YES", "1"),
         {},
         {"pause", "resume"},
         {"presentRateViewController"}},
        {"rate, no",
         false,
         "rate.no",
         AppRater::AskRate,
         AppRater::AskRate,
         event("APP RATER", "RATER POPUP", "NO", "1"),
         {},
         {"pause", "resume"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set by hand in each round, so no case depends on what an earlier answer
        // stored.
        AppRater::setAppRaterState(c.stateBefore);
        if (c.enjoyPopup) {
            showOverScreen<ZKIEnjoyPopupView>();
        } else {
            showOverScreen<ZKIRatePopupView>();
        }

        harness().tap(c.button);
        // Checked before the clock moves, so the answer is kept even if the closing animation
        // never finishes.
        EXPECT_EQ(AppRater::appRaterState(), c.stateAfter) << "stored at once";
        harness().advance(0.3);

        EXPECT_EQ(hits(), std::vector<TrackerHit>{c.hit});
        EXPECT_EQ(popupsOnScreen(), c.onScreen);
        EXPECT_EQ(interstitials_, c.interstitials);
        // The status bar stays hidden exactly as long as a pop-up remains: after "enjoy, yes" the
        // list holds "rate", so it must be hidden, and in the other cases the list is empty and it
        // must be back.
        EXPECT_EQ(application_->isStatusBarHidden(), !c.onScreen.empty());
        EXPECT_EQ(host_->calls, c.hostCalls);
        EXPECT_TRUE(opened_.empty()) << "the host opens the rating itself";

        // The loop runs over a copy because removing a view changes the screen's own list. The
        // first case leaves the rate pop-up and a hidden status bar behind, which would spoil the
        // next one.
        for (const auto& view : std::vector(screen_->subviews())) view->removeFromSuperview();
        callLog().clear();
        interstitials_.clear();
        host_->calls.clear();
        application_->setStatusBarHidden(false);
    }
}

TEST_F(RatingPopups, AYesToEnjoyKeepsTheScreenDimmedAndTheInterstitialsHeldUntilTheRatingIsAnswered) {
    auto enjoy = showOverScreen<ZKIEnjoyPopupView>();
    harness().tap("enjoy.yes");

    // The rate pop-up slides in from the right over the same screen while the enjoy pop-up leaves.
    EXPECT_EQ(popupsOnScreen(), (std::vector<std::string>{"enjoy", "rate"}));
    // The clock has not moved since the tap. The rate pop-up already fills the screen with its
    // background at 0.8, so the dimming has no gap while the cards change places.
    EXPECT_EQ(harness().view("rate")->frame(), screen_->bounds());
    EXPECT_EQ(harness().view("rate.background")->alpha(), 0.8);
    EXPECT_EQ(harness().view("rate.card")->frame(), screen_->bounds());
    // The frame already gives the end of the slide, one screen width of 375 to the left, although
    // the view is still on the screen until the 0.3 s have passed.
    EXPECT_EQ(enjoy->frame().origin.x, -375);
    harness().advance(0.3);
    EXPECT_EQ(popupsOnScreen(), std::vector<std::string>{"rate"});

    // Only the buttons close it: a tap beside the question does nothing.
    harness().tapAt({10, 30});
    harness().advance(1);
    EXPECT_EQ(popupsOnScreen(), std::vector<std::string>{"rate"});
    // One pause covers both pop-ups: the change from one to the other neither resumes the
    // interstitials nor pauses them a second time.
    EXPECT_EQ(interstitials_, std::vector<std::string>{"pause"});
    EXPECT_TRUE(application_->isStatusBarHidden());

    // The screen grows as the status bar goes; the question stays in its middle.
    screen_->setFrame({0, 0, 375, 667});
    harness().settle();
    EXPECT_EQ(harness().view("rate.card")->frame(), (ui::Rect{0, 0, 375, 667}));
    // Half of 375 is 187.5 and half of 667 is 333.5, so the box has followed the new height; at
    // the old height of 647 its middle would be at 323.5.
    EXPECT_EQ(harness().view("rate.box")->center(), (ui::Point{187.5, 333.5}));

    harness().tap("rate.no");
    // The interstitials and the status bar return with the tap itself, before the pop-up has
    // finished leaving.
    EXPECT_EQ(interstitials_, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_FALSE(application_->isStatusBarHidden());
    harness().advance(0.3);
    EXPECT_TRUE(popupsOnScreen().empty());
    EXPECT_EQ(AppRater::appRaterState(), AppRater::AskRate) << "the prompt may ask for the rating later";
    EXPECT_EQ(hits(), (std::vector<TrackerHit>{event("APP RATER", "ENJOY POPUP", "YES", "1"),
                                               event("APP RATER", "RATER POPUP", "NO", "1")}));
}

TEST_F(RatingPopups, AHostThatDoesNotOpenTheRatingLeavesItToTheStoresReviewAddress) {
    // Replaces the fixture's host with one that does not claim the selector.
    auto host = std::make_shared<RecordingRaterHost>(false);
    rater_.instance().setDelegate(host);
    showOverScreen<ZKIRatePopupView>();
    harness().tap("rate.yes");
    // Exactly one address is opened, and the host must not be called as well, or the rating would
    // be asked for twice.
    EXPECT_EQ(opened_, std::vector<std::string>{AppRaterManager::reviewAddress("987654321")});
    EXPECT_TRUE(host->calls.empty());
}

}  // namespace
