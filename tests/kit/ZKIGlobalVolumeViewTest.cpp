#include <gtest/gtest.h>

#include "kit/ZKIGlobalVolumeView.h"
#include "platform/ui/test/Harness.h"

namespace {

TEST(ZKIGlobalVolumeView, TheSliderTakesTheViewsWholeSizeWhateverBoundsItIsGiven) {
    ui::test::Harness h;
    auto view = std::make_shared<ZKIGlobalVolumeView>(ui::Rect{20, 300, 260, 34});
    h.window()->addSubview(view);
    EXPECT_FALSE(view->showsRouteButton());
    for (const ui::Rect& bounds : {ui::Rect{0, 0, 260, 34}, ui::Rect{5, 8, 120, 10}, ui::Rect{-3, 0, 0, 0}}) {
        EXPECT_EQ(view->volumeSliderRect(bounds), (ui::Rect{0, 0, 260, 34}));
    }

    // Laid out with its bounds moved off the origin, the slider still covers the view from its origin.
    view->setBounds({15, 4, 260, 34});
    view->setNeedsLayout();
    h.settle();
    EXPECT_EQ(view->slider().frame(), (ui::Rect{0, 0, 260, 34}));

    // And follows the view's size.
    view->setTestId("volume");
    h.resize("volume", {300, 40});
    EXPECT_EQ(view->slider().frame(), (ui::Rect{0, 0, 300, 40}));
}

}  // namespace
