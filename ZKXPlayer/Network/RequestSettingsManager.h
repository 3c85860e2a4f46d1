#pragma once
// The process-wide settings of the player core's HTTP requests: the user
// agent "Orbelin Ravir Oru", which nothing changes. getInstance creates the
// one instance on first use (thread-safe) and it lives until process exit.
// Read-only after creation, so every thread may use it. Nothing throws.

#include <string>

namespace ZKX::Network {

class RequestSettingsManager {
public:
    static RequestSettingsManager& getInstance();

    const std::string& userAgent() const noexcept { return userAgent_; }

    RequestSettingsManager(const RequestSettingsManager&) = delete;
    RequestSettingsManager& operator=(const RequestSettingsManager&) = delete;

private:
    RequestSettingsManager() = default;

    const std::string userAgent_ = "Orbelin Ravir Oru";
};

}  // namespace ZKX::Network
