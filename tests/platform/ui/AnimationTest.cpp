/*
 * Checks that an animation gives its views their final values at once, while a record of the
 * change goes into the node JSON and the completion waits for the clock. Each test starts from one
 * settled box in the harness window. It changes views inside an animation, transition or
 * transaction, moves time with `advance` and reads the JSON and the log the completions write to.
 * The order of log entries shows what was interrupted and what ran to its end.
 */
#include <gtest/gtest.h>

#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/View.h"

namespace {

using ui::Edge;
using ui::Rect;
using ui::View;

class UiAnimation : public ::testing::Test {
protected:
    UiAnimation() {
        h.window()->addSubview(box);
        // Settled here so that adding the box is over before a test starts to animate.
        h.settle();
    }

    // A completion that appends "<name>=<finished>" to the log.
    ui::AnimationCompletion logAs(std::string name) {
        // The name is copied because the completion runs long after this call has returned. The
        // log is reached through the fixture, which outlives the animations of its test.
        return [this, name](bool finished) { log.push_back(name + "=" + (finished ? "1" : "0")); };
    }

    ui::test::Harness h;
    std::shared_ptr<View> box = std::make_shared<View>(Rect{0, 0, 100, 100});
    std::vector<std::string> log;
};

TEST_F(UiAnimation, FinalValuesAtOnceAndTheCompletionOnTheClock) {
    ui::AnimationOptions options;
    options.duration = 0.3;
    options.delay = 0.1;
    options.curve = ui::Curve::EaseOut;
    ui::animate(
        options, [&] { box->setAlpha(0); }, logAs("fade"));
    EXPECT_EQ(box->alpha(), 0);
    auto anim = ui::nodeJson(*box)["anim"];
    EXPECT_TRUE(anim["id"].is_number_unsigned());
    // The id depends on how many animations came before, so it is taken out and the rest can be
    // compared exactly.
    anim.erase("id");
    EXPECT_EQ(anim, nlohmann::json::parse(R"({"d":0.3,"dl":0.1,"c":"easeOut","from":{"a":1}})"));

    // The delay counts too: 0.1 + 0.3 = 0.4 seconds, so at 0.399 nothing has completed and the
    // next thousandth brings it.
    h.advance(0.399);
    EXPECT_TRUE(log.empty());
    h.advance(0.001);
    EXPECT_EQ(log, std::vector<std::string>{"fade=1"});
    EXPECT_FALSE(ui::nodeJson(*box).contains("anim"));  // no longer running
}

TEST_F(UiAnimation, LayingOutInsideAnAnimationRecordsTheFramesItChanges) {
    auto panel = std::make_shared<View>();
    h.window()->addSubview(panel);
    auto top = panel->pin(Edge::Top, 621);
    panel->pin(Edge::Leading);
    panel->pin(Edge::Trailing);
    panel->pin(Edge::Height, 621);
    h.settle();
    EXPECT_FALSE(panel->runningAnimation());

    // The new constant moves nothing until a layout runs. As that layout happens inside the block,
    // the move of the panel from y 621 to 46 is recorded as animated.
    top->setConstant(46);
    ui::animate(0.3, [&] { h.window()->layoutIfNeeded(); });
    EXPECT_EQ(panel->frame(), (Rect{0, 46, 375, 621}));
    ASSERT_TRUE(panel->runningAnimation());
    EXPECT_EQ(panel->runningAnimation()->transition.duration, 0.3);
    EXPECT_FALSE(box->runningAnimation());  // its frame did not change
    h.advance(0.3);
}

// A screen added and animated in the same step (presented, pushed) reaches the page only with its
// final values; the values it started from go with the animation, so that the page shows it coming.
TEST_F(UiAnimation, AnAnimationCarriesTheValuesItsViewsStartedFrom) {
    auto screen = std::make_shared<View>(Rect{375, 0, 375, 667});
    screen->setAlpha(0);
    h.window()->addSubview(screen);
    ui::animate(0.3, [&] {
        screen->setFrame({100, 0, 375, 667});
        screen->setFrame({0, 0, 375, 667});  // a second change keeps the first start
        screen->setAlpha(1);
        box->setBackgroundColor(ui::Color::white());
    });
    const auto anim = ui::nodeJson(*screen)["anim"];
    EXPECT_EQ(anim["from"], nlohmann::json::parse(R"({"f":[375,0,375,667],"a":0})"));
    // The box never had a background, so its start is written as fully transparent black.
    EXPECT_EQ(ui::nodeJson(*box)["anim"]["from"], nlohmann::json::parse(R"({"bg":"#00000000"})"));
    EXPECT_EQ(ui::nodeJson(*box)["anim"]["id"], anim["id"]);  // one animation, one id

    h.advance(0.1);
    // Interrupts the first animation 0.1 seconds in. The start recorded next is the frame already
    // set, {0, 0, 375, 667}, not a position part of the way there, and alpha is absent because
    // this block leaves it alone.
    ui::animate(0.3, [&] { screen->setFrame({0, 20, 375, 647}); });
    const auto next = ui::nodeJson(*screen)["anim"];
    EXPECT_NE(next["id"], anim["id"]);
    // Only what the newest animation changes, from where the interrupted one left it.
    EXPECT_EQ(next["from"], nlohmann::json::parse(R"({"f":[0,0,375,667]})"));
    h.advance(0.3);
    EXPECT_FALSE(ui::nodeJson(*screen).contains("anim"));
}

TEST_F(UiAnimation, ANewAnimationOfTheSamePropertyCompletesTheEarlierOneUnfinished) {
    ui::animate(
        0.3,
        [&] {
            box->setFrame({320, 0, 100, 100});
        },
        logAs("open"));
    h.advance(0.1);
    ui::animate(
        0.3,
        [&] {
            box->setFrame({0, 0, 100, 100});
        },
        logAs("close"));
    h.settle();  // the first completion runs at once
    EXPECT_EQ(log, std::vector<std::string>{"open=0"});
    // This also passes the moment at which "open" would have ended by itself, yet it is not
    // reported a second time.
    h.advance(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"open=0", "close=1"}));

    // Other properties, equal values and changes outside an animation interrupt nothing.
    log.clear();
    // Three animations overlap here without harm: alpha and colour are different properties, and
    // the third sets alpha to the 0.5 it already has. The plain change to 0.7 does not count as an
    // interruption either, so all three finish with 1.
    ui::animate(
        0.3, [&] { box->setAlpha(0.5); }, logAs("alpha"));
    ui::animate(
        0.3, [&] { box->setBackgroundColor(ui::Color::white()); }, logAs("colour"));
    ui::animate(
        0.3, [&] { box->setAlpha(0.5); }, logAs("same"));
    box->setAlpha(0.7);
    h.advance(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"alpha=1", "colour=1", "same=1"}));
}

