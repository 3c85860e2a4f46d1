/*
 * Turns requests for a confirmation into delegate calls: the fixed text is localised here, joined
 * with the one shared duration and passed through the weakly held delegate, which does the
 * displaying.
 */
#include "app/kit/ZKIPopUpManager.h"

#include "platform/ui/resources/Localization.h"

std::shared_ptr<ZKIPopUpManager> ZKIPopUpManager::sharedManager() {
    return platform::SharedInstance<ZKIPopUpManager>::get([] { return std::make_shared<ZKIPopUpManager>(); });
}

void ZKIPopUpManager::showNetworkConnection() {
    delegate_.call(&ZKUPopUpDelegate::showPopUpNetWorkInfo);
}

void ZKIPopUpManager::showMessageRegisteUser() {
    showMessage(ui::L("You have registered successfully. You are now logged"));
}

void ZKIPopUpManager::showMessage(const std::string& text) {
    delegate_.call(&ZKUPopUpDelegate::showPopUpWithMessage, text, kMessageDuration);
}
