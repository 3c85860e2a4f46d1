/*
 * Checks how screens, navigation stacks and popovers come and go, mainly through the order in
 * which view controllers hear their appearance calls. Screens write those calls to one shared log;
 * a test starts a transition, moves the harness clock through its animation, then takes the log
 * and compares it with the exact sequence expected. Taking empties the log, so a comparison covers
 * what happened since the previous one. Frames, completions and parent links are checked between
 * these steps, because some change at the start of a transition and others at its end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Popover.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/Window.h"

namespace {

using ui::Rect;

using Log = std::shared_ptr<std::vector<std::string>>;

// Logs its appearance calls as "<name>.<call>".
class Screen : public ui::ViewController {
public:
    // The title comes from name_, because the name parameter has already been moved from. The
    // navigation test later reads this title in the bar.
    Screen(std::string name, Log log) : name_(std::move(name)), log_(std::move(log)) { setTitle(name_); }

    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    // Screens of one test share the vector, so calls to different controllers land in a single
    // list in the order they were made.
    void note(const char* call) { log_->push_back(name_ + "." + call); }

    std::string name_;
    Log log_;
};

// Members are built in the order declared, so log must stay above root, which copies the pointer.
struct PresentationFixture {
    ui::test::Harness h;
    Log log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<Screen> root = std::make_shared<Screen>("root", log);

    PresentationFixture() {
        // Clearing after the root is set drops whatever appearance calls that step logged, so a
        // test starts with an empty log.
        h.window()->setRootViewController(root);
        log->clear();
    }
    // Moves the lines out and leaves an empty vector in the same object, so screens holding the
    // pointer go on logging to it.
    std::vector<std::string> take() { return std::exchange(*log, {}); }
};

TEST(UiPresentation, FullScreenTellsThePresenterAndFormSheetAndPopoverDoNot) {
    PresentationFixture f;
    // A child presents: the whole screen (its top-most ancestor) goes and comes back.
    auto child = std::make_shared<Screen>("child", f.log);
    f.root->addChild(child);
    f.root->view()->addSubview(child->view());
    // Discards what adding the child logged; the next comparison must hold the presentation alone.
    f.take();
    auto full = std::make_shared<Screen>("full", f.log);
    int completions = 0;
    // Animated, so just the will-calls are heard now. The did-calls and the completion wait until
    // the clock has passed kPresentationDuration.
    child->present(full, true, [&] { ++completions; });
    EXPECT_EQ(f.take(),
              (std::vector<std::string>{"root.willDisappear", "child.willDisappear", "full.willAppear"}));
    // The screen is 375 by 667 and the page starts at y = 20, which leaves 667 - 20 = 647 for its
    // height. The frame is already the final one while the animation still runs.
    EXPECT_EQ(full->view()->frame(), (Rect{0, 20, 375, 647}));  // below the status bar
    // Added and animated in one step: the page shows it coming up from below the screen.
    EXPECT_EQ(ui::nodeJson(*full->view())["anim"]["from"], nlohmann::json::parse(R"({"f":[0,667,375,647]})"));
    EXPECT_EQ(full->view()->window()->level(), ui::Window::Level::Presenter);
    // The two links differ on purpose: child made the request and reports full, but full names
    // root, the top-most ancestor, as its presenter.
    EXPECT_EQ(child->presentedViewController(), full);
    EXPECT_EQ(full->presentingViewController(), f.root);
    f.h.advance(ui::ViewController::kPresentationDuration);
    EXPECT_EQ(f.take(),
              (std::vector<std::string>{"full.didAppear", "root.didDisappear", "child.didDisappear"}));
    EXPECT_EQ(completions, 1);

    // Dismissed from the presented screen itself.
    full->dismiss(true, [&] { ++completions; });
    f.h.advance(ui::ViewController::kPresentationDuration);
    // One take spans the whole dismissal. The will-calls come first and the did-calls follow the
    // animation; in both halves the leaving screen precedes the returning ones, and root precedes
    // its child.
    EXPECT_EQ(f.take(), (std::vector<std::string>{"full.willDisappear", "root.willAppear", "child.willAppear",
                                                  "full.didDisappear", "root.didAppear", "child.didAppear"}));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(full->view()->window(), nullptr);
    EXPECT_EQ(f.root->presentedViewController(), nullptr);

    auto sheet = std::make_shared<Screen>("sheet", f.log);
    sheet->setModalPresentationStyle(ui::PresentationStyle::FormSheet);
    sheet->setPreferredContentSize({320, 400});
    // Without animation the presentation is complete when the call returns, so the clock need not
    // be moved before the frame is checked and the sheet dismissed.
    f.root->present(sheet, false);
    // Centred on the whole screen, status bar included: (375 - 320) / 2 = 27.5 and (667 - 400) / 2
    // = 133.5.
    EXPECT_EQ(sheet->view()->frame(), (Rect{27.5, 133.5, 320, 400}));
    f.root->dismiss(false);
    auto pop = std::make_shared<Screen>("pop", f.log);
    pop->setModalPresentationStyle(ui::PresentationStyle::Popover);
    pop->popoverSource() = {
        .view = f.root->view(), .rect = {100, 300, 10, 10}, .arrowDirections = ui::ArrowUp};
    f.root->present(pop, false);
    EXPECT_EQ(f.root->presentedViewController(), pop);
    // A tap outside dismisses with an animation, unlike the unanimated dismissal of the sheet, so
    // the clock has to pass kAnimationDuration before pop hears did-disappear.
    f.h.tap("popover.outside");
    f.h.advance(ui::Popover::kAnimationDuration);
    // No root line appears among the eight: root stays visible behind a sheet or a popover, so it
    // hears nothing.
    EXPECT_EQ(f.take(),
              (std::vector<std::string>{"sheet.willAppear", "sheet.didAppear", "sheet.willDisappear",
                                        "sheet.didDisappear", "pop.willAppear", "pop.didAppear",
                                        "pop.willDisappear", "pop.didDisappear"}));
    EXPECT_EQ(f.root->presentedViewController(), nullptr);
}

// A dismissal that interrupts a presentation replaces its ending: full goes from will-appear
// straight to will-disappear, and neither full.didAppear nor root.didDisappear is logged.
TEST(UiPresentation, DismissedWhilePresentingHearsEachCallOnce) {
    PresentationFixture f;
    auto full = std::make_shared<Screen>("full", f.log);
    int presented = 0;
    int dismissed = 0;
    f.root->present(full, true, [&] { ++presented; });
    f.h.advance(0.1);
    f.root->dismiss(true, [&] { ++dismissed; });
    // The second request arrives while the first dismissal is still running. It adds no appearance
    // calls, yet its completion runs too, hence dismissed == 2.
    f.root->dismiss(true, [&] { ++dismissed; });
    f.h.advance(1);
    EXPECT_EQ(f.take(),
              (std::vector<std::string>{"root.willDisappear", "full.willAppear", "full.willDisappear",
                                        "root.willAppear", "full.didDisappear", "root.didAppear"}));
    // The presentation was cut short after 0.1 s, but its completion still runs, and just once.
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(dismissed, 2);
}

// A controller holds one presentation at a time; a further request is dropped without touching the
// one in place. Presentations stack by letting the presented screen present the next.
TEST(UiPresentation, OnePresentationAtATimeAndDismissingTheBottomTakesAllAbove) {
    PresentationFixture f;
    auto first = std::make_shared<Screen>("first", f.log);
    auto second = std::make_shared<Screen>("second", f.log);
    auto refused = std::make_shared<Screen>("refused", f.log);
    f.root->present(first, false);
    // Refused because root already presents first.
    f.root->present(refused, false);
    // A controller cannot present itself. The request leaves first free, so it can still present
    // second afterwards.
    first->present(first, false);
    EXPECT_EQ(refused->presentingViewController(), nullptr);
    first->present(second, false);
    f.take();

    bool done = false;
    f.root->dismiss(false, [&] { done = true; });
    EXPECT_TRUE(done);
    // The stack unwinds from the top, one full dismissal after the other. That is why first
    // appears again for a moment, when second leaves, before it disappears itself.
    EXPECT_EQ(f.take(),
              (std::vector<std::string>{"second.willDisappear", "first.willAppear", "second.didDisappear",
                                        "first.didAppear", "first.willDisappear", "root.willAppear",
                                        "first.didDisappear", "root.didAppear"}));
    EXPECT_EQ(second->view()->window(), nullptr);
    // Nothing left to dismiss: the completion still runs.
    done = false;
    f.root->dismiss(false, [&] { done = true; });
    EXPECT_TRUE(done);
}

TEST(UiNavigation, PushAndPopTellTheScreensAndAPopDuringAPushTakesOver) {
    PresentationFixture f;
    auto navigation = std::make_shared<ui::NavigationController>();
    auto one = std::make_shared<Screen>("one", f.log);
    auto two = std::make_shared<Screen>("two", f.log);
    navigation->setViewControllers({one});
    f.h.window()->setRootViewController(navigation);
    // Drops the calls logged while the navigation controller and its first screen were put in the
    // window.
    f.take();

    navigation->push(two, true);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"one.willDisappear", "two.willAppear"}));
    // It comes in from the right, and the page is told so.
    EXPECT_EQ(ui::nodeJson(*two->view())["anim"]["from"], nlohmann::json::parse(R"({"f":[375,44,375,603]})"));
    // The bar shows the new title as soon as the push starts, before the animation has run.
    EXPECT_EQ(f.h.viewAs<ui::Label>("navigation.title")->text(), "two");
    f.h.advance(ui::NavigationController::kTransitionDuration);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"one.didDisappear", "two.didAppear"}));
    // The bar takes the top 44 of the 647 points below the status bar, so a screen gets 647 - 44 =
    // 603.
    EXPECT_EQ(two->view()->frame(), (Rect{0, 44, 375, 603}));
    // A covered screen's view leaves the hierarchy once the push is over; popping has to put it
    // back.
    EXPECT_EQ(one->view()->superview(), nullptr);
    EXPECT_EQ(two->navigationController(), navigation);

    // The back button pops: the popped screen hears will-disappear at once.
    f.h.tap("navigation.back");
    EXPECT_EQ(f.take(), (std::vector<std::string>{"two.willDisappear", "one.willAppear"}));
    // The stack shrinks when the pop starts, but two keeps its parent until the animation ends.
    // Code that looks during the transition sees both states at once.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(two->parent(), navigation);
    f.h.advance(ui::NavigationController::kTransitionDuration);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"two.didDisappear", "one.didAppear"}));
    EXPECT_EQ(two->parent(), nullptr);

    // Popped while its push still runs: each call once, and the stack ends as it began.
    navigation->push(two, true);
    f.h.advance(0.1);
    // Returns the screen that was popped, although its push has not finished.
    EXPECT_EQ(navigation->pop(true), two);
    f.h.advance(1);
    EXPECT_EQ(f.take(), (std::vector<std::string>{"one.willDisappear", "two.willAppear", "two.willDisappear",
                                                  "one.willAppear", "two.didDisappear", "one.didAppear"}));
    EXPECT_EQ(one->view()->superview(), navigation->view());
    EXPECT_EQ(two->view()->superview(), nullptr);
    // The last screen on the stack cannot be popped, so there is nothing to return.
    EXPECT_EQ(navigation->pop(true), nullptr);

    navigation->setNavigationBarHidden(true, false);
    // With the bar hidden, the screen gets back the 44 points: y = 0 and the full height of 647.
    EXPECT_EQ(one->view()->frame(), (Rect{0, 0, 375, 647}));
}

// Answers for a single selector and counts the matching call, so a test can tell whether and when
// the delegate heard of a dismissal.
class PopoverDelegate : public ui::PopoverDelegate {
public:
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "popoverControllerDidDismissPopover:";
    }
    void popoverDidDismiss(ui::Popover&) override { ++dismissed; }
    int dismissed = 0;
};

TEST(UiPopover, OpensWhereItsArrowAllowsAndATapOutsideTellsTheDelegate) {
    ui::test::Harness h{ui::Device::tablet(1024, 768)};
    // The anchor's origin is (100, 100), so a case's rectangle moves by that much on its way to
    // the window coordinates of the expected frame.
    auto anchor = std::make_shared<ui::View>(Rect{100, 100, 800, 600});
    h.window()->addSubview(anchor);
    auto content = std::make_shared<ui::ViewController>();
    content->setPreferredContentSize({300, 200});
    auto popover = std::make_shared<ui::Popover>(content);
    auto delegate = std::make_shared<PopoverDelegate>();
    popover->setDelegate(delegate);

    struct Case {
        Rect rect;
        unsigned arrows;
        ui::ArrowDirection arrow;
        Rect frame;
    };
    // First case: the rectangle lands at (562, 684), its centre is x = 562.5, and 562.5 - 150 =
    // 412.5. The bottom edge is 471 + 200 = 671, which leaves 13 points for the arrow. In the last
    // case a popover right of the rectangle would end at 910 + 13 + 300 = 1223, beyond 1024, so it
    // goes left: 900 - 13 - 300 = 587.
    const Case cases[] = {
        // Down only: above the rectangle, centred on it.
        {{462, 584, 1, 1}, ui::ArrowDown, ui::ArrowDown, {412.5, 471, 300, 200}},
        // Up is tried first but does not fit below; down does.
        {{400, 550, 10, 10}, ui::ArrowAny, ui::ArrowDown, {355, 437, 300, 200}},
        // Kept 10 points inside the screen.
        {{-100, 0, 10, 10}, ui::ArrowUp, ui::ArrowUp, {10, 123, 300, 200}},
        {{800, 300, 10, 10}, ui::ArrowLeft | ui::ArrowRight, ui::ArrowRight, {587, 305, 300, 200}},
    };
    for (const auto& c : cases) {
        // The popover is still open from the case before; presenting again must move it and choose
        // its arrow afresh.
        popover->presentFromRect(c.rect, *anchor, c.arrows, false);
        EXPECT_EQ(popover->arrowDirection(), c.arrow);
        EXPECT_EQ(popover->frame(), c.frame);
        EXPECT_EQ(h.view("popover")->frame(), c.frame);
    }
    popover->dismiss(false);
    EXPECT_FALSE(popover->isVisible());
    // A dismissal made by code is not reported to the delegate; one made by a tap outside is.
    EXPECT_EQ(delegate->dismissed, 0);

    popover->presentFromRect({462, 584, 1, 1}, *anchor, ui::ArrowDown, true);
    // A tap on the popover itself leaves it open.
    h.tap("popover");
    EXPECT_TRUE(popover->isVisible());
    h.tap("popover.outside");
    // The delegate is told at the end of the closing animation, not at the tap.
    EXPECT_EQ(delegate->dismissed, 0);
    h.advance(ui::Popover::kAnimationDuration);
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_EQ(content->appearance(), ui::ViewController::Appearance::Disappeared);
}

}  // namespace
