#pragma once
// The sign-in screen: e-mail and password for the service's own account, Facebook, Google, and a
// way to the registration form. It only collects and checks the input (LoginFormCheck.h); the
// requests and what follows them are the login manager's (ZKULoginManager.h), whose delegate tells
// the user how they went.
//
// Every action leaves the screen first (dismissWithBlock) and starts its request only once the
// screen is gone: in the onboarding the page closes the onboarding and runs the request after it
// (when it implements closeOnBoardingWithCompletedBlock:); elsewhere the sheet closes, animated,
// and the request follows when it has closed.
//
//   loginAction / password's return key   the input check, then ZKULoginManager::loginUser
//   registerAction                        the registration sheet (ZKIRegisterViewController)
//   facebookButtonAction                  the social SDK's log in ("email", "public_profile"); an
//                                         error or a cancellation shows an alert and sends nothing,
//                                         else registerUserFacebook with the token and no name
//   googleButtonAction                    the sign-in service: sign out, the configured profile scope
//                                         ("sign_in.scope"), sign in; its delegate takes the result
//
// It is the scene "loginOrRegisterViewController" of the storyboard "Settings" (presentLoginPanel
// shows it in a 320 x 370 sheet) and the first screen of the sign-in navigation
// "setting_nav_login_vc" that the onboarding embeds.
//
// Test ids: "loginOrRegister" (the form), "loginOrRegister.titleLabel", ".emailTextField",
// ".passwordTextField", ".loginButton", ".loginFacebookView", ".facebookButton", ".loginGoogleView",
// ".googleButton", ".signUpButton".
//
// Made with std::make_shared. Main thread only. Throws what the storyboard throws for a scene that
// is not registered.

#include <functional>
#include <memory>

#include "kit/ZKIQuickSandButton.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Label.h"
#include "screens/onboarding/ZKILoginOnBoardingDelegate.h"

class ZKILoginOrRegisterViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "loginOrRegisterViewController";
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 370;
    static constexpr double kCornerRadius = 5;
    static constexpr double kSignUpBorderWidth = 0.7;

    // The sign-in sheet; `viewController` (may be none) is where the panel was opened from.
    static void presentLoginPanel(const std::shared_ptr<ui::ViewController>& viewController);

    void setOnboardingDelegate(platform::WeakDelegate<ZKILoginOnBoardingDelegate> delegate) {
        onboardingDelegate_ = std::move(delegate);
    }
    std::shared_ptr<ZKILoginOnBoardingDelegate> onboardingDelegate() const {
        return onboardingDelegate_.lock();
    }
    void setViewController(const std::shared_ptr<ui::ViewController>& controller) {
        viewController_ = controller;
    }
    std::shared_ptr<ui::ViewController> viewController() const { return viewController_.lock(); }

    // Outlets.
    std::shared_ptr<ui::TextField> emailTextField() const { return emailTextField_.lock(); }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_.lock(); }
    std::shared_ptr<ui::View> loginGoogleView() const { return loginGoogleView_.lock(); }
    std::shared_ptr<ui::View> loginFacebookView() const { return loginFacebookView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ZKIQuickSandButton> signUpButton() const { return signUpButton_.lock(); }

    // Actions.
    void loginAction();
    void registerAction();
    void facebookButtonAction();
    void googleButtonAction();
    void closeKeyboard();
    bool textFieldShouldReturn(ui::TextField& field);
    void loginWithOrbelin();
    // Leaves the screen, then runs `completion`.
    void dismissWithBlock(std::function<void()> completion);

    void loadView() override;
    void viewDidLoad() override;

private:
    platform::WeakDelegate<ZKILoginOnBoardingDelegate> onboardingDelegate_;
    std::weak_ptr<ui::ViewController> viewController_;
    std::weak_ptr<ui::TextField> emailTextField_;
    std::weak_ptr<ui::TextField> passwordTextField_;
    std::weak_ptr<ui::View> loginGoogleView_;
    std::weak_ptr<ui::View> loginFacebookView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ZKIQuickSandButton> signUpButton_;
};
