// The modal pop-up and the rating card, in a window on a virtual clock: where the card goes, what the
// dimming, the status bar and the interstitials do while a pop-up is up, and the card's contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/InterstitialPause.h"
#include "kit/ZKIAppRaterPopupView.h"
#include "kit/ZKIPopupView.h"
#include "platform/ui/app/Application.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

// Records the pauses and resumes of the interstitials while alive.
struct RecordedInterstitialPause {
    // Declared before the recorder because its callbacks write here; it is also destroyed after
    // it.
    std::vector<std::string> calls;
    // The callbacks capture this, so the struct has to stay where it was built. It is therefore
    // held as a member and not copied about.
    kit::InterstitialPause::ScopedForTesting record{
        {[this] { calls.push_back("pause"); }, [this] { calls.push_back("resume"); }}};
};

class ZKIPopupViewTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    ZKIPopupViewTest() : AppEnvironment(ui::Device::phone(375, 667)) {
        screen_->setTestId("screen");
        // The application is a member, so it is built by the time this body runs; the tests read
        // the status bar's state from it.
        startApplication(nullptr, application_);
        harness().window()->addSubview(screen_);
    }

    // A pop-up over the screen with a card of `size`.
    std::shared_ptr<ZKIPopupView> popupWithCard(ui::Size size, const std::string& name = "popup") {
        // The name becomes the prefix of the test ids, which keeps two pop-ups in one test apart.
        auto popup = ZKIPopupView::make(screen_->bounds(), name);
        auto card = std::make_shared<ui::View>(ui::Rect{{0, 0}, size});
        card->setTestId(name + ".card");
        // The card starts at the origin and gets its waiting place here, from the pop-up's bounds
        // and the size passed in.
        popup->addCustomView(card, size);
        screen_->addSubview(popup);
        return popup;
    }

    std::shared_ptr<ui::Application> application_ = std::make_shared<ui::Application>();
    // Twenty points shorter than the 667-high window, so that a test can let it grow later.
    std::shared_ptr<ui::View> screen_ = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 647});
    RecordedInterstitialPause interstitials_;
};

TEST_F(ZKIPopupViewTest, TheCardWaitsBelowTheScreenThenShowingCentresItOverTheDimmedScreen) {
    // Waiting cards start at y = 647, the screen's lower edge. Across, the centre is rounded down:
    // (375 - 300) / 2 = 37.5 becomes 37. Down, the half stays: (647 - 200) / 2 = 223.5. The third
    // card has no halves: (375 - 101) / 2 = 137 and (647 - 51) / 2 = 298.
    const struct {
        ui::Size card;
        ui::Rect waiting, shown;
    } cases[] = {
        {{300, 200}, {37, 647, 300, 200}, {37, 223.5, 300, 200}},
        {{375, 647}, {0, 647, 375, 647}, {0, 0, 375, 647}},
        {{101, 51}, {137, 647, 101, 51}, {137, 298, 101, 51}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.width);
        auto popup = popupWithCard(c.card);
        EXPECT_EQ(popup->frame(), screen_->bounds());
        EXPECT_EQ(popup->customView()->frame(), c.waiting);
        EXPECT_EQ(popup->backgroundButton()->alpha(), 0);
        EXPECT_EQ(popup->backgroundButton()->frame(), screen_->bounds());

        popup->show();
        // The frame is already the final one while the slide is running, so no advance is needed
        // to read it.
        EXPECT_EQ(popup->customView()->frame(), c.shown);
        EXPECT_EQ(popup->backgroundButton()->alpha(), 0.8);
        ASSERT_TRUE(popup->customView()->runningAnimation());
        EXPECT_EQ(popup->customView()->runningAnimation()->transition.duration, 0.3);
        EXPECT_TRUE(application_->isStatusBarHidden());
        EXPECT_EQ(interstitials_.calls, std::vector<std::string>{"pause"});

        // Called while the opening slide is still running. The status bar and the interstitials
        // are released at once, and the pop-up itself leaves its superview when the 0.3 s are
        // over.
        popup->dismiss();
        EXPECT_FALSE(application_->isStatusBarHidden());
        EXPECT_EQ(interstitials_.calls, (std::vector<std::string>{"pause", "resume"}));
        EXPECT_EQ(popup->backgroundButton()->alpha(), 0);
        EXPECT_EQ(popup->customView()->frame(), c.waiting) << "it slides back down";
        harness().advance(0.29);
        EXPECT_EQ(popup->superview(), screen_);
        harness().advance(0.01);
        EXPECT_EQ(popup->superview(), nullptr);
        // The recorder is shared by the rows, so the next one would otherwise find this one's
        // calls.
        interstitials_.calls.clear();
    }
}

