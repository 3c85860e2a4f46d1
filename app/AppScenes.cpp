#include "app/AppScenes.h"

#include "app/ZKISearchViewController.h"
#include "app/ZKIUniversalMainViewController.h"
#include "platform/ui/app/Version.h"

namespace app {

void registerAppScenes() {
    for (const char* storyboard : {"Main_iPhone", "Main_iPad"})
        ZKIUniversalMainViewController::registerScenes(storyboard);
    // The tablet's menu panel shows the search.
    ZKISearchViewController::registerScene("Main_iPad");
}

std::string mainStoryboardName() {
    return Version::isIpad() ? "Main_iPad" : "Main_iPhone";
}

}  // namespace app
