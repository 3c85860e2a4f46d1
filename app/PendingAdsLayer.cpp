#include "app/PendingAdsLayer.h"

std::shared_ptr<PendingAdsLayer> PendingAdsLayer::sharedInstance() {
    return platform::SharedInstance<PendingAdsLayer>::get([] { return std::make_shared<PendingAdsLayer>(); });
}
