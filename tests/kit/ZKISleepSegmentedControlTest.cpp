/*
 * Plays touches on the sleep control and counts its ValueChanged events. Each case gets a new
 * control with segment 1 selected, so no case depends on another. A touch that ends on the control
 * must report once, even if the selection stays the same.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/ZKISleepSegmentedControl.h"
#include "platform/ui/test/Harness.h"

namespace {

TEST(ZKISleepSegmentedControl, EveryTapOnTheControlReportsOnceAndATouchThatLeavesItReportsNothing) {
    ui::test::Harness h;
    struct Case {
        const char* what;
        std::function<void(ui::test::Harness&, ui::View& control)> touch;
        int reports;
        int selected;
    };
    const Case cases[] = {
        {"a tap on the selected segment", [](auto& h, auto&) { h.tap("sleep.segment.1"); }, 1, 1},
        {"a tap on another segment", [](auto& h, auto&) { h.tap("sleep.segment.3"); }, 1, 3},
        {"a finger that slides from the selected segment to another",
         [](auto& h, auto&) {
             // Points are relative to the control. Four even segments of a 320 wide control take
             // 80 each, so x 120 lies in segment 1 and 290 in segment 3, where the finger lifts.
             h.pan("sleep", {{120, 16}, {200, 16}, {290, 16}});
         },
         1, 3},
        {"a finger lifted outside the control",
         [](auto& h, auto&) {
             h.pan("sleep", {{120, 16}, {120, 60}, {120, 140}});
         },
         0, 1},
        {"a touch that is cancelled",
         [](auto& h, auto& control) {
             h.touches().touchDown(control.convertToScreen({120, 16}));
             h.touches().touchCancel();
             h.settle();
         },
         0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto control = std::make_shared<ZKISleepSegmentedControl>(
            std::vector<std::string>{"Off", "15 min", "30 min", "60 min"}, ui::Rect{10, 100, 320, 32});
        control->setTestId("sleep");
        // Selected before the target is added, so the count holds only what the touch causes.
        control->setSelectedSegmentIndex(1);
        int reports = 0;
        control->addTarget(ui::ValueChanged, [&](ui::Control&) { ++reports; });
        h.window()->addSubview(control);
        h.settle();

        c.touch(h, *control);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(control->selectedSegmentIndex(), c.selected);
        // Stays 1 even in the cases that move the selection to 3.
        EXPECT_EQ(control->current, 1);
        // The next case's control takes the same test id, so this one has to leave the window
        // first.
        control->removeFromSuperview();
    }
}

}  // namespace
