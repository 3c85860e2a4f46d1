// The message banner: its height per message and device, its opening and closing on the clock, the
// no-network message that stays, and the pop-up presenter it closes through.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/PopUpPresenter.h"
#include "kit/ZKIPopUpViewController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/TextMetrics.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

// Checks a message banner that opens for a message and closes by itself, and the presenter that
// places pop-ups and times their closing. The fixture loads the banner from a storyboard into a
// container of height 0, so what the tests measure is the height the banner gives itself. Views
// take their final values at once when an animation starts, so heights are read right after
// showMessage, and the clock is advanced to just before and exactly onto each deadline. The
// presenter tests build their own environment and use no banner.
constexpr const char* kNoNetwork = "No wifi or cellular, Can't play any radio.";
// Quicksand Regular 14: lines 17 high.
constexpr double kLine = 17;

class BannerTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    // The device is a parameter because it has to be settled before the banner is built; the
    // tablet fixture passes its own.
    explicit BannerTest(ui::Device device = ui::Device::phone()) : AppEnvironment(std::move(device)) {
        // Has to come before the storyboard is asked for by the same name, since the scene is
        // instantiated from it on the next line.
        ZKIPopUpViewController::registerScenes("BannerTest");
        banner_ = std::dynamic_pointer_cast<ZKIPopUpViewController>(
            ui::Storyboard::named("BannerTest")->instantiate(ZKIPopUpViewController::kSceneIdentifier));
        // In a container of height 0 under a top bar, as the main screen embeds it.
        auto container =
            std::make_shared<ui::View>(ui::Rect{0, 46, harness().window()->bounds().size.width, 0});
        harness().window()->addSubview(container);
        container->addFillingSubview(banner_->view());
        harness().settle();
    }

    double height() const { return banner_->popUpView()->frame().size.height; }
    double labelHeight() const { return banner_->popUpMessage()->frame().size.height; }
    double messageAlpha() const { return banner_->popUpMessage()->alpha(); }

    std::shared_ptr<ZKIPopUpViewController> banner_;
};

TEST_F(BannerTest, ItIsClosedAndTranslucentOnceLoaded) {
    EXPECT_EQ(banner_->viewHeigthInit(), ZKIPopUpViewController::kDesignedHeight);
    EXPECT_EQ(height(), 0);
    EXPECT_EQ(labelHeight(), 0);
    EXPECT_EQ(messageAlpha(), 0);
    EXPECT_EQ(banner_->popUpMessage()->numberOfLines(), 0);
    EXPECT_EQ(banner_->popUpView()->alpha(), ZKIPopUpViewController::kBackgroundAlpha);
}

