/*
 * Builds the registration form, checks what was typed and hands it to the login manager. The
 * button and the password's return key both end in registerAction, so there is a single path to
 * the request. The texts are copied into a closure that does not depend on the screen, since it
 * runs after the sheet has closed, or at once when there is no sheet.
 */
#include "screens/account/ZKIRegisterViewController.h"

#include <string>

#include "kit/OrbelinColors.h"
#include "kit/ZKIFormSheetViewController.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/resources/Localization.h"
#include "screens/account/LoginFormCheck.h"
#include "screens/account/LoginFormViews.h"
#include "services/ZKULoginManager.h"

void ZKIRegisterViewController::presentRegisterPanel() {
    ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(kSceneIdentifier, "Settings",
                                                                             {kWidth, kHeight});
}

void ZKIRegisterViewController::loadView() {
    auto form = LoginFormViews::makeForm("register", {kWidth, kHeight});
    LoginFormViews::addTitle(*form, "register.titleLabel", ui::L("Register"), 14);
    auto name = LoginFormViews::addField(*form, "register.nameTextField", ui::L("Name"),
                                         LoginFormViews::Entry::Plain, 54);
    auto email = LoginFormViews::addField(*form, "register.emailTextField", ui::L("Email"),
                                          LoginFormViews::Entry::Plain, 102);
    auto password = LoginFormViews::addField(*form, "register.passwordTextField", ui::L("Password"),
                                             LoginFormViews::Entry::Secure, 150);
    nameTextField_ = name;
    emailTextField_ = email;
    passwordTextField_ = password;

    const auto self = platform::weakFrom(this);
    // The fields are listed from top to bottom, the same order in which textFieldShouldReturn
    // moves the focus.
    LoginFormViews::connect(*form, {name, email, password}, self);
    LoginFormViews::addButton(*form, "register.registerButton", ui::L("Register"),
                              OrbelinColors::mainRedColor(), 212)
        ->addTarget(ui::TouchUpInside, self, &ZKIRegisterViewController::registerButtonAction);
    setView(form);
}

void ZKIRegisterViewController::registerAction() {
    // A field that no longer exists reads as an empty text, just like one left blank.
    const auto text = [](const std::shared_ptr<ui::TextField>& field) {
        return field ? field->text() : std::string();
    };
    const auto name = text(nameTextField());
    const auto email = text(emailTextField());
    const auto password = text(passwordTextField());
    // The braces hold the required texts, here the name as well. A failed check returns before the
    // keyboard or the sheet is touched, so the input stays for correction.
    if (!LoginFormCheck::passes({name, email, password}, email, password)) return;
    closeKeyboard();
    auto request = [name, email, password] {
        // The name goes last here, although it comes first in the form; all three are strings, so
        // a swapped order would still compile.
        ZKULoginManager::sharedInstance()->registerUser(email, password, name);
    };
    if (auto sheet = ui::FormSheet::containing(*this)) {
        sheet->dismiss(true, std::move(request));
    } else {
        request();
    }
}

void ZKIRegisterViewController::closeKeyboard() {
    for (const auto& field : {nameTextField(), emailTextField(), passwordTextField()}) {
        if (field) field->resignFirstResponder();
    }
}

// Each outlet is compared by address and the next one tested before it takes the focus; an unknown
// field changes nothing.
bool ZKIRegisterViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == nameTextField().get()) {
        if (auto next = emailTextField()) next->becomeFirstResponder();
    } else if (&field == emailTextField().get()) {
        if (auto next = passwordTextField()) next->becomeFirstResponder();
    } else if (&field == passwordTextField().get()) {
        registerAction();
    }
    return true;
}
