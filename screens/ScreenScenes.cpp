#include "screens/ScreenScenes.h"

#include <memory>

#include "platform/ui/controllers/Storyboard.h"
#include "screens/ZKIGridViewController.h"
#include "screens/ZKIListViewController.h"
#include "screens/ZKIMenuItemCell.h"
#include "screens/ZKINetworkErrorView.h"
#include "screens/ZKITopDefaultCell.h"

namespace screens {

void registerScreenScenes() {
    ZKIMenuItemCell::registerNib();
    ZKITopDefaultCell::registerNib();
    ZKINetworkErrorView::registerNib();
    for (const char* storyboard : {"Main_iPhone", "Main_iPad"}) {
        ZKIGridViewController::registerScene(storyboard);
        ZKIListViewController::registerScene(storyboard);
    }
    for (const char* storyboard : {"Main_iPhone", "Main_iPad", "Settings"}) {
        ui::Storyboard::registerScene(
            storyboard, kSettingsSceneIdentifier,
            {.make =
                 [] {
                     return std::make_shared<
                         ContentPlaceholderViewController>(ContentPlaceholderViewController::Texts{
                         .name = "settings",
                         .heading = "Preferences",
                         .text =
                             "The sleep timer, the alarm, your account and your country will be set here."});
                 },
             .loadView = nullptr,
             .segues = {},
             .initial = false});
    }
}

}  // namespace screens
