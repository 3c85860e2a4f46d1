/*
 * Turns the form's input into one localised message, or none. failure() decides without showing
 * anything; passes() calls it and adds the alert, so a true answer means that no alert appeared.
 */
#include "screens/account/LoginFormCheck.h"

#include <algorithm>
#include <memory>

#include "platform/network/NetworkState.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/resources/Format.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/resources/TextMetrics.h"

std::optional<std::string> LoginFormCheck::failure(const std::vector<std::string>& required,
                                                   const std::string& email, const std::string& password) {
    // Only a text of length zero counts as empty: a field of spaces passes, and so does an empty
    // list.
    if (std::any_of(required.begin(), required.end(), [](const std::string& text) { return text.empty(); }))
        return ui::L("Please fill in all fields");
    // Four accented letters may take eight bytes in UTF-8, yet they are four characters and too
    // short.
    if (ui::TextMetrics::characterCount(password) < kMinimumPasswordLength)
        return ui::format(ui::L("The password must have at least %@ characters"), {kMinimumPasswordLength});
    // Only the presence of both signs is tested, not their order: "a@b" fails for want of a dot,
    // "a.b@c" passes.
    if (email.find('@') == std::string::npos || email.find('.') == std::string::npos)
        return ui::L("Invalid email");
    // Asked last, so that mistakes in the input are reported even when offline.
    if (platform::NetworkState::current()->status() == platform::NetworkStatus::NotReachable)
        return ui::L("Something wrong happened!!! Please try again");
    return std::nullopt;
}

bool LoginFormCheck::passes(const std::vector<std::string>& required, const std::string& email,
                            const std::string& password) {
    const auto message = failure(required, email, password);
    if (!message) return true;
    std::make_shared<ui::AlertView>(ui::L("Error"), *message, platform::WeakDelegate<ui::AlertViewDelegate>(),
                                    ui::L("Ok"), std::vector<std::string>{})
        ->show();
    return false;
}
