#include "screens/ScreenScenes.h"

#include <memory>

#include "platform/ui/controllers/Storyboard.h"
#include "screens/ZKIAchievementsViewController.h"
#include "screens/ZKIAlarmViewController.h"
#include "screens/ZKIAudioEqualizerViewController.h"
#include "screens/ZKICountrySelectionCell.h"
#include "screens/ZKICountrySelectionViewController.h"
#include "screens/ZKIGridViewController.h"
#include "screens/ZKIListViewController.h"
#include "screens/ZKILoginNavigationController.h"
#include "screens/ZKILoginOrRegisterViewController.h"
#include "screens/ZKILoginViewController.h"
#include "screens/ZKIMenuItemCell.h"
#include "screens/ZKINetworkErrorView.h"
#include "screens/ZKIOnBoardingViewController.h"
#include "screens/ZKIPodcastEpisodesViewController.h"
#include "screens/ZKIRegisterViewController.h"
#include "screens/ZKISettingsViewController.h"
#include "screens/ZKISuggestNewRadio.h"
#include "screens/ZKITabListCollectionViewCell.h"
#include "screens/ZKITopDefaultCell.h"
#include "screens/ZKITypeFacebook.h"
#include "screens/ZKITypeGoogleView.h"
#include "screens/ZKITypeLogoutView.h"
#include "screens/ZKITypeOrbelinLogin.h"
#include "screens/ZKIUserInfoView.h"
#include "screens/ZKIWaitingCollectionView.h"
#include "screens/ZKIWebviewViewController.h"

namespace screens {

void registerScreenScenes() {
    ZKIMenuItemCell::registerNib();
    ZKITopDefaultCell::registerNib();
    ZKINetworkErrorView::registerNib();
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