TEST_F(BannerTest, OnAPhoneEachFortyCharactersBegunTakeALine) {
    struct Case {
        std::size_t characters;
        double lines;
    };
    // Lines are the characters divided by 40, rounded down, plus one. So 39 gives 1, exactly 40
    // already gives 2, and 120 gives 3 + 1 = 4.
    const Case cases[] = {{1, 1}, {39, 1}, {40, 2}, {79, 2}, {80, 3}, {120, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        // For 40 characters: 17 * 2 + 20 = 54.
        EXPECT_EQ(banner_->heightForMessage(std::string(c.characters, 'x')), kLine * c.lines + 20);
    }
    // Characters, not bytes.
    EXPECT_EQ(banner_->heightForMessage(std::string(20, 'x') + "ééééééééééééééééééé"), kLine + 20);
}

TEST_F(BannerTest, TheMessageKeepsClearOfAListsBackButtonAndWrapsAsTheBannerReckons) {
    // A list's header, under the banner: its back button 36 points wide, 8 points in.
    const double backButtonRight = 8 + 36;
    for (const std::string text : {"The radio station \"Fixture FM\" was added to favorites",
                                   "The podcast \"Morning News\" was removed from favorites",
                                   "You have registered successfully. You are now logged"}) {
        SCOPED_TRACE(text);
        banner_->showMessage(text, 3);
        const auto message = banner_->popUpMessage();
        const ui::Rect frame = message->convert(message->bounds(), nullptr);
        EXPECT_GT(frame.minX(), backButtonRight);
        // The same 44 points are kept free on the right, although the button is on the left.
        EXPECT_LT(frame.maxX(), harness().window()->bounds().size.width - backButtonRight);
        // Measures the real wrapping at the label's width and compares it with the estimate by
        // character count. The two are worked out separately, so a change of font, margin or
        // characters per line can part them, and the text would then be cut or leave a gap.
        const double wrapped = ui::TextMetrics::fittingSize(text, message->font(), frame.size.width).height;
        EXPECT_EQ(wrapped + 20, banner_->heightForMessage(text));
    }
}

TEST_F(BannerTest, AMessageOpensWithinTheAnimationAndClosesAfterItsTime) {
    banner_->showMessage("The radio station \"Jazz FM\" was added to favorites", 3);
    // Final values at once; the renderer replays the 0.6 s.
    EXPECT_EQ(banner_->popUpMessage()->text(), "The radio station \"Jazz FM\" was added to favorites");
    // The text has 50 characters, so it takes two lines: 2 * 17 + 20 = 54.
    EXPECT_EQ(height(), 2 * kLine + 20);
    EXPECT_EQ(labelHeight(), 2 * kLine + 20);
    EXPECT_EQ(messageAlpha(), 1);
    EXPECT_EQ(banner_->popUpView()->runningAnimation()->transition.duration, 0.6);

    // Open for 3 s once it has opened.
    harness().advance(0.6 + 3 - 0.01);
    EXPECT_EQ(height(), 2 * kLine + 20);
    harness().advance(0.01);
    EXPECT_EQ(height(), 0);
    EXPECT_EQ(messageAlpha(), 0);
    // The text keeps its room while it fades out.
    EXPECT_EQ(labelHeight(), 2 * kLine + 20);
    harness().advance(0.6);
    // The label's height goes to 0 when the closing animation ends, 0.6 s after the banner's own.
    EXPECT_EQ(labelHeight(), 0);
}

TEST_F(BannerTest, TheNoNetworkMessageStaysUntilAnotherReplacesIt) {
    // 42 characters: two lines on a phone.
    banner_->showMessage(kNoNetwork, 3);
    harness().advance(60);
    EXPECT_EQ(height(), 2 * kLine + 20);
    // A direct call has no effect either while this text is shown, so the exception lies in the
    // hiding itself and not just in the timer.
    banner_->hideMessage();
    harness().advance(1);
    EXPECT_EQ(height(), 2 * kLine + 20);

    banner_->showMessage("Connected over WIFI", 3);
    // Opening, showing and closing in turn, 4.2 s in all. The earlier message does not hold the
    // new one open.
    harness().advance(0.6 + 3 + 0.6);
    EXPECT_EQ(height(), 0);
}

TEST_F(BannerTest, TheFirstMessagesTimeClosesTheBannerWhateverItShowsThen) {
    banner_->showMessage("Connected over cellular", 3);
    harness().advance(1);
    banner_->showMessage("You have registered successfully. You are now logged", 3);
    // The first close comes 3.6 s after the first message.
    harness().advance(2.6 - 0.01);
    EXPECT_EQ(height(), 2 * kLine + 20);
    harness().advance(0.01);
    EXPECT_EQ(height(), 0);
    // Closing leaves the text in the label.
    EXPECT_EQ(banner_->popUpMessage()->text(), "You have registered successfully. You are now logged");
    // The second close finds it closed.
    harness().advance(5);
    EXPECT_EQ(height(), 0);
}

class BannerOnATabletTest : public BannerTest {
protected:
    BannerOnATabletTest() : BannerTest(ui::Device::tablet()) {}
};

TEST_F(BannerOnATabletTest, EveryMessageTakesOneLine) {
    // Even 400 characters, eleven lines by the phone's rule, count as one here.
    for (const std::size_t characters : {1, 40, 120, 400}) {
        SCOPED_TRACE(characters);
        EXPECT_EQ(banner_->heightForMessage(std::string(characters, 'x')), kLine + 20);
    }
}

TEST(PopUpPresenter, PresentsOverTheHostOrElseTheKeyWindowsRootScreen) {
    app::test::AppEnvironment environment;
    auto& harness = environment.harness();
    // No host and no root screen: nowhere to show.
    EXPECT_FALSE(PopUpPresenter::present(std::make_shared<ui::View>()));

    auto root = std::make_shared<ui::ViewController>();
    harness.window()->setRootViewController(root);
    harness.settle();
    auto popUp = std::make_shared<ui::View>();
    ASSERT_TRUE(PopUpPresenter::present(popUp));
    // With a root screen but no host set, the root's view is the one that takes the pop-up.
    EXPECT_EQ(popUp->superview(), root->view());
    EXPECT_EQ(popUp->frame(), root->view()->bounds());

    auto host = std::make_shared<ui::View>(ui::Rect{0, 0, 300, 500});
    root->view()->addSubview(host);
    // From here the host is preferred over the root screen, which is still there.
    PopUpPresenter::setHostView(host);
    auto second = std::make_shared<ui::View>();
    ASSERT_TRUE(PopUpPresenter::present(second));
    EXPECT_EQ(second->superview(), host);
    // Last among the subviews means on top of whatever the host already holds.
    EXPECT_EQ(host->subviews().back(), second);
    // It covers the host whatever its size.
    host->setFrame({0, 0, 320, 400});
    host->layoutIfNeeded();
    EXPECT_EQ(second->frame(), (ui::Rect{0, 0, 320, 400}));
}

TEST(PopUpPresenter, ClosesAfterItsTimeOnlyWhatIsStillThere) {
    app::test::AppEnvironment environment;
    int closed = 0;
    auto kept = std::make_shared<int>(0);
    auto gone = std::make_shared<int>(0);
    PopUpPresenter::closeAfter(kept, 2, [&] { ++closed; });
    // Adds 10 where the other adds 1, so the total tells which of them ran: 1 for the kept owner,
    // 10 for the gone one, 11 for both.
    PopUpPresenter::closeAfter(gone, 2, [&] { closed += 10; });
    // Works only if closeAfter does not keep its owner alive.
    gone.reset();
    environment.harness().advance(1.99);
    EXPECT_EQ(closed, 0);
    environment.harness().advance(0.01);
    EXPECT_EQ(closed, 1);
}

}  // namespace
