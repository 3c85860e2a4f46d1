#pragma once
// The world a test of the browsing screens runs in: AppEnvironment with the screens' scenes and nibs
// (screens/ScreenScenes.h) beside the kit's, and the application's defaults registered unless the
// test says otherwise.
//
//     class ListTest : public ::testing::Test, protected app::test::ScreensEnvironment {};
//     TEST_F(ListTest, ...) {
//         startApplication(screen);
//         ...
//     }
//
// Main thread only; one at a time.

#include "tests/support/app/AppEnvironment.h"

namespace app::test {

class ScreensEnvironment : public AppEnvironment {
public:
    explicit ScreensEnvironment(ui::Device device = ui::Device::phone(),
                                Defaults defaults = Defaults::Registered);
};

}  // namespace app::test
