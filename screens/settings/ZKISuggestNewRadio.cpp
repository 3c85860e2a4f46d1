/*
 * Lays out a three-field form, checks it and hands the texts to the entities manager. The form
 * owns the fields and the controller keeps weak references, so every reader must cope with a field
 * that is gone. The send button and the return key on the last field both end in
 * sendInformationAction, which either shows an alert and leaves the sheet open, or sends, puts the
 * keyboard away and closes the sheet.
 */
#include "screens/settings/ZKISuggestNewRadio.h"

#include <string>
#include <vector>

#include "kit/OrbelinColors.h"
#include "kit/ZKIFormSheetViewController.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/resources/Localization.h"
#include "screens/account/LoginFormViews.h"
#include "services/ZKUEntitiesManager.h"

namespace {

// A field that no longer exists reads as empty text, so a missing name or website field is refused
// like a blank one.
std::string textOf(const std::shared_ptr<ui::TextField>& field) {
    return field ? field->text() : std::string();
}

}  // namespace

void ZKISuggestNewRadio::presentPanel() {
    ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(kSceneIdentifier, "Settings",
                                                                             {kWidth, kHeight});
}

void ZKISuggestNewRadio::loadView() {
    auto form = LoginFormViews::makeForm("suggestNewRadio", {kWidth, kHeight});
    LoginFormViews::addTitle(*form, "suggestNewRadio.titleLabel", ui::L("Suggest a radio"), 12);
    auto name = LoginFormViews::addField(*form, "suggestNewRadio.radioNameTextField", ui::L("Name"),
                                         LoginFormViews::Entry::Plain, 50);
    auto website = LoginFormViews::addField(*form, "suggestNewRadio.websiteTextField", ui::L("Website"),
                                            LoginFormViews::Entry::Plain, 98);
    auto stream = LoginFormViews::addField(*form, "suggestNewRadio.streamUrlTextField",
                                           ui::L("Stream URL (optional)"), LoginFormViews::Entry::Plain, 146);
    radioNameTextField_ = name;
    websiteTextField_ = website;
    streamUrlTextField_ = stream;

    // Weak, because the controller owns the form and the form's button would otherwise keep the
    // controller alive in return.
    const auto self = platform::weakFrom(this);
    LoginFormViews::connect(*form, {name, website, stream}, self);
    LoginFormViews::addButton(*form, "suggestNewRadio.sendButton", ui::L("Send"),
                              OrbelinColors::mainRedColor(), 206)
        ->addTarget(ui::TouchUpInside, self, &ZKISuggestNewRadio::sendInformationAction);
    setView(form);
}

void ZKISuggestNewRadio::sendInformationAction() {
    const auto name = textOf(radioNameTextField());
    const auto website = textOf(websiteTextField());
    // Only emptiness is tested: the texts are neither trimmed nor checked as addresses, so a
    // single space counts as filled in. The stream address may be empty and is passed on as it is.
    if (name.empty() || website.empty()) {
        std::make_shared<ui::AlertView>(ui::L("Error"), ui::L("You must fill in Name and Website fields"),
                                        platform::WeakDelegate<ui::AlertViewDelegate>(), ui::L("Ok"),
                                        std::vector<std::string>{})
            ->show();
        return;
    }
    ZKUEntitiesManager::sharedInstance()->sendSuggestedRadioWithName(
        name, website, textOf(streamUrlTextField()), nullptr, nullptr);
    closeKeyboard();
    // The form can also be shown outside a sheet; then there is nothing to dismiss and it stays up
    // after sending.
    if (auto sheet = ui::FormSheet::containing(*this)) sheet->dismiss(true);
}

void ZKISuggestNewRadio::closeKeyboard() {
    // Whichever field has the focus, all three are asked to give it up, so there is no need to
    // track the current one.
    for (const auto& field : {radioNameTextField(), websiteTextField(), streamUrlTextField()}) {
        if (field) field->resignFirstResponder();
    }
}

bool ZKISuggestNewRadio::textFieldShouldReturn(ui::TextField& field) {
    // Fields are told apart by address, not by test id. A text field that is none of the three
    // matches no branch, and the answer is still true.
    if (&field == radioNameTextField().get()) {
        if (auto next = websiteTextField()) next->becomeFirstResponder();
    } else if (&field == websiteTextField().get()) {
        if (auto next = streamUrlTextField()) next->becomeFirstResponder();
    } else if (&field == streamUrlTextField().get()) {
        // Goes through the same check as the button, so return here with an empty name brings up
        // the alert.
        sendInformationAction();
    }
    return true;
}
