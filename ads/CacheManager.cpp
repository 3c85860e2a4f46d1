/*
 * Serves the shared cache from one lazily made manager and falls back to a built-in tab list.
 */
#include "ads/CacheManager.h"

#include <nlohmann/json.hpp>

std::shared_ptr<CacheManager> CacheManager::sharedManager() {
    return platform::SharedInstance<CacheManager>::get([] { return std::make_shared<CacheManager>(); });
}

nlohmann::json CacheManager::getTabModelsInfo() {
    auto tabs = sharedManager()->getObjectForKey(kTabModelsInfoKey);
    // A stored value of another type falls through to the default. The move empties a local copy,
    // as getObjectForKey() returns by value, so the cache keeps its list.
    if (tabs && tabs->is_array()) return std::move(*tabs);
    return nlohmann::json::parse(R"([
        {"key": "RECENTS", "name": "Recents", "list": []},
        {"key": "FAVORITES", "name": "Favorites", "list": []},
        {"key": "COUNTRY_TOP", "name": "Top", "list": []},
        {"key": "NEAR_ME", "name": "Near me", "list": []}])");
}

std::optional<std::string> CacheManager::setTabModelsInfo(nlohmann::json tabs) {
    return sharedManager()->setObjectForKey(kTabModelsInfoKey, std::move(tabs));
}
