#pragma once
// The registration form of the service's own account: name, e-mail and password. The input check
// (LoginFormCheck.h) requires all three; once it passes, the sheet closes, animated, and when it has
// closed ZKULoginManager::registerUser is asked with the e-mail, the password and the name. How the
// request went is the login manager's delegate's to tell.
//
// The return key moves from the name to the e-mail to the password, and on the password registers; a
// tap on the form puts the keyboard away. It is the scene "registerViewController" of the storyboard
// "Settings", which presentRegisterPanel shows in a 320 x 280 sheet.
//
// Test ids: "register" (the form), "register.titleLabel", ".nameTextField", ".emailTextField",
// ".passwordTextField", ".registerButton".
//
// Made with std::make_shared. Main thread only. Throws what the storyboard throws for a scene that
// is not registered.

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

class ZKIRegisterViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "registerViewController";
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 280;

    static void presentRegisterPanel();

    std::shared_ptr<ui::TextField> nameTextField() const { return nameTextField_.lock(); }
    std::shared_ptr<ui::TextField> emailTextField() const { return emailTextField_.lock(); }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_.lock(); }

    void registerButtonAction() { registerAction(); }
    void registerAction();
    void closeKeyboard();
    bool textFieldShouldReturn(ui::TextField& field);

    void loadView() override;

private:
    std::weak_ptr<ui::TextField> nameTextField_;
    std::weak_ptr<ui::TextField> emailTextField_;
    std::weak_ptr<ui::TextField> passwordTextField_;
};
