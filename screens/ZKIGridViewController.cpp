/*
 * Supplies the home placeholder's fixed name and texts, which the base constructor localises, and
 * registers the screen in whichever storyboard the caller names.
 */
#include "screens/ZKIGridViewController.h"

#include "platform/ui/controllers/Storyboard.h"

ZKIGridViewController::ZKIGridViewController()
    : ContentPlaceholderViewController(
          {.name = "home",
           .heading = "Home",
           .text = "Your recents, your favorites and the top radios of your country will show here."}) {}

void ZKIGridViewController::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIGridViewController>(storyboard, kSceneIdentifier);
}
