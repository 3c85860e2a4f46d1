#include "tests/support/app/AppEnvironment.h"

#include "kit/KitScenes.h"
#include "platform/ui/resources/Appearance.h"
#include "services/ZKUAlarmManager.h"
#include "services/ZKUDefaults.h"

namespace app::test {

AppEnvironment::AppEnvironment(ui::Device device) : harness_(std::move(device)) {
    // The onboarding of the first start has been seen; the tests of its presentation say otherwise.
    ZKUDefaults::setSawTutorial(true);
    ZKUAlarmManager::forgetAlarmForTesting();
    ui::Appearance::resetForTesting();
    kit::registerKitScenes();
}

AppEnvironment::~AppEnvironment() {
    // What the test left on the queues runs while every replacement is still in place.
    harness_.settle();
    platform::ScopedSharedInstances::emptyFilledSince(harnessMade_);
    ZKUAlarmManager::forgetAlarmForTesting();
    ui::Appearance::resetForTesting();
}

void AppEnvironment::startApplication(std::shared_ptr<ui::ViewController> root,
                                      std::shared_ptr<ui::Application> application) {
    ui::Application::start(std::move(application), std::make_shared<ui::AppDelegate>());
    if (root) harness_.window()->setRootViewController(std::move(root));
}

std::string AppEnvironment::madeFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder.string();
}

}  // namespace app::test
