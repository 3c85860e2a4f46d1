#include "app/AppScenes.h"

#include "app/ZKIMainViewController_iPad.h"
#include "app/ZKISearchViewController.h"
#include "app/ZKIViewController.h"
#include "app/kit/KitScenes.h"
#include "platform/ui/app/Version.h"
#include "screens/ScreenScenes.h"

namespace app {

void registerAppScenes() {
    // The shell's scenes are made of the view kit's parts (the play button among them).
    registerKitScenes();
    // The browsing screens the shell's scenes show.
    screens::registerScreenScenes();
    // The phone's slide-out container with its menu and main screen.
    ZKIViewController::registerScenes("Main_iPhone");
    // The tablet's main screen with its menu, its panel and the content container.
    ZKIMainViewController_iPad::registerScenes("Main_iPad");
    // The tablet's menu panel shows the search.
    ZKISearchViewController::registerScene("Main_iPad");
}

std::string mainStoryboardName() {
    return Version::isIpad() ? "Main_iPad" : "Main_iPhone";
}

}  // namespace app
