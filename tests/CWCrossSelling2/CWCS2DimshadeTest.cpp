// The cross-selling presenter on a virtual clock: its geometry, how the user closes it and what its
// delegate and the observers of `closed` hear, content replaced while shown, and the key window
// given back at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCS2Dimshade.h"
#include "CWCrossSelling2/CWCS2DimshadeCloseButton.h"
#include "CWCrossSelling2/CWCS2DimshadeContainerView.h"
#include "CWCrossSelling2/CWCS2DimshadeViewController.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/Window.h"

namespace {

using Animated = CWCS2Dimshade::Animated;
using ui::Rect;

// Writes down what it hears: "close", "dismissed".
class RecordingDelegate : public CWCS2DimshadeDelegate {
public:
    void onClose() override { heard.push_back("close"); }
    void onModalWindowDismissed() override { heard.push_back("dismissed"); }
    // Hands over what was heard and empties the list, so the next check sees only later calls.
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    std::vector<std::string> heard;
};

class CWCS2DimshadeTest : public ::testing::Test {
protected:
    // The base setup for every test: a fresh presenter with a recording delegate and an observer
    // of `closed`. The tests keep the delegate alive through delegate_, because the presenter does
    // not (see ADelegateGoneWhileShownIsNotCalled).
    explicit CWCS2DimshadeTest(ui::Device device = ui::Device::phone()) : h_(std::move(device)) {
        presenter_->setDelegate(delegate_);
        closedToken_ = presenter_->observeClosed([this](bool closed) { closedSeen_.push_back(closed); });
    }

    static std::shared_ptr<ui::View> content(ui::Size size, const char* testId = "content") {
        auto view = std::make_shared<ui::View>(Rect{{0, 0}, size});
        view->setTestId(testId);
        view->setBackgroundColor(ui::Color::white());
        return view;
    }

    // The presenter's window is up and key, the content in it.
    void expectShown(const char* testId) {
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the lines below
        // from going through a null window.
        ASSERT_NE(presenter_->window(), nullptr);
        EXPECT_FALSE(presenter_->window()->isHidden());
        EXPECT_TRUE(presenter_->window()->isKeyWindow());
        EXPECT_EQ(presenter_->window()->level(), ui::Window::Level::Presenter);
        EXPECT_NE(h_.view(testId), nullptr);
    }

    // Gone, and the application's window key again.
    void expectGone() {
        EXPECT_EQ(presenter_->window(), nullptr);
        // The harness throws when no view carries the identifier, which is how these tests prove
        // that a view is gone.
        EXPECT_THROW(h_.view("dimshade.containerView"), std::out_of_range);
        EXPECT_TRUE(h_.window()->isKeyWindow());
    }

