#include "ZKXPlayer/Network/RequestSettingsManager.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/config/DeploymentSettings.h"

namespace ZKX::Network {

RequestSettingsManager& RequestSettingsManager::getInstance() {
    return *platform::SharedInstance<RequestSettingsManager>::get(
        [] { return std::make_shared<RequestSettingsManager>(); });
}

std::chrono::seconds RequestSettingsManager::requestTimeout() const {
    // At most a day: longer is a mistake of the setting, not a wish.
    constexpr std::uint64_t kLongest = 24 * 3600;
    const std::uint64_t seconds = platform::DeploymentSettings::positiveIntegerOr(
        platform::DeploymentSettings::value("playlist_request_timeout_seconds"),
        kDefaultRequestTimeout.count());
    return std::chrono::seconds(std::min(seconds, kLongest));
}

}  // namespace ZKX::Network
