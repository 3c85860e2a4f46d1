/*
 * Ties storyboard names and scene identifiers to the classes that stand behind them, in one
 * function that keeps no state of its own. Some classes register themselves through a static
 * registerScenes, which holds their names; for others the storyboard and identifier are given
 * here. It has to run before a storyboard is asked for one of these scenes, since asking for an
 * unregistered scene throws.
 */
#include "screens/ScreenScenes.h"

#include <memory>

#include "platform/ui/controllers/Storyboard.h"
#include "screens/account/ZKILoginNavigationController.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"
#include "screens/account/ZKILoginViewController.h"
#include "screens/account/ZKIRegisterViewController.h"
#include "screens/account/ZKITypeFacebook.h"
#include "screens/account/ZKITypeGoogleView.h"
#include "screens/account/ZKITypeLogoutView.h"
#include "screens/account/ZKITypeOrbelinLogin.h"
#include "screens/account/ZKIUserInfoView.h"
#include "screens/alarm/ZKIAlarmViewController.h"
#include "screens/home/ZKIGridViewController.h"
#include "screens/home/ZKITabListCollectionViewCell.h"
#include "screens/home/ZKIWaitingCollectionView.h"
#include "screens/lists/ZKIListViewController.h"
#include "screens/lists/ZKILoadingTableViewCell.h"
#include "screens/lists/ZKIMenuItemCell.h"
#include "screens/lists/ZKINetworkErrorView.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "screens/lists/ZKISearchNoResultsCell.h"
#include "screens/lists/ZKITopDefaultCell.h"
#include "screens/onboarding/ZKIOnBoardingViewController.h"
#include "screens/settings/ZKIAudioEqualizerViewController.h"
#include "screens/settings/ZKICountrySelectionCell.h"
#include "screens/settings/ZKICountrySelectionViewController.h"
#include "screens/settings/ZKISettingsViewController.h"
#include "screens/settings/ZKISuggestNewRadio.h"
#include "screens/settings/ZKIWebviewViewController.h"
#include "screens/tasks/ZKIAchievementsViewController.h"

namespace screens {

void registerScreenScenes() {
    ZKIMenuItemCell::registerScenes();
    ZKITopDefaultCell::registerScenes();
    ZKINetworkErrorView::registerScenes();
    ZKISearchNoResultsCell::registerScenes();
    ZKILoadingTableViewCell::registerScenes();
    ZKITabListCollectionViewCell::registerScenes();
    ZKIWaitingCollectionView::registerScenes();
    // The grid and the list are registered once per main storyboard, with its name passed in, so
    // the same identifier can be found from either. A further main storyboard would need its name
    // here and in the settings loop below.
    for (const char* storyboard : {"Main_iPhone", "Main_iPad"}) {
        ZKIGridViewController::registerScenes(storyboard);
        ZKIListViewController::registerScenes(storyboard);
    }
    ZKIPodcastEpisodesViewController::registerScenes();
    // One class under one identifier in three storyboards: the settings page can be reached from
    // both main ones and from "Settings" itself. Dropping a name leaves that storyboard without
    // the page.
    for (const char* storyboard : {"Main_iPhone", "Main_iPad", "Settings"})
        ui::Storyboard::registerControllerScene<ZKISettingsViewController>(
            storyboard, ZKISettingsViewController::kSceneIdentifier);
    // The identifier comes from the class's own constant, so a change there carries over to this
    // registration, while the storyboard name is a literal that has to be kept in step by hand.
    ui::Storyboard::registerControllerScene<ZKILoginOrRegisterViewController>(
        "Settings", ZKILoginOrRegisterViewController::kSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKIRegisterViewController>(
        "Settings", ZKIRegisterViewController::kSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKILoginViewController>("Settings",
                                                                    ZKILoginViewController::kSceneIdentifier);
    ZKILoginNavigationController::registerScenes();
    ZKIUserInfoView::registerScenes();
    ZKITypeLogoutView::registerScenes();
    ZKITypeOrbelinLogin::registerScenes();
    ZKITypeFacebook::registerScenes();
    ZKITypeGoogleView::registerScenes();
    ZKIAlarmViewController::registerScenes();
    ZKIAudioEqualizerViewController::registerScenes();
    ZKICountrySelectionCell::registerScenes();
    // Registers the picker screen itself; its row cell is registered separately just above, and
    // both are needed for a complete picker.
    ui::Storyboard::registerControllerScene<ZKICountrySelectionViewController>(
        "Settings", ZKICountrySelectionViewController::kSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKISuggestNewRadio>("Settings",
                                                                ZKISuggestNewRadio::kSceneIdentifier);
    ZKIWebviewViewController::registerScenes();
    ZKIAchievementsViewController::registerScenes();
    ZKIOnBoardingViewController::registerScenes();
}

}  // namespace screens
