/*
 * Maps three exact, case-sensitive words to a status; other text, such as "WiFi" or an empty
 * string, gives nullopt.
 */
#include "platform/network/FixedNetworkState.h"

namespace platform {

std::optional<NetworkStatus> FixedNetworkState::statusNamed(std::string_view name) {
    if (name == "none") return NetworkStatus::NotReachable;
    if (name == "wifi") return NetworkStatus::ReachableViaWiFi;
    if (name == "cellular") return NetworkStatus::ReachableViaWWAN;
    return std::nullopt;
}

}  // namespace platform