    // The order of these members matters. installed_ must come before presenter_, or
    // sharedInstance() would return another presenter than the one put in for the test.
    // closedToken_ comes after closedSeen_, so it is destroyed before the list its observer writes
    // to.
    ui::test::Harness h_;
    CWCS2Dimshade::ScopedSharedInstanceForTesting installed_{std::make_shared<CWCS2Dimshade>()};
    std::shared_ptr<CWCS2Dimshade> presenter_ = CWCS2Dimshade::sharedInstance();
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
    std::vector<bool> closedSeen_;
    platform::NotificationCenter::Token closedToken_;
};

TEST_F(CWCS2DimshadeTest, TheFrameAroundTheContentIsCentredOnTheScreen) {
    struct Case {
        ui::Device device;
        ui::Size content;
        Rect container;
    };
    // The frame is the content plus 17 points on each side, centred. On the first phone 200 x 100
    // becomes 234 x 134, at x = (320 - 234) / 2 = 43 and y = (568 - 134) / 2 = 217. On the second,
    // x = (375 - 314) / 2 = 30.5 gives 31 and y = (667 - 194) / 2 = 236.5 gives 237.
    const Case cases[] = {
        {ui::Device::phone(320, 568), {200, 100}, {43, 217, 234, 134}},
        // Half points round away from zero.
        {ui::Device::phone(375, 667), {280, 160}, {31, 237, 314, 194}},
        {ui::Device::tablet(768, 1024), {500, 300}, {117, 345, 534, 334}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content.width));
        // Replaces the fixture's device for this pass only, so the screen must be read after it.
        ui::Device::Scoped device(c.device);
        const auto screen = ui::Screen::main().bounds();
        presenter_->showWithContentView(content(c.content), Animated::No);
        h_.settle();
        expectShown("content");
        EXPECT_EQ(presenter_->window()->frame(), screen);
        // The background covers the whole screen, status bar included.
        EXPECT_EQ(presenter_->viewController()->view()->frame(), screen);
        EXPECT_EQ(h_.view("dimshade.styleView")->frame(), screen);
        EXPECT_EQ(h_.view("dimshade.containerView")->frame(), c.container);
        EXPECT_EQ(h_.view("content")->frame(), (Rect{17, 17, c.content.width, c.content.height}));
        // The backdrop 12 points in, so the content sits 5 points inside its edge; the close button
        // straddles its top-left corner.
        const auto& backdrop = presenter_->containerView()->styleLayer();
        // Twelve points off both sides take 24 from each dimension: 234 x 134 leaves 210 x 110.
        // The content begins at 17, hence the 5 points between them.
        EXPECT_EQ(backdrop.frame, (Rect{12, 12, c.container.size.width - 24, c.container.size.height - 24}));
        EXPECT_EQ(h_.view("dimshade.closeButton")->frame(), (Rect{0, 0, 32, 32}));
        EXPECT_FALSE(h_.view("dimshade.closeButton")->isHidden());
        // Takes the window down while this pass's device is still in place, so the next pass
        // starts with nothing shown.
        presenter_->cleanup();
    }
}

