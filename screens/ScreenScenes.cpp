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
    ZKIMenuItemCell::registerNib();
    ZKITopDefaultCell::registerNib();
    ZKINetworkErrorView::registerNib();
    ZKISearchNoResultsCell::registerNib();
    ZKILoadingTableViewCell::registerNib();
    ZKITabListCollectionViewCell::registerNib();
    ZKIWaitingCollectionView::registerNib();
    for (const char* storyboard : {"Main_iPhone", "Main_iPad"}) {
        ZKIGridViewController::registerScene(storyboard);
        ZKIListViewController::registerScene(storyboard);
    }
    ZKIPodcastEpisodesViewController::registerScene();
    for (const char* storyboard : {"Main_iPhone", "Main_iPad", "Settings"})
        ui::Storyboard::registerControllerScene<ZKISettingsViewController>(storyboard,
                                                                           kSettingsSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKILoginOrRegisterViewController>(
        "Settings", kLoginOrRegisterSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKIRegisterViewController>("Settings", kRegisterSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKILoginViewController>("Settings", kLoginSceneIdentifier);
    ZKILoginNavigationController::registerScene();
    ZKIUserInfoView::registerNib();
    ZKITypeLogoutView::registerNib();
    ZKITypeOrbelinLogin::registerNib();
    ZKITypeFacebook::registerNib();
    ZKITypeGoogleView::registerNib();
    ZKIAlarmViewController::registerScenes();
    ZKIAudioEqualizerViewController::registerScene();
    ZKICountrySelectionCell::registerNib();
    ui::Storyboard::registerControllerScene<ZKICountrySelectionViewController>(
        "Settings", kCountrySelectionSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKISuggestNewRadio>("Settings", kSuggestNewRadioSceneIdentifier);
    ZKIWebviewViewController::registerNibs();
    ZKIAchievementsViewController::registerScenes();
    ZKIOnBoardingViewController::registerScenes();
}

}  // namespace screens
