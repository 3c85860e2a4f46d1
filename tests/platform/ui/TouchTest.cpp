/*
 * Sends simulated touches through a test harness and checks which view, control or gesture
 * recogniser gets them. The harness finds views by test ID, so views are built by a helper that
 * names them as they join their parent. Controls and recognisers append words to a log, and the
 * tests compare whole logs, which checks order and absence as well as presence. Clearing a log
 * between steps keeps earlier touches out of the next comparison.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/input/TouchRouter.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Label.h"

namespace {

using ui::Point;
using ui::Rect;
using ui::TouchRouter;
using ui::View;
using State = ui::GestureRecognizer::State;

// The frame is in the parent's coordinates, and a view added later lies in front of its earlier
// siblings. The parent shares ownership, so a caller may drop the returned pointer.
template <class T = View>
std::shared_ptr<T> add(View& parent, Rect frame, const char* testId) {
    auto view = std::make_shared<T>(frame);
    view->setTestId(testId);
    parent.addSubview(view);
    return view;
}

// Turns a miss into a word, so that a table can list it beside the test IDs.
std::string hitAt(Point screen) {
    auto hit = TouchRouter::hitTest(screen);
    return hit ? hit->testId() : "none";
}

// Logs every control event it sends and every touch handler called.
class LoggingButton : public ui::Button {
public:
    explicit LoggingButton(Rect frame) : Button(frame) {
        const std::pair<unsigned, const char*> events[] = {{ui::TouchDown, "down"},
                                                           {ui::TouchUpInside, "upInside"},
                                                           {ui::TouchUpOutside, "upOutside"},
                                                           {ui::TouchCancel, "cancel"}};
        for (const auto& [event, word] : events) {
            // The target holds `this` as a plain pointer, which works because the target belongs
            // to this very button. `word = word` copies a pointer to a string literal, so it stays
            // valid after the array is gone.
            addTarget(event, [this, word = word](ui::Control&) { log.push_back(word); });
        }
    }
    void touchesBegan(const ui::Touch& touch) override {
        // Logged before the base class runs, because the base call is what sends TouchDown:
        // "began" therefore stands before "down". Without the base call the button would send no
        // TouchDown.
        log.push_back("began");
        Button::touchesBegan(touch);
    }
    std::vector<std::string> log;
};

// A view that refuses touches lets the point fall through to what lies behind it. "background" was
// added first and covers the whole window, so it turns up wherever a view in front is skipped.
TEST(UiTouches, HitTestFollowsThePlatformsRules) {
    ui::test::Harness h;
    View& root = *h.window();
    add(root, {0, 0, 375, 667}, "background");
    add(root, {0, 0, 100, 100}, "hidden")->setHidden(true);
    add(root, {100, 0, 100, 100}, "faint")->setAlpha(0.005);
    // The limit is 0.01 itself: this view is still hit, the one at 0.005 is not.
    add(root, {200, 0, 100, 100}, "dim")->setAlpha(0.01);
    auto off = add(root, {0, 100, 100, 100}, "off");
    // This takes out the whole subtree: (25, 125) lies in "insideOff", which has interaction on,
    // yet it goes to "background".
    off->setUserInteractionEnabled(false);
    add(*off, {0, 0, 50, 50}, "insideOff");
    add<ui::Button>(root, {100, 100, 100, 100}, "disabled")->setEnabled(false);
    add<ui::Label>(root, {200, 100, 100, 100}, "label");
    auto small = add(root, {0, 200, 50, 50}, "small");
    // On the screen it spans (40, 240) to (140, 340), while its parent ends at (50, 250). So (45,
    // 245) hits it, and (60, 260), outside the parent, does not.
    add(*small, {40, 40, 100, 100}, "overhanging");  // reaches outside its parent

    // (50, 450) becomes (50, 50) in this window and hits its button. (200, 450) misses the button
    // and stops at the window itself.
    auto alerts = std::make_shared<ui::Window>(Rect{0, 400, 375, 100}, ui::Window::Level::Alert);
    add(*alerts, {0, 0, 100, 100}, "alertButton");
    alerts->setTestId("alertWindow");
    alerts->makeKeyAndVisible();
    auto hiddenAlerts = std::make_shared<ui::Window>(Rect{0, 500, 375, 100}, ui::Window::Level::Alert);
    hiddenAlerts->setTestId("hiddenAlertWindow");
    hiddenAlerts->makeKeyAndVisible();
    hiddenAlerts->setHidden(true);
    h.window()->makeKeyAndVisible();  // key again, but an alert window stays in front

    const std::pair<Point, const char*> cases[] = {
        {{50, 50}, "background"},    {{150, 50}, "background"},  {{250, 50}, "dim"},
        {{25, 125}, "background"},   {{150, 150}, "background"}, {{250, 150}, "background"},
        {{45, 245}, "overhanging"},  {{60, 260}, "background"},  {{50, 450}, "alertButton"},
        {{200, 450}, "alertWindow"}, {{50, 550}, "background"},  {{400, 50}, "none"},
    };
    for (const auto& [point, expected] : cases) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        EXPECT_EQ(hitAt(point), expected);
    }
}

TEST(UiTouches, ControlsSendTheirEventsToTargets) {
    ui::test::Harness h;
    auto button = add<LoggingButton>(*h.window(), {20, 20, 100, 44}, "button");
    h.tap("button");
    EXPECT_EQ(button->log, (std::vector<std::string>{"began", "down", "upInside"}));

    button->log.clear();
    // The button covers y from 20 to 64, so 100 is outside. The touch still belongs to the button
    // it began on, which therefore gets the ending.
    h.pan("button", {{50, 22}, {50, 100}});  // the finger leaves before it goes up
    EXPECT_EQ(button->log, (std::vector<std::string>{"began", "down", "upOutside"}));
    EXPECT_FALSE(button->isHighlighted());

    button->log.clear();
    // Driven by hand, so that the highlight can be read while the finger is still down.
    h.touches().touchDown({30, 30});
    EXPECT_TRUE(button->isHighlighted());
    h.touches().touchCancel();
    EXPECT_EQ(button->log, (std::vector<std::string>{"began", "down", "cancel"}));

    // A target held weakly is not called once it is gone.
    struct Screen {
        int taps = 0;
        void tapped() { ++taps; }
    };
    auto screen = std::make_shared<Screen>();
    button->addTarget(ui::TouchUpInside, std::weak_ptr<Screen>(screen), &Screen::tapped);
    h.tap("button");
    EXPECT_EQ(screen->taps, 1);
    // This was the only strong reference, so the next tap meets an expired target. The counter is
    // gone with it, which leaves nothing to compare afterwards.
    screen.reset();
    h.tap("button");
}

// The recognisers sit on the parent, yet they also see touches that land on the button inside it.
TEST(UiTouches, ARecognisedGestureTakesTheTouchFromTheView) {
    ui::test::Harness h;
    auto area = add(*h.window(), {0, 0, 300, 300}, "area");
    auto button = add<LoggingButton>(*area, {0, 0, 100, 100}, "button");
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::vector<std::string> gestures;
    pan->addTarget([&](ui::GestureRecognizer& r) {
        auto& p = static_cast<ui::PanGestureRecognizer&>(r);
        // In the logs the state numbers are 1 began, 2 changed, 3 ended and 4 cancelled. The
        // translation counts from where the touch went down, not from where the pan began: 61 - 50
        // = 11.
        gestures.push_back("pan " + std::to_string(static_cast<int>(r.state())) +
                           " dy=" + std::to_string(static_cast<int>(p.translationIn(area.get()).y)));
    });
    tap->addTarget([&](ui::GestureRecognizer&) { gestures.push_back("tap"); });
    area->addGestureRecognizer(pan);
    area->addGestureRecognizer(tap);

    // Ten points is not yet a pan; past it the pan begins and the button's touch is cancelled.
    h.pan("button", {{50, 50}, {50, 60}, {50, 61}, {50, 80}});
    // The move that crosses the limit reports twice, began and then changed, both with 11.
    EXPECT_EQ(gestures,
              (std::vector<std::string>{"pan 1 dy=11", "pan 2 dy=11", "pan 2 dy=30", "pan 3 dy=30"}));
    EXPECT_EQ(button->log, (std::vector<std::string>{"began", "down", "cancel"}));

    // A tap on the control is the control's; elsewhere the recogniser's, cancelling the view's touch.
    gestures.clear();
    button->log.clear();
    h.tap("button");
    EXPECT_TRUE(gestures.empty());
    EXPECT_EQ(button->log, (std::vector<std::string>{"began", "down", "upInside"}));
    h.tapAt({200, 200});
    EXPECT_EQ(gestures, std::vector<std::string>{"tap"});
    h.pan("area", {{200, 200}, {205, 205}, {206, 206}});  // within 10 points: still a tap
    EXPECT_EQ(gestures, (std::vector<std::string>{"tap", "tap"}));

    // A cancelled touch cancels the pan; a disabled recogniser sees nothing.
    gestures.clear();
    h.touches().touchDown({200, 200});
    h.touches().touchMove({200, 250});
    h.touches().touchCancel();
    EXPECT_EQ(gestures.back(), "pan 4 dy=50");
    gestures.clear();
    pan->setEnabled(false);
    // Sixty points is too far for the tap recogniser too, which is still enabled, so nothing at
    // all may be logged.
    h.pan("area", {{200, 200}, {200, 260}});
    EXPECT_TRUE(gestures.empty());
}

TEST(UiTouches, AViewDestroyedDuringAGestureIsNotCalledAgain) {
    ui::test::Harness h;
    // Declared outside the block, because it is read after the view is gone.
    int calls = 0;
    {
        auto area = add(*h.window(), {0, 0, 300, 300}, "area");
        auto pan = std::make_shared<ui::PanGestureRecognizer>();
        pan->addTarget([&](ui::GestureRecognizer&) { ++calls; });
        area->addGestureRecognizer(pan);
        h.touches().touchDown({100, 100});
        h.touches().touchMove({100, 150});
        EXPECT_EQ(calls, 2);  // began and changed
        // Takes away the window's share of the view; the end of the block drops the local one, in
        // the middle of the touch. No cancelled report comes either, so the count stays at 2.
        area->removeFromSuperview();
    }
    h.touches().touchMove({100, 200});
    h.touches().touchUp({100, 200});
    EXPECT_EQ(calls, 2);
}

}  // namespace
