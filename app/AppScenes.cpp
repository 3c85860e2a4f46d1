#include "app/AppScenes.h"

#include "app/ZKIUniversalMainViewController.h"
#include "platform/ui/app/Version.h"

namespace app {

void registerAppScenes() {
    for (const char* storyboard : {"Main_iPhone", "Main_iPad"})
        ZKIUniversalMainViewController::registerScenes(storyboard);
}

std::string mainStoryboardName() {
    return Version::isIpad() ? "Main_iPad" : "Main_iPhone";
}

}  // namespace app
