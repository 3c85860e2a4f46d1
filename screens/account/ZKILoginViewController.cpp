/*
 * Builds a small sign-in form whose actions end in closeSheet. Only the form's own log-in button
 * sends a request to the login manager: it checks the texts and passes the call as a closure to
 * run after the closing. The Facebook button works the other way round, starting the SDK's log in
 * while the sheet is still open and closing it when the result comes back.
 */
#include "screens/account/ZKILoginViewController.h"

#include <string>
#include <vector>

#include "kit/OrbelinColors.h"
#include "platform/SharedFrom.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/resources/Localization.h"
#include "screens/account/LoginFormCheck.h"
#include "screens/account/LoginFormViews.h"
#include "services/ZKULoginManager.h"

void ZKILoginViewController::loadView() {
    auto form = LoginFormViews::makeForm("login", {kWidth, kHeight});
    emailTextField_ = LoginFormViews::addField(*form, "login.emailTextField", ui::L("Email"),
                                               LoginFormViews::Entry::Plain, 20);
    passwordTextField_ = LoginFormViews::addField(*form, "login.passwordTextField", ui::L("Password"),
                                                  LoginFormViews::Entry::Secure, 68);
    const auto self = platform::weakFrom(this);
    LoginFormViews::addButton(*form, "login.loginButton", ui::L("Log in"), OrbelinColors::mainRedColor(), 124)
        ->addTarget(ui::TouchUpInside, self, &ZKILoginViewController::logginButtonAction);
    auto facebook = LoginFormViews::addButton(*form, "login.facebookLogin", ui::L("Log in with Facebook"),
                                              ui::Color::rgb255(59, 89, 152), 180);
    facebook->addTarget(ui::TouchUpInside, [self](ui::Control&) {
        // The result can arrive after the screen has gone, so the weak pointer is locked only
        // then; without a screen the result is dropped.
        sdk::Sdks::shared()->social->logIn({"email"}, [self](const sdk::LoginResult& result) {
            if (auto screen = self.lock()) screen->loginButton(result);
        });
    });
    facebookLogin_ = facebook;
    LoginFormViews::onTap(*form, [self] {
        if (auto screen = self.lock()) screen->closeKeyboard();
    });
    setView(form);
}

void ZKILoginViewController::logginButtonAction() {
    const auto email = emailTextField() ? emailTextField()->text() : std::string();
    const auto password = passwordTextField() ? passwordTextField()->text() : std::string();
    if (!LoginFormCheck::passes({email, password}, email, password)) return;
    // The texts are captured by value because the fields may no longer exist when the closure
    // runs.
    closeSheet([email, password] { ZKULoginManager::sharedInstance()->loginUser(email, password); });
}

void ZKILoginViewController::facebookAction() {
    closeSheet();
}

void ZKILoginViewController::loginButton(const sdk::LoginResult&) {
    closeSheet();
}

void ZKILoginViewController::closeKeyboard() {
    for (const auto& field : {emailTextField(), passwordTextField()}) {
        if (field) field->resignFirstResponder();
    }
}

// The Facebook paths pass no completion, hence the test before the call. Outside a form sheet
// there is nothing to close, so a completion runs at once.
void ZKILoginViewController::closeSheet(std::function<void()> completion) {
    closeKeyboard();
    if (auto sheet = ui::FormSheet::containing(*this)) {
        sheet->dismiss(true, std::move(completion));
    } else if (completion) {
        completion();
    }
}
