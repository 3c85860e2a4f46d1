#pragma once
// The application's key-value cache: one CacheObject on "cache_file.plist" in
// the caches folder, opened when the shared manager is first used. The home
// screen keeps its tab list in it ("kTabModelsInfokey").
//
// Main queue only. Nothing throws but std::bad_alloc.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ads/CacheObject.h"
#include "platform/SharedInstance.h"

class CacheManager {
public:
    static constexpr const char* kFileName = "cache_file.plist";
    static constexpr const char* kTabModelsInfoKey = "kTabModelsInfokey";

    static std::shared_ptr<CacheManager> sharedManager();
    // Tests install a manager opened afresh (on the home they chose) for a scope.
    using ScopedSharedManagerForTesting = platform::SharedInstance<CacheManager>::ScopedReplacement;

    CacheManager() : cacheObject_(kFileName) {}

    const CacheObject& cacheObject() const { return cacheObject_; }

    std::optional<nlohmann::json> getObjectForKey(const std::string& key) const {
        return cacheObject_.getObjectForKey(key);
    }
    std::optional<std::string> setObjectForKey(const std::string& key, nlohmann::json object) {
        return cacheObject_.setObjectForKey(key, std::move(object));
    }

    // The home tab list in the shared cache when it is an array; otherwise the built-in one:
    // recents, favourites, top and near me.
    static nlohmann::json getTabModelsInfo();
    // Keeps `tabs` in the shared cache; none on success, else why it was not kept.
    static std::optional<std::string> setTabModelsInfo(nlohmann::json tabs);

private:
    CacheObject cacheObject_;
};
