#pragma once
// The older e-mail sign-in form, with the social network's log in button ("email" only). No action
// of the application opens it: only its scene "loginViewController" of the storyboard "Settings"
// shows it. Its sign-in button checks the input (LoginFormCheck.h), closes the sheet, animated, and
// then asks ZKULoginManager::loginUser; the Facebook action and a finished social log in, whatever
// its result, only close the sheet; a social log out does nothing.
//
// Test ids: "login" (the form), "login.emailTextField", "login.passwordTextField",
// "login.loginButton", "login.facebookLogin".
//
// Made with std::make_shared. Main thread only.

#include <memory>

#include "kit/ZKIQuickSandButton.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class ZKILoginViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "loginViewController";
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 250;

    std::shared_ptr<ui::TextField> emailTextField() const { return emailTextField_.lock(); }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_.lock(); }
    // Stands for the social SDK's log in button: a tap logs in with "email".
    std::shared_ptr<ZKIQuickSandButton> facebookLogin() const { return facebookLogin_.lock(); }

    void logginButtonAction();
    void facebookAction();
    void closeKeyboard();
    // The social log in button's callbacks: a finished log in (whatever its result), a log out.
    void loginButton(const sdk::LoginResult& result);
    void loginButtonDidLogOut() {}

    void loadView() override;

private:
    void closeSheet(std::function<void()> completion = nullptr);

    std::weak_ptr<ui::TextField> emailTextField_;
    std::weak_ptr<ui::TextField> passwordTextField_;
    std::weak_ptr<ZKIQuickSandButton> facebookLogin_;
};
