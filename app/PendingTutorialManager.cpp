/*
 * Provides the shared recorder of tips calls through a factory that makes it.
 */
#include "app/PendingTutorialManager.h"

std::shared_ptr<PendingTutorialManager> PendingTutorialManager::sharedInstance() {
    return platform::SharedInstance<PendingTutorialManager>::get(
        [] { return std::make_shared<PendingTutorialManager>(); });
}
