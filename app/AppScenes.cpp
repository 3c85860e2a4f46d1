#include "app/AppScenes.h"

#include "app/navigation/phone/ZKIViewController.h"
#include "app/navigation/tablet/ZKIMainViewController_iPad.h"
#include "app/navigation/tablet/ZKISearchViewController.h"
#include "kit/KitScenes.h"
#include "platform/ui/app/Version.h"
#include "screens/ScreenScenes.h"

namespace app {

void registerAppScenes() {
    // The shell's scenes are made of the view kit's parts (the play button among them).
    kit::registerKitScenes();
    // The browsing screens the shell's scenes show.
    screens::registerScreenScenes();
    // The phone's slide-out container with its menu and main screen.
    ZKIViewController::registerScenes("Main_iPhone");
    // The tablet's main screen with its menu, its panel and the content container.
    ZKIMainViewController_iPad::registerScenes("Main_iPad");
    // The tablet's menu panel shows the search.
    ZKISearchViewController::registerScenes("Main_iPad");
}

std::string mainStoryboardName() {
    return Version::isIpad() ? "Main_iPad" : "Main_iPhone";
}

}  // namespace app
