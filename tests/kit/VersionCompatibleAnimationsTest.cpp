/*
 * Runs one animation on devices of different foundation versions and checks which kind of
 * transition the view is given. Frame, duration, delay and completion must be the same for both
 * kinds; only the spring differs.
 */
#include <gtest/gtest.h>

#include <optional>

#include "kit/VersionCompatibleAnimations.h"
#include "platform/ui/test/Harness.h"

namespace {

TEST(VersionCompatibleAnimations, ASpringAfterOs61ATimedAnimationBeforeBothEndingAfterTheDuration) {
    struct Case {
        double foundationVersion;
        bool spring;
    };
    // The boundary is 994 and belongs to the spring side; 993.9 still gets the timed animation.
    const Case cases[] = {{1349, true}, {994, true}, {993.9, false}, {881, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.foundationVersion);
        auto device = ui::Device::phone();
        device.foundationVersion = c.foundationVersion;
        ui::test::Harness h{device};
        auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 40, 40});
        h.window()->addSubview(view);

        // Stays empty until the completion runs, which tells "not called yet" apart from "called
        // with false".
        std::optional<bool> finished;
        int calls = 0;
        VersionCompatibleAnimations::m_compatibleAnimationWithDuration(
            0.5, 0.6, 0.8,
            [&] {
                view->setFrame({100, 0, 40, 40});
            },
            [&](bool done) {
                finished = done;
                ++calls;
            });
        // The final values at once; the transition for the renderer.
        EXPECT_EQ(view->frame(), (ui::Rect{100, 0, 40, 40}));
        const auto running = view->runningAnimation();
        ASSERT_TRUE(running);
        EXPECT_EQ(running->transition.duration, 0.5);
        EXPECT_EQ(running->transition.delay, 0);
        if (c.spring) {
            EXPECT_EQ(running->transition.spring, (ui::Spring{0.6, 0.8}));
        } else {
            EXPECT_FALSE(running->transition.spring);
        }

        // Stops just short of the 0.5 seconds, then steps to 0.51, so the completion has to fall
        // between the two.
        h.advance(0.49);
        EXPECT_FALSE(finished);
        h.advance(0.02);
        EXPECT_EQ(finished, true);
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace
