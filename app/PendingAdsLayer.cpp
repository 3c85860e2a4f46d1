#include "app/PendingAdsLayer.h"

#include "services/ZKUDefaults.h"

std::shared_ptr<PendingAdsLayer> PendingAdsLayer::sharedInstance() {
    return platform::SharedInstance<PendingAdsLayer>::get([] { return std::make_shared<PendingAdsLayer>(); });
}

std::int64_t PendingAdsLayer::getNumberSession() {
    return ZKUDefaults::getSessionsNumber();
}