TEST_F(UiAnimation, SpringsAndViewTransitionsAreRecordedForTheRenderer) {
    ui::AnimationOptions options;
    options.duration = 0.5;
    ui::animateSpring(options, {.damping = 0.65, .initialVelocity = 10}, [&] { box->setCenter({200, 200}); });
    EXPECT_EQ(ui::nodeJson(*box)["anim"]["c"], "spring(0.65,10)");

    auto list = std::make_shared<View>(Rect{0, 0, 375, 667});
    auto addList = [&] {
        h.window()->addSubview(list);
        list->setAlpha(0.5);
    };
    // The transition is written on the container under "vt", and the alpha change made inside the
    // block gives the list no animation of its own.
    ui::transition(*h.window(), 0.3, ui::ViewTransition::FlipFromRight, addList, logAs("in"));
    EXPECT_EQ(ui::nodeJson(*h.window())["vt"], nlohmann::json::parse(R"({"k":"flipFromRight","d":0.3})"));
    EXPECT_FALSE(list->runningAnimation());  // the container's transition covers its changes
    h.advance(0.1);
    // The first transition still has 0.2 seconds to go. A second one on the same container ends
    // it, so "in" reports 0 and "out" 1.
    ui::transition(
        *h.window(), 0.3, ui::ViewTransition::FlipFromLeft, [&] { list->removeFromSuperview(); },
        logAs("out"));
    h.advance(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"in=0", "out=1"}));
}

