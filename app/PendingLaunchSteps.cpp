/*
 * Provides the shared launch steps through a factory that makes them.
 */
#include "app/PendingLaunchSteps.h"

std::shared_ptr<PendingLaunchSteps> PendingLaunchSteps::sharedInstance() {
    return platform::SharedInstance<PendingLaunchSteps>::get(
        [] { return std::make_shared<PendingLaunchSteps>(); });
}