TEST_F(CWCS2DimshadeTest, TheDrawingsAreTheBackdropTheDimmingAndTheCloseButtonsPicture) {
    ui::Device::Scoped device(ui::Device::phone(320, 568));
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    EXPECT_EQ(h_.json("dimshade.containerView")["l"]["sub"], nlohmann::json::parse(R"([
        {"f":[12,12,210,110],"bw":1,"bc":"#FFFFFFFF","cr":4,"bg":"#00000080","sh":[0,0,3,0.5,"#000000FF"]}])"));
    // The gradient is centred on the 320 x 568 screen, at (160, 284). The dimming grows from the
    // centre outwards: alpha 4D is 77 / 255, about 0.3, and CC is 204 / 255, which is 0.8.
    EXPECT_EQ(h_.json("dimshade.styleView")["l"]["gr"], nlohmann::json::parse(R"(
        {"k":"radial","p0":[160,284],"p1":[160,284],"r0":0,"r1":568,"ext":[false,true],
         "s":[[0,"#0000004D"],[1,"#000000CC"]]})"));
    const auto picture = h_.json("dimshade.closeButton")["l"]["draw"];
    ASSERT_EQ(picture.size(), 3u);
    // The disc is 24 points wide from (4, 3), so its centre is (16, 15), and the gradient runs
    // straight down from its top at 3 to its bottom at 27.
    EXPECT_EQ(picture[0], nlohmann::json::parse(R"(
        {"ell":[4,3,24,24],"fillGr":{"k":"linear","p0":[16,3],"p1":[16,27],"ext":[false,false],
                                     "s":[[0,"#363636E6"],[1,"#080808E6"]]}})"));
    EXPECT_EQ(picture[1], nlohmann::json::parse(R"({"ell":[4,3,24,24],"lw":2,"sc":"#FFFFFFFF",
                                                     "sh":[0,1,3,1,"#000000FF"]})"));
    EXPECT_EQ(picture[2]["poly"].size(), 12u);
    EXPECT_EQ(picture[2]["poly"][0], nlohmann::json::parse("[22.36,11.46]"));
    EXPECT_EQ(picture[2]["fill"], "#FFFFFFFF");
    EXPECT_EQ(picture[2]["sh"], nlohmann::json::parse(R"([0,1,0,1,"#000000FF"])"));

    // A new colour reaches the shown backdrop; the solid style dims evenly from the next show.
    presenter_->setModalBackgroundColor({0, 0, 0.5, 0.7});
    EXPECT_EQ(presenter_->containerView()->styleLayer().backgroundColor, (ui::Color{0, 0, 0.5, 0.7}));
    presenter_->setBackgroundDisplayStyle(CWCS2DimshadeGradientView::Style::SolidDimming);
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    // The solid style must leave no gradient behind from the show before it, since the plain
    // background colour does the dimming now.
    EXPECT_FALSE(h_.json("dimshade.styleView")["l"].contains("gr"));
    EXPECT_EQ(h_.view("dimshade.styleView")->backgroundColor(), (ui::Color{0, 0, 0, 0.55}));
    // The dimming follows the screen's size.
    presenter_->setBackgroundDisplayStyle(CWCS2DimshadeGradientView::Style::RadialGradient);
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    // Turns the window to landscape by its frame alone, without a new show. The centre moves to
    // (284, 160), while the outer radius stays 568: it follows the longer side, not the height.
    presenter_->window()->setFrame({0, 0, 568, 320});
    h_.settle();
    EXPECT_EQ(h_.json("dimshade.styleView")["l"]["gr"]["p0"], nlohmann::json::parse("[284,160]"));
    EXPECT_EQ(h_.json("dimshade.styleView")["l"]["gr"]["r1"], 568);
}

TEST_F(CWCS2DimshadeTest, ItPopsInAndOutOverAFadingDim) {
    // Without a second argument the show is animated.
    presenter_->showWithContentView(content({200, 100}));
    h_.settle();
    auto container = presenter_->containerView();
    auto background = presenter_->viewController()->styleView();
    // Added with its animation: the page draws it from where the animation began.
    EXPECT_EQ(h_.json("dimshade.containerView")["anim"]["from"], nlohmann::json::parse(R"({"a":0,
        "tf":{"s":0.4,"ry":0,"rz":0,"m34":0}})"));
    EXPECT_EQ(h_.json("dimshade.styleView")["anim"]["d"], 0.3);
    // The layer already holds the end value of the running stage, so it reads 1.1 at the very
    // start although the page still draws it from 0.4.
    EXPECT_EQ(container->layer().transform().scale, 1.1);
    EXPECT_TRUE(container->layer().shouldRasterize());
    // The first stage, from 0.4 up to 1.1, takes 0.2 s. Then the second one begins, and the layer
    // reads its target 1.0 at once.
    h_.advance(0.2);
    EXPECT_EQ(container->layer().transform().scale, 1.0);
    EXPECT_EQ(h_.json("dimshade.containerView")["anim"]["c"], "easeOut");
    // The second stage takes 0.1 s, so the whole pop lasts 0.3 s, as long as the fade of the dim.
    // Rasterizing is on only while the container moves.
    h_.advance(0.1);
    EXPECT_FALSE(container->layer().shouldRasterize());
    EXPECT_EQ(background->alpha(), 1);
    EXPECT_EQ(container->alpha(), 1);

    // Hiding runs the stages backwards: 0.1 s up to 1.1, then 0.2 s down to 0.4 while the
    // container fades out. The dim's alpha has its end value from the start.
    presenter_->hide();
    h_.settle();
    EXPECT_EQ(background->alpha(), 0);
    EXPECT_EQ(container->layer().transform().scale, 1.1);
    h_.advance(0.1);
    EXPECT_EQ(container->layer().transform().scale, 0.4);
    EXPECT_EQ(container->alpha(), 0);
    // Still silent after the first stage: "dismissed" must wait until the window is gone, 0.3 s
    // after the call.
    EXPECT_TRUE(delegate_->heard.empty());
    h_.advance(0.2);
    expectGone();
    EXPECT_EQ(delegate_->take(), std::vector<std::string>{"dismissed"});
    // Hidden by a caller, not closed by the user.
    EXPECT_FALSE(presenter_->closed());
}

TEST_F(CWCS2DimshadeTest, TheCloseButtonAndATapOnTheDimCloseItTheSameWay) {
    for (const char* where : {"dimshade.closeButton", "dimshade.styleView"}) {
        SCOPED_TRACE(where);
        presenter_->showWithContentView(content({200, 100}));
        // Lets the pop-in finish, so the tap meets a presenter at rest.
        h_.advance(0.3);
        // On the second pass the show itself reports false, because the first pass left `closed`
        // true. Cleared here, the list holds only what the tap causes.
        closedSeen_.clear();
        h_.tap(where);
        // "close" comes with the tap itself, "dismissed" only when the hide has ended 0.3 s later.
        EXPECT_EQ(delegate_->take(), std::vector<std::string>{"close"});
        EXPECT_TRUE(presenter_->closed());
        EXPECT_EQ(closedSeen_, std::vector<bool>{true});
        // Taps while it hides close nothing more.
        h_.tap(where);
        EXPECT_TRUE(delegate_->heard.empty());
        h_.advance(0.3);
        EXPECT_EQ(delegate_->take(), std::vector<std::string>{"dismissed"});
        expectGone();
    }

    // A tap on the frame's margin closes nothing; one on the dim does not either when told so.
    presenter_->showWithContentView(content({200, 100}));
    h_.advance(0.3);
    const Rect frame = h_.view("dimshade.containerView")->frame();
    // Fourteen points in lies between the backdrop's edge at 12 and the content's at 17, so the
    // tap hits the frame and neither the content nor the dim. The bottom left corner is used
    // because the close button sits at the top left.
    h_.tapAt({frame.minX() + 14, frame.maxY() - 14});
    presenter_->setTapOutsideToDismiss(false);
    h_.tap("dimshade.styleView");
    h_.advance(0.3);
    EXPECT_TRUE(delegate_->heard.empty());
    expectShown("content");

    // Closed without animation: gone at once.
    presenter_->setAnimateWhenDismissed(false);
    h_.tap("dimshade.closeButton");
    // Both calls arrive within the one tap, and "close" must still come first.
    EXPECT_EQ(delegate_->take(), (std::vector<std::string>{"close", "dismissed"}));
    expectGone();
}

TEST_F(CWCS2DimshadeTest, TheCloseButtonShowsAsItIsToldAtOnce) {
    presenter_->setShowCloseButton(false);
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    EXPECT_TRUE(h_.view("dimshade.closeButton")->isHidden());
    // Checked without another show or settle, so the change has to reach the button already on the
    // screen.
    presenter_->setShowCloseButton(true);
    EXPECT_FALSE(h_.view("dimshade.closeButton")->isHidden());
}

TEST_F(CWCS2DimshadeTest, HiddenWithoutAnimationItIsGoneAtOnceAndClosedStaysAsItWas) {
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    closedSeen_.clear();
    int completions = 0;
    // The clock is not moved after this call: the delegate call, the completion and the removal of
    // the window must all have happened by the time it returns.
    presenter_->hide(Animated::No, [&completions] { ++completions; });
    EXPECT_EQ(delegate_->take(), std::vector<std::string>{"dismissed"});
    EXPECT_EQ(completions, 1);
    expectGone();
    EXPECT_TRUE(closedSeen_.empty());
    // Nothing left to hide: the completion runs, the delegate hears nothing.
    presenter_->hide(Animated::Yes, [&completions] { ++completions; });
    // The completion must run here too, or a caller who waits for it would hang whenever nothing
    // was shown.
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(delegate_->heard.empty());
}

TEST_F(CWCS2DimshadeTest, ANewShowReplacesTheContentAtOnceWithoutADelegateCall) {
    presenter_->showWithContentView(content({200, 100}, "first"));
    h_.advance(0.3);
    // Starts the animated hide that the next show interrupts; the "close" it causes is not of
    // interest and is thrown away.
    h_.tap("dimshade.closeButton");
    delegate_->take();
    ASSERT_TRUE(presenter_->closed());
    closedSeen_.clear();

    // Shown again while the first one hides: the new one stays when the hide would have ended.
    presenter_->showWithContentView(content({100, 50}, "second"));
    EXPECT_FALSE(presenter_->closed());
    // The new show takes back the user's close, and the observers hear it exactly once.
    EXPECT_EQ(closedSeen_, std::vector<bool>{false});
    // Checked before the clock moves: the old content leaves at once instead of finishing its
    // hide.
    EXPECT_THROW(h_.view("first"), std::out_of_range);
    // Well past the 0.3 s of the interrupted hide, so a leftover end step would by now have
    // removed the new window or sent "dismissed".
    h_.advance(1);
    expectShown("second");
    EXPECT_TRUE(delegate_->heard.empty());

    // Replaced while shown: again no delegate call, and only one window.
    presenter_->showWithContentView(content({100, 50}, "third"), Animated::No);
    h_.settle();
    expectShown("third");
    EXPECT_THROW(h_.view("second"), std::out_of_range);
    EXPECT_TRUE(delegate_->heard.empty());
    // The application's window and the presenter's. A window left over from a replaced show would
    // make it three.
    EXPECT_EQ(ui::Window::visibleWindows().size(), 2u);
    presenter_->hide(Animated::No);
    expectGone();
}

TEST_F(CWCS2DimshadeTest, TwoShowsInOneTurnGiveTheKeyBackToTheApplication) {
    presenter_->showWithContentView(content({200, 100}, "first"));
    // The second show comes before the first has had a turn to run. If the presenter took the
    // first show's window for the one to give the key back to, expectGone would find the
    // application's window without it.
    presenter_->showWithContentView(content({200, 100}, "second"));
    h_.advance(0.3);
    expectShown("second");
    EXPECT_EQ(ui::Window::visibleWindows().size(), 2u);
    presenter_->hide(Animated::No);
    expectGone();
}

TEST_F(CWCS2DimshadeTest, AWindowThatTookTheKeyMeanwhileKeepsIt) {
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    auto alerts = std::make_shared<ui::Window>(ui::Window::Level::Alert);
    // Takes the key from the presenter while it is shown. The hide may hand the key back only if
    // the presenter still has it, or it would pull it from under the alert.
    alerts->makeKeyAndVisible();
    presenter_->hide(Animated::No);
    EXPECT_TRUE(alerts->isKeyWindow());
}

TEST_F(CWCS2DimshadeTest, WithNoKeyWindowTheApplicationDelegatesWindowBecomesKeyAtTheEnd) {
    class Delegate : public ui::AppDelegate {};
    auto delegate = std::make_shared<Delegate>();
    delegate->setWindow(h_.window());
    ui::Application::start(std::make_shared<ui::Application>(), delegate);
    {
        // Takes the key and is destroyed at the end of the block, which leaves no key window at
        // all. The presenter then has none to remember and must fall back on the application
        // delegate's window.
        auto passing = std::make_shared<ui::Window>();
        passing->makeKeyAndVisible();
    }
    ASSERT_EQ(ui::Window::keyWindow(), nullptr);
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    presenter_->hide(Animated::No);
    EXPECT_TRUE(h_.window()->isKeyWindow());
}

TEST_F(CWCS2DimshadeTest, ADelegateGoneWhileShownIsNotCalled) {
    presenter_->showWithContentView(content({200, 100}));
    h_.advance(0.3);
    // Drops the fixture's reference, the one that kept the delegate alive. The close must still
    // run to its end, with `closed` set and the window gone.
    delegate_.reset();
    h_.tap("dimshade.closeButton");
    h_.advance(0.3);
    EXPECT_TRUE(presenter_->closed());
    expectGone();
}

TEST_F(CWCS2DimshadeTest, ADelegateThatHidesOrShowsAnotherInItsCloseGetsWhatItAskedFor) {
    // Hides without animation in onClose: closed all the same, and the second hide finds nothing.
    class Hiding : public RecordingDelegate {
    public:
        void onClose() override {
            RecordingDelegate::onClose();
            CWCS2Dimshade::sharedInstance()->hide(CWCS2Dimshade::Animated::No);
        }
    };
    // The local variable keeps the delegate alive for the test, since setDelegate does not.
    auto hiding = std::make_shared<Hiding>();
    presenter_->setDelegate(hiding);
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    h_.tap("dimshade.closeButton");
    // "dismissed" comes from the hide inside onClose. The close then goes on to its own hide,
    // which finds no window and so must not report a second time.
    EXPECT_EQ(hiding->take(), (std::vector<std::string>{"close", "dismissed"}));
    EXPECT_TRUE(presenter_->closed());
    expectGone();

    // Shows another in onClose: that one stays, not closed.
    class Replacing : public RecordingDelegate {
    public:
        // The show made here runs in the middle of the close, so the close must notice that its
        // window has been replaced and leave the new one alone.
        void onClose() override {
            RecordingDelegate::onClose();
            CWCS2Dimshade::sharedInstance()->showWithContentView(
                CWCS2DimshadeTest::content({50, 50}, "next"));
        }
    };
    auto replacing = std::make_shared<Replacing>();
    presenter_->setDelegate(replacing);
    presenter_->showWithContentView(content({200, 100}), Animated::No);
    h_.settle();
    h_.tap("dimshade.closeButton");
    // Longer than any show or hide, so a hide wrongly started on the new content would be over and
    // visible in the checks.
    h_.advance(1);
    // No "dismissed": the first content was replaced, not hidden, and the new show has set
    // `closed` back to false.
    EXPECT_EQ(replacing->take(), std::vector<std::string>{"close"});
    EXPECT_FALSE(presenter_->closed());
    expectShown("next");
}

TEST_F(CWCS2DimshadeTest, AControllersViewIsShownAndTheControllerKeptWhileItIs) {
    auto controller = std::make_shared<ui::ViewController>();
    // The view's own size is what the frame is built around, so it is set before the show.
    controller->view()->setFrame({0, 0, 120, 80});
    controller->view()->setTestId("controller");
    presenter_->showWithContentViewController(controller, Animated::No);
    h_.settle();
    expectShown("controller");
    EXPECT_EQ(presenter_->contentViewController(), controller);
    presenter_->hide(Animated::No);
    // Once hidden, the presenter lets go of the controller, so it does not outlive its use there.
    EXPECT_EQ(presenter_->contentViewController(), nullptr);
}

TEST_F(CWCS2DimshadeTest, ItsEndTakesItsWindowAway) {
    {
        // Stands in for the fixture's presenter until the block ends. The presenter then goes
        // while its window is still up, without a hide, and must take the window along and give
        // the key back.
        CWCS2Dimshade::ScopedSharedInstanceForTesting another{std::make_shared<CWCS2Dimshade>()};
        CWCS2Dimshade::sharedInstance()->showWithContentView(content({200, 100}), Animated::No);
        h_.settle();
        ASSERT_EQ(ui::Window::visibleWindows().size(), 2u);
    }
    h_.settle();
    EXPECT_EQ(ui::Window::visibleWindows().size(), 1u);
    EXPECT_TRUE(h_.window()->isKeyWindow());
}

}  // namespace
