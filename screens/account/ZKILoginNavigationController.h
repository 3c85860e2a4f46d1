#pragma once
// The navigation controller of the sign-in scenes: the scene "setting_nav_login_vc" of the
// storyboard "Settings", whose first screen is the sign-in screen (ZKILoginOrRegisterViewController)
// and which the onboarding's sign-in page embeds, setting itself as that screen's onboarding
// delegate. Its bar is hidden: the form carries its own title.
//
// Made with std::make_shared. Main thread only.

#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/NavigationController.h"
#include "screens/onboarding/ZKILoginOnBoardingDelegate.h"

class ZKILoginNavigationController : public ui::NavigationController {
public:
    static constexpr const char* kSceneIdentifier = "setting_nav_login_vc";

    static void registerScenes();

    // Kept for the scenes that set it; the sign-in screen has its own.
    platform::WeakDelegate<ZKILoginOnBoardingDelegate> onboardingDelegate;
};