TEST_F(UiAnimation, ATransactionCompletesAfterItsLongestAnimation) {
    ui::Transaction::begin();
    ui::Transaction::setCompletion([&] { log.push_back("outer"); });
    ui::Transaction::begin();
    ui::Transaction::setCompletion([&] { log.push_back("inner"); });
    // The inner transaction lasts as long as the longer of 0.25 and 0.3 seconds. The outer one has
    // only 0.1 of its own but also waits for the inner one, so both complete at 0.3, inner first.
    // Setting alpha again below interrupts this fade without bringing either completion forward.
    ui::animate(0.25, [&] { box->setAlpha(0); });
    ui::Transaction::addAnimation(0.3);  // rows deleted with an animation
    ui::Transaction::commit();
    ui::animate(0.1, [&] { box->setAlpha(1); });
    ui::Transaction::commit();
    h.advance(0.29);
    EXPECT_TRUE(log.empty());
    h.advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));

    ui::Transaction::begin();
    ui::Transaction::setCompletion([&] { log.push_back("empty"); });
    // With nothing to wait for, the completion arrives when the loop settles, without the clock
    // being moved.
    ui::Transaction::commit();
    h.settle();
    EXPECT_EQ(log.back(), "empty");
    // Each begin above has had its commit, so one more has no transaction to close and throws.
    EXPECT_THROW(ui::Transaction::commit(), std::logic_error);
}

TEST_F(UiAnimation, CompletionsOfViewsThatAreGoneAreDropped) {
    // A screen that animated its view and went away is not called back.
    auto view = std::make_shared<View>();
    h.window()->addSubview(view);
    ui::animate(
        0.3, [&] { view->setAlpha(0); }, logAs("animation"));
    ui::Transaction::begin();
    ui::Transaction::setCompletion([this] { log.push_back("transaction"); });
    ui::animate(0.3, [&] { view->setCenter({10, 10}); });
    ui::Transaction::commit();
    view->removeFromSuperview();
    // Out of the window and released by the test, the view is gone while both animations are
    // running. Advancing well past 0.3 seconds then calls neither the animation's completion nor
    // the transaction's.
    view.reset();
    h.advance(1);
    EXPECT_TRUE(log.empty());

    // An animation that changed no view still completes.
    ui::animate(
        0.2, [] {}, logAs("nothing"));
    // Having had no views is different from having lost them: this completion comes after its 0.2
    // seconds and reports 1.
    h.advance(0.2);
    EXPECT_EQ(log, std::vector<std::string>{"nothing=1"});
}

TEST_F(UiAnimation, LayerAnimationsRunOnTheClockUntilRemoved) {
    ui::LayerAnimation ring{.keyPath = "transform.rotation.z",
                            .to = 0.6283185,
                            .duration = 0.1,
                            .cumulative = true,
                            .repeatForever = true};
    box->layer().addAnimation("rotationAnimation", ring);
    box->layer().addAnimation("pulse", {.keyPath = "opacity", .by = 0.5, .duration = 0.2});
    EXPECT_EQ(box->layer().animationKeys(), (std::vector<std::string>{"rotationAnimation", "pulse"}));
    // Repeating forever is written as -1, and fields that were not set, such as `by`, are left out
    // of the object.
    EXPECT_EQ(ui::nodeJson(*box)["l"]["la"][0],
              nlohmann::json::parse(R"({"k":"rotationAnimation","p":"transform.rotation.z","to":0.6283185,
                                        "d":0.1,"cum":true,"rep":-1})"));
    // The pulse ends after its 0.2 seconds and drops out by itself. The ring has run twice its 0.1
    // seconds by then and stays, because it repeats.
    h.advance(0.2);
    EXPECT_EQ(box->layer().animationKeys(), std::vector<std::string>{"rotationAnimation"});
    // When the last animation goes, the whole "l" object disappears from the JSON instead of
    // staying with an empty list.
    box->layer().removeAllAnimations();
    EXPECT_FALSE(ui::nodeJson(*box).contains("l"));
}

}  // namespace
