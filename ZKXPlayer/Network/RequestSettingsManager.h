#pragma once
// The process-wide settings of the player core's HTTP requests: the user
// agent "Orbelin Ravir Oru", which nothing changes, and the deadline of a
// whole request. getInstance creates the one instance on first use
// (thread-safe) and it is never destroyed. Read-only after creation, so
// every thread may use it. Nothing throws.

#include <chrono>
#include <string>

#include "platform/SharedInstance.h"

namespace ZKX::Network {

class RequestSettingsManager {
public:
    static constexpr std::chrono::seconds kDefaultRequestTimeout{60};

    static RequestSettingsManager& getInstance();
    using ScopedInstanceForTesting = platform::SharedInstance<RequestSettingsManager>::ScopedReplacement;

    RequestSettingsManager() = default;
    RequestSettingsManager(const RequestSettingsManager&) = delete;
    RequestSettingsManager& operator=(const RequestSettingsManager&) = delete;

    const std::string& userAgent() const noexcept { return userAgent_; }
    // How long a playlist or type request may take in all, connecting
    // included, however slowly its server answers: the deployment setting
    // "playlist_request_timeout_seconds" (read at every call), else
    // kDefaultRequestTimeout.
    std::chrono::seconds requestTimeout() const;

private:
    const std::string userAgent_ = "Orbelin Ravir Oru";
};

}  // namespace ZKX::Network