TEST_F(ZKIPopupViewTest, ATapOnTheDimmedScreenClosesNothingAndReachesNothingBehind) {
    bool screenTapped = false;
    // Covers the top 100 points, so the tap at (20, 20) falls on it and clear of the card, which
    // starts at (37, 223.5).
    auto behind = std::make_shared<ui::Button>(ui::Rect{0, 0, 375, 100});
    behind->setTestId("screen.button");
    behind->addTarget(ui::TouchUpInside, [&](ui::Control&) { screenTapped = true; });
    screen_->addSubview(behind);
    auto popup = popupWithCard({300, 200});
    popup->show();
    // Lets the opening slide finish, so that the tap meets the pop-up at rest.
    harness().advance(0.3);

    harness().tapAt({20, 20});
    harness().advance(1);
    EXPECT_EQ(popup->superview(), screen_);
    EXPECT_EQ(popup->backgroundButton()->alpha(), 0.8);
    EXPECT_FALSE(screenTapped);
    EXPECT_EQ(interstitials_.calls, std::vector<std::string>{"pause"});

    // With the status bar gone the screen under the pop-up grows; the dimming grows with it.
    screen_->setFrame({0, 0, 375, 667});
    harness().settle();
    EXPECT_EQ(popup->frame(), (ui::Rect{0, 0, 375, 667}));
    // Converted into the pop-up's coordinates, so that it can be compared with the pop-up's full
    // size.
    EXPECT_EQ(popup->backgroundButton()->convert(popup->backgroundButton()->bounds(), popup.get()),
              (ui::Rect{0, 0, 375, 667}));
}

TEST_F(ZKIPopupViewTest, AReplacementSlidesInFromTheRightAndTheScreenStaysDimmedAndHeld) {
    auto first = popupWithCard({375, 647}, "first");
    first->show();
    harness().advance(0.3);
    // Made far too small on purpose: the 375 by 647 found later can then come only from the pop-up
    // it replaces.
    auto second = ZKIPopupView::make(ui::Rect{0, 0, 10, 10}, "second");
    second->addCustomView(std::make_shared<ui::View>(ui::Rect{0, 0, 375, 647}), {375, 647});

    first->replaceCustomViewFor(second);
    EXPECT_EQ(second->superview(), screen_);
    EXPECT_EQ(second->frame(), (ui::Rect{0, 0, 375, 647})) << "the first pop-up's frame";
    // The new dimming starts at full strength while the old one drops to 0. Fading it in would let
    // the screen behind brighten for a moment.
    EXPECT_EQ(second->backgroundButton()->alpha(), 0.8) << "at once";
    EXPECT_EQ(first->backgroundButton()->alpha(), 0);
    // The old pop-up moves left by its own width, as the new card comes in from 375 on the right.
    EXPECT_EQ(first->frame(), (ui::Rect{-375, 0, 375, 647}));
    EXPECT_EQ(second->customView()->frame(), (ui::Rect{0, 0, 375, 647}));
    ASSERT_TRUE(second->customView()->runningAnimation());
    // The frame already holds the end of the slide, so the starting point has to be read from the
    // running animation.
    EXPECT_EQ(second->customView()->runningAnimation()->from.front().second,
              ui::AnimatedValue(ui::Rect{375, 0, 375, 647}))
        << "from the right of the screen";

    harness().advance(0.3);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_TRUE(application_->isStatusBarHidden());
    // The replacement takes over the hold without a resume and a second pause, and the status bar
    // stays hidden.
    EXPECT_EQ(interstitials_.calls, std::vector<std::string>{"pause"});

    // The second pop-up was never shown through show(), yet its dismissal has to give back what
    // the first one took.
    second->dismiss();
    EXPECT_FALSE(application_->isStatusBarHidden());
    EXPECT_EQ(interstitials_.calls, (std::vector<std::string>{"pause", "resume"}));
}

// Records the buttons it hears of; implements only the operations it is told to.
class RecordingCardDelegate final : public ZKIAppRaterPopupViewDelegate {
public:
    // The list holds views, not copies, so the names passed in must outlive the delegate; the
    // tests pass the delegate class's constants.
    explicit RecordingCardDelegate(std::vector<std::string_view> implemented)
        : implemented_(std::move(implemented)) {}
    void yesButtonPressed() override { pressed.push_back("yes"); }
    void noButtonPressed() override { pressed.push_back("no"); }
    // Both presses are recorded whatever this answers, so a card that skipped the question would
    // be noticed.
    bool respondsToSelector(std::string_view selector) const override {
        return std::find(implemented_.begin(), implemented_.end(), selector) != implemented_.end();
    }
    std::vector<std::string> pressed;

private:
    std::vector<std::string_view> implemented_;
};

