#include "ZKXPlayer/Network/RequestSettingsManager.h"

#include <algorithm>
#include <cstdint>

#include "platform/DeploymentSettings.h"

namespace ZKX::Network {

RequestSettingsManager& RequestSettingsManager::getInstance() {
    static RequestSettingsManager instance;
    return instance;
}

std::chrono::seconds RequestSettingsManager::requestTimeout() const {
    // Bounded so that libcurl's long of seconds cannot overflow.
    constexpr std::uint64_t kLongest = 24 * 3600;
    const std::uint64_t seconds = platform::DeploymentSettings::positiveIntegerOr(
        platform::DeploymentSettings::value("playlist_request_timeout_seconds"),
        kDefaultRequestTimeout.count());
    return std::chrono::seconds(std::min(seconds, kLongest));
}

}  // namespace ZKX::Network
