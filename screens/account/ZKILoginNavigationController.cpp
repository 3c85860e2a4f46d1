/*
 * Registers the factory for a navigation controller that already holds the sign-in screen, so
 * instantiating this one scene yields both.
 */
#include "screens/account/ZKILoginNavigationController.h"

#include <memory>

#include "platform/ui/controllers/Storyboard.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"

void ZKILoginNavigationController::registerScenes() {
    ui::Storyboard::registerScene(
        "Settings", kSceneIdentifier,
        {.make =
             [] {
                 auto navigation = std::make_shared<ZKILoginNavigationController>();
                 // The inner scene is looked up only when the factory runs, so it may be
                 // registered after this one, but before the first use.
                 navigation->setViewControllers(
                     {ui::Storyboard::named("Settings")
                          ->instantiate(ZKILoginOrRegisterViewController::kSceneIdentifier)});
                 navigation->setNavigationBarHidden(true, false);
                 return navigation;
             },
         .loadView = nullptr,
         .segues = {},
         .initial = false});
}