TEST_F(ZKIPopupViewTest, TheRatingCardAsksItsQuestionAndTellsItsDelegateWhichButtonWasPressed) {
    const struct {
        ZKIAppRaterPopupView::Type type;
        const char* name;
        const char* image;
        const char* text;
    } cases[] = {
        {ZKIAppRaterPopupView::Enjoy, "enjoy", "popup_apprater_like", "Do you enjoy using this app?"},
        {ZKIAppRaterPopupView::Rate, "rate", "popup_apprater_rate", "Can you please rate it?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<RecordingCardDelegate>(
            std::vector<std::string_view>{ZKIAppRaterPopupViewDelegate::kYesButtonPressedSelector,
                                          ZKIAppRaterPopupViewDelegate::kNoButtonPressedSelector});
        auto card = ZKIAppRaterPopupView::create(screen_->bounds(), delegate, c.type);
        screen_->addSubview(card);
        harness().settle();
        const std::string name = c.name;
        // The prefix of the ids follows from the type, so the two cards can be told apart by id.
        EXPECT_EQ(card->testId(), name + ".card");
        EXPECT_EQ(card->backgroundColor(), ui::Color::clear());
        EXPECT_EQ(card->customView()->frame(), screen_->bounds());
        EXPECT_EQ(harness().viewAs<ui::ImageView>(name + ".image")->image().name(), c.image);
        EXPECT_EQ(harness().viewAs<ui::Label>(name + ".label")->text(), c.text);
        EXPECT_EQ(harness().viewAs<ui::Label>(name + ".label")->font().family, "Quicksand-Regular");
        EXPECT_EQ(harness().viewAs<ui::Button>(name + ".yes")->title(), "Yes");
        EXPECT_EQ(harness().viewAs<ui::Button>(name + ".no")->title(), "No");

        harness().tap(name + ".yes");
        harness().tap(name + ".no");
        // The box is no button, so this tap must add nothing to the list checked below.
        harness().tap(name + ".box");
        EXPECT_EQ(delegate->pressed, (std::vector<std::string>{"yes", "no"}));

        // A delegate that implements neither hears nothing; one that is gone is not called.
        auto deaf = std::make_shared<RecordingCardDelegate>(std::vector<std::string_view>{});
        auto deafCard = ZKIAppRaterPopupView::create(screen_->bounds(), deaf, c.type);
        // This card is in no window, so its actions are called directly instead of through taps.
        deafCard->yesButtonAction();
        deafCard->noButtonAction();
        EXPECT_TRUE(deaf->pressed.empty());
        deaf.reset();
        // There is nothing to compare after this call; it has to return although its delegate was
        // let go.
        deafCard->yesButtonAction();
        card->removeFromSuperview();
    }
}

TEST(ZKIAppRaterPopupView, TheQuestionsBoxIsCentredAndSizedForTheIdiom) {
    // The boxes are centred with halves kept: (375 - 280) / 2 = 47.5 and (667 - 280) / 2 = 193.5
    // on the phone, (768 - 360) / 2 = 204 and (1024 - 340) / 2 = 342 on the tablet. Against the
    // box's size, the yes button ends 20 from the right and 24 from the bottom on both: 146 + 114
    // = 260 of 280 and 212 + 44 = 256 of 280 on the phone.
    const struct {
        const char* idiom;
        ui::Device device;
        ui::Rect box;
        ui::Rect yes;
    } cases[] = {
        {"phone", ui::Device::phone(375, 667), {47.5, 193.5, 280, 280}, {146, 212, 114, 44}},
        {"tablet", ui::Device::tablet(768, 1024), {204, 342, 360, 340}, {186, 268, 154, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idiom);
        // Each row needs an environment of its own, as the device is chosen when it is built.
        app::test::AppEnvironment env(c.device);
        auto& h = env.harness();
        // Created without a delegate, which the layout does not need.
        auto card = ZKIAppRaterPopupView::create(h.window()->bounds(), {}, ZKIAppRaterPopupView::Enjoy);
        h.window()->addSubview(card);
        h.settle();
        EXPECT_EQ(h.view("enjoy.box")->frame(), c.box);
        EXPECT_EQ(h.view("enjoy.yes")->frame(), c.yes);
        // The static call is given no device, so it must be made while this row's environment is
        // alive; it has to agree with the box that was laid out.
        EXPECT_EQ(ZKIAppRaterPopupView::boxSize(), c.box.size);
    }
}

}  // namespace
