#pragma once
// The world a test of the application shell runs in: AppEnvironment with the shell's scenes (which
// hold the screens' and the kit's, app/AppScenes.h), the application's defaults registered unless the
// test says otherwise, and a new sound manager on a new stream manager, made at the start as the
// shell's fixtures need them before anything plays. The scenes a test registers over the shell's are
// the shell's again at the end.
//
//     class NavigationTest : public ::testing::Test, protected app::test::ShellEnvironment {};
//     TEST_F(NavigationTest, ...) {
//         auto root = launchApplication(app::mainStoryboardName());
//         harness().settle();
//         ...
//     }
//
// Main thread only; one at a time.

#include <memory>
#include <string>

#include "platform/ui/app/AppDelegate.h"
#include "tests/support/app/AppEnvironment.h"

namespace app::test {

class ShellEnvironment : public AppEnvironment {
public:
    explicit ShellEnvironment(ui::Device device = ui::Device::phone(),
                              Defaults defaults = Defaults::Registered);
    ~ShellEnvironment();

    // Starts the shared application as the shell is started: the initial scene of `storyboard` as
    // the root of the delegate's window, made key; answers that root. Nothing has settled yet: the
    // test settles, or moves the clock, when it is ready.
    std::shared_ptr<ui::ViewController> launchApplication(
        const std::string& storyboard,
        std::shared_ptr<ui::Application> application = std::make_shared<ui::Application>(),
        std::shared_ptr<ui::AppDelegate> delegate = std::make_shared<ui::AppDelegate>(),
        ui::LaunchOptions options = {});
};

}  // namespace app::test
