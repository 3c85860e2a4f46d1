/*
 * Builds the shell's world on the finished base environment, so the defaults and the sound manager
 * are made against the test's own settings and emptied shared slots.
 */
#include "tests/support/app/ShellEnvironment.h"

#include "app/AppScenes.h"
#include "platform/ui/views/Window.h"
#include "playback/ZKUSoundManager.h"
#include "services/ZKUDefaults.h"

namespace app::test {

ShellEnvironment::ShellEnvironment(ui::Device device, Defaults defaults) : AppEnvironment(std::move(device)) {
    if (defaults == Defaults::Registered) ZKUDefaults::registerAppDefaults();
    registerAppScenes();
    // On a stream manager of its own, which it makes first.
    ZKUSoundManager::sharedInstance();
}

// Runs before the base destructor, so the harness and the fakes are still in place here.
ShellEnvironment::~ShellEnvironment() {
    registerAppScenes();
}

std::shared_ptr<ui::ViewController> ShellEnvironment::launchApplication(
    const std::string& storyboard, std::shared_ptr<ui::Application> application,
    std::shared_ptr<ui::AppDelegate> delegate, ui::LaunchOptions options) {
    ui::Application::start(std::move(application), std::move(delegate), {storyboard, std::move(options)});
    // Read only after start(), which puts the key window in place.
    return ui::Application::keyWindow()->rootViewController();
}

}  // namespace app::test
