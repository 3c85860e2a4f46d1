/*
 * Answers the session count from the stored settings, recording no call.
 */
#include "app/PendingAdsLayer.h"

#include "services/ZKUDefaults.h"

std::int64_t PendingAdsLayer::getNumberSession() {
    return ZKUDefaults::getSessionsNumber();
}
