/*
 * Registers defaults and scenes only after the base constructor has put the test's own home and
 * settings in place.
 */
#include "tests/support/app/ScreensEnvironment.h"

#include "screens/ScreenScenes.h"
#include "services/ZKUDefaults.h"

namespace app::test {

ScreensEnvironment::ScreensEnvironment(ui::Device device, Defaults defaults)
    : AppEnvironment(std::move(device)) {
    if (defaults == Defaults::Registered) ZKUDefaults::registerAppDefaults();
    screens::registerScreenScenes();
}

}  // namespace app::test
