/*
 * Applies the home button's style once and checks the mask, image insets and shadow it leaves on
 * the button.
 */
#include <gtest/gtest.h>

#include "kit/OrbelinColors.h"
#include "kit/ZKIButtonHome.h"
#include "platform/ui/test/Harness.h"

namespace {

TEST(ZKIButtonHome, TheStyleRoundsTheTopCornersInsetsTheImageAndCastsTheShadow) {
    ui::test::Harness h;
    auto button = std::make_shared<ZKIButtonHome>(ui::Rect{10, 10, 64, 48});
    button->defineStyle();
    // The mask is in the button's own coordinates, so it starts at 0, 0 although the frame starts
    // at 10, 10.
    EXPECT_EQ(button->layer().mask(),
              (ui::RoundedRect{{0, 0, 64, 48}, ui::TopLeftCorner | ui::TopRightCorner, {5, 5}}));
    EXPECT_EQ(button->imageEdgeInsets(), (ui::Insets{5, 5, 5, 5}));
    const auto& shadow = button->layer().shadow();
    EXPECT_EQ(shadow.opacity, 1.0);
    EXPECT_EQ(shadow.radius, 2.0);
    EXPECT_EQ(shadow.offset, (ui::Size{1, 1}));
    EXPECT_EQ(shadow.color, OrbelinColors::shadowMenuPlayerColor());
}

}  // namespace
