#include "ads/CacheManager.h"

std::shared_ptr<CacheManager> CacheManager::sharedManager() {
    return platform::SharedInstance<CacheManager>::get([] { return std::make_shared<CacheManager>(); });
}
